/*
 * Turns the program's arguments into a CommandLine or one error message. The first argument picks
 * the command; the loop in Run then sorts the rest into options, which take effect at once, and
 * files, which are collected. Once all are read, the command's own method checks the files and the
 * options against each other. Rules that need the output format wait until then, because --to may
 * come after the options it affects.
 */
#include "tools/cobtool/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>

#include "common/float_chars.h"
#include "common/utf8_path.h"
#include "gltf/read/gltf_reader.h"
#include "tools/cobtool/command_descriptor.h"

namespace {

// The range the plug-in accepts for the exported size; it would silently
// replace any other value by its default.
constexpr float kMinRescalePercent = 1.0f;
// Both limits are themselves accepted: Rescale refuses only what lies below 1 or above 200.
constexpr float kMaxRescalePercent = 200.0f;

// More threads than this only wait for the plug-in's one import at a time.
constexpr unsigned kMostJobs = 1024;

// A finite number, all of the text.
bool ParseNumber(const std::string& text, float* value) {
  // The parse must stop exactly at the end, so "12.5x" is refused although it starts with a
  // number. isfinite turns away infinities and NaN, which would slip through callers' range
  // comparisons.
  const char* end = text.data() + text.size();
  const auto [stop, error] = FloatFromChars(text.data(), end, *value);
  return error == std::errc() && stop == end && std::isfinite(*value);
}

// Serves one parse: the index, the chosen command and the noted options are never reset, so each
// command line needs a new Parser.
class Parser {
 public:
  Parser(const std::vector<std::string>& arguments, CommandLine* commandLine, std::string* error)
      : arguments_(arguments), line_(*commandLine), error_(*error) {}

  bool Run() {
    // Clears whatever the caller's object held, so that no setting from an earlier parse survives.
    line_ = CommandLine{};
    if (arguments_.empty()) return Fail("no command given");
    const std::string& first = arguments_[0];
    if (first == "--help" || first == "-h" || first == "help") {
      line_.command = CobtoolCommand::kHelp;
      if (arguments_.size() == 1) return true;
      const CommandDescriptor* topic = FindCommand(arguments_[1]);
      // Two names, an unknown name and "help help" all end in the same message. The test for null
      // must stand before topic is dereferenced.
      if (arguments_.size() > 2 || !topic || topic->command == CobtoolCommand::kHelp) {
        return Fail("help takes no argument or one command");
      }
      line_.helpTopic = topic->command;
      return true;
    }
    command_ = FindCommand(first);
    if (!command_) return Fail("unknown command '" + first + "'");
    line_.command = command_->command;

    std::vector<std::string> files;
    bool optionsEnded = false;
    // index_ is a member because Value moves it on past an option's value, which this loop then
    // doesn't see as an argument of its own.
    for (index_ = 1; index_ < arguments_.size(); ++index_) {
      const std::string& argument = arguments_[index_];
      // An empty argument and a lone "-", which stands for a standard stream, count as files.
      // After "--" so does a name such as "-old.cob".
      if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
        files.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (IsHelp(argument)) {
        return Help(line_.command);
      } else if (!Option(argument)) {
        // Help asked for later still wins over a mistake before it.
        return HelpAfter(index_ + 1) ? Help(line_.command) : false;
      }
    }
    switch (line_.command) {
      case CobtoolCommand::kSettings:
        return Assignments(files);
      case CobtoolCommand::kOptions:
        return Page(files);
      case CobtoolCommand::kConvert:
        return Conversion(files);
      case CobtoolCommand::kVersion:
        // Fail returns false, so the expression is true without files and otherwise records the
        // message and gives false.
        return files.empty() || Fail("--version takes no files");
      case CobtoolCommand::kInfo:
        return Reading(files);
      case CobtoolCommand::kDump:
      case CobtoolCommand::kHelp:
        break;
    }
    // Only dump comes this far, as a help command has already returned above.
    if (files.size() != 1) return Fail("dump takes one file");
    line_.input = files[0];
    return true;
  }

 private:
  static bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
  }

  // Whether --help or -h stands among the options from index on. An option's
  // value is a value whatever it reads, so only a failed line is searched.
  bool HelpAfter(size_t index) const {
    // Stops at "--", after which "-h" would be a file's name.
    for (; index < arguments_.size() && arguments_[index] != "--"; ++index) {
      if (IsHelp(arguments_[index])) return true;
    }
    return false;
  }

  bool Help(CobtoolCommand topic) {
    // Drops the options read so far, and relies on a fresh CommandLine having kHelp as its
    // command, for that is what makes RunCommand print the topic. An error message noted earlier
    // may remain, so callers must go by the result.
    line_ = CommandLine{};
    line_.helpTopic = topic;
    return true;
  }

