/*
 * Holds the words cobtool prints about its commands and joins them into usage lines, help pages
 * and the hint that follows a usage error. kTexts keeps the fixed words and TextOf finds a
 * command's entry; when there is none, the public functions give general words instead. The
 * settings page is partly computed: SettingsKeysHelp sets the meanings kept here beside the rules
 * and defaults that the settings file's functions give, so those two columns follow the settings
 * table without a change here.
 */
#include "tools/cobtool/help_text.h"

#include <cstdio>
#include <string_view>

#include "base/settings.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

// usage and help each end in a newline. The joining functions rely on that: one more newline
// between two parts makes an empty line. name is the word typed after cobtool, which
// UsageErrorHint quotes.
struct CommandText {
  CobtoolCommand command;
  const char* name;
  const char* usage;
  const char* help;
};

// Found by command, so the order of the entries does not show. Neighbouring literals join into one
// text, so a line that lacks its \n runs into the next. Facts kept elsewhere, such as the 1 to 200
// of --rescale or the places of the settings file, stand here as plain words and have to be
// changed by hand along with the code. --plugin is in none of the texts, because CommandHelp adds
// it to each page.
constexpr CommandText kTexts[] = {
    {CobtoolCommand::kDump, "dump", "usage: cobtool dump [--json] [--verbose] FILE\n",
     "List the chunks of FILE in file order without importing it: place, offset,\n"
     "type, version, id, size and parent of each, up to the END chunk or the first\n"
     "header that cannot be read.\n"
     "\n"
     "  --json     one JSON document instead of the table\n"
     "  --verbose  on a file that is no trueSpace file, every message of the\n"
     "             plug-in's header test, not one line\n"},
    {CobtoolCommand::kInfo, "info",
     "usage: cobtool info [--json | --jsonl] [--detail] [--verbose] FILE\n"
     "       cobtool info [--json | --jsonl] [-r] [--jobs N] FILE|FOLDER...\n",
     "Import FILE through the plug-in and show what came of it: messages, form,\n"
     "objects in tree order, materials.\n"
     "\n"
     "Given several files, or folders with -r, one line per file (form, kind,\n"
     "objects, faces, materials, keys, messages, world bounding box, status) in\n"
     "the order given, and a total. The exit status is 1 when any failed; every\n"
     "file is read all the same.\n"
     "\n"
     "  --json       one JSON document; over many files an object holding\n"
     "               \"files\" (one object per file) and \"summary\"\n"
     "  --jsonl      over many files, one JSON line per file, then the summary\n"
     "  --detail     one file: every object's transform and keys and each\n"
     "               mesh's vertices, texture vertices and faces\n"
     "  -r           walk folders for .cob and .scn files (any letter case)\n"
     "  --jobs N     read with N threads (default: one per core)\n"
     "  --verbose    on a file that is no trueSpace file, every message of the\n"
     "               plug-in's header test, not one line\n"},
    {CobtoolCommand::kConvert, "convert",
     "usage: cobtool convert IN OUT [--to cob|scn|gltf|glb] [--ascii | --binary] [--parents]\n"
     "       cobtool convert IN|FOLDER... --to cob|scn|gltf|glb --out-dir DIR [-r] [--jobs N]\n",
     "Import IN (a trueSpace file, or glTF 2.0: .gltf or .glb) and write OUT:\n"
     ".cob and .scn through the plug-in's export (in IN's form unless told),\n"
     ".gltf and .glb as glTF 2.0. --to chooses the format whatever OUT is called.\n"
     "\n"
     "With --out-dir every input is written into DIR as NAME and the format's\n"
     "extension; a file found by -r in a folder keeps its folder below the one\n"
     "walked. Inputs that would have one output name all take their own\n"
     "extension into it (a.cob, a.scn: a_cob.glb, a_scn.glb), and a number\n"
     "when that is taken too (a_cob-2.glb). A file that fails is named when it\n"
     "fails and the others go on; the summary says what was written, skipped\n"
     "and failed.\n"
     "\n"
     "  --to FORMAT       cob, scn (the plug-in's export), gltf or glb\n"
     "  --ascii, --binary the form of a .cob or .scn output\n"
     "  --rescale P       scale the largest extent to P percent (1 to 200) of\n"
     "                    the workplace; without it sizes are kept\n"
     "  --move-axis       move each object's axis to its centre\n"
     "  --no-join-materials  keep equal materials apart on import\n"
     "  --no-animation    neither read nor write animation keys; without it a\n"
     "                    scene with keys is written with them, and then\n"
     "                    --rescale and --move-axis have no effect\n"
     "  --texture-path DIR  glTF: look for texture images in DIR too (repeatable);\n"
     "                    see Textures below\n"
     "  --embed-textures  glTF: put the images found into a .gltf too\n"
     "  --external-textures  glTF: a .glb refers to its images as a .gltf does\n"
     "  --copy-textures   glTF: copy the images found beside OUT and refer to the\n"
     "                    copies\n"
     "  --no-textures     glTF: write no images; every material keeps its colour\n"
     "                    (with glTF input, for .cob and .scn output too)\n"
     "  --hidden          glTF: write hidden objects too (the placeholder\n"
     "                    triangles an export adds never)\n"
     "  --views           glTF: write the cameras of a scene's saved views too\n"
     "  --cubic-spline    glTF: position and scale keys as their exact cubic\n"
     "                    splines, rotations sampled where they need it,\n"
     "                    rather than every channel sampled linearly at the\n"
     "                    file's frame rate (what every client shows alike)\n"
     "  --z-up-root       glTF: the files' Z-up numbers under one root node\n"
     "                    turned to glTF's Y up, as earlier versions wrote\n"
     "                    them, rather than everything in glTF's own axes\n"
     "  --root-node       glTF: one root node named after IN above the objects\n"
     "  --force           convert even when the import reported a read error,\n"
     "                    or when OUT is IN\n"
     "  --parents         make OUT's folder when it is missing\n"
     "  --out-dir DIR     write every input into DIR (made when missing)\n"
     "  -r                walk folders for .cob, .scn, .gltf and .glb files (any\n"
     "                    letter case)\n"
     "  --animation A     of a glTF IN, read the animation named A (or of index\n"
     "                    A) instead of the first\n"
     "  --jobs N          convert with N threads (default: one per core)\n"
     "  --verbose         on a file that is no trueSpace file, every message of\n"
     "                    the plug-in's header test, not one line\n"
     "\n"
     "Textures (glTF): each image a material names is looked for beside IN, then\n"
     "in each --texture-path DIR in order, then in the folders of the stored\n"
     "TexturePath: its file name in any letter case, and before it the folders\n"
     "the file's path names (maps\\dwarf.jpg: maps/dwarf.jpg, then dwarf.jpg).\n"
     "A .glb holds each image found; a .gltf refers to it by a path relative to\n"
     "OUT's folder (BMP and TGA images, which glTF cannot refer to, go in as\n"
     "PNG). An image found nowhere is named once, with where it was looked\n"
     "for, and its material keeps its colour.\n"},
    {CobtoolCommand::kSettings, "settings", "usage: cobtool settings [KEY=VALUE... | --reset]\n",
     "List the plug-in's settings cobtool keeps, store values (keys in any\n"
     "letter case), or forget them all (--reset). info and convert use them;\n"
     "their options override them.\n"
     "\n"
     "The settings file is COBTOOL_SETTINGS if set, else cobtool/settings.ini\n"
     "in $XDG_CONFIG_HOME (~/.config without it), or in %APPDATA% on Windows.\n"},
    {CobtoolCommand::kOptions, "options", "usage: cobtool options export|import\n",
     "Open the plug-in's own export or import page with the stored settings and\n"
     "keep what is applied there (Windows build, on a display).\n"},
};

