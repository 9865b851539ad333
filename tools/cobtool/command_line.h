// cobtool's command line: what to do, on which files, with which options.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class CobtoolCommand { kHelp, kVersion, kDump, kInfo, kConvert, kSettings, kOptions };

// What convert writes: the plug-in's object file, or glTF as text or binary.
enum class OutputFormat { kCob, kGltf, kGlb };

// Exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;  // not opened, header test failed, not written
constexpr int kExitUsage = 2;

struct CommandLine {
  CobtoolCommand command = CobtoolCommand::kHelp;
  // help: the command whose help to show (kHelp: the whole usage), also
  // for COMMAND --help.
  CobtoolCommand helpTopic = CobtoolCommand::kHelp;
  std::string input;
  std::string output;  // convert only
  // info: every file or folder named; convert --out-dir DIR: every input,
  // each written into DIR.
  std::vector<std::string> inputs;
  std::string outDir;
  OutputFormat format = OutputFormat::kCob;  // --to, else OUT's extension
  // The extension --to names (".cob", ".scn", ".gltf", ".glb"); empty
  // without --to.
  std::string toExtension;
  bool recursive = false;  // info, convert: -r walks named folders
  unsigned jobs = 0;       // info, convert: threads; 0 is one per core
  bool jsonLines = false;  // info: --jsonl
  bool parents = false;    // convert: make OUT's folder when missing
  // convert to glTF: the images found go into the file (the default for
  // .glb), are referred to where they are (for .gltf; --external-textures
  // for .glb) or are copied beside OUT (--copy-textures).
  bool embedTextures = false;
  bool externalTextures = false;
  bool copyTextures = false;
  bool noTextures = false;  // convert to glTF: no image at all
  // convert to glTF: the folders looked in for images after IN's own, in
  // order: each --texture-path, then those the stored TexturePath names.
  std::vector<std::string> textureFolders;
  // convert to glTF: write hidden objects, and the cameras of saved views.
  bool hidden = false;
  bool views = false;
  // convert to glTF: position and scale keys as exact cubic splines.
  bool cubicSpline = false;
  // convert to glTF: Z-up data under one turned root node (the earlier
  // layout), and a root node named after IN.
  bool zUpRoot = false;
  bool rootNode = false;
  std::string pluginPath;  // empty: the plug-in beside the executable
  bool json = false;       // dump, info, convert
  bool detail = false;     // info
  // dump, info, convert: every message of a failed header test, not one line.
  bool verbose = false;
  // convert: the output form; unset keeps the input's.
  std::optional<bool> ascii;
  std::optional<float> rescalePercent;
  bool moveAxis = false;
  bool joinMaterials = true;
  // convert: leave out the input's chunks the import does not read and its
  // own shader boxes, writing only what the export makes.
  bool dropUnread = false;
  // convert: read and write the animation keys.
  bool animation = true;
  // convert from glTF: the animation to read, by name or index (--animation);
  // empty: every one, merged.
  std::string animationName;
  // convert from glTF: the frames per second of its keys (--frame-rate);
  // 0: the file's own, else 30.
  float framesPerSecond = 0;
  // convert from glTF: refuse a file that needs a material extension the
  // reader would leave out (--strict).
  bool strict = false;
  bool force = false;
  // settings: KEY=VALUE texts to store, or --reset; options: "export" or
  // "import".
  std::vector<std::string> assignments;
  bool reset = false;
  std::string page;
};

// Parses the arguments after the program name. On a usage error returns
// false and sets *error to one line saying what is wrong.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* commandLine,
                      std::string* error);
