// A scene file as cobtool writes it: the plug-in's object export, with the
// scene's lights, cameras, saved views and frame rate added in the chunks
// and layouts the import reads them from.
#pragma once

#include <string>

#include "tools/cobtool/hosting/written_ids.h"

struct CommandLine;
class MemoryStream;
class HostServices;
class HostStream;
class RefScene;

// Whether an output name, or the extension --to names, asks for a scene
// file (".scn", any case).
bool IsSceneFileName(const std::string& path);

// Whether OUT, as the command line names its format, is a scene file.
bool WritesSceneFile(const CommandLine& line, const std::string& output);

// Whether a scene file can say the frame rate (24, 25 and 30).
bool SceneFileHoldsFrameRate(double framesPerSecond);

// The frame rate a scene file of scene says and holds its keys' frames at:
// the scene's where a file can say it (24, 25 or 30), else the default
// one, at which every file without a rate is read.
float SceneFileFrameRate(RefScene& scene);

// Writes to out the file in exported, the plug-in's export of scene in the
// form ascii says, as a scene file: a Scen chunk and the frame rate after
// the file header, ahead of the export's keys, which the rate times; after
// the export's chunks, ahead of its END chunk, the scene's lights and
// cameras (each under the chunk of its nearest ancestor the export wrote)
// and the cameras of its saved views. The export saves key frames at
// SceneFileFrameRate. False, with nothing
// written, when exported does not end in an END chunk. ids holds the
// export's chunk ids of the objects (ExportedIds) and gets the lights' and
// cameras' too.
bool WriteSceneFile(MemoryStream& exported, RefScene& scene, HostServices& services, bool ascii,
                    HostStream& out, WrittenIds* ids);