// Null for a command without an entry, which the callers test for. Otherwise the pointer is into
// kTexts and stays good for the whole run.
const CommandText* TextOf(CobtoolCommand command) {
  // A reference, so that the address returned is that of the table's own element and not of a copy
  // that ends with the loop.
  for (const CommandText& text : kTexts) {
    if (text.command == command) return &text;
  }
  return nullptr;
}

// Each key has to be one the plug-in's settings table holds, since SettingsKeysHelp dereferences
// what FindSettingEntry gives for it. That is why TexturePath, cobtool's own, is not listed with
// the others but gets a row written separately.
struct KeyMeaning {
  const char* key;
  const char* meaning;
};

// What each key does, for settings --help.
constexpr KeyMeaning kMeanings[] = {
    {kSettingAscii, "export: 1 ASCII form, 0 binary (convert: the input's)"},
    {kSettingRescale, "export: 1 scales to ScaleValue (convert: sizes kept)"},
    {kSettingScaleValue, "export: the scene's size, percent of the workplace"},
    {kSettingMoveAxis, "export: 1 moves each object's axis to its centre"},
    {kSettingDoublePolygons, "duplicate polygons: 0 never, 1 double-sided, 2 always; unused"},
    {kSettingJoinMaterials, "import: 1 makes equal materials one"},
    {kSettingReadAnim, "import: 1 reads the animation channels"},
    {kSettingSaveTextures, "save textures as bmp files; unused"},
    {kSettingAnimEnable, "export: 1 writes the keys (convert: when there are keys)"},
};

}  // namespace

