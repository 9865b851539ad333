// What the host reads from the marks an import leaves on an object: hidden
// or not, and whether a camera is one of the scene's saved views.
#include <gtest/gtest.h>

#include <string>

#include "refhost/hidden_flags.h"
#include "refhost/ref_scene.h"
#include "refhost/view_cameras.h"

namespace {

TEST(HiddenFlags, PropertyHundredAtZeroOrTwoHundredTwentyThreeSetHide) {
  const struct {
    int property;
    intptr_t value;
    bool hidden;
  } cases[] = {
      {100, 0, true},  {100, 1, false}, {223, 1, true},  {223, 0, false},
      {101, 0, false}, {102, 0, false}, {224, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.property) + " = " + std::to_string(c.value));
    RefScene scene;
    HostObject* object = scene.CreateMesh();
    EXPECT_FALSE(IsHidden(*object));  // a new object is shown
    object->SetProperty(c.property, c.value);
    EXPECT_EQ(IsHidden(*object), c.hidden);
  }
}

TEST(ViewCameras, TheImportsNamesOnACameraItKeptNoRecordOn) {
  const struct {
    const char* name;
    int number;  // ViewNumberOf
    bool view;
  } cases[] = {
      {"", -1, true},
      {"View 0,Perspective", 0, true},
      {"View 12,Camera", 12, true},
      {"View 65535,Camera", 65535, true},
      {"View 123456,Camera", -1, false},  // more digits than a 16-bit count gives
      {"View ,Camera", -1, false},
      {"View 3,CVIEW_TOP", -1, false},  // never made a camera
      {"View 3,Camera ", -1, false},
      {"view 3,Camera", -1, false},
      {"Camera,1", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.name + "'");
    EXPECT_EQ(ViewNumberOf(c.name), c.number);
    RefScene scene;
    auto* camera = static_cast<RefObject*>(scene.CreateCamera());
    camera->SetName(c.name);
    EXPECT_EQ(IsViewCamera(*camera), c.view);
    // A camera chunk's camera held the import's record, whatever its name.
    int record = 0;
    camera->SetPluginSlot(&record);
    camera->SetPluginSlot(nullptr);
    EXPECT_FALSE(IsViewCamera(*camera));
    auto* light = static_cast<RefObject*>(scene.CreateLight());
    light->SetName(c.name);
    EXPECT_FALSE(IsViewCamera(*light));
  }
}

}  // namespace
