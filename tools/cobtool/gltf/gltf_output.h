// convert to glTF: the imported scene written by the glTF room.
#pragma once

#include <string>

class ImagesBeside;
class RefScene;
struct CobtoolOutput;
struct CommandLine;

// Writes the scene imported from input to output as the line's format
// says, whole or not at all; the exit status. The images of a glTF input
// the file refers to, and the copies --copy-textures makes, are written by
// images once its new file is whole and before it takes output's name. What
// the writer left out or could not find goes to standard error as warnings.
int WriteGltfOutput(const CommandLine& line, const std::string& input, const std::string& output,
                    RefScene& scene, ImagesBeside& images, CobtoolOutput* report);
