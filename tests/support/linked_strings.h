// The plug-in's string table as linked into this test program: the
// resource table natively, the program's own resource section on Windows.
#pragma once

#include <string_view>

#include "host/module_resources.h"
#include "refhost/module_loader.h"
#include "refhost/resource_table.h"

#if !defined(_WIN32)
extern "C" const ModuleResourceTable cobfilter_resources;
#endif

inline std::string_view LinkedStringTable() {
#if defined(_WIN32)
  return moduleloader::FindModuleResource(nullptr, "LNG", "ENG", 0x1409);
#else
  return FindTableResource(&cobfilter_resources, "LNG", "ENG", 0x1409);
#endif
}
