/*
 * Runs one import and reports what it left in the scene. Control goes straight down: start the
 * host, load the settings, import, then gather views of the scene into a summary that is printed
 * as JSON or text. A failure on the way ends with kExitFileError and nothing added to the normal
 * output.
 */
#include "tools/cobtool/info.h"

#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/import_summary.h"
#include "tools/cobtool/input_file.h"
#include "tools/cobtool/plugin_host.h"
#include "tools/cobtool/scene_import.h"
#include "tools/cobtool/settings_file.h"

int RunInfo(const CommandLine& line, const std::string& executablePath, CobtoolOutput* output) {
  std::unique_ptr<PluginHost> host =
      PluginHost::Start(ChosenPluginPath(line.pluginPath, executablePath), &output->err);
  if (!host) return kExitFileError;
  LoadStoredSettings(*host, &output->err);
  SceneImport import;
  if (!ImportFile(*host, line.input, &import, &output->err)) return kExitFileError;
  if (import.HeaderFailed()) {
    ReportHeaderFailure(line.input, import.messages, &output->err);
    return kExitFileError;
  }
  RefScene& scene = *import.scene;
  // One index serves both the object views and the printed form, so their material numbers agree.
  const MaterialIndex materials(scene);
  ImportSummary summary;
  summary.file = line.input;
  summary.ascii = DocumentAscii(scene);
  summary.document = DocumentName(scene);
  summary.result = import.result;
  // Without animation the summary's frame rate keeps its initial state.
  if (const RefAnimation* animation = scene.animation()) summary.frameRate = animation->frameRate();
  summary.messages = import.messages;
  summary.objects = ViewObjects(scene, materials);
  summary.materials = ViewMaterials(scene);
  output->out += line.json ? InfoJson(summary, materials, line.detail)
                           : InfoText(summary, materials, line.detail);
  return kExitDone;
}
