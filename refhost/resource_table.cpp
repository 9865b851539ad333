/*
 * Searches a module's resource table by exact type and name, holding the first match in another
 * language as a fallback until the wanted language turns up.
 */
#include "refhost/resource_table.h"

#include <cstring>

std::string_view FindTableResource(const ModuleResourceTable* table, const char* type,
                                   const char* name, uint16_t language) {
  if (table == nullptr) return {};
  const ModuleResource* match = nullptr;
  for (uint32_t i = 0; i < table->count; ++i) {
    const ModuleResource& entry = table->entries[i];
    if (std::strcmp(entry.type, type) != 0 || std::strcmp(entry.name, name) != 0) continue;
    if (entry.language == language) {
      match = &entry;
      break;
    }
    if (match == nullptr) match = &entry;
  }
  if (match == nullptr) return {};
  // The view borrows the entry's bytes without copying them.
  return {reinterpret_cast<const char*>(match->data), match->size};
}
