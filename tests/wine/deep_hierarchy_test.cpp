// A chain of 100,000 nested groups through the real DLL on a thread with
// the stack a host's thread gives it: 1 MB. No walk of the import or the
// export may take stack per level.
#include <string>

#include "base/module.h"
#include "base/settings.h"
#include "host/list.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_scene.h"
#include "tests/support/cob_builder.h"
#include "tests/support/small_stack.h"
#include "tests/wine/loaded_dll.h"

namespace {

// Imports a chain of groups, exports it and imports the result again, once in the ASCII form and
// once in the binary one. The three runs share one small-stack thread, and their results are
// checked on the test's own thread after it has ended.
constexpr int kDepth = 100000;

class DllDeepHierarchy : public LoadedDll {
 protected:
  intptr_t Run(HostStream& stream, RefScene& scene, int operation) {
    const RegisteredFileType* type = library->FindFileType(u"cob");
    // The -1 for a file type that was not registered fails the checks for 1.
    return type ? type->descriptor.callback(&stream, &scene, nullptr, operation) : -1;
  }
};

// Counts the object itself, so a root gives 1 and null gives 0; a loop, since recursion would
// itself take stack per level.
int DepthBelow(const HostObject* object) {
  int depth = 0;
  for (; object != nullptr; object = object->Parent()) ++depth;
  return depth;
}

TEST_F(DllDeepHierarchy, ImportsAndExportsAHundredThousandLevelsOnAOneMegabyteStack) {
  CobBuilder file;
  for (int level = 1; level <= kDepth; ++level) file.group(level, level - 1, {});
  MemoryStream input(file.binary().end().text());
  services.SetIntSetting(kPluginId, kSettingRescale, 0);
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "ASCII" : "binary");
    services.SetIntSetting(kPluginId, kSettingAscii, ascii ? 1 : 0);
    intptr_t imported = 0, exported = 0, again = 0;
    RefScene first, second;
    RunOnSmallStack([&] {
      // Both forms read the same input, which the pass before has left at its end.
      input.Seek(0, kSeekFromStart);
      imported = Run(input, first, kOperationImport);
      MemoryStream output;
      exported = Run(output, first, kOperationExport);
      output.Seek(0, kSeekFromStart);
      again = Run(output, second, kOperationImport);
    });
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(services.messages().empty());
    // Must hold before the last object is fetched by its index.
    ASSERT_EQ(second.Objects()->Count(), kDepth);
    EXPECT_EQ(DepthBelow(ListItem<HostObject>(second.Objects(), kDepth - 1)), kDepth);
  }
}

}  // namespace
