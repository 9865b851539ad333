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

// What a file whose import ran out of memory is said to be.
inline constexpr char kImportOutOfMemory[] = "the import ran out of memory";

struct SceneImport {
  std::unique_ptr<RefScene> scene;
  intptr_t result = 0;  // the callback's: 0 when the header test failed
  std::vector<ReportedMessage> messages;
  // The import recorded the document's form, as it does once the header
  // test passed.
  bool headerPassed = false;
  // The host could not give the import a mesh's arrays.
  bool hostOutOfMemory = false;

  bool HeaderFailed() const { return result == 0 && !headerPassed; }
  // The host ran out of memory for the import, or the import gave up after
  // the header test passed: the plug-in catches what its import throws, and
  // what it throws is std::bad_alloc, the file needing more memory than
  // there is.
  bool RanOutOfMemory() const { return hostOutOfMemory || (result == 0 && headerPassed); }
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
