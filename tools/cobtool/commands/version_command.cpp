// cobtool --version: its usage.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

// Holds the help for --version as constant data, joined in one descriptor. The command's name is
// itself written as a flag, and the failing status described is the one RunVersion returns when
// the host does not start.
constexpr const char* kUsage[] = {"--version [--plugin PATH]"};

constexpr ExampleDescriptor kExamples[] = {
    {"--version", "cobtool's version, the plug-in's and the libraries built in"},
};

}  // namespace

const CommandDescriptor kVersionCommand{
    .command = CobtoolCommand::kVersion,
    .name = "--version",
    .usage = kUsage,
    .summary = "the versions of cobtool, of the plug-in and of the libraries built in",
    .description = "Show cobtool's version, the version and path of the plug-in it loads and\n"
                   "the libraries built in; the exit status is 1 when the plug-in is not\n"
                   "loaded.\n",
    .examples = kExamples,
};
