// Typed reads and writes of a host material's numbered properties, each with
// the buffer its kind takes (a float, three floats, a zero-terminated text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "host/object.h"

using MaterialColour = std::array<float, 3>;

// Null when the material does not have the property.
inline std::optional<float> MaterialFloat(const HostMaterial& material, int property) {
  float value = 0;
  if (material.GetProperty(property, &value, sizeof value) == 0) return std::nullopt;
  return value;
}

inline std::optional<MaterialColour> MaterialColourOf(const HostMaterial& material, int property) {
  MaterialColour value = {};
  if (material.GetProperty(property, value.data(), sizeof value) == 0) return std::nullopt;
  return value;
}

// The text as the host copies it into a buffer of capacity bytes: cut to
// capacity - 1 characters.
inline std::optional<std::string> MaterialText(const HostMaterial& material, int property,
                                               size_t capacity) {
  std::string text(capacity, '\0');
  if (capacity == 0 || material.GetProperty(property, text.data(), capacity) == 0) {
    return std::nullopt;
  }
  text.back() = '\0';
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The shading word (kMatShading) is passed as a value, not by address.
inline intptr_t MaterialShading(const HostMaterial& material) {
  return material.GetProperty(kMatShading, nullptr, 0);
}

inline void SetMaterialFloat(HostMaterial& material, int property, float value) {
  material.SetProperty(property, reinterpret_cast<intptr_t>(&value));
}

inline void SetMaterialColour(HostMaterial& material, int property, const float (&rgb)[3]) {
  material.SetProperty(property, reinterpret_cast<intptr_t>(rgb));
}
inline void SetMaterialColour(HostMaterial& material, int property, const MaterialColour& rgb) {
  material.SetProperty(property, reinterpret_cast<intptr_t>(rgb.data()));
}

inline void SetMaterialText(HostMaterial& material, int property, const char* text) {
  material.SetProperty(property, reinterpret_cast<intptr_t>(text));
}
inline void SetMaterialText(HostMaterial& material, int property, const std::string& text) {
  SetMaterialText(material, property, text.c_str());
}

inline void SetMaterialShading(HostMaterial& material, intptr_t shading) {
  material.SetProperty(kMatShading, shading);
}
