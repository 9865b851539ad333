// Registration of the plug-in's icon and its two file types, and the
// callback through which the host asks for every file operation.
#pragma once

#include <cstdint>

#include "host/entry.h"

class HostServices;

// The flag words of the two registration records.
constexpr uint32_t kObjectFileFlags = 0x27C01;
constexpr uint32_t kSceneFileFlags = 0x25801;
constexpr int kIconResource = 101;
constexpr char kFileSignature[] = "#signature {\"Caligari V00.01ALH\"}";

// Registers icon 101 and the "cob" then the "scn" file type; the host's
// answers are not consulted.
void RegisterPlugin(HostServices& services, intptr_t moduleInstance);

// Operation 1 imports, 2 exports, 5 and 9 build the export and import
// options pages; any other operation answers 0. Never throws.
intptr_t COB_CALL FileTypeCallback(HostStream* stream, HostScene* scene, HostOptionsPage* page,
                                   intptr_t operation);
