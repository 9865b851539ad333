// The plug-in as cobtool hosts it: loaded, initialised with command 1, and
// reached through the callback of the "cob" file type it registered.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/entry.h"
#include "refhost/plugin_library.h"
#include "refhost/ref_services.h"

class HostOptionsPage;
class HostScene;
class HostStream;

class PluginHost {
 public:
  // Loads the plug-in at path. Null, with a line for standard error added
  // to *errors, when it cannot be loaded or registers no "cob" type.
  static std::unique_ptr<PluginHost> Start(const std::string& path, std::string* errors);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Settings the plug-in reads, stored under its own id.
  void SetIntSetting(const char* key, int value);
  void SetFloatSetting(const char* key, float value);
  // The value the store held before cobtool first set the key, so that a
  // batch's conversions each start from the settings file, not from the
  // choices made for the file before.
  std::optional<int> StoredIntSetting(const char* key) const;

  // The callback's result for operation 1 (import) and 2 (export).
  intptr_t Import(HostStream& stream, HostScene& scene);
  intptr_t Export(HostStream& stream, HostScene& scene);
  // Operation 5 (export page) or 9 (import page) on page.
  intptr_t BuildPage(HostOptionsPage& page, intptr_t operation);

  // The text the plug-in answers to entry command 32 (version) or 33
  // (description); empty when it gives none.
  std::string EntryText(intptr_t command) const;

  RefServices& services() { return services_; }
  // The id the plug-in's settings are stored under.
  const HostGuid& pluginId() const { return pluginId_; }

 private:
  PluginHost() = default;

  RefServices services_;  // outlives the library, which keeps a pointer
  std::unique_ptr<PluginLibrary> library_;
  FileTypeCallbackFunction callback_ = nullptr;
  HostGuid pluginId_ = {};
  std::map<std::string, std::optional<int>> storedBeforeSet_;
};

// The plug-in module's path beside the executable at executablePath.
std::string PluginPathBeside(const std::string& executablePath);

// The plug-in module's path as installed: lib/cobfilter/ beside the bin/
// that holds the executable at executablePath.
std::string PluginPathInstalled(const std::string& executablePath);

// The plug-in a command line asks for: --plugin PATH, else the one beside
// the executable, else the installed one.
std::string ChosenPluginPath(const std::string& pluginOption, const std::string& executablePath);
