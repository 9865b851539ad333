// Finding an entry of a native module's resource table.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/module_resources.h"

// The entry's bytes, the language preferred; empty when the table (which
// may be null) has no entry of that type and name.
std::string_view FindTableResource(const ModuleResourceTable* table, const char* type,
                                   const char* name, uint16_t language);
