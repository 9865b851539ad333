// The numbers of a glTF accessor, read through its buffer view once the
// model's checks (model_checks.h) have found it inside its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

// Whether index names one of size things.
inline bool InRange(int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

// The components an accessor type holds (SCALAR 1 ... MAT4 16); 0 for none.
int ComponentsOf(int type);
// The bytes of a component type; 0 for none.
int ComponentBytes(int componentType);

// Whether the accessor's bytes lie inside its view and the view inside its
// buffer; *error says why not. An accessor with no view holds zeros, and
// may claim no more of them than limit.
bool AccessorInBounds(const tinygltf::Model& model, int accessor, uint64_t limit,
                      std::string* error);

// Every element's components as floats: float components as they are,
// integer ones normalised when the accessor says so. A sparse accessor's
// substitutions are applied.
std::vector<float> AccessorFloats(const tinygltf::Model& model, int accessor);
// Unsigned integer components (indices) as they are.
std::vector<uint32_t> AccessorIndices(const tinygltf::Model& model, int accessor);
