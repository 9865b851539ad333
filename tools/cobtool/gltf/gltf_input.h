// convert from a glTF file: read through the glTF reader instead of the
// plug-in's import, the images it holds written beside OUT.
#pragma once

#include <string>

struct CobtoolOutput;
struct CommandLine;
struct SceneImport;

// IN ends in .gltf or .glb, in any letter case.
bool IsGltfInput(const std::string& path);

// Reads input into import's scene as the line says and writes the images
// the file holds beside output; false, with the reason on standard error
// and nothing written, when the file is refused or an image cannot be
// written.
bool ImportGltfInput(const CommandLine& line, const std::string& input, const std::string& output,
                     SceneImport* import, CobtoolOutput* report);
