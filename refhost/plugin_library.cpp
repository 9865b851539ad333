/*
 * Brings a plug-in up against a RefServices, either from a module on disk or from an entry
 * function linked into the program. Both ways build the object and then run the same Initialise,
 * which attaches the string table, sends the initialise command and copies what was registered
 * meanwhile. Later commands go straight to the entry function through Call.
 */
#include "refhost/plugin_library.h"

#include "refhost/module_loader.h"
#include "refhost/resource_table.h"

namespace {
constexpr const char* kStringTableType = "LNG";
constexpr const char* kStringTableName = "ENG";
constexpr uint16_t kStringTableLanguage = 0x1409;
}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, RefServices& services,
                                                   std::string* error) {
  void* module = moduleloader::Open(path, error);
  if (module == nullptr) return nullptr;
  auto entry = reinterpret_cast<EntryFunction>(moduleloader::FindSymbol(module, kEntryName));
  if (entry == nullptr) {
    *error = path + ": no entry function " + kEntryName;
    // No PluginLibrary owns the module yet, so it has to be closed by hand here.
    moduleloader::Close(module);
    return nullptr;
  }
  std::unique_ptr<PluginLibrary> library(
      new PluginLibrary(module, entry, moduleloader::InstanceHandle(module)));
  // The plug-in's answer does not decide the outcome: the library is returned whatever it was, and
  // callers read initialiseResult().
  library->Initialise(services,
                      moduleloader::FindModuleResource(module, kStringTableType, kStringTableName,
                                                       kStringTableLanguage));
  return library;
}

std::unique_ptr<PluginLibrary> PluginLibrary::Adopt(EntryFunction entry,
                                                    const ModuleResourceTable* resources,
                                                    RefServices& services) {
  // Any distinct non-zero value serves as the instance of a linked-in plug-in.
  const auto instance = reinterpret_cast<intptr_t>(entry);
  std::unique_ptr<PluginLibrary> library(new PluginLibrary(nullptr, entry, instance));
  library->Initialise(services, FindTableResource(resources, kStringTableType, kStringTableName,
                                                  kStringTableLanguage));
  return library;
}

void PluginLibrary::Initialise(RefServices& services, std::string_view stringTable) {
  // Attached before the entry call, so the string table is already known to the services while the
  // plug-in initialises.
  services.AttachModule(instance_, stringTable);
  // The services' lists may already hold other entries. With 2 types before the call and 5 after
  // it, entries 2 to 4 are copied as this plug-in's.
  const size_t typesBefore = services.fileTypes().size();
  const size_t iconsBefore = services.icons().size();
  // The cast to HostServices comes first because the entry function gets a bare integer, and a
  // base's address can differ from the whole object's.
  initialiseResult_ =
      Call(kCommandInitialise, reinterpret_cast<intptr_t>(static_cast<HostServices*>(&services)),
           instance_);
  fileTypes_.assign(services.fileTypes().begin() + static_cast<ptrdiff_t>(typesBefore),
                    services.fileTypes().end());
  icons_.assign(services.icons().begin() + static_cast<ptrdiff_t>(iconsBefore),
                services.icons().end());
}

PluginLibrary::~PluginLibrary() {
  if (module_ != nullptr) moduleloader::Close(module_);
}

intptr_t PluginLibrary::Call(intptr_t command, intptr_t data, intptr_t extra) const {
  return entry_(command, data, extra);
}

const RegisteredFileType* PluginLibrary::FindFileType(const std::u16string& extension) const {
  for (const RegisteredFileType& type : fileTypes_) {
    if (type.extension == extension) return &type;
  }
  return nullptr;
}
