// Operation 2 of the file-type callback: the export as the host asks for it.
#include <gtest/gtest.h>

#include <string>

#include "base/module.h"
#include "plugin/entry.h"
#include "plugin/file_types.h"
#include "tests/support/export_fixture.h"

namespace {

// Exports a scene of one textured triangle under a group through the
// callback, with the "ascii" setting given (none: not stored).
std::string ExportThroughCallback(const int* asciiSetting, intptr_t* result) {
  RefServices services;
  Module() = ModuleState{};
  EXPECT_NE(Q7DLLFunc(kCommandInitialise, reinterpret_cast<intptr_t>(&services), 1), 0);
  if (asciiSetting) services.SetIntSetting(kPluginId, "ascii", *asciiSetting);
  RefScene scene;
  HostObject* group = AddMesh(scene, {}, {}, {});
  group->SetName("Group");
  HostMaterial* material = AddMaterial(scene, {0.5f, 0.5f, 0.5f});
  HostObject* triangle = AddMesh(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {},
                                 {{{0, 1, 2}, {}, false, material}});
  triangle->SetName("Triangle");
  triangle->SetParent(group);
  MemoryStream stream;
  *result = FileTypeCallback(&stream, &scene, nullptr, kOperationExport);
  Module() = ModuleState{};
  return stream.text();
}

TEST(ExportOperation, WritesTheFormTheAsciiSettingChooses) {
  const int ascii = 1, binary = 0;
  const struct {
    const int* setting;
    char form;
  } cases[] = {{&ascii, 'A'}, {&binary, 'B'}, {nullptr, 'B'}};
  for (const auto& c : cases) {
    intptr_t result = 0;
    const std::string file = ExportThroughCallback(c.setting, &result);
    EXPECT_EQ(result, 1);
    ASSERT_GT(file.size(), 32u);
    EXPECT_EQ(file.substr(0, 18), std::string("Caligari V00.01") + c.form + "LH");
    EXPECT_EQ(file.substr(32, 4), "Grou");
    for (const char* type : {"PolH", "Mat1", "ShBx", "Hidn", "Unit", "END "}) {
      EXPECT_NE(file.find(type), std::string::npos) << type << " " << c.form;
    }
  }
}

}  // namespace
