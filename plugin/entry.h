// The plug-in's exported entry function.
#pragma once

#include <cstdint>

#include "host/entry.h"

// Initialisation (command 1), the fixed number (16), the version text (32)
// and the description text (33). Never throws; unknown commands answer 0.
COB_EXPORT intptr_t COB_CALL Q7DLLFunc(intptr_t command, intptr_t data, intptr_t extra);