std::string CommandUsage(CobtoolCommand command) {
  if (const CommandText* text = TextOf(command)) return text->usage;
  // The command names are written out here a second time, so a command added to kTexts has to be
  // added to this line as well.
  return "usage: cobtool COMMAND [OPTION...] where COMMAND is dump, info, convert, settings or "
         "options\n";
}

std::string CommandHelp(CobtoolCommand command) {
  const CommandText* text = TextOf(command);
  // The general text is returned as it is, without the --plugin line that ends a command's page.
  if (!text) return UsageText();
  // The page is usage, an empty line and help; for settings another empty line and the table of
  // keys; then an empty line and --plugin. Each part ends its own last line, so the "\n" put
  // before the next one is what makes the empty line.
  std::string help = std::string(text->usage) + "\n" + text->help;
  if (command == CobtoolCommand::kSettings) help += "\n" + SettingsKeysHelp();
  return help + "\n  --plugin PATH  load the plug-in from PATH instead of beside cobtool\n";
}

// The usage ends in a newline, so the hint stands on a line of its own: for dump, its usage line
// and then 'cobtool dump --help' says the rest. Without an entry the hint points to cobtool help,
// as there is no command name to quote.
std::string UsageErrorHint(CobtoolCommand command) {
  const CommandText* text = TextOf(command);
  return CommandUsage(command) +
         (text ? "'cobtool " + std::string(text->name) + " --help' says the rest\n"
               : std::string("'cobtool help' says the rest\n"));
}

std::string SettingsKeysHelp() {
  // The spacing matches the widths 16, 23 and 9 in the row formats below, which start the columns
  // at 0, 16, 39 and 48. Heading and both formats have to change together. The widths are
  // minimums: a longer text is not cut but pushes the rest of its row to the right.
  std::string help = "KEY             VALUES                 DEFAULT  MEANING\n";
  // The rows follow the order of kMeanings, not that of the settings table.
  for (const KeyMeaning& meaning : kMeanings) {
    const SettingEntry& entry = *FindSettingEntry(meaning.key);
    // snprintf keeps at most 255 characters and the closing null, so a longer row would lose its
    // end and with it the newline. The TexturePath row below takes 135, newline included.
    char row[256];
    // The key is printed as the table spells it. The strings behind the c_str() calls are
    // temporaries that last until the whole statement ends, which is long enough for snprintf but
    // not for a pointer kept after it.
    std::snprintf(row, sizeof row, "%-16s%-23s%-9s%s\n", entry.key, SettingValueRule(entry).c_str(),
                  DefaultValueText(entry).c_str(), meaning.meaning);
    help += row;
  }
  char row[256];
  // TexturePath has no SettingEntry to ask for a rule or a default, so both are worded here. The
  // separator comes from kFolderListSeparator, so the row shows ';' on Windows and ':' elsewhere,
  // the same character the stored value is split at.
  std::snprintf(row, sizeof row, "%-16s%-23s%-9s%s\n", kSettingTexturePath,
                (std::string("folders, '") + kFolderListSeparator + "' between").c_str(), "none",
                "convert to glTF: where images are looked for after IN's folder and each "
                "--texture-path");
  return help + row;
}
