/*
 * Imports one file through the plug-in, or through the glTF reader, and prints what came of it as
 * text or JSON. RunInfo starts the plug-in host first and hands over to the many-file listing when
 * the line calls for it. Otherwise it checks the import in a fixed order: out of memory, failed
 * header, then read error. The first two end the run with a message alone; a read error still
 * prints the summary before the failing status.
 */
#include "tools/cobtool/commands/info.h"

#include "host/stream.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/commands/info_batch.h"
#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/files/settings_file.h"
#include "tools/cobtool/gltf/gltf_input.h"
#include "tools/cobtool/hosting/plugin_host.h"
#include "tools/cobtool/hosting/scene_import.h"
#include "tools/cobtool/output/import_summary.h"
#include "tools/cobtool/output/message_line.h"

// Rewinds first, because the import has moved the stream. The walk gets a RefServices of its own
// that is dropped on return, so nothing it reports is mixed with the import's messages.
ImportStop WhereImportStopped(HostStream& stream) {
  stream.Seek(0, kSeekFromStart);
  RefServices unheard;
  ChunkListing listing;
  ListChunks(stream, unheard, &listing);
  return {listing.end, listing.stopOffset};
}

int RunInfo(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output) {
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(ChosenPluginPath(line.pluginPath, executablePath), &output->err);
  if (!host) return kExitFileError;
  LoadStoredSettings(*host, &output->err);
  // The batch borrows this host, so the start and LoadStoredSettings happen once for all its
  // files.
  if (WantsInfoBatch(line)) return RunInfoBatch(line, *host, output);
  SceneImport import;
  InputStream stream;
  if (IsGltfInput(line.input)) {
    if (!ReadGltfToLookAt(line.input, &import, &output->err)) return kExitFileError;
  } else {
    stream = OpenInputFile(line.input, &output->err);
    if (!stream) return kExitFileError;
    ImportStream(*host, *stream, &import);
  }
  if (import.RanOutOfMemory()) {
    output->err += MessageAbout(line.input, kImportOutOfMemory);
    return kExitFileError;
  }
  if (import.HeaderFailed()) {
    ReportHeaderFailure(line.input, import.messages, line.verbose, &output->err);
    return kExitFileError;
  }
  RefScene& scene = *import.scene;
  const MaterialIndex materials(scene);
  ImportSummary summary;
  summary.file = line.input;
  // glTF has no document: its form is the file's.
  summary.ascii = IsGltfInput(line.input) ? std::optional<bool>(!HasExtension(line.input, ".glb"))
                                          : DocumentAscii(scene);
  summary.document = DocumentName(scene);
  summary.result = import.result;
  if (const RefAnimation* animation = scene.animation()) summary.frameRate = animation->frameRate();
  summary.messages = import.messages;
  // Must come before the reset below, which closes the stream this walk reads again.
  if (import.ReadError()) summary.stop = WhereImportStopped(*stream);
  stream.reset();
  summary.objects = ViewObjects(scene, materials);
  summary.materials = ViewMaterials(scene);
  output->out += line.json ? InfoJson(summary, materials, line.detail)
                           : InfoText(summary, materials, line.detail);
  if (!summary.stop) return kExitDone;
  // What was read is shown, but it is not the whole file.
  output->err += MessageAbout(line.input, "import " +
                             ListingEndSentence(summary.stop->end, summary.stop->offset));
  return kExitFileError;
}
