// convert to glTF: the imported scene written by the glTF room.
#pragma once

#include <string>

class RefScene;
struct CobtoolOutput;
struct CommandLine;

// Writes the scene imported from input to output as the line's format
// says, whole or not at all; the exit status. What the writer left out or
// could not find goes to standard error as warnings.
int WriteGltfOutput(const CommandLine& line, const std::string& input, const std::string& output,
                    RefScene& scene, CobtoolOutput* report);
