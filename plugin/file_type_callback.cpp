/*
 * Hands each file operation of the host to the function that does it, once the pointers that
 * operation needs are known not to be null. The services come from the shared module state, so
 * every operation answers 0 until initialisation has stored them.
 */
#include "base/module.h"
#include "base/settings.h"
#include "host/services.h"
#include "plugin/file_types.h"
#include "plugin/operations.h"

namespace {

intptr_t RunOperation(HostStream* stream, HostScene* scene, HostOptionsPage* page,
                      intptr_t operation) {
  HostServices* services = Module().services;
  if (services == nullptr) return 0;
  switch (operation) {
    case kOperationImport:
      if (stream == nullptr || scene == nullptr) return 0;
      return ImportFile(*services, *stream, *scene);
    case kOperationExport: {
      if (stream == nullptr || scene == nullptr) return 0;
      // Looked up at each export, so a changed setting counts from the next one; any nonzero value
      // means ASCII.
      const bool ascii = services->GetIntSetting(kPluginId, kSettingAscii, kDefaultAscii) != 0;
      return ExportFile(*services, *scene, *stream, ascii);
    }
    case kOperationExportPage:
      return page != nullptr ? BuildExportPage(*page) : 0;
    case kOperationImportPage:
      return page != nullptr ? BuildImportPage(*page) : 0;
    default:
      return 0;
  }
}

}  // namespace

intptr_t COB_CALL FileTypeCallback(HostStream* stream, HostScene* scene, HostOptionsPage* page,
                                   intptr_t operation) {
  try {
    return RunOperation(stream, scene, page, operation);
  } catch (...) {
    return 0;
  }
}
