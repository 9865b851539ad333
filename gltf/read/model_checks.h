// The rules a glTF file sets itself, checked before anything is read from
// it: every index names something that exists, every accessor and buffer
// view lies inside its buffer, the nodes form trees, and the animations'
// samplers hold as many values as their times need for the channels that
// use them.
#pragma once

#include <cstdint>
#include <string>

#include <tiny_gltf.h>

// False, with *error saying the first rule broken, for a model that breaks
// one. inputSize bounds what an accessor without data may claim.
bool CheckModel(const tinygltf::Model& model, uint64_t inputSize, std::string* error);
