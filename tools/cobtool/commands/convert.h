// cobtool convert: a file imported through the plug-in and exported again,
// or written as glTF; with --out-dir, many files at once.
#pragma once

#include <mutex>
#include <string>

#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/output_names.h"

class PluginHost;
struct CobtoolOutput;
struct CommandLine;

// The settings the plug-in reads, over those the settings file stored: a
// flag of convert's wins, then a stored key, then cobtool's own default.
// "JoinMaterials" and "ReadAnim" for the import; "ascii" (the input's form
// by default), "Rescale" (0 by default, so sizes are kept), "ScaleValue",
// "MoveAxis" and "anim\enable" (by default on when the scene has keys; off
// with --no-animation) for the export.
struct ExportChoice {
  bool ascii;
  bool animation;
};
void ApplyImportSettings(const CommandLine& line, PluginHost& host);
ExportChoice ApplyExportSettings(const CommandLine& line, bool inputAscii, bool hasKeys,
                                 PluginHost& host);

int RunConvert(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output);

// Converts input to output as the line says; the exit status. The import
// settings must be applied. When conversions run on several threads,
// pluginLock gives the plug-in and its services to one at a time, and
// namingTurn orders their naming of the files beside their outputs; null
// and none when only one thread converts. kind says what input may be.
// Whatever the conversion throws (memory running out above all) is
// reported, naming input, as its failure.
int ConvertFile(const CommandLine& line, const std::string& input, const std::string& output,
                PluginHost& host, std::mutex* pluginLock, const NamingTurn& namingTurn,
                CobtoolOutput* report, InputKind kind = InputKind::kNamed);
