// cobtool info: its usage, options and examples.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

// Holds the help for info as constant data: usage lines, options and examples, tied together by
// one descriptor. Nothing here runs; the behaviour described is that of RunInfo and RunInfoBatch,
// so a change there needs the wording here changed as well.
constexpr const char* kUsage[] = {
    "info [--json | --jsonl] [--detail] [--verbose] FILE",
    "info [--json | --jsonl] [-r] [--jobs N] FILE|FOLDER...",
};

// Designated initialisers must follow the order in which the struct declares its members. An entry
// leaves out what it does not need: only --jobs names a value, and only -r an alias.
constexpr OptionDescriptor kOptions[] = {
    {.name = "--json",
     .help = "one JSON document; over many files an object holding \"files\" (one object per "
             "file) and \"summary\""},
    {.name = "--jsonl", .help = "over many files, one JSON line per file, then the summary"},
    {.name = "--detail",
     .help = "one file: every object's transform and keys and each mesh's vertices, texture "
             "vertices and faces"},
    {.name = "-r",
     .help = "walk folders for .cob, .scn, .gltf and .glb files (any letter case)",
     .alias = "--recursive"},
    {.name = "--jobs", .value = "N", .help = "read with N threads (default: one per core)"},
    kVerboseOption,
};

constexpr ExampleDescriptor kExamples[] = {
    {"info model.cob", "what the plug-in reads: objects, materials, keys"},
    {"info --detail model.cob", "each object's transform and keys, each mesh's vertices"},
    {"info -r models/ --jsonl", "one JSON line for each model file under models/"},
};

}  // namespace

// The text promises the order given, a total, and every file read despite failures. RunInfoBatch
// keeps that by merging results by index and working out the exit status last.
const CommandDescriptor kInfoCommand{
    .command = CobtoolCommand::kInfo,
    .name = "info",
    .usage = kUsage,
    .summary = "import FILE through the plug-in and show the result",
    .description = "Import FILE through the plug-in (glTF, .gltf or .glb, through the glTF\n"
                   "reader; - reads a trueSpace file from standard input) and show what came\n"
                   "of it: messages, form, objects in tree order, materials.\n"
                   "\n"
                   "Given several files, or folders with -r, one line per file (form, kind,\n"
                   "objects, faces, materials, keys, messages, world bounding box, status) in\n"
                   "the order given, and a total. The exit status is 1 when any failed; every\n"
                   "file is read all the same.\n",
    .options = kOptions,
    .examples = kExamples,
};
