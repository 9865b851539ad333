/*
 * Keeps a plug-in's settings as checked text and moves them between a KEY=VALUE file and the
 * host's store. Each line read goes through StoreSetting, which finds the key's table entry and
 * brings the value into one form; the store functions rely on that form when they turn text back
 * into numbers. LoadStoredSettings joins the steps: find the path, read the file, fill the store.
 * Writing lists the values in the table's order and replaces the file whole.
 */
#include "tools/cobtool/files/settings_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "common/float_chars.h"
#include "common/utf8_path.h"
#include "host/stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/files/replace_file.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/output/message_line.h"

namespace {

// The reader refuses a larger file and the writer makes none, so both must keep to the same limit.
constexpr size_t kLargestFile = 64 * 1024;
constexpr int kProblemsShown = 5;
constexpr char kFileHeading[] =
    "# cobtool's settings for the plug-in, one KEY=VALUE a line (cobtool settings lists "
    "them)\n";

// Unset and empty variables give the same text, so the callers treat both as not set.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The carriage return counts as blank because lines are split at \n alone, which leaves it on the
// end of CRLF lines.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Both ends are given to equal, so texts of different lengths never match and the start of a key
// is not taken for the key.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// The number must use up the whole text and lie in the entry's range: "1x", "+1" and an
// overflowing number are refused. It is written out anew, so "01" is stored as "1".
std::optional<std::string> IntegerText(std::string_view text, const SettingEntry& entry) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [after, failure] = std::from_chars(text.data(), end, value);
  if (text.empty() || failure != std::errc() || after != end || value < entry.least ||
      value > entry.greatest) {
    return std::nullopt;
  }
  return std::to_string(value);
}

std::string FloatText(float value) {
  char text[32];
  const auto written = FloatToChars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

// A value the plug-in would put aside for its default is not stored.
std::optional<std::string> NumberText(std::string_view text, const SettingEntry& entry) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [after, failure] = FloatFromChars(text.data(), end, value);
  // The range tests are negated so that NaN is refused too: every ordered comparison with it is
  // false, and value < least would let it through.
  if (text.empty() || failure != std::errc() || after != end || !(value >= entry.least) ||
      !(value <= entry.greatest)) {
    return std::nullopt;
  }
  return FloatText(value);
}

// The file's bytes; unset, with the reason in *why, when they cannot be had.
// Only a regular file is read, and no more of it than a settings file can
// hold: a FIFO or a device would hang or fill the memory.
std::optional<std::string> ReadBytes(const std::string& path, std::string* why) {
  // When the status cannot be had, its type is neither directory nor regular file, so the second
  // test below refuses the path.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathOfUtf8(path), error);
  if (std::filesystem::is_directory(status)) {
    *why = "is a directory, not a settings file";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    *why = "is not a regular file";
    return std::nullopt;
  }
  std::ifstream file(PathOfUtf8(path), std::ios::binary);
  // One byte more than the limit is asked for, so an oversized file shows in the count without
  // being read whole: 65536 bytes pass, 65537 do not.
  std::string bytes(kLargestFile + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail bits but not the bad bit, so fail() here
  // would refuse ordinary files.
  if (!file.is_open() || file.bad()) {
    *why = "cannot be read";
    return std::nullopt;
  }
  // Without this cut the unused zero bytes of the buffer would be read as part of the last line.
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.size() > kLargestFile) {
    *why = "is larger than " + std::to_string(kLargestFile / 1024) + " KiB";
    return std::nullopt;
  }
  return bytes;
}

// Empty when the line is a setting (or blank, or a comment), else what is
// wrong with it.
std::string ReadLine(std::string_view line, StoredSettings* settings) {
  line = Trimmed(line);
  if (line.empty() || line[0] == '#' || line[0] == ';') return "";
  // The first = splits the line, so a value may hold others: "K=a=b" gives the key K and the value
  // "a=b".
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "not KEY=VALUE";
  return StoreSetting(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), settings);
}

}  // namespace

