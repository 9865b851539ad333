// cobtool convert: a file imported through the plug-in and exported again.
#pragma once

#include <string>

struct CobtoolOutput;
struct CommandLine;

int RunConvert(const CommandLine& line, const std::string& executablePath,
               CobtoolOutput* output);
