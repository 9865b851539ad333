// A plug-in module as a host holds it: loaded, initialised through its
// entry function with command 1, with the file types and the icon it
// registered and its string table made known to the services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/entry.h"
#include "host/module_resources.h"
#include "refhost/ref_services.h"

class PluginLibrary {
 public:
  // Loads the module at path and initialises it. Null, with *error saying
  // why, when it cannot be loaded or has no entry function. The services
  // must outlive the library.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, RefServices& services,
                                             std::string* error);
  // Initialises a plug-in linked into this program: its entry function and
  // its resource table (may be null).
  static std::unique_ptr<PluginLibrary> Adopt(EntryFunction entry,
                                              const ModuleResourceTable* resources,
                                              RefServices& services);
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  intptr_t Call(intptr_t command, intptr_t data = 0, intptr_t extra = 0) const;
  intptr_t moduleInstance() const { return instance_; }
  intptr_t initialiseResult() const { return initialiseResult_; }
  // The file types the module registered at initialisation, in order.
  const std::vector<RegisteredFileType>& fileTypes() const { return fileTypes_; }
  // The registered type with that extension ("cob"); null when none.
  const RegisteredFileType* FindFileType(const std::u16string& extension) const;
  const std::vector<RegisteredIcon>& icons() const { return icons_; }

 private:
  PluginLibrary(void* module, EntryFunction entry, intptr_t instance)
      : module_(module), entry_(entry), instance_(instance) {}
  void Initialise(RefServices& services, std::string_view stringTable);

  void* module_;  // null for an adopted plug-in
  EntryFunction entry_;
  intptr_t instance_;
  intptr_t initialiseResult_ = 0;
  std::vector<RegisteredFileType> fileTypes_;
  std::vector<RegisteredIcon> icons_;
};
