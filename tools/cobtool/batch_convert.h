// convert --out-dir: many files at once.
#pragma once

class PluginHost;
struct CobtoolOutput;
struct CommandLine;

// Converts every input of the line into the line's folder as NAME.gltf or
// NAME.glb (the folder is made when missing), several at a time on all
// cores. A file that fails is reported and the others go on. Standard
// output gets each file's lines in the order given, then a summary.
// Returns kExitFileError when any failed.
int RunBatchConvert(const CommandLine& line, PluginHost& host, CobtoolOutput* output);