// COBTOOL_SETTINGS, when set, is taken as the whole file path; otherwise a fixed name is added to
// the user's configuration folder. Empty when no such folder is known, which LoadStoredSettings
// takes as having no file.
std::string SettingsFilePath() {
  const std::string chosen = Environment("COBTOOL_SETTINGS");
  if (!chosen.empty()) return chosen;
#if defined(_WIN32)
  const std::filesystem::path base = PathOfUtf8(Environment("APPDATA"));
#else
  std::filesystem::path base = PathOfUtf8(Environment("XDG_CONFIG_HOME"));
  // An empty path is not absolute either, so an unset variable and a relative one both fall back
  // to .config in the home folder.
  if (!base.is_absolute()) {
    const std::string home = Environment("HOME");
    base = home.empty() ? std::filesystem::path() : PathOfUtf8(home) / ".config";
  }
#endif
  if (base.empty()) return "";
  return (base / "cobtool" / "settings.ini").string();
}

// The pointer leads into the table itself, null when no key matches. Letter case is ignored, so
// callers use the entry's key, not the one given.
const SettingEntry* FindSettingEntry(std::string_view key) {
  for (const SettingEntry& entry : kSettingsTable) {
    if (SameLetters(key, entry.key)) return &entry;
  }
  return nullptr;
}

// Gives the text in the form it is stored in, or nothing when it does not fit the entry; a value
// out of range is refused, not clamped.
std::optional<std::string> SettingValueText(const SettingEntry& entry, std::string_view text) {
  switch (entry.kind) {
    case SettingKind::kFlag:
    case SettingKind::kChoice:
      return IntegerText(text, entry);
    case SettingKind::kFloat:
      return NumberText(text, entry);
  }
  return std::nullopt;
}

// The whole-number wordings are fixed here, while IntegerText checks the table's least and
// greatest; a change of range there needs a change here.
std::string SettingValueRule(const SettingEntry& entry) {
  switch (entry.kind) {
    case SettingKind::kFlag:
      return "0 or 1";
    case SettingKind::kChoice:
      return "0, 1 or 2";
    case SettingKind::kFloat:
      return "a number from " + FloatText(entry.least) + " to " + FloatText(entry.greatest);
  }
  return "";
}

// The cast gives whole-number settings the same form IntegerText stores, without decimals.
std::string DefaultValueText(const SettingEntry& entry) {
  return entry.kind == SettingKind::kFloat ? FloatText(entry.fallback)
                                           : std::to_string(static_cast<int>(entry.fallback));
}

std::vector<std::string> StoredTextureFolders(const StoredSettings& settings) {
  std::vector<std::string> folders;
  const auto found = settings.values.find(kSettingTexturePath);
  if (found == settings.values.end()) return folders;
  std::string_view rest = found->second;
  while (!rest.empty()) {
    const size_t end = rest.find(kFolderListSeparator);
    // Empty pieces are dropped, so a doubled, leading or trailing separator adds no folder.
    if (end != 0) folders.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return folders;
}

std::vector<std::string> SettingLines(const StoredSettings& settings) {
  std::vector<std::string> lines;
  const auto add = [&](const char* key) {
    auto found = settings.values.find(key);
    if (found != settings.values.end()) lines.push_back(std::string(key) + "=" + found->second);
  };
  // Walking the table instead of the map keeps the lines in the table's order and leaves out keys
  // it does not know.
  for (const SettingEntry& entry : kSettingsTable) add(entry.key);
  add(kSettingTexturePath);
  return lines;
}

// Returns an empty text on success, else what is wrong, with the settings left as they were. The
// texture path is handled before the table lookup, since it is free text with no range.
std::string StoreSetting(std::string_view key, std::string_view value, StoredSettings* settings) {
  if (SameLetters(key, kSettingTexturePath)) {
    // A line break would end the line in the file and start another.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
      return std::string(kSettingTexturePath) + " takes folders on one line";
    }
    settings->values[kSettingTexturePath] = std::string(value);
    return "";
  }
  const SettingEntry* entry = FindSettingEntry(key);
  if (entry == nullptr) return "no setting '" + std::string(key) + "'";
  const std::optional<std::string> text = SettingValueText(*entry, value);
  if (!text) {
    return std::string(entry->key) + " takes " + SettingValueRule(*entry) + ", not '" +
           std::string(value) + "'";
  }
  // Stored under the table's spelling, so the same key in other letters overwrites the earlier
  // value and the last line wins.
  settings->values[entry->key] = *text;
  return "";
}

