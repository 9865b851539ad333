// The descriptor of each command, each defined in its own NAME_command.cpp,
// and the options that several commands share word for word.
#pragma once

#include "tools/cobtool/command_descriptor.h"

extern const CommandDescriptor kDumpCommand;
extern const CommandDescriptor kInfoCommand;
extern const CommandDescriptor kConvertCommand;
extern const CommandDescriptor kSettingsCommand;
extern const CommandDescriptor kOptionsCommand;
extern const CommandDescriptor kVersionCommand;
extern const CommandDescriptor kHelpCommand;

inline constexpr OptionDescriptor kVerboseOption{
    .name = "--verbose",
    .help = "on a file that is no trueSpace file, every message of the plug-in's header test, "
            "not one line"};
