// cobtool dump: its usage, options and examples.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

constexpr const char* kUsage[] = {"dump [--json] [--verbose] FILE"};

// --verbose matters only when the file header test fails: RunDump passes it on to the report of
// that failure and to nothing else.
constexpr OptionDescriptor kOptions[] = {
    {.name = "--json", .help = "one JSON document instead of the table"},
    kVerboseOption,
};

constexpr ExampleDescriptor kExamples[] = {
    {"dump model.cob", "the chunks of model.cob, as the file holds them"},
    {"dump --json scene.scn", "the same as one JSON document"},
};

}  // namespace

// The listing also ends where the file does, or at a chunk running past it; the line after the
// table says which. "Place" is the zero-based index under "#".
const CommandDescriptor kDumpCommand{
    .command = CobtoolCommand::kDump,
    .name = "dump",
    .usage = kUsage,
    .summary = "list the chunks of FILE without importing it",
    .description = "List the chunks of FILE in file order without importing it: place, offset,\n"
                   "type, version, id, size and parent of each, up to the END chunk or the first\n"
                   "header that cannot be read.\n",
    .options = kOptions,
    .examples = kExamples,
};
