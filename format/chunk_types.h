// The chunk types the plug-in's import reads, and so what a conversion
// carries over. The import's dispatch table is checked against this list
// when it is compiled, so the two cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 15> kImportedChunkTypes = {
    "Grou", "Mbal", "Nurb", "NMes", "PolH", "Lght", "Came", "Mat1",
    "Scen", "Hidn", "Vews", "ROpt", "Bone", "Chan", "ShBx"};

// Whether the import has a reader for chunks of this type ("END " ends a
// file and has none).
inline bool IsImportedChunkType(const char type[4]) {
  return std::find(kImportedChunkTypes.begin(), kImportedChunkTypes.end(),
                   std::string_view(type, 4)) != kImportedChunkTypes.end();
}
