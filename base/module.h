// Module state written by initialisation and only read afterwards, and the
// plug-in's fixed identifiers.
#pragma once

#include <cstdint>

#include "host/types.h"

class HostServices;

// Key under which every setting of the plug-in is stored.
extern const HostGuid kPluginId;
extern const HostGuid kSceneTypeId;
extern const HostGuid kIconId;

struct ModuleState {
  HostServices* services = nullptr;
  intptr_t moduleInstance = 0;
  intptr_t pluginHandle = 0;
};

// The one module state; services is null until initialisation.
ModuleState& Module();
