// The native loader: the module exports its resources as a table.
#if !defined(_WIN32)
#include <dlfcn.h>

#include "host/module_resources.h"
#include "refhost/module_loader.h"
#include "refhost/resource_table.h"

namespace moduleloader {

void* Open(const std::string& path, std::string* error) {
  // RTLD_NOW resolves undefined symbols during the load, so a missing function fails here and not
  // at its first call. RTLD_LOCAL keeps the module's symbols from resolving references in modules
  // loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    *error = reason ? reason : path + ": cannot load";
  }
  return module;
}

void Close(void* module) { dlclose(module); }

void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }

std::string_view FindModuleResource(void* module, const char* type, const char* name,
                                    uint16_t language) {
  // dlsym gives null for a module that exports no table, and FindTableResource receives that null
  // as it is.
  const auto* table = static_cast<const ModuleResourceTable*>(dlsym(module, kResourceTableSymbol));
  return FindTableResource(table, type, name, language);
}

intptr_t InstanceHandle(void* module) { return reinterpret_cast<intptr_t>(module); }

}  // namespace moduleloader
#endif
