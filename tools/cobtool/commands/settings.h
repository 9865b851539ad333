// cobtool settings: the settings file listed, added to or emptied.
#pragma once

struct CobtoolOutput;
struct CommandLine;

// Without assignments lists every key of the settings table with its
// stored value and its default; KEY=VALUE assignments are checked (a key
// not in the table or a value not of its kind is a usage error, and
// nothing is stored) and stored; --reset empties the file.
int RunSettings(const CommandLine& line, CobtoolOutput* output);
