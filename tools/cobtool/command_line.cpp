#include "tools/cobtool/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

#include "common/utf8_path.h"

namespace {

// The range the plug-in accepts for the exported size; it would silently
// replace any other value by its default.
constexpr float kMinRescalePercent = 1.0f;
constexpr float kMaxRescalePercent = 200.0f;

struct CommandName {
  std::string_view name;
  CobtoolCommand command;
  size_t files;  // positional arguments it takes
};

constexpr size_t kAnyCount = SIZE_MAX;

// More threads than this only wait for the plug-in's one import at a time.
constexpr unsigned kMostJobs = 1024;

constexpr CommandName kCommands[] = {
    {"dump", CobtoolCommand::kDump, 1},       {"info", CobtoolCommand::kInfo, 1},
    {"convert", CobtoolCommand::kConvert, 2}, {"settings", CobtoolCommand::kSettings, kAnyCount},
    {"options", CobtoolCommand::kOptions, 1}, {"--version", CobtoolCommand::kVersion, 0},
};

bool ParsePercent(const std::string& text, float* value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && stop == end && std::isfinite(*value);
}

class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, CommandLine* commandLine, std::string* error)
      : arguments_(arguments), line_(*commandLine), error_(*error) {}

  bool Run() {
    line_ = CommandLine{};
    if (arguments_.empty()) return Fail("no command given");
    const std::string& first = arguments_[0];
    if (first == "--help" || first == "-h" || first == "help") {
      line_.command = CobtoolCommand::kHelp;
      if (arguments_.size() == 1) return true;
      const CommandName* topic = Find(arguments_[1]);
      if (arguments_.size() > 2 || !topic) return Fail("help takes no argument or one command");
      line_.helpTopic = topic->command;
      return true;
    }
    const CommandName* command = Find(first);
    if (!command) return Fail("unknown command '" + first + "'");
    line_.command = command->command;

    std::vector<std::string> files;
    bool optionsEnded = false;
    for (index_ = 1; index_ < arguments_.size(); ++index_) {
      const std::string& argument = arguments_[index_];
      if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
        files.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (IsHelp(argument)) {
        return Help(command->command);
      } else if (!Option(argument)) {
        // Help asked for later still wins over a mistake before it.
        return HelpAfter(index_ + 1) ? Help(command->command) : false;
      }
    }
    if (command->command == CobtoolCommand::kSettings) return Assignments(files);
    if (command->command == CobtoolCommand::kOptions) return Page(files);
    if (command->command == CobtoolCommand::kConvert) return Conversion(files);
    if (command->command == CobtoolCommand::kVersion) {
      return files.empty() || Fail("--version takes no files");
    }
    if (command->command == CobtoolCommand::kInfo) return Reading(files);
    if (files.size() != command->files) {
      return Fail(std::string(command->name) + " takes one file");
    }
    line_.input = files[0];
    return true;
  }

 private:
  static const CommandName* Find(std::string_view name) {
    for (const CommandName& c : kCommands) {
      if (c.name == name) return &c;
    }
    return nullptr;
  }

  static bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
  }

  // Whether --help or -h stands among the options from index on. An option's
  // value is a value whatever it reads, so only a failed line is searched.
  bool HelpAfter(size_t index) const {
    for (; index < arguments_.size() && arguments_[index] != "--"; ++index) {
      if (IsHelp(arguments_[index])) return true;
    }
    return false;
  }

  bool Help(CobtoolCommand topic) {
    line_ = CommandLine{};
    line_.helpTopic = topic;
    return true;
  }

  bool Reading(const std::vector<std::string>& files) {
    if (files.empty()) return Fail("info takes one or more files or folders");
    if (line_.json && line_.jsonLines) return Fail("--json and --jsonl exclude each other");
    if (line_.detail && (files.size() > 1 || line_.recursive)) {
      return Fail("--detail shows one file");
    }
    line_.input = files[0];
    line_.inputs = files;
    return true;
  }

  bool Jobs(const std::string& option) {
    std::string text;
    if (!Value(option, &text)) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, line_.jobs);
    if (error != std::errc() || stop != end || line_.jobs == 0 || line_.jobs > kMostJobs) {
      return Fail("--jobs takes a number of threads from 1 to " + std::to_string(kMostJobs) +
                  ", not '" + text + "'");
    }
    return true;
  }

  bool Option(const std::string& option) {
    const CobtoolCommand command = line_.command;
    const bool reads = command == CobtoolCommand::kDump || command == CobtoolCommand::kInfo;
    const bool converts = command == CobtoolCommand::kConvert;
    if (option == "--plugin") return Value(option, &line_.pluginPath);
    if (option == "--json" && reads) return Set(&line_.json);
    if (option == "--verbose" && (reads || converts)) return Set(&line_.verbose);
    if (option == "--detail" && command == CobtoolCommand::kInfo) {
      return Set(&line_.detail);
    }
    if (option == "--jsonl" && command == CobtoolCommand::kInfo) return Set(&line_.jsonLines);
    const bool many = command == CobtoolCommand::kInfo || converts;
    if ((option == "-r" || option == "--recursive") && many) return Set(&line_.recursive);
    if (option == "--jobs" && many) return Jobs(option);
    if (option == "--parents" && converts) return Set(&line_.parents);
    if (converts && (option == "--ascii" || option == "--binary" || option == "--rescale" ||
                     option == "--move-axis")) {
      cobOnly_ = option;
    }
    if (converts && (option == "--embed-textures" || option == "--external-textures" ||
                     option == "--copy-textures" || option == "--texture-path" ||
                     option == "--no-textures")) {
      textureOption_ = option;
    }
    if ((option == "--ascii" || option == "--binary") && converts) {
      const bool ascii = option == "--ascii";
      if (line_.ascii && *line_.ascii != ascii) {
        return Fail("--ascii and --binary exclude each other");
      }
      line_.ascii = ascii;
      return true;
    }
    if (option == "--rescale" && converts) {
      std::string text;
      if (!Value(option, &text)) return false;
      float percent = 0;
      if (!ParsePercent(text, &percent) || percent < kMinRescalePercent ||
          percent > kMaxRescalePercent) {
        return Fail("--rescale takes a percentage from 1 to 200, not '" + text + "'");
      }
      line_.rescalePercent = percent;
      return true;
    }
    if (option == "--move-axis" && converts) return Set(&line_.moveAxis);
    if (option == "--no-join-materials" && converts) {
      line_.joinMaterials = false;
      return true;
    }
    if (option == "--no-animation" && converts) {
      line_.animation = false;
      return true;
    }
    if (option == "--force" && converts) return Set(&line_.force);
    if (option == "--animation" && converts) {
      if (!Value(option, &line_.animationName)) return false;
      return !line_.animationName.empty() || Fail("--animation takes a name or an index");
    }
    if (option == "--to" && converts) return To(option);
    if (option == "--out-dir" && converts) return Value(option, &line_.outDir);
    if (option == "--embed-textures" && converts) return Set(&line_.embedTextures);
    if (option == "--external-textures" && converts) return Set(&line_.externalTextures);
    if (option == "--copy-textures" && converts) return Set(&line_.copyTextures);
    if (option == "--no-textures" && converts) return Set(&line_.noTextures);
    if (option == "--texture-path" && converts) return TexturePath(option);
    if (option == "--hidden" && converts) return Set(&line_.hidden);
    if (option == "--views" && converts) return Set(&line_.views);
    if (option == "--cubic-spline" && converts) return Set(&line_.cubicSpline);
    if (option == "--z-up-root" && converts) return Set(&line_.zUpRoot);
    if (option == "--root-node" && converts) return Set(&line_.rootNode);
    if (option == "--reset" && command == CobtoolCommand::kSettings) return Set(&line_.reset);
    return Fail("unknown option '" + option + "' for " + arguments_[0]);
  }

  bool Assignments(const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
      if (assignment.find('=') == std::string::npos) {
        return Fail("settings takes KEY=VALUE, not '" + assignment + "'");
      }
    }
    if (line_.reset && !assignments.empty()) return Fail("--reset takes no KEY=VALUE");
    line_.assignments = assignments;
    return true;
  }

  bool Page(const std::vector<std::string>& pages) {
    if (pages.size() != 1 || (pages[0] != "export" && pages[0] != "import")) {
      return Fail("options takes export or import");
    }
    line_.page = pages[0];
    return true;
  }

  bool Conversion(const std::vector<std::string>& files) {
    if (!line_.outDir.empty()) {
      if (files.empty()) return Fail("convert --out-dir takes one or more files or folders");
      if (!to_) return Fail("convert --out-dir needs --to cob, scn, gltf or glb");
      line_.inputs = files;
    } else {
      if (line_.recursive) return Fail("convert -r needs --out-dir DIR");
      if (files.size() != 2) return Fail("convert takes IN and OUT, or --out-dir DIR");
      line_.input = files[0];
      line_.output = files[1];
      // "-", standard output, takes a trueSpace file.
      const bool standardOutput = line_.output == "-";
      if (standardOutput && to_ && *to_ != OutputFormat::kCob) {
        return Fail("OUT - writes trueSpace files only");
      }
      if (!to_ && !standardOutput && !FormatOfName(line_.output, &line_.format)) {
        return Fail(
            "OUT names no format cobtool writes: end it in .cob, .scn, .gltf or .glb, "
            "or give --to cob, scn, gltf or glb");
      }
    }
    if (to_) line_.format = *to_;
    const bool gltf = line_.format != OutputFormat::kCob;
    if (gltf && !cobOnly_.empty()) return Fail(cobOnly_ + " applies to .cob and .scn output only");
    const std::vector<std::string> inputs =
        line_.outDir.empty() ? std::vector<std::string>{line_.input} : line_.inputs;
    const bool gltfInputs = std::all_of(inputs.begin(), inputs.end(), IsGltfName);
    // A glTF input's images go beside any OUT; --no-textures keeps them out.
    if (!gltf && textureOption_ == "--no-textures" && !gltfInputs) {
      return Fail("--no-textures applies to glTF input or output only");
    }
    if (!gltf && !textureOption_.empty() && textureOption_ != "--no-textures") {
      return Fail(textureOption_ + " applies to glTF output only");
    }
    if (!gltf && line_.hidden) return Fail("--hidden applies to glTF output only");
    if (!gltf && line_.views) return Fail("--views applies to glTF output only");
    if (line_.embedTextures && (line_.externalTextures || line_.copyTextures)) {
      return Fail(std::string("--embed-textures and ") +
                  (line_.copyTextures ? "--copy-textures" : "--external-textures") +
                  " exclude each other");
    }
    if (line_.noTextures && (line_.embedTextures || line_.externalTextures ||
                             line_.copyTextures || !line_.textureFolders.empty())) {
      return Fail("--no-textures and the other texture options exclude each other");
    }
    if (!gltf && line_.cubicSpline) return Fail("--cubic-spline applies to glTF output only");
    if (!gltf && line_.zUpRoot) return Fail("--z-up-root applies to glTF output only");
    if (!gltf && line_.rootNode) return Fail("--root-node applies to glTF output only");
    if (!line_.animationName.empty() && !gltfInputs) {
      return Fail("--animation applies to glTF input only");
    }
    return true;
  }

  static bool IsGltfName(const std::string& path) {
    OutputFormat format = OutputFormat::kCob;
    return FormatOfName(path, &format) && format != OutputFormat::kCob;
  }

  static bool FormatOfName(const std::string& path, OutputFormat* format) {
    static constexpr std::pair<std::string_view, OutputFormat> kExtensions[] = {
        {".cob", OutputFormat::kCob},
        {".scn", OutputFormat::kCob},
        {".gltf", OutputFormat::kGltf},
        {".glb", OutputFormat::kGlb}};
    std::string extension = PathOfUtf8(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, named] : kExtensions) {
      if (extension == name) {
        *format = named;
        return true;
      }
    }
    return false;
  }

  bool To(const std::string& option) {
    std::string text;
    if (!Value(option, &text)) return false;
    OutputFormat format;
    const std::string extension = "." + text;
    const bool named = text == "cob" || text == "scn" || text == "gltf" || text == "glb";
    if (!named || !FormatOfName("out" + extension, &format)) {
      return Fail("--to takes cob, scn, gltf or glb, not '" + text + "'");
    }
    to_ = format;
    line_.toExtension = extension;
    return true;
  }

  bool TexturePath(const std::string& option) {
    std::string folder;
    if (!Value(option, &folder)) return false;
    if (folder.empty()) return Fail("--texture-path takes a folder");
    line_.textureFolders.push_back(folder);
    return true;
  }

  bool Set(bool* flag) {
    *flag = true;
    return true;
  }

  bool Value(const std::string& option, std::string* value) {
    if (index_ + 1 >= arguments_.size()) return Fail(option + " needs a value");
    *value = arguments_[++index_];
    return true;
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  const std::vector<std::string>& arguments_;
  CommandLine& line_;
  std::string& error_;
  size_t index_ = 0;
  std::optional<OutputFormat> to_;
  std::string cobOnly_;  // an option that shapes the plug-in's export
  std::string textureOption_;  // an option about glTF's images
};

}  // namespace

