/*
 * Registers the icon, then two file types that share it along with one callback and one signature.
 * They differ in their flags, texts and ids.
 */
#include "plugin/file_types.h"

#include <cstring>

#include "base/module.h"
#include "host/services.h"

namespace {

struct FileTypeTexts {
  const char16_t* extension;
  const char16_t* description;
};

void RegisterFileType(HostServices& services, intptr_t moduleInstance, uint32_t flags,
                      const FileTypeTexts& texts, const HostGuid& primaryId,
                      const HostGuid* secondaryId) {
  // The descriptor lives only for this call; the texts it points to are literals and outlast it.
  FileTypeDescriptor descriptor;
  // Every byte the host does not get a value for must be zero.
  std::memset(&descriptor, 0, sizeof descriptor);
  descriptor.size = sizeof descriptor;
  descriptor.flags = flags;
  descriptor.extension = texts.extension;
  descriptor.description = texts.description;
  descriptor.iconId = kIconId;
  descriptor.module = moduleInstance;
  descriptor.signature = kFileSignature;
  descriptor.callback = &FileTypeCallback;
  descriptor.primaryId = primaryId;
  // Only scn passes a second id, the one cob has as its primary; for cob the field keeps its
  // zeros.
  if (secondaryId != nullptr) descriptor.secondaryId = *secondaryId;
  services.RegisterFileType(&descriptor);
}

}  // namespace

void RegisterPlugin(HostServices& services, intptr_t moduleInstance) {
  services.RegisterIcon(moduleInstance, kIconResource, kIconId);
  RegisterFileType(services, moduleInstance, kObjectFileFlags, {u"cob", u"trueSpace Object"},
                   kPluginId, nullptr);
  RegisterFileType(services, moduleInstance, kSceneFileFlags, {u"scn", u"trueSpace Scene"},
                   kSceneTypeId, &kPluginId);
}