StoredSettings ReadSettingsFile(const std::string& path, std::string* errors) {
  StoredSettings settings;
  std::error_code error;
  // A missing file is no error and leaves everything unset. When the check itself fails, reading
  // goes on so that ReadBytes gives a reason.
  if (!std::filesystem::exists(PathOfUtf8(path), error) && !error) return settings;
  std::string why;
  const std::optional<std::string> bytes = ReadBytes(path, &why);
  if (!bytes) {
    *errors += MessageAbout(path, why + "; the defaults hold");
    return settings;
  }
  std::string_view rest = *bytes;
  int problems = 0;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    const std::string problem = ReadLine(rest.substr(0, end), &settings);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (problem.empty()) continue;
    // With eight bad lines, five are named and the message after the loop tells of 3 more; the
    // good lines are kept either way.
    if (++problems <= kProblemsShown) {
      *errors +=
          MessageAbout(path, "line " + std::to_string(number) + ": " + problem + "; passed over");
    }
  }
  if (problems > kProblemsShown) {
    *errors += MessageAbout(path, std::to_string(problems - kProblemsShown) +
                                     " more lines passed over");
  }
  return settings;
}

bool WriteSettingsFile(const std::string& path, const StoredSettings& settings,
                       std::string* error) {
  std::string text = kFileHeading;
  for (const std::string& line : SettingLines(settings)) text += line + "\n";
  // A file the reader refuses would lose every setting in it.
  if (text.size() > kLargestFile) {
    *error = path + ": the settings would take " + std::to_string(text.size()) +
             " bytes, more than the " + std::to_string(kLargestFile / 1024) +
             " KiB a settings file may hold; nothing written";
    return false;
  }
  const std::filesystem::path folder = PathOfUtf8(path).parent_path();
  std::error_code ignored;
  // A failure can be ignored here because ReplaceFile then cannot make its new file in the folder
  // and reports that.
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
  return ReplaceFile(
      path,
      [&](HostStream& stream, std::string* failure) {
        // The size check above keeps this far below what 32 bits hold.
        const auto size = static_cast<int32_t>(text.size());
        if (stream.Write(text.data(), size) == size) return true;
        *failure = path + ": the new file could not be written whole";
        return false;
      },
      error);
}

// The values must already be in stored form, as StoreSetting and TakeFromStore leave them:
// std::stoi throws on text that is no number, and a float that cannot be read would go in as 0.
void PutIntoStore(const StoredSettings& settings, RefServices& services, const HostGuid& id) {
  for (const auto& [key, text] : settings.values) {
    const SettingEntry* entry = FindSettingEntry(key);
    if (entry == nullptr) continue;
    if (entry->kind == SettingKind::kFloat) {
      float value = 0;
      FloatFromChars(text.data(), text.data() + text.size(), value);
      services.SetFloatSetting(id, entry->key, value);
    } else {
      services.SetIntSetting(id, entry->key, std::stoi(text));
    }
  }
}

// A setting the store does not hold stays unset instead of getting its default. Only the table's
// keys are asked for, and values are taken without a range check.
StoredSettings TakeFromStore(const RefServices& services, const HostGuid& id) {
  StoredSettings settings;
  for (const SettingEntry& entry : kSettingsTable) {
    if (entry.kind == SettingKind::kFloat) {
      if (const std::optional<float> value = services.FindFloatSetting(id, entry.key)) {
        settings.values[entry.key] = FloatText(*value);
      }
    } else if (const std::optional<int> value = services.FindIntSetting(id, entry.key)) {
      settings.values[entry.key] = std::to_string(*value);
    }
  }
  return settings;
}

// Without a path the store is left alone and nothing is reported. Otherwise the settings that
// could be read reach the store even when other lines were refused.
StoredSettings LoadStoredSettings(PluginHost& host, std::string* errors) {
  const std::string path = SettingsFilePath();
  if (path.empty()) return {};
  StoredSettings settings = ReadSettingsFile(path, errors);
  PutIntoStore(settings, host.services(), host.pluginId());
  return settings;
}
