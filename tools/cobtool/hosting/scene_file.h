// A scene file as cobtool writes it: the plug-in's object export, with the
// scene's lights, cameras, saved views and frame rate added in the chunks
// and layouts the import reads them from.
#pragma once

#include <string>

#include "tools/cobtool/hosting/written_ids.h"

class MemoryStream;
class HostServices;
class HostStream;
class RefScene;

// Whether an output name, or the extension --to names, asks for a scene
// file (".scn", any case).
bool IsSceneFileName(const std::string& path);

// Writes to out the file in exported, the plug-in's export of scene in the
// form ascii says, as a scene file: a Scen chunk after the file header, and
// after the export's chunks, ahead of its END chunk, the scene's lights and
// cameras (each under the chunk of its nearest ancestor the export wrote),
// the cameras of its saved views and its frame rate. False, with nothing
// written, when exported does not end in an END chunk. ids holds the
// export's chunk ids of the objects (ExportedIds) and gets the lights' and
// cameras' too.
bool WriteSceneFile(MemoryStream& exported, RefScene& scene, HostServices& services, bool ascii,
                    HostStream& out, WrittenIds* ids);