  bool Reading(const std::vector<std::string>& files) {
    if (files.empty()) return Fail("info takes one or more files or folders");
    if (line_.json && line_.jsonLines) return Fail("--json and --jsonl exclude each other");
    // With -r a single argument can still stand for many files, so it is refused together with
    // --detail.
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
    // from_chars takes no leading space or plus sign and reports overflow as an error. "4x" stops
    // before the end, and "0" parses but fails the range test.
    const auto [stop, error] = std::from_chars(text.data(), end, line_.jobs);
    if (error != std::errc() || stop != end || line_.jobs == 0 || line_.jobs > kMostJobs) {
      return Fail("--jobs takes a number of threads from 1 to " + std::to_string(kMostJobs) +
                  ", not '" + text + "'");
    }
    return true;
  }

  // Which options a command takes its descriptor says; what each sets is
  // here, whichever command it belongs to.
  bool Option(const std::string& option) {
    // A new option needs both an entry in the descriptor and a line below. Without the entry it is
    // unknown here; without the line it falls through to the last message of this method.
    if (!FindOption(*command_, option)) {
      return Fail("unknown option '" + option + "' for " + arguments_[0]);
    }
    if (option == "--ascii" || option == "--binary" || option == "--rescale" ||
        option == "--move-axis") {
      // Only noted here, as the output format may not be known yet. Conversion names the last one
      // noted if the output turns out to be glTF.
      cobOnly_ = option;
    }
    if (option == "--embed-textures" || option == "--external-textures" ||
        option == "--copy-textures" || option == "--texture-path" || option == "--no-textures") {
      textureOption_ = option;
    }
    if (option == "--plugin") return Value(option, &line_.pluginPath);
    if (option == "--json") return Set(&line_.json);
    if (option == "--verbose") return Set(&line_.verbose);
    if (option == "--detail") return Set(&line_.detail);
    if (option == "--jsonl") return Set(&line_.jsonLines);
    if (option == "-r" || option == "--recursive") return Set(&line_.recursive);
    if (option == "--jobs") return Jobs(option);
    if (option == "--parents") return Set(&line_.parents);
    if (option == "--ascii" || option == "--binary") {
      const bool ascii = option == "--ascii";
      // Repeating the same choice is allowed; only the opposite one fails. The optional tells "not
      // given" from binary.
      if (line_.ascii && *line_.ascii != ascii) {
        return Fail("--ascii and --binary exclude each other");
      }
      line_.ascii = ascii;
      return true;
    }
    if (option == "--rescale") return Rescale(option);
    if (option == "--move-axis") return Set(&line_.moveAxis);
    if (option == "--no-join-materials") return Clear(&line_.joinMaterials);
    if (option == "--no-animation") return Clear(&line_.animation);
    if (option == "--drop-unread") return Set(&line_.dropUnread);
    if (option == "--force") return Set(&line_.force);
    if (option == "--animation") {
      if (!Value(option, &line_.animationName)) return false;
      // Value accepts an empty argument, so it has to be refused here; an empty name means that
      // --animation wasn't given.
      return !line_.animationName.empty() || Fail("--animation takes a name or an index");
    }
    if (option == "--frame-rate") return FrameRate(option);
    if (option == "--strict") return Set(&line_.strict);
    if (option == "--z-up-root") return Set(&line_.zUpRoot);
    if (option == "--root-node") return Set(&line_.rootNode);
    if (option == "--to") return To(option);
    if (option == "--out-dir") return Value(option, &line_.outDir);
    if (option == "--embed-textures") return Set(&line_.embedTextures);
    if (option == "--external-textures") return Set(&line_.externalTextures);
    if (option == "--copy-textures") return Set(&line_.copyTextures);
    if (option == "--no-textures") return Set(&line_.noTextures);
    if (option == "--texture-path") return TexturePath(option);
    if (option == "--hidden") return Set(&line_.hidden);
    if (option == "--views") return Set(&line_.views);
    if (option == "--cubic-spline") return Set(&line_.cubicSpline);
    if (option == "--reset") return Set(&line_.reset);
    return Fail("option '" + option + "' of " + arguments_[0] + " is described but not read");
  }

  bool Rescale(const std::string& option) {
    std::string text;
    if (!Value(option, &text)) return false;
    float percent = 0;
    if (!ParseNumber(text, &percent) || percent < kMinRescalePercent ||
        percent > kMaxRescalePercent) {
      return Fail("--rescale takes a percentage from 1 to 200, not '" + text + "'");
    }
    line_.rescalePercent = percent;
    return true;
  }

  bool FrameRate(const std::string& option) {
    std::string text;
    if (!Value(option, &text)) return false;
    float rate = 0;
    // IsFrameRate must be asked after ParseNumber, which has by then filled rate with a finite
    // number.
    if (!ParseNumber(text, &rate) || !IsFrameRate(rate)) {
      return Fail("--frame-rate takes frames per second above 0, at most 1000, not '" + text + "'");
    }
    line_.framesPerSecond = rate;
    return true;
  }

