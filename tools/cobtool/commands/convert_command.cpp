// cobtool convert: its usage, options and examples.
#include "tools/cobtool/commands/command_descriptors.h"

namespace {

// One entry a form: a single file to OUT, the same with the options that matter for glTF output,
// and many inputs into a folder. Brackets mark what may be left out, a bar separates choices, and
// dots mark what may be repeated. The last form has no OUT whose extension could give the format,
// so --to stands there without brackets.
constexpr const char* kUsage[] = {
    "convert IN OUT [--to cob|scn|gltf|glb] [--ascii | --binary] [--parents] [--json]",
    "convert IN OUT.gltf|OUT.glb [--texture-path DIR]... [--copy-textures] [--views]",
    "convert IN|FOLDER... --to cob|scn|gltf|glb --out-dir DIR [-r] [--jobs N]",
};

// An entry with .value takes an argument, shown under that name; one without it is a plain flag.
// Designated initializers must keep the order in which the struct declares its members, which is
// why .alias follows .help. Neighbouring string pieces are joined with nothing between them, so
// each piece but the last ends in a space. Ranges such as 1 to 200 are only words here: a change
// to what is accepted has to be made in the text as well. What a help text says happens without a
// flag holds when the settings file stores no key for it, since a stored key comes before
// cobtool's default.
constexpr OptionDescriptor kOptions[] = {
    {.name = "--to", .value = "FORMAT", .help = "cob, scn (the plug-in's export), gltf or glb"},
    {.name = "--ascii", .help = "a .cob or .scn output in ASCII form"},
    {.name = "--binary", .help = "a .cob or .scn output in binary form"},
    {.name = "--rescale",
     .value = "P",
     .help = "scale the largest extent to P percent (1 to 200) of the workplace; without it "
             "sizes are kept"},
    {.name = "--move-axis", .help = "move each object's axis to its centre"},
    {.name = "--no-join-materials", .help = "keep equal materials apart on import"},
    {.name = "--drop-unread",
     .help = "leave out IN's chunks the import does not read and its own shader boxes; without "
             "it a .cob or .scn output in IN's form keeps them"},
    {.name = "--no-animation",
     .help = "neither read nor write animation keys; without it a scene with keys is written "
             "with them, and then --rescale and --move-axis have no effect"},
    {.name = "--texture-path",
     .value = "DIR",
     .help = "glTF: look for texture images in DIR too (repeatable); see Textures below"},
    {.name = "--embed-textures", .help = "glTF: put the images found into a .gltf too"},
    {.name = "--external-textures", .help = "glTF: a .glb refers to its images as a .gltf does"},
    {.name = "--copy-textures",
     .help = "glTF: copy the images found beside OUT and refer to the copies"},
    {.name = "--no-textures",
     .help = "glTF: write no images; every material keeps its colour (with glTF input, for "
             ".cob and .scn output too)"},
    {.name = "--hidden",
     .help = "glTF: write hidden objects too (the placeholder triangles an export adds never)"},
    {.name = "--views", .help = "glTF: write the cameras of a scene's saved views too"},
    {.name = "--cubic-spline",
     .help = "glTF: position and scale keys as their exact cubic splines, rotations sampled "
             "where they need it, rather than every channel sampled linearly at the file's "
             "frame rate (what every client shows alike)"},
    {.name = "--z-up-root",
     .help = "glTF: the files' Z-up numbers under one root node turned to glTF's Y up, as "
             "earlier versions wrote them, rather than everything in glTF's own axes"},
    {.name = "--root-node", .help = "glTF: one root node named after IN above the objects"},
    {.name = "--force",
     .help = "convert even when the import reported a read error, or when OUT is IN"},
    {.name = "--parents", .help = "make OUT's folder when it is missing"},
    {.name = "--out-dir", .value = "DIR", .help = "write every input into DIR (made when missing)"},
    {.name = "-r",
     .help = "take the .cob, .scn, .gltf and .glb files (any letter case) of folders' "
             "subfolders too",
     .alias = "--recursive"},
    {.name = "--animation",
     .value = "A",
     .help = "of a glTF IN, read the animation named A (or of index A) instead of all of them "
             "merged"},
    {.name = "--frame-rate",
     .value = "F",
     .help = "of a glTF IN, the frames per second its keys were made at (the scene's, say) "
             "instead of the rate the file gives, else 30: a .scn holds 24, 25 and 30, and "
             "key times stay in seconds otherwise"},
    {.name = "--strict",
     .help = "refuse a glTF IN that needs a material extension the reader leaves out"},
    {.name = "--jobs", .value = "N", .help = "convert with N threads (default: one per core)"},
    {.name = "--json",
     .help = "one JSON document on standard output saying what became of every input, instead "
             "of the lines"},
    kVerboseOption,
};

// Each pair is a command line without the program's name and what it gives. The single-file
// examples need no --to because OUT's extension chooses the format; the folder example names no
// output file and so must have it. That example also leaves out --jobs, which is how it comes to
// use one thread per core.
constexpr ExampleDescriptor kExamples[] = {
    {"convert model.cob model.glb", "to glTF 2.0, its textures inside"},
    {"convert model.cob copy.cob --binary", "to the other form (--ascii, --binary)"},
    {"convert scene.glb scene.cob", "glTF back to trueSpace"},
    {"convert models/ -r --to glb --out-dir out", "a whole folder, one thread per core"},
};

}  // namespace

