// cobtool convert: a file imported through the plug-in and exported again.
#pragma once

#include <string>

class PluginHost;
struct CobtoolOutput;
struct CommandLine;

// The settings the plug-in reads, from convert's flags: "JoinMaterials"
// and "ReadAnim" for the import; "ascii", "Rescale" (0 unless --rescale, so
// sizes are kept), "ScaleValue", "MoveAxis" and "anim\enable" (on when the
// scene has keys and --no-animation was not given) for the export.
void ApplyImportSettings(const CommandLine& line, PluginHost& host);
void ApplyExportSettings(const CommandLine& line, bool ascii, bool hasKeys, PluginHost& host);

int RunConvert(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);
