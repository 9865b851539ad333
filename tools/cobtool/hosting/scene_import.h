// One file imported through the plug-in into a fresh reference scene.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refhost/ref_scene.h"
#include "refhost/ref_services.h"

class PluginHost;

struct SceneImport {
  std::unique_ptr<RefScene> scene;
  intptr_t result = 0;  // the callback's: 0 when the header test failed
  std::vector<ReportedMessage> messages;

  bool HeaderFailed() const { return result == 0; }
  // The import ran but stopped at a chunk header it could not read.
  bool ReadError() const;
};

// Imports path; false, with a line added to *errors, when it cannot be
// opened. The file is closed again when this returns.
bool ImportFile(PluginHost& host, const std::string& path, SceneImport* import,
                std::string* errors);
// Imports an open file.
void ImportStream(PluginHost& host, HostStream& stream, SceneImport* import);

// The form the import recorded in the document (property 3); unset when
// it recorded none.
std::optional<bool> DocumentAscii(HostScene& scene);
std::string DocumentName(HostScene& scene);
