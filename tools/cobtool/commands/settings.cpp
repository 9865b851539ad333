/*
 * Lists, changes or empties the settings file. RunSettings parses the assignments into a set of
 * their own before it looks for the file, so a bad one ends the run with nothing read or written.
 * With neither assignments nor --reset it prints the listing; otherwise it edits the stored values
 * in memory and writes them back in one go.
 */
#include "tools/cobtool/commands/settings.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/files/settings_file.h"
#include "tools/cobtool/output/message_line.h"

namespace {

constexpr char kNotStored[] = "-";

// Columns of 16 and 8; a longer value (a list of folders) pushes the
// default along, a blank apart.
std::string Row(const char* key, const std::string& value, const std::string& fallback) {
  char row[32];
  std::snprintf(row, sizeof row, "%-16s", key);
  std::string text = row + value;
  // "ascii" padded to 16 plus "1" makes 17 characters, filled to 24. A value of 10 characters
  // makes 26, which grows to 27, so one blank still parts it from the default.
  text.resize(std::max<size_t>(text.size() + 1, 24), ' ');
  return text + fallback + "\n";
}

std::string Listing(const std::string& path, const StoredSettings& settings) {
  std::string text = "settings file: " + path + "\n" + Row("KEY", "VALUE", "DEFAULT");
  // The table sets the rows and their order; a stored key outside it gets no row, apart from the
  // texture path added below.
  for (const SettingEntry& entry : kSettingsTable) {
    auto found = settings.values.find(entry.key);
    text += Row(entry.key, found != settings.values.end() ? found->second : kNotStored,
                DefaultValueText(entry));
  }
  const auto folders = settings.values.find(kSettingTexturePath);
  text += Row(kSettingTexturePath, folders != settings.values.end() ? folders->second : kNotStored,
              "none");
  return text + kNotStored +
         " not stored: the plug-in takes the default, except that convert keeps the input's\n"
         "  form (ascii), its sizes (Rescale) and its animation (anim\\enable)\n";
}

// False, with the reason in *error, when an assignment names no key of the
// table or a value not of the key's kind.
bool ParseAssignments(const CommandLine& line, StoredSettings* settings, std::string* error) {
  for (const std::string& assignment : line.assignments) {
    const size_t equals = assignment.find('=');
    *error = StoreSetting(std::string_view(assignment).substr(0, equals),
                          std::string_view(assignment).substr(equals + 1), settings);
    // The first bad assignment ends the parse. Earlier ones may already be in *settings, so the
    // caller must drop the set on failure.
    if (!error->empty()) return false;
  }
  return true;
}

}  // namespace

int RunSettings(const CommandLine& line, CobtoolOutput* output) {
  StoredSettings assigned;
  std::string error;
  if (!ParseAssignments(line, &assigned, &error)) {
    output->err += MessageLine(error);
    return kExitUsage;
  }
  const std::string path = SettingsFilePath();
  if (path.empty()) {
    output->err += MessageLine(
        "no place for the settings file: set COBTOOL_SETTINGS, XDG_CONFIG_HOME or HOME");
    return kExitFileError;
  }
  StoredSettings settings = ReadSettingsFile(path, &output->err);
  if (!line.reset && line.assignments.empty()) {
    output->out += Listing(path, settings);
    return kExitDone;
  }
  if (line.reset) settings.values.clear();
  // Assigned keys replace stored ones; the other keys stay as they were read.
  for (const auto& [key, value] : assigned.values) settings.values[key] = value;
  if (!WriteSettingsFile(path, settings, &error)) {
    output->err += MessageLine(error);
    return kExitFileError;
  }
  if (line.reset) {
    output->out += "removed every setting from " + path + "\n";
  } else {
    output->out += "stored in " + path + ":";
    // Names only what this run assigned, not all that the file now holds.
    for (const std::string& setting : SettingLines(assigned)) output->out += " " + setting;
    output->out += "\n";
  }
  return kExitDone;
}
