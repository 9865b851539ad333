/*
 * Holds the table of commands and the lookups that the parser and help use on it. Searches are
 * linear and exact, and return pointers to constant descriptors that callers don't own.
 */
#include "tools/cobtool/command_descriptor.h"

#include "tools/cobtool/commands/command_descriptors.h"

namespace {

constexpr const CommandDescriptor* kCommands[] = {
    &kDumpCommand,    &kInfoCommand,    &kConvertCommand, &kSettingsCommand,
    &kOptionsCommand, &kVersionCommand, &kHelpCommand,
};

constexpr OptionDescriptor kPlugin{
    .name = "--plugin",
    .value = "PATH",
    .help = "load the plug-in from PATH instead of beside cobtool (or, installed, in "
            "../lib/cobfilter/ from it)"};

}  // namespace

std::span<const CommandDescriptor* const> AllCommands() { return kCommands; }

const CommandDescriptor* FindCommand(std::string_view name) {
  for (const CommandDescriptor* command : kCommands) {
    if (command->name == name) return command;
  }
  return nullptr;
}

const CommandDescriptor& DescriptorOf(CobtoolCommand command) {
  for (const CommandDescriptor* descriptor : kCommands) {
    if (descriptor->command == command) return *descriptor;
  }
  // Reached only for a value that has no descriptor in the table; the reference must refer to
  // something.
  return kHelpCommand;
}

const OptionDescriptor& PluginOption() { return kPlugin; }

const OptionDescriptor* FindOption(const CommandDescriptor& command, std::string_view name) {
  // Checked apart, since --plugin isn't in each command's own list.
  if (name == kPlugin.name) return &kPlugin;
  for (const OptionDescriptor& option : command.options) {
    // The alias is tested first because comparing a null pointer as text is undefined.
    if (option.name == name || (option.alias && option.alias == name)) return &option;
  }
  return nullptr;
}
