/*
 * Makes a writer for this one export and returns its result.
 */
#include "export/writer.h"
#include "plugin/operations.h"

int ExportFile(HostServices& services, HostScene& scene, HostStream& stream, bool ascii) {
  CobWriter writer(services, scene, stream, ascii);
  return writer.WriteFile();
}
