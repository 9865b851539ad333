// The Windows loader: the module's resources sit in its resource section.
#if defined(_WIN32)
#include <windows.h>

#include "refhost/module_loader.h"

namespace moduleloader {

void* Open(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    *error = path + ": cannot load (error " + std::to_string(GetLastError()) + ")";
  }
  return reinterpret_cast<void*>(module);
}

void Close(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* FindSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string_view FindModuleResource(void* module, const char* type, const char* name,
                                    uint16_t language) {
  auto handle = static_cast<HMODULE>(module);
  // The two calls take their arguments in different orders: FindResourceExA wants the type before
  // the name, FindResourceA the name before the type. The second runs only when the preferred
  // language has no match.
  HRSRC found = FindResourceExA(handle, type, name, language);
  if (found == nullptr) found = FindResourceA(handle, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(handle, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr) return {};
  // The view points into the loaded module's own memory. Nothing has to be freed, but the view
  // must not be used after Close unloads the module.
  return {static_cast<const char*>(data), SizeofResource(handle, found)};
}

intptr_t InstanceHandle(void* module) { return reinterpret_cast<intptr_t>(module); }

}  // namespace moduleloader
#endif
