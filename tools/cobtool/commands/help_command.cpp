// cobtool help: its usage and the notes of the whole help.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

constexpr const char* kUsage[] = {"help [COMMAND]", "COMMAND --help"};

constexpr ExampleDescriptor kExamples[] = {
    {"help convert", "convert's usage, options and examples"},
};

}  // namespace

// The notes tell what several commands share, so a change to the settings file's location or to
// the exit statuses has to be made in this text too. With no .options given, that member keeps its
// default.
const CommandDescriptor kHelpCommand{
    .command = CobtoolCommand::kHelp,
    .name = "help",
    .usage = kUsage,
    .summary = "the whole usage, or a command's usage, options and examples",
    .examples = kExamples,
    .notes = "info and convert use the stored settings; their options override them.\n"
             "The settings file is COBTOOL_SETTINGS if set, else cobtool/settings.ini\n"
             "in $XDG_CONFIG_HOME (~/.config without it), or in %APPDATA% on Windows.\n"
             "\n"
             "Exit status: 0 done, 1 a file could not be read or written, 2 usage error.\n",
};
