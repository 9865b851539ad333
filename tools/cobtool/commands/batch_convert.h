// convert --out-dir: many files at once.
#pragma once

class PluginHost;
struct CobtoolOutput;
struct CommandLine;

// Converts every input of the line (the files of named folders, with -r
// those of their subfolders too, never those of the line's folder) into the
// line's folder in the format --to names, each file's folder below the one
// walked kept (folders made when missing), with the line's threads. glTF
// inputs already in the form asked for are skipped, each with a line. A file that fails
// is reported (at once, through output's notice, when set) and the others
// go on. Standard output gets each file's lines in the order given, then a
// summary of what was written, failed and skipped. Returns kExitFileError
// when any failed.
int RunBatchConvert(const CommandLine& line, PluginHost& host, CobtoolOutput* output);
