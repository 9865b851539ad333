// cobtool info: a file imported through the plug-in, and what came of it.
#pragma once

#include <string>

struct CobtoolOutput;
struct CommandLine;

int RunInfo(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);
