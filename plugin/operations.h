// The file operations the file-type callback hands on, one per operation.
#pragma once

class HostOptionsPage;
class HostScene;
class HostServices;
class HostStream;

// Imports the file into the scene: 0 when the header test fails (the scene
// is then untouched), otherwise 1.
int ImportFile(HostServices& services, HostStream& stream, HostScene& scene);

// Writes the scene to the stream in the ASCII or the binary form: 1, or 0
// when the keyframe module cannot be set up.
int ExportFile(HostServices& services, HostScene& scene, HostStream& stream, bool ascii);

// Build the export (operation 5) and import (operation 9) options pages and
// pass on the host's result.
int BuildExportPage(HostOptionsPage& page);
int BuildImportPage(HostOptionsPage& page);
