// cobtool settings: its usage and examples.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

// Holds the help for the settings command as constant data: one usage line, the --reset option,
// three examples and the descriptor that joins them. The usage offers assignments and --reset as
// alternatives.
constexpr const char* kUsage[] = {"settings [KEY=VALUE... | --reset]"};

constexpr OptionDescriptor kOptions[] = {
    {.name = "--reset", .help = "forget every stored setting"},
};

// One example for each path through RunSettings: listing, storing and emptying. The second passes
// two assignments, which are both checked before either is stored.
constexpr ExampleDescriptor kExamples[] = {
    {"settings", "the settings kept, their stored values and defaults"},
    {"settings ascii=1 ScaleValue=50", "store two values"},
    {"settings --reset", "forget them all"},
};

}  // namespace

const CommandDescriptor kSettingsCommand{
    .command = CobtoolCommand::kSettings,
    .name = "settings",
    .usage = kUsage,
    .summary = "list the plug-in's settings cobtool keeps, store values, or forget them all",
    .description = "List the plug-in's settings cobtool keeps, store values (keys in any\n"
                   "letter case), or forget them all (--reset). info and convert use them;\n"
                   "their options override them.\n"
                   "\n"
                   "The settings file is COBTOOL_SETTINGS if set, else cobtool/settings.ini\n"
                   "in $XDG_CONFIG_HOME (~/.config without it), or in %APPDATA% on Windows.\n",
    .options = kOptions,
    .examples = kExamples,
};
