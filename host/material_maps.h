// The material maps (texture, bump) and the property numbers of each one's
// file name and placement.
#pragma once

#include <array>

#include "host/object.h"

struct MaterialMapProperties {
  int file;
  int offsetS, offsetT, repeatS, repeatT;
  int amplitude;  // 0: the map has none
};

inline constexpr MaterialMapProperties kTextureMapProperties = {
    kMatTextureFile,    kMatTextureOffsetS, kMatTextureOffsetT,
    kMatTextureRepeatS, kMatTextureRepeatT, 0};
inline constexpr MaterialMapProperties kBumpMapProperties = {kMatBumpFile,    kMatBumpOffsetS,
                                                             kMatBumpOffsetT, kMatBumpRepeatS,
                                                             kMatBumpRepeatT, kMatBumpAmplitude};

// The placement properties in the shaders' order: repeats s, repeats t,
// offset s, offset t.
constexpr std::array<int, 4> RepeatsThenOffsets(const MaterialMapProperties& map) {
  return {map.repeatS, map.repeatT, map.offsetS, map.offsetT};
}
