// The plug-in module cobtool hosts: the one loaded from a path, or, in the
// browser's build, which loads no module, the one linked into cobtool.
#pragma once

#include <memory>
#include <string>

#include "refhost/plugin_library.h"
#include "refhost/ref_services.h"

// The module at path, initialised. Null, with *error saying why, when it
// cannot be loaded. The services must outlive the library.
std::unique_ptr<PluginLibrary> OpenPluginModule(const std::string& path, RefServices& services,
                                                std::string* error);
