// convert from a glTF file: read through the glTF reader instead of the
// plug-in's import, the images it holds to be written beside OUT.
#pragma once

#include <string>

#include "tools/cobtool/commands/convert.h"
#include "tools/cobtool/files/input_file.h"

class ImagesBeside;
struct CobtoolOutput;
struct CommandLine;
struct SceneImport;

// IN ends in .gltf or .glb, in any letter case.
bool IsGltfInput(const std::string& path);

// Reads input into import's scene to be looked at (info): no image is
// read, and what the reader left out or changed is the import's warnings.
// False, with the reason in *errors, when the file is refused.
bool ReadGltfToLookAt(const std::string& input, SceneImport* import, std::string* errors,
                      InputKind kind = InputKind::kNamed);

// Reads input into import's scene as the line says (no image with
// --no-textures), the names of the images the file holds chosen beside
// output into *images in namingTurn, for them to be
// written with output; false, with the reason on standard error, when the
// file is refused or no name is free.
bool ImportGltfInput(const CommandLine& line, const std::string& input, const std::string& output,
                     const NamingTurn& namingTurn, SceneImport* import, ImagesBeside* images,
                     CobtoolOutput* report, InputKind kind = InputKind::kNamed);
