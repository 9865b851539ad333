/*
 * Drives the plug-in inside the fuzzing process and turns the scenes it fills into text that can
 * be compared. One services object serves every call and holds both the settings and the reported
 * messages, so an import or export runs under whatever settings were stored before it. Its
 * messages stay readable until the next operation clears them. The functions that describe a scene
 * first build a MaterialIndex from it and hand that to ViewObjects.
 */
#include "fuzz/fuzz_host.h"

#include <cctype>
#include <cstdlib>

#include "base/module.h"
#include "base/settings.h"
#include "plugin/entry.h"
#include "plugin/file_types.h"
#include "tools/cobtool/output/import_summary.h"
#include "tools/cobtool/hosting/scene_import.h"

namespace {

void InitialisePlugin(RefServices& services) {
  // Command 1 with the services and a module instance, as PluginLibrary does.
  if (Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services), 1) == 0) {
    std::abort();
  }
}

}  // namespace

RefServices& FuzzServices() {
  // Made on the first call and never deleted, so the services outlive every operation; the static
  // pointer keeps them reachable, so a leak checker does not report them.
  static RefServices* services = [] {
    auto* made = new RefServices;
    InitialisePlugin(*made);
    return made;
  }();
  return *services;
}

intptr_t ImportThroughCallback(const uint8_t* data, size_t size, RefScene* scene) {
  FuzzServices().ClearMessages();
  MemoryStream stream(std::vector<uint8_t>(data, data + size));
  return FileTypeCallback(&stream, scene, nullptr, kOperationImport);
}

std::string ExportThroughCallback(RefScene& scene, bool ascii, intptr_t* result) {
  RefServices& services = FuzzServices();
  services.ClearMessages();
  // The callback is not told the form: it is chosen by this stored setting, which keeps its value
  // after the call.
  services.SetIntSetting(kPluginId, kSettingAscii, ascii ? 1 : 0);
  MemoryStream stream;
  *result = FileTypeCallback(&stream, &scene, nullptr, kOperationExport);
  return stream.text();
}

void WalkScene(RefScene& scene) {
  const MaterialIndex materials(scene);
  ImportSummary summary;
  summary.ascii = DocumentAscii(scene);
  summary.document = DocumentName(scene);
  summary.objects = ViewObjects(scene, materials);
  summary.materials = ViewMaterials(scene);
  // The detailed rendering reads every vertex, texture vertex and corner.
  volatile size_t length = InfoJson(summary, materials, true).size();
  (void)length;
}

std::string SceneShape(RefScene& scene) {
  const MaterialIndex materials(scene);
  std::string shape;
  for (const ObjectView& object : ViewObjects(scene, materials)) {
    // An object without a parent gets -1. With 7 vertices, 4 texture vertices, 2 faces and 1 hole
    // its line is the role's name and then "-1 7 4 2 1".
    shape += std::string(RoleName(object.role)) + " " +
             std::to_string(object.parentIndex.value_or(-1)) + " " +
             std::to_string(object.vertices) + " " + std::to_string(object.textureVertices) + " " +
             std::to_string(object.faces) + " " + std::to_string(object.holes) + "\n";
  }
  return shape + std::to_string(materials.size()) + " materials\n";
}

std::string MeshShape(RefScene& scene) {
  const MaterialIndex materials(scene);
  std::string shape;
  for (const ObjectView& object : ViewObjects(scene, materials)) {
    if (object.role != ObjectRole::kPolyhedron) continue;
    shape += std::to_string(object.vertices) + " " + std::to_string(object.textureVertices) + " " +
             std::to_string(object.faces) + " " + std::to_string(object.holes);
    // A hole's material only the ASCII form keeps.
    if (object.holes == 0) shape += ", " + std::to_string(object.materials.size()) + " materials";
    shape += "\n";
  }
  return shape;
}

bool HasNameWithSpace(RefScene& scene) {
  const MaterialIndex materials(scene);
  for (const ObjectView& object : ViewObjects(scene, materials)) {
    // The bytes are taken as unsigned because std::isspace is undefined for negative values other
    // than EOF.
    for (unsigned char c : object.name) {
      if (std::isspace(c)) return true;
    }
  }
  return false;
}

// Bit 0 is the first setting and bit 6 the last; bit 7 is ignored. A byte of 5 turns on joining
// materials and double polygons and stores 0 for the other five, so nothing set here carries over
// from an earlier input.
void ApplySettings(uint8_t bits) {
  RefServices& services = FuzzServices();
  services.SetIntSetting(kPluginId, kSettingJoinMaterials, bits & 1);
  services.SetIntSetting(kPluginId, kSettingReadAnim, (bits >> 1) & 1);
  services.SetIntSetting(kPluginId, kSettingDoublePolygons, (bits >> 2) & 1);
  services.SetIntSetting(kPluginId, kSettingRescale, (bits >> 3) & 1);
  services.SetIntSetting(kPluginId, kSettingMoveAxis, (bits >> 4) & 1);
  services.SetIntSetting(kPluginId, kSettingSaveTextures, (bits >> 5) & 1);
  services.SetIntSetting(kPluginId, kSettingAnimEnable, (bits >> 6) & 1);
}

bool LastOperationHadReadError() {
  for (const ReportedMessage& message : FuzzServices().messages()) {
    if (message.text == "File read error.") return true;
  }
  return false;
}
