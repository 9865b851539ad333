// cobtool --version: cobtool's own version, the plug-in's as it reports it,
// and the versions of the libraries this build has in it.
#pragma once

#include <string>

struct CobtoolOutput;
struct CommandLine;

int RunVersion(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);
