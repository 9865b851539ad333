// A model's JSON text as the glTF library writes it (WriteGltfSceneToStream
// with no image writer: compact for a .glb, indented for a .gltf), written
// straight from the model, with no JSON document made on the way.
#pragma once

#include <string>

#include <tiny_gltf.h>

// The text, without the line end a .gltf's ends with. A buffer's data is
// written as the library writes an empty one. Throws nlohmann::json's
// exception for a text that is not UTF-8, as the library does.
std::string ModelJson(const tinygltf::Model& model, bool binary);
