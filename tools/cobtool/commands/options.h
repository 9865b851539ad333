// cobtool options: the plug-in's own export or import page in a property
// sheet, and what the user applies there kept in the settings file.
#pragma once

#include <string>

struct CobtoolOutput;
struct CommandLine;

// The Windows build shows the page (operation 5 or 9 of the plug-in) with
// the stored settings and writes the file when an apply changed them; the
// native build has no pages to show and answers with a usage error.
int RunOptions(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);
