/*
 * Opens the plug-in module from path at run time, leaving failures to Load.
 */
#include "tools/cobtool/hosting/plugin_module.h"

std::unique_ptr<PluginLibrary> OpenPluginModule(const std::string& path, RefServices& services,
                                                std::string* error) {
  return PluginLibrary::Load(path, services, error);
}
