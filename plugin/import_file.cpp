/*
 * Reads into the scene only once the header check has passed.
 */
#include "import/reader.h"
#include "plugin/operations.h"

int ImportFile(HostServices& services, HostStream& stream, HostScene& scene) {
  CobReader reader(services, stream, scene);
  if (!reader.CheckHeader()) return 0;
  return reader.ReadFile();
}