const char* UsageText() {
  return "usage: cobtool dump [--json] [--verbose] FILE\n"
         "       cobtool info [--json] [--detail] [--verbose] FILE\n"
         "       cobtool info [--json | --jsonl] [-r] [--jobs N] FILE|FOLDER...\n"
         "       cobtool convert IN OUT [--ascii | --binary] [--rescale PERCENT]\n"
         "                       [--move-axis] [--no-join-materials] [--no-animation]\n"
         "                       [--force] [--parents] [--verbose]\n"
         "       cobtool convert IN OUT.gltf|OUT.glb [--texture-path DIR]...\n"
         "                       [--embed-textures | --external-textures] [--copy-textures]\n"
         "                       [--no-textures] [--hidden] [--views]\n"
         "                       [--no-join-materials] [--no-animation] [--cubic-spline]\n"
         "                       [--z-up-root] [--root-node] [--force] [--verbose]\n"
         "       cobtool convert IN.gltf|IN.glb OUT [--animation NAME|INDEX] ...\n"
         "       cobtool convert IN|FOLDER... --to cob|scn|gltf|glb --out-dir DIR [-r]\n"
         "                       [--jobs N] ...\n"
         "       cobtool settings [KEY=VALUE... | --reset]\n"
         "       cobtool options export|import\n"
         "       cobtool help [COMMAND], cobtool COMMAND --help\n"
         "       cobtool --version [--plugin PATH]\n"
         "\n"
         "  dump      list the chunks of FILE without importing it\n"
         "  info      import FILE through the plug-in and show the result\n"
         "  convert   import IN and export it to OUT (in IN's form unless told), or\n"
         "            write it as glTF 2.0: the form by OUT's extension or --to\n"
         "  settings  list the plug-in's settings cobtool keeps, store values, or\n"
         "            forget them all (--reset)\n"
         "  options   set them on the plug-in's own export or import page (Windows)\n"
         "\n"
         "  --version       the versions of cobtool, of the plug-in and of the\n"
         "                  libraries built in\n"
         "  --plugin PATH   load the plug-in from PATH instead of beside cobtool (or,\n"
         "                  installed, in ../lib/cobfilter/ from it)\n"
         "  --rescale P     scale the largest extent to P percent (1 to 200) of the\n"
         "                  workplace; without it sizes are kept\n"
         "  --no-animation  neither read nor write animation keys; without it a\n"
         "                  scene with keys is written with them, and then\n"
         "                  --rescale and --move-axis have no effect\n"
         "  --force         convert even when the import reported a read error, or\n"
         "                  when OUT is IN\n"
         "  --verbose       on a file that is no trueSpace file, every message of the\n"
         "                  plug-in's header test, not one line\n"
         "  --out-dir DIR   convert every IN into DIR, several at once\n"
         "  -r              take the model files (.cob and .scn; for convert also\n"
         "                  .gltf and .glb) of named folders and their\n"
         "                  subfolders\n"
         "  --jobs N        run N threads (default: one per core)\n"
         "  --animation A   of a glTF IN, read the animation named A (or of index A)\n"
         "                  instead of the first\n"
         "  --texture-path DIR  look for texture images in DIR too, after IN's folder\n"
         "                  (repeatable; then in the stored TexturePath)\n"
         "  --embed-textures  put the images found into a .gltf too (a .glb holds\n"
         "                  them unless --external-textures)\n"
         "  --external-textures  a .glb refers to its images where they are, as a\n"
         "                  .gltf does\n"
         "  --copy-textures  copy the images found beside OUT and refer to the copies\n"
         "  --no-textures   write no images: every material keeps its colour (with\n"
         "                  glTF input, for .cob and .scn output too)\n"
         "  --hidden        write hidden objects too\n"
         "  --views         write the cameras of a scene's saved views too\n"
         "  --cubic-spline  position and scale keys as their exact cubic splines\n"
         "                  and rotations sampled where they need it, not linear\n"
         "                  samples at the frames\n"
         "  --z-up-root     keep the files' Z-up data under one root node turned\n"
         "                  to glTF's Y up, as earlier versions wrote glTF\n"
         "  --root-node     put one root node named after IN above the objects\n"
         "\n"
         "info and convert use the stored settings; their options override them.\n"
         "The settings file is COBTOOL_SETTINGS if set, else cobtool/settings.ini\n"
         "in $XDG_CONFIG_HOME (~/.config without it), or in %APPDATA% on Windows.\n"
         "\n"
         "exit status: 0 done, 1 a file could not be read or written, 2 usage error\n";
}

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* commandLine,
                      std::string* error) {
  return Parser(arguments, commandLine, error).Run();
}
