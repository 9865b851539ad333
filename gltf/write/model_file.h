// A model as the bytes of a .glb or .gltf file, straight from the pieces
// of its buffer: the JSON is written for the model without its data
// (model_json.h), and the data follows as the BIN chunk (.glb) or goes into
// the buffer's data URI as base64 while it is written (.gltf). The bytes
// are those tinygltf writes for the model with its data in the buffer.
#pragma once

#include <ostream>
#include <string>

#include <tiny_gltf.h>

class ModelBuffer;

// The model's one buffer (if any) is buffer and holds no data of its own.
// False, with *error saying why, when the file cannot be made (a .glb of
// 4 GiB or more, a failed stream); ModelJson's exception passes through.
bool WriteModelFile(const tinygltf::Model& model, const ModelBuffer& buffer, bool binary,
                    std::ostream& out, std::string* error);