  bool Assignments(const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
      // Looks only for the '=' sign; which keys and values are valid isn't decided here.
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

  // Works in two steps: first the files and the output format are settled, then each option is
  // checked against that format and the kind of input. The checks from gltf on depend on
  // line_.format being final.
  bool Conversion(const std::vector<std::string>& files) {
    if (!line_.outDir.empty()) {
      if (files.empty()) return Fail("convert --out-dir takes one or more files or folders");
      if (!to_) return Fail("convert --out-dir needs --to cob, scn, gltf or glb");
      // Standard input has no name from which an output name in the folder could be made.
      if (std::find(files.begin(), files.end(), "-") != files.end()) {
        return Fail("IN - (standard input) takes OUT, not --out-dir");
      }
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
      if (standardOutput && line_.json) return Fail("--json and OUT - both take standard output");
      // The order of the tests matters: FormatOfName writes line_.format, and it is called only
      // when neither --to nor a standard output decides the format.
      if (!to_ && !standardOutput && !FormatOfName(line_.output, &line_.format)) {
        return Fail(
            "OUT names no format cobtool writes: end it in .cob, .scn, .gltf or .glb, "
            "or give --to cob, scn, gltf or glb");
      }
    }
    // --to wins over the name: OUT "a.glb" with --to cob is written as kCob.
    if (to_) line_.format = *to_;
    const bool gltf = line_.format != OutputFormat::kCob;
    if (gltf && !cobOnly_.empty()) return Fail(cobOnly_ + " applies to .cob and .scn output only");
    const std::vector<std::string> inputs =
        line_.outDir.empty() ? std::vector<std::string>{line_.input} : line_.inputs;
    // Judged by name alone, and true only if it holds for each input. One .cob among .gltf files
    // makes it false, as does "-" or a folder without such an ending.
    const bool gltfInputs = std::all_of(inputs.begin(), inputs.end(), IsGltfName);
    // A glTF input's images go beside any OUT; --no-textures keeps them out.
    if (!gltf && textureOption_ == "--no-textures" && !gltfInputs) {
      return Fail("--no-textures applies to glTF input or output only");
    }
    // --no-textures is let through because a glTF input with .cob output may use it, as the check
    // above allows.
    if (!gltf && !textureOption_.empty() && textureOption_ != "--no-textures") {
      return Fail(textureOption_ + " applies to glTF output only");
    }
    if (!gltf && line_.hidden) return Fail("--hidden applies to glTF output only");
    if (!gltf && line_.views) return Fail("--views applies to glTF output only");
    // --external-textures and --copy-textures may be given together; only embedding excludes them.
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
    if (line_.strict && !gltfInputs) return Fail("--strict applies to glTF input only");
    // 0 means that no rate was given, which works because --frame-rate takes only rates above 0.
    if (line_.framesPerSecond > 0 && !gltfInputs) {
      return Fail("--frame-rate applies to glTF input only");
    }
    return true;
  }

  static bool IsGltfName(const std::string& path) {
    OutputFormat format = OutputFormat::kCob;
    return FormatOfName(path, &format) && format != OutputFormat::kCob;
  }

  // Looks at the last extension without regard to case: "Car.GLB" is kGlb and "a.cob.gltf" is
  // kGltf. The format is written only on a match, so on false the caller's value stands.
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
    // The list is checked before FormatOfName, which is more lenient: it would take "GLB" for its
    // ignored case and "x.cob" for its ending.
    const bool named = text == "cob" || text == "scn" || text == "gltf" || text == "glb";
    if (!named || !FormatOfName("out" + extension, &format)) {
      return Fail("--to takes cob, scn, gltf or glb, not '" + text + "'");
    }
    to_ = format;
    // Kept beside the format because cob and scn share kCob and would otherwise be
    // indistinguishable.
    line_.toExtension = extension;
    return true;
  }

  bool TexturePath(const std::string& option) {
    std::string folder;
    if (!Value(option, &folder)) return false;
    if (folder.empty()) return Fail("--texture-path takes a folder");
    // May be given several times; the folders are kept in the order given.
    line_.textureFolders.push_back(folder);
    return true;
  }

  // Returns true, as Clear does, so that Option can end with the call.
  bool Set(bool* flag) {
    *flag = true;
    return true;
  }

  bool Clear(bool* flag) {
    *flag = false;
    return true;
  }

  // Takes the next argument whatever it looks like: in "--out-dir --json" the folder is "--json".
  // Moving index_ keeps Run from reading the value again.
  bool Value(const std::string& option, std::string* value) {
    if (index_ + 1 >= arguments_.size()) return Fail(option + " needs a value");
    *value = arguments_[++index_];
    return true;
  }

  // Returns false so that a check can record its message and give up in one statement. A later
  // call replaces the message.
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  // The parser only refers to the caller's objects, so all three must outlive it.
  const std::vector<std::string>& arguments_;
  CommandLine& line_;
  std::string& error_;
  size_t index_ = 0;
  // Null until Run has recognised the command; Option dereferences it and so must not be called
  // before.
  const CommandDescriptor* command_ = nullptr;
  // Empty when --to wasn't given, in which case the format comes from OUT's name.
  std::optional<OutputFormat> to_;
  std::string cobOnly_;  // an option that shapes the plug-in's export
  std::string textureOption_;  // an option about glTF's images
};

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine* commandLine,
                      std::string* error) {
  return Parser(arguments, commandLine, error).Run();
}
