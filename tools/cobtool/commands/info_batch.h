// cobtool info over many files: one line each, in the order given, and a
// total.
#pragma once

#include <string>

class PluginHost;
struct CobtoolOutput;
struct CommandLine;

// Whether the line asks for the many-file listing rather than one file's.
bool WantsInfoBatch(const CommandLine& line);

// Reads every input of the line (folders walked with -r) with the line's
// threads; the plug-in imports one file at a time. Returns kExitFileError
// when any input failed, after every one was read.
int RunInfoBatch(const CommandLine& line, PluginHost& host, CobtoolOutput* output);
