// A glTF animation's frame rate, given by --frame-rate or in its extras:
// a scene file says it and holds its keys at its frames, an object file
// keeps the key times in seconds at the files' default rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gltf/read/converted_scene.h"
#include "tests/gltf/read/small_gltf.h"
#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

// The triangle moving for one second; extras go into its animation.
std::string MovingTriangle(const std::string& extras = "") {
  std::string animation = kMove;
  if (!extras.empty()) animation.insert(animation.rfind('}'), R"(, "extras": )" + extras);
  return AnimatedTriangle("[" + animation + "]");
}

struct Motion {
  float frameRate = 0;
  std::vector<float> times;  // of the longest position track (the triangle's)
};

Motion MotionOf(const std::string& path) {
  SceneImport import = ImportedThroughPlugin(path);
  Motion motion;
  const RefAnimation* animation = import.scene ? import.scene->animation() : nullptr;
  if (animation == nullptr) return motion;
  motion.frameRate = animation->frameRate();
  for (RefObject* object : import.scene->ObjectsInTreeOrder()) {
    const RefObjectTracks* tracks = animation->FindTracks(object);
    if (tracks == nullptr ||
        tracks->KeyCount(kSubTrackPosition) <= static_cast<int>(motion.times.size())) {
      continue;
    }
    motion.times.clear();
    for (int k = 0; k < tracks->KeyCount(kSubTrackPosition); ++k) {
      motion.times.push_back(tracks->Key(kSubTrackPosition, k)->time());
    }
  }
  return motion;
}

// The one line a conversion of a glTF with materials gives: glTF has no
// shader boxes.
std::string OnlyTheShaderBoxLine(const std::string& in) {
  return "cobtool: " + in +
         ": the shader boxes are the export's own (ambient 0.1, diffuse 0.75, specular 0.5): "
         "glTF has none\n";
}

// Keys at every frame of the second, as the file reads them back.
std::vector<float> EveryFrame(float rate) {
  std::vector<float> times;
  for (int frame = 0; frame <= static_cast<int>(rate); ++frame) {
    times.push_back(static_cast<float>(frame) / rate);
  }
  return times;
}

TEST(CobtoolGltfFrameRate, AScenesFileSaysItsRateAndAnObjectFileKeepsSeconds) {
  ScratchFolder folder;
  const std::string plain = folder.Write("plain.gltf", MovingTriangle());
  const std::string at24 = folder.Write("at24.gltf", MovingTriangle(R"({"frameRate": 24})"));
  const std::string at60 = folder.Write("at60.gltf", MovingTriangle(R"({"frameRate": 60})"));
  const struct {
    const char* what;
    std::string in;
    std::vector<std::string> options;
    const char* out;
    float rate;  // the file's
    float keys;  // the rate of its keys' frames
  } cases[] = {
      {"no rate, scene", plain, {}, "plain.scn", 30, 30},
      {"asked for, scene", plain, {"--frame-rate", "24"}, "asked.scn", 24, 24},
      {"asked for, object", plain, {"--frame-rate", "24"}, "asked.cob", 30, 30},
      {"in the file, scene", at24, {}, "at24.scn", 24, 24},
      {"asked for over the file's", at24, {"--frame-rate", "25"}, "over.scn", 25, 25},
      {"in the file, object", at24, {}, "at24.cob", 30, 30},
      {"one no file says, scene", at60, {}, "at60.scn", 30, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* form : {"--ascii", "--binary"}) {
      SCOPED_TRACE(form);
      const std::string out = folder.File(c.out);
      std::vector<std::string> arguments = {"convert", c.in, out, form};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const CobtoolRun run = RunHere(arguments);
      ASSERT_EQ(run.status, kExitDone) << run.err;
      EXPECT_EQ(run.err, OnlyTheShaderBoxLine(c.in));
      const Motion motion = MotionOf(out);
      EXPECT_EQ(motion.frameRate, c.rate);
      EXPECT_EQ(motion.times, EveryFrame(c.keys));
    }
  }
}

// A 25 fps file through glTF and back: its keys on their own frames again.
TEST(CobtoolGltfFrameRate, AFilesRateComesBackThroughGltf) {
  ScratchFolder folder;
  const std::string original = COB_FIXTURES_DIR "/animated_hand_25fps.cob";
  const std::string glb = folder.File("hand.glb");
  const std::string scn = folder.File("hand.scn");
  ASSERT_EQ(RunHere({"convert", original, glb}).status, kExitDone);
  const CobtoolRun back = RunHere({"convert", glb, scn});
  ASSERT_EQ(back.status, kExitDone) << back.err;
  EXPECT_EQ(back.err, OnlyTheShaderBoxLine(glb));
  SceneImport before = ImportedThroughPlugin(original);
  SceneImport after = ImportedThroughPlugin(scn);
  ASSERT_TRUE(before.scene && after.scene);
  EXPECT_EQ(after.scene->animation()->frameRate(), 25);
  const RefObjectTracks* was =
      before.scene->animation()->FindTracks(ObjectNamed(*before.scene, "Axis.Hand"));
  const RefObjectTracks* is =
      after.scene->animation()->FindTracks(ObjectNamed(*after.scene, "Axis.Hand"));
  ASSERT_TRUE(was && is);
  // Every key of the file's is there again, at its time.
  for (int k = 0; k < was->KeyCount(kSubTrackPosition); ++k) {
    const float time = was->Key(kSubTrackPosition, k)->time();
    bool found = false;
    for (int j = 0; j < is->KeyCount(kSubTrackPosition); ++j) {
      found = found || is->Key(kSubTrackPosition, j)->time() == time;
    }
    EXPECT_TRUE(found) << time;
  }
}

TEST(CobtoolGltfFrameRate, TheOptionTakesARateForGltfInputOnly) {
  const struct {
    std::vector<std::string> arguments;
    const char* said;
  } cases[] = {
      {{"convert", "a.glb", "b.scn", "--frame-rate", "0"}, "--frame-rate takes frames per second"},
      {{"convert", "a.glb", "b.scn", "--frame-rate", "fast"}, "not 'fast'"},
      {{"convert", "a.glb", "b.scn", "--frame-rate", "1001"}, "at most 1000"},
      {{"convert", "a.cob", "b.scn", "--frame-rate", "24"},
       "--frame-rate applies to glTF input only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const CobtoolRun run = RunHere(c.arguments);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
