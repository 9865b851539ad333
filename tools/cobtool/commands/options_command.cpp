// cobtool options: its usage and examples.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

// Holds the help for the options command as constant data: one usage line, one example and the
// descriptor that joins them. The command has no flags, so the descriptor leaves its options
// member at the default.
constexpr const char* kUsage[] = {"options export|import"};

constexpr ExampleDescriptor kExamples[] = {
    {"options export", "choose the export settings on the plug-in's own page"},
};

}  // namespace

const CommandDescriptor kOptionsCommand{
    .command = CobtoolCommand::kOptions,
    .name = "options",
    .usage = kUsage,
    .summary = "set them on the plug-in's own export or import page (Windows)",
    .description = "Open the plug-in's own export or import page with the stored settings and\n"
                   "keep what is applied there (Windows build, on a display).\n",
    .examples = kExamples,
};
