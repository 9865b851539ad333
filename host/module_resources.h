// How a host finds the resources a plug-in module carries. A Windows DLL
// keeps them in its resource section; a native build of the plug-in exports a
// table of the same entries under kResourceTableSymbol instead.
#pragma once

#include <cstdint>

struct ModuleResource {
  const char* type;   // "LNG"
  const char* name;   // "ENG"
  uint16_t language;  // 0x1409
  const uint8_t* data;
  uint32_t size;
};

struct ModuleResourceTable {
  uint32_t count;
  const ModuleResource* entries;
};

constexpr const char* kResourceTableSymbol = "cobfilter_resources";
