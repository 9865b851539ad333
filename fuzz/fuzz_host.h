// The host side the fuzz targets share: the plug-in initialised once through
// its entry function, as a host loads it, and imports and exports through
// the registered file-type callback on memory streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"

// The services the plug-in was initialised with; messages are cleared
// before every operation.
RefServices& FuzzServices();

// Operation 1 on the bytes into a fresh scene: the callback's answer.
intptr_t ImportThroughCallback(const uint8_t* data, size_t size, RefScene* scene);

// Operation 2 of the scene in the chosen form; the written bytes.
std::string ExportThroughCallback(RefScene& scene, bool ascii, intptr_t* result);

// Every object, face corner and material of the scene, read through the
// host interfaces as cobtool info --detail reads them.
void WalkScene(RefScene& scene);

// The scene's objects in list order, each with its kind, parent and mesh
// counts, as one text: equal for two scenes of the same model. Which
// materials faces use is left out: only the ASCII form gives holes one.
std::string SceneShape(RefScene& scene);

// The polyhedra that have vertices or faces, in list order, each with its
// mesh counts and the number of materials its faces use (unless it has
// holes: only the ASCII form gives a hole a material), as one text: what
// a written file must read back as (the export writes groups, polyhedra
// and their materials; an empty polyhedron reads as a group).
std::string MeshShape(RefScene& scene);

// True when an object's name holds white space, which the ASCII form's
// one-word names cannot carry.
bool HasNameWithSpace(RefScene& scene);

// Import and export settings taken from the bits of one byte.
void ApplySettings(uint8_t bits);

// True when the last operation reported "File read error.".
bool LastOperationHadReadError();
