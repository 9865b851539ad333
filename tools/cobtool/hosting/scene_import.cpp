/*
 * Runs a file through the plug-in's import and gathers what came of it in a SceneImport.
 * ImportFile opens the path and passes the stream to ImportStream, which replaces the scene and
 * fills in the fields that the struct's predicates are worked out from.
 */
#include "tools/cobtool/hosting/scene_import.h"

#include "tools/cobtool/files/input_file.h"
#include "tools/cobtool/hosting/plugin_host.h"

namespace {

constexpr char kFileReadError[] = "File read error.";
constexpr int32_t kFormAscii = 1;
constexpr int32_t kFormBinary = 2;

}  // namespace

bool SceneImport::ReadError() const {
  for (const ReportedMessage& message : messages) {
    if (message.text == kFileReadError) return true;
  }
  return false;
}

bool ImportFile(PluginHost& host, const std::string& path, SceneImport* import,
                std::string* errors) {
  InputStream stream = OpenInputFile(path, errors);
  if (!stream) return false;
  ImportStream(host, *stream, import);
  return true;
}

void ImportStream(PluginHost& host, HostStream& stream, SceneImport* import) {
  import->scene = std::make_unique<RefScene>();
  // Cleared before the import, so that the messages copied after it are this file's alone.
  host.services().ClearMessages();
  import->result = host.Import(stream, *import->scene);
  import->messages = host.services().messages();
  import->headerPassed = DocumentAscii(*import->scene).has_value();
  import->hostOutOfMemory = import->scene->RanOutOfMemory();
}

std::optional<bool> DocumentAscii(HostScene& scene) {
  int32_t form = 0;
  if (!scene.GetProperty(kDocForm, &form, sizeof form)) return std::nullopt;
  // A form other than these two counts as unrecorded, which leaves headerPassed false.
  if (form == kFormAscii) return true;
  if (form == kFormBinary) return false;
  return std::nullopt;
}

std::string DocumentName(HostScene& scene) {
  char name[1024] = {};
  scene.GetProperty(kDocName, name, sizeof name);
  return name;
}
