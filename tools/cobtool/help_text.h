// What cobtool says about itself, made from the commands' descriptors: the
// whole usage, a command's usage lines, its whole help, and the short text
// a usage error ends with.
#pragma once

#include <string>

#include "tools/cobtool/command_line.h"

// The whole usage: every command's usage lines, the commands, their
// options and examples, ending in a line feed. `cobtool help` prints it and
// the man page is made from it.
std::string UsageText();
// The usage lines of command ("usage: cobtool info ...\n"); for kHelp, the
// list of commands.
std::string CommandUsage(CobtoolCommand command);
// The command's usage, what it does, each of its options and examples
// (kHelp: the whole usage text).
std::string CommandHelp(CobtoolCommand command);
// What follows a usage error's line: the command's usage and one line
// pointing at its help.
std::string UsageErrorHint(CobtoolCommand command);
// What settings --help adds to its help: every key, its meaning, values
// and default.
std::string SettingsKeysHelp();
