// The browser's build links the plug-in's code into cobtool: its entry
// function and resource table are reached by the names a loader looks up.
#include "host/entry.h"
#include "host/module_resources.h"
#include "tools/cobtool/hosting/plugin_module.h"

extern "C" intptr_t COB_CALL Q7DLLFunc(intptr_t command, intptr_t data, intptr_t extra);
extern "C" const ModuleResourceTable cobfilter_resources;

std::unique_ptr<PluginLibrary> OpenPluginModule(const std::string&, RefServices& services,
                                                std::string*) {
  return PluginLibrary::Adopt(&Q7DLLFunc, &cobfilter_resources, services);
}
