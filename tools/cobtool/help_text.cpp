#include "tools/cobtool/help_text.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "tools/cobtool/command_descriptor.h"
#include "tools/cobtool/files/settings_file.h"

namespace {

constexpr size_t kWidth = 79;
constexpr size_t kHelpColumn = 22;     // where an option's help starts
constexpr size_t kSummaryColumn = 13;  // where a command's summary starts

// text's words from column on, lines no wider than kWidth, each further
// line indented to indent; line holds what stands before column.
std::string Wrapped(std::string line, std::string_view text, size_t column, size_t indent) {
  if (line.size() + 2 > column) {
    line += "  ";
  } else {
    line.resize(column, ' ');
  }
  std::string out;
  bool lineHasWord = false;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    if (lineHasWord && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
    start = end + 1;
  }
  return out + line + "\n";
}

std::string OptionLine(const OptionDescriptor& option) {
  std::string label = std::string("  ") + option.name;
  if (option.alias) label += std::string(", ") + option.alias;
  if (option.value) label += std::string(" ") + option.value;
  return Wrapped(label, option.help, kHelpColumn, kHelpColumn);
}

std::string UsageLines(const CommandDescriptor& command, bool first) {
  std::string lines;
  for (const char* usage : command.usage) {
    lines += std::string(first ? "usage: " : "       ") + "cobtool " + usage + "\n";
    first = false;
  }
  return lines;
}

std::string OptionLines(const CommandDescriptor& command) {
  std::string lines;
  for (const OptionDescriptor& option : command.options) lines += OptionLine(option);
  return lines;
}

std::string ExampleLines(const CommandDescriptor& command) {
  std::string lines;
  for (const ExampleDescriptor& example : command.examples) {
    lines += std::string("  cobtool ") + example.line + "\n";
    lines += Wrapped("", example.what, 6, 6);
  }
  return lines;
}

// The commands a user picks from, help and --version aside.
bool IsTopic(const CommandDescriptor& command) {
  return command.command != CobtoolCommand::kHelp && command.command != CobtoolCommand::kVersion;
}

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

std::string UsageText() {
  std::string text;
  for (const CommandDescriptor* command : AllCommands()) {
    text += UsageLines(*command, text.empty());
  }
  text += "\nCommands:\n";
  for (const CommandDescriptor* command : AllCommands()) {
    text += Wrapped(std::string("  ") + command->name, command->summary, kSummaryColumn,
                    kSummaryColumn);
  }
  text += "\nOptions of every command:\n" + OptionLine(PluginOption());
  for (const CommandDescriptor* command : AllCommands()) {
    if (command->options.empty()) continue;
    text += std::string("\nOptions of ") + command->name + ":\n" + OptionLines(*command);
  }
  text += "\nExamples:\n";
  for (const CommandDescriptor* command : AllCommands()) text += ExampleLines(*command);
  return text + "\n" + DescriptorOf(CobtoolCommand::kHelp).notes;
}

std::string CommandUsage(CobtoolCommand command) {
  if (command != CobtoolCommand::kHelp) return UsageLines(DescriptorOf(command), true);
  std::string names;
  std::vector<const char*> topics;
  for (const CommandDescriptor* descriptor : AllCommands()) {
    if (IsTopic(*descriptor)) topics.push_back(descriptor->name);
  }
  for (size_t i = 0; i < topics.size(); ++i) {
    if (i > 0) names += i + 1 == topics.size() ? " or " : ", ";
    names += topics[i];
  }
  return "usage: cobtool COMMAND [OPTION...] where COMMAND is " + names + "\n";
}

std::string CommandHelp(CobtoolCommand command) {
  if (command == CobtoolCommand::kHelp) return UsageText();
  const CommandDescriptor& descriptor = DescriptorOf(command);
  std::string help = UsageLines(descriptor, true) + "\n" + descriptor.description;
  help += "\nOptions:\n" + OptionLines(descriptor) + OptionLine(PluginOption());
  if (*descriptor.notes) help += std::string("\n") + descriptor.notes;
  if (command == CobtoolCommand::kSettings) help += "\n" + SettingsKeysHelp();
  if (!descriptor.examples.empty()) help += "\nExamples:\n" + ExampleLines(descriptor);
  return help;
}

std::string UsageErrorHint(CobtoolCommand command) {
  const std::string help = command == CobtoolCommand::kHelp
                               ? std::string("help")
                               : std::string(DescriptorOf(command).name) + " --help";
  return CommandUsage(command) + "'cobtool " + help + "' says the rest\n";
}

std::string SettingsKeysHelp() {
  std::string help = "KEY             VALUES                 DEFAULT  MEANING\n";
  for (const KeyMeaning& meaning : kMeanings) {
    const SettingEntry& entry = *FindSettingEntry(meaning.key);
    char row[256];
    std::snprintf(row, sizeof row, "%-16s%-23s%-9s%s\n", entry.key, SettingValueRule(entry).c_str(),
                  DefaultValueText(entry).c_str(), meaning.meaning);
    help += row;
  }
  char row[256];
  std::snprintf(row, sizeof row, "%-16s%-23s%-9s%s\n", kSettingTexturePath,
                (std::string("folders, '") + kFolderListSeparator + "' between").c_str(), "none",
                "convert to glTF: where images are looked for after IN's folder and each "
                "--texture-path");
  return help + row;
}
