// The reference host: an in-memory implementation of every host interface
// the plug-in calls, for tests and for cobtool.
//
//   RefServices    HostServices: settings store, messages, string tables,
//                  registration records, matrix operations
//   FileStream     HostStream on a file, through one buffer of fixed size
//   MemoryStream   HostStream on bytes in memory
//   RefList        HostList with a hash index by id
//   RefScene       HostScene: owns objects (RefObject), meshes (RefMesh, flat
//                  storage), materials (RefMaterial) and the animation
//                  controller (RefAnimation)
//   RefKeyframes   the "KFSAVE" keyframe module RefServices::FindModule makes
//   RefOptionsPage HostOptionsPage: keeps the pages a plug-in builds
//   PluginLibrary  loads a plug-in module and initialises it (command 1)
//   RefDialog      the in-memory dialog an options page and the dialog
//                  services work on
//   RefPropertySheet  a real property sheet of a plug-in's pages (Windows)
#pragma once

#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"
#include "refhost/plugin_library.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_list.h"
#include "refhost/ref_options_page.h"
#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"