// A const object at namespace scope is local to its source file unless an earlier declaration says
// extern, so the header has to be included before this definition for other files to reach it. The
// summary is one run of text whose pieces end in spaces, while the description and notes carry
// their own line breaks and must be wrapped by hand. "Unless told" covers a stored "ascii" key as
// well as --ascii and --binary. The rules for names, formats and textures are told here and again
// in the option texts, so the two have to change together.
const CommandDescriptor kConvertCommand{
    .command = CobtoolCommand::kConvert,
    .name = "convert",
    .usage = kUsage,
    .summary = "import IN and export it to OUT (in IN's form unless told), or write it as "
               "glTF 2.0: the form by OUT's extension or --to",
    .description = "Import IN (a trueSpace file, or glTF 2.0: .gltf or .glb) and write OUT:\n"
                   ".cob and .scn through the plug-in's export (in IN's form unless told),\n"
                   ".gltf and .glb as glTF 2.0. --to chooses the format whatever OUT is called.\n"
                   "\n"
                   "IN - reads a trueSpace file from standard input. With --out-dir every\n"
                   "input is written into DIR as NAME and the format's extension: a folder\n"
                   "gives its own files, with -r its subfolders' too (DIR itself is never\n"
                   "walked), each keeping its folder below the one walked; glTF inputs\n"
                   "already in the form asked for are skipped. Inputs that would have one\n"
                   "output name all take their own\n"
                   "extension into it (a.cob, a.scn: a_cob.glb, a_scn.glb), and a number\n"
                   "when that is taken too (a_cob-2.glb). A file that fails is named when it\n"
                   "fails and the others go on; the summary says what was written, skipped\n"
                   "and failed.\n",
    .options = kOptions,
    .examples = kExamples,
    .notes = "Textures (glTF): each image a material names is looked for beside IN, then\n"
             "in each --texture-path DIR in order, then in the folders of the stored\n"
             "TexturePath: its file name in any letter case, and before it the folders\n"
             "the file's path names (maps\\dwarf.jpg: maps/dwarf.jpg, then dwarf.jpg).\n"
             "A .glb holds each image found; a .gltf refers to it by a path relative to\n"
             "OUT's folder (BMP and TGA images, which glTF cannot refer to, go in as\n"
             "PNG). An image found nowhere is named once, with where it was looked\n"
             "for, and its material keeps its colour.\n",
};
