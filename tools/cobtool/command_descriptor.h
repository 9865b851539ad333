// What cobtool knows of each command, in one place: its name, usage lines,
// summary, options and examples. The parser, every help text, the usage
// errors and the man page are made from these.
#pragma once

#include <span>
#include <string_view>

#include "tools/cobtool/command_line.h"

struct OptionDescriptor {
  const char* name;             // "--jobs"
  const char* value = nullptr;  // what it takes ("N"); none for a flag
  const char* help = "";        // one paragraph, wrapped when shown
  const char* alias = nullptr;  // a second name ("--recursive" for "-r")
};

struct ExampleDescriptor {
  const char* line;  // what follows "cobtool "
  const char* what;  // what it does
};

struct CommandDescriptor {
  CobtoolCommand command;
  const char* name;
  // What follows "cobtool " on each usage line, one line each.
  std::span<const char* const> usage;
  const char* summary;  // one line for the list of commands
  // Paragraphs shown between the usage and the options, each line ending
  // in a line feed.
  const char* description = "";
  std::span<const OptionDescriptor> options = {};
  std::span<const ExampleDescriptor> examples = {};
  // Paragraphs after the options (each line ending in a line feed).
  const char* notes = "";
};

// Every command in the order help lists them; help itself last.
std::span<const CommandDescriptor* const> AllCommands();
// The command a first argument names, or nullptr.
const CommandDescriptor* FindCommand(std::string_view name);
const CommandDescriptor& DescriptorOf(CobtoolCommand command);
// The option every command takes (--plugin PATH).
const OptionDescriptor& PluginOption();
// The option of command called name (or by its alias), or nullptr.
const OptionDescriptor* FindOption(const CommandDescriptor& command, std::string_view name);
