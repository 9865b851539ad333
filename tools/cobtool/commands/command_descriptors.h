// The descriptor of each command, each defined in its own NAME_command.cpp.
#pragma once

#include "tools/cobtool/command_descriptor.h"

extern const CommandDescriptor kDumpCommand;
extern const CommandDescriptor kInfoCommand;
extern const CommandDescriptor kConvertCommand;
extern const CommandDescriptor kSettingsCommand;
extern const CommandDescriptor kOptionsCommand;
extern const CommandDescriptor kVersionCommand;
extern const CommandDescriptor kHelpCommand;
