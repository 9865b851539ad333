// cobtool info: a file imported through the plug-in, and what came of it.
#pragma once

#include <string>

#include "tools/cobtool/output/import_summary.h"

class HostStream;
struct CobtoolOutput;
struct CommandLine;

// Where an import that stopped early stopped: the chunk walk dump does
// goes as far as the import went.
ImportStop WhereImportStopped(HostStream& stream);

int RunInfo(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);
