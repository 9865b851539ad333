// Loading a plug-in module and reaching into it: dlopen and the exported
// resource table natively, LoadLibrary and the resource section on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace moduleloader {

// Null, with *error set, when the module cannot be loaded.
void* Open(const std::string& path, std::string* error);
void Close(void* module);
void* FindSymbol(void* module, const char* name);
// The bytes of the module's resource of that type and name (language
// preferred, any language otherwise); empty when it has none.
std::string_view FindModuleResource(void* module, const char* type, const char* name,
                                    uint16_t language);
// The value a host passes the module as its instance handle.
intptr_t InstanceHandle(void* module);

}  // namespace moduleloader
