// cobtool's settings file: the plug-in's settings store kept between runs,
// one KEY=VALUE line for each key of the settings table it holds.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "host/types.h"

class PluginHost;
class RefServices;

// COBTOOL_SETTINGS when set; else cobtool/settings.ini in $XDG_CONFIG_HOME
// (an absolute path), in ~/.config without it, or in %APPDATA% on
// Windows. Empty when none of those is known.
std::string SettingsFilePath();

// cobtool's own setting, which the plug-in never sees: the folders convert
// looks in for texture images after the input's own, parted as PATH is
// (':' between them; ';' on Windows).
inline constexpr char kSettingTexturePath[] = "TexturePath";
#if defined(_WIN32)
inline constexpr char kFolderListSeparator = ';';
#else
inline constexpr char kFolderListSeparator = ':';
#endif

// The table's entry for key in any letter case; null for a key the plug-in
// does not use.
const SettingEntry* FindSettingEntry(std::string_view key);
// The value in the form the file keeps it; unset when text is not a value
// of the entry's kind within the range the plug-in acts on (a flag 0 or 1,
// a choice 0 to 2, a number from 1 to 200).
std::optional<std::string> SettingValueText(const SettingEntry& entry, std::string_view text);
// What a value of the entry must be: "0 or 1", ...
std::string SettingValueRule(const SettingEntry& entry);
// The plug-in's default, as the file would keep it.
std::string DefaultValueText(const SettingEntry& entry);

struct StoredSettings {
  std::map<std::string, std::string> values;  // by key, in the file's form
};

// The folders the stored TexturePath names, in order.
std::vector<std::string> StoredTextureFolders(const StoredSettings& settings);

// Each setting held as KEY=VALUE, in the file's order: the plug-in's in
// the table's, then cobtool's own.
std::vector<std::string> SettingLines(const StoredSettings& settings);

// Stores value under key; what is wrong when key is neither in the table
// nor cobtool's own, or value not of its kind, else empty. TexturePath
// takes any text of one line.
std::string StoreSetting(std::string_view key, std::string_view value, StoredSettings* settings);

// A file that does not exist holds nothing. A file that cannot be read or is
// not a regular file of at most 64 KiB, and
// each line that is not KEY=VALUE of a known key with a value of its kind,
// add a line saying so to *errors and leave those keys at their defaults.
StoredSettings ReadSettingsFile(const std::string& path, std::string* errors);
// Replaces the file whole (its folder made when missing); false, with
// *error saying why, when it cannot be written or would be larger than
// ReadSettingsFile reads (the file is then left as it was).
bool WriteSettingsFile(const std::string& path, const StoredSettings& settings, std::string* error);

// The values into the host's store under id, and the store's values of the
// table's keys back.
void PutIntoStore(const StoredSettings& settings, RefServices& services, const HostGuid& id);
StoredSettings TakeFromStore(const RefServices& services, const HostGuid& id);

// The settings file, read into the plug-in host's store; problems go to
// *errors. Returns what it holds, cobtool's own setting with the rest.
StoredSettings LoadStoredSettings(PluginHost& host, std::string* errors);
