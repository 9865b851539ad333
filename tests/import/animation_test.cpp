// Chan chunks: which channels become keys, on which axis object, with which
// times and values, in both forms and in the layouts of later releases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/module.h"
#include "format/text.h"
#include "refhost/matrix_math.h"
#include "tests/support/cob_builder.h"
#include "tests/support/file_forms.h"
#include "tests/support/import_support.h"
#include "tests/support/scene_comparison.h"

namespace {

// Writes small cob files in memory, imports them into a reference scene and checks the keys that
// come out. CobBuilder makes the text, AnimatedImport::Read runs the reader over it, and the tests
// then look objects up by name and inspect their tracks. Keys from a channel land on an object
// named "Axis." plus the owner's name, which is put between the owner and its former parent; the
// owner itself keeps a single rest key. The parameterised tests run once in ASCII and once in
// binary form.
constexpr uint32_t kKeyedFlag = 0x20000;
// Sine and cosine of 45 degrees. A quaternion holds half the angle, so a quarter turn has this
// value in w and in its axis component.
constexpr float kHalfSqrt2 = 0.70710678f;

// One import of a file into a scene that may hold objects already.
struct AnimatedImport {
  // The setting is in place before Read makes its reader. 0 turns the import of channels off.
  explicit AnimatedImport(int readAnim = 1) {
    services.SetIntSetting(kPluginId, "ReadAnim", readAnim);
  }
  // The header check has to pass before ReadFile is called. A failed ASSERT leaves only this
  // method, so the calling test goes on with an unfilled scene.
  void Read(const std::string& file) {
    MemoryStream stream(file);
    CobReader reader(services, stream, scene);
    ASSERT_NE(reader.CheckHeader(), 0);
    reader.ReadFile();
  }
  // Gives the first object of that name in list order, or nullptr if there is none.
  HostObject* Named(const std::string& name) {
    for (int i = 0; i < scene.Objects()->Count(); ++i) {
      auto* object = ListItem<HostObject>(scene.Objects(), i);
      if (NameOf(object) == name) return object;
    }
    return nullptr;
  }
  // Gives nullptr in three cases: no object of that name, a scene without animation, or an object
  // without tracks.
  const RefObjectTracks* TracksOf(const std::string& name) {
    HostObject* object = Named(name);
    return object && scene.animation() ? scene.animation()->FindTracks(object) : nullptr;
  }

  RefServices services;
  RefScene scene;
};

CobObjectBlocks Blocks(const std::string& name) {
  CobObjectBlocks blocks;
  blocks.name = name;
  return blocks;
}

// "Hand" (id 2) at the top, with its identity rest, and the channels given
// on it, then a group that follows them.
std::string HandWith(bool ascii, const std::vector<CobChannel>& channels, int minor = 9) {
  CobBuilder file;
  if (ascii) file.ascii();
  file.group(2, 0, Blocks("Hand"));
  // The channels count up from 10 and the closing group has id 20, so more than ten channels would
  // make two chunks share an id.
  long id = 10;
  for (const CobChannel& channel : channels) file.channel(id++, 2, channel, minor);
  return file.group(20, 0, Blocks("After")).end().text();
}

// Anything but 'r' and 'p' counts as scale.
int SubTrackOf(char kind) {
  return kind == 'r' ? kSubTrackRotation : kind == 'p' ? kSubTrackPosition : kSubTrackScale;
}

// The key's value in host order as the file's would read.
std::vector<float> HostValue(char kind, const float* file) {
  // The file puts w first and the host puts it last: {0.5, 0.5, -0.5, 0.5} becomes {0.5, -0.5,
  // 0.5, 0.5}.
  if (kind == 'r') return {file[1], file[2], file[3], file[0]};
  return {file[0], file[1], file[2]};
}

std::vector<float> ValueOf(const RefKey* key, int subTrack) {
  return std::vector<float>(key->value(), key->value() + (subTrack == kSubTrackRotation ? 4 : 3));
}

// The value must have as many numbers as the sub-track, four for rotation and three otherwise,
// because the loop over it indexes the key's own numbers.
void ExpectOneRestKey(const RefObjectTracks* tracks, int subTrack, std::vector<float> value,
                      const std::string& what) {
  ASSERT_NE(tracks, nullptr) << what;
  ASSERT_EQ(tracks->KeyCount(subTrack), 1) << what << " sub-track " << subTrack;
  EXPECT_EQ(tracks->Key(subTrack, 0)->time(), 0.0f) << what;
  const std::vector<float> got = ValueOf(tracks->Key(subTrack, 0), subTrack);
  for (size_t i = 0; i < value.size(); ++i) {
    EXPECT_NEAR(got[i], value[i], 1e-6) << what << " sub-track " << subTrack << "[" << i << "]";
  }
}

// The parameter is true for the ASCII form and false for the binary one.
class AnimationForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Forms, AnimationForms, ::testing::Values(true, false), FormName);

TEST_P(AnimationForms, EveryKindOfChannelBecomesKeysOnTheAxisObject) {
  struct Case {
    char kind;
    const char* type;
    std::vector<float> first, second;  // file order
  };
  const Case cases[] = {
      {'r', "Rotate", {1, 0, 0, 0}, {0.5f, 0.5f, -0.5f, 0.5f}},
      {'r', "rotate", {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {'p', "Move", {1, 2, 3}, {-0.25f, 0, 8}},
      {'p', "MOVE", {0, 0, 0}, {1, 1, 1}},
      {'s', "Scale", {2, 2, 2}, {1, 0.5f, 4}},
      {'s', "sCaLe", {1, 1, 1}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CobChannel channel;
    channel.kind = c.kind;
    channel.type = c.type;
    // The arguments are frame, value, tension, continuity and bias; the checks below read them
    // back in that order.
    channel.keys = {CobKey::At(0, c.first, 0.25f, -0.5f, 1),
                    CobKey::At(45, c.second, -1, 0.5f, 0.125f)};
    AnimatedImport run;
    run.Read(HandWith(GetParam(), {channel}));
    EXPECT_TRUE(run.services.messages().empty());

    HostObject* hand = run.Named("Hand");
    HostObject* axis = run.Named("Axis.Hand");
    ASSERT_NE(axis, nullptr);
    // The axis object takes the owner's place in the hierarchy. Hand was at the top, so the axis
    // object has no parent.
    EXPECT_EQ(hand->Parent(), axis);
    EXPECT_EQ(axis->Parent(), nullptr);
    EXPECT_EQ(run.scene.Objects()->Count(), 3);  // Hand, After and the axis object

    const RefObjectTracks* tracks = run.scene.animation()->FindTracks(axis);
    ASSERT_NE(tracks, nullptr);
    const int subTrack = SubTrackOf(c.kind);
    ASSERT_EQ(tracks->KeyCount(subTrack), 2);
    const RefKey* first = tracks->Key(subTrack, 0);
    const RefKey* second = tracks->Key(subTrack, 1);
    EXPECT_EQ(first->time(), 0.0f);
    EXPECT_EQ(second->time(), 1.5f);  // frame 45 at 30 per second
    EXPECT_EQ(first->tension(), 0.25f);
    EXPECT_EQ(first->continuity(), -0.5f);
    EXPECT_EQ(first->bias(), 1.0f);
    EXPECT_EQ(second->tension(), -1.0f);
    EXPECT_EQ(second->continuity(), 0.5f);
    EXPECT_EQ(second->bias(), 0.125f);
    // The identity rest leaves the values as the file has them.
    EXPECT_EQ(ValueOf(first, subTrack), HostValue(c.kind, c.first.data()));
    // Exact comparison works in both forms, since the values are short binary fractions that lose
    // nothing when printed.
    EXPECT_EQ(ValueOf(second, subTrack), HostValue(c.kind, c.second.data()));
    // The other sub-tracks and the owner hold their rest, once, at time 0.
    for (int other : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      const std::vector<float> rest = other == kSubTrackPosition   ? std::vector<float>{0, 0, 0}
                                      : other == kSubTrackRotation ? std::vector<float>{0, 0, 0, 1}
                                                                   : std::vector<float>{1, 1, 1};
      if (other != subTrack) ExpectOneRestKey(tracks, other, rest, "axis object");
      ExpectOneRestKey(run.TracksOf("Hand"), other, rest, "owner");
    }
    // A rotation track stays unflagged although it has keys.
    EXPECT_EQ(tracks->GetTrackFlags(subTrack), c.kind == 'r' ? 0u : kKeyedFlag);
  }
}

// The rest of the axis object: a quarter turn about z, the y axis three
// times as long, the centre at y = 5.
CobObjectBlocks TurnedHand() {
  CobObjectBlocks hand = Blocks("Hand");
  hand.centre[1] = 5;
  // A row is one axis: x points along +y, y along -x with length 3, and z is unchanged.
  const float axes[3][3] = {{0, 1, 0}, {-3, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      hand.axes[r][c] = axes[r][c];
      hand.transform[c][r] = axes[r][c];  // the file holds the transpose
    }
  }
  // The translation is in the last column, so this is y = 5 again and has to agree with centre[1].
  hand.transform[1][3] = 5;
  return hand;
}

TEST_P(AnimationForms, ChannelsOfOneOwnerShareAnAxisObjectAndBecomeAbsolute) {
  CobChannel move, scale, rotate;
  // Kind and type are left at the builder's defaults, which make a position channel.
  move.keys = {CobKey::At(0, {1, 0, 0})};
  scale.kind = 's';
  scale.keys = {CobKey::At(0, {2, 2, 2})};
  rotate.kind = 'r';
  rotate.keys = {CobKey::At(0, {kHalfSqrt2, kHalfSqrt2, 0, 0})};  // a quarter turn about x
  CobBuilder file;
  if (GetParam()) file.ascii();
  file.group(1, 0, Blocks("Arm"))
      .group(2, 1, TurnedHand())
      .channel(10, 2, move)
      .channel(11, 2, scale)
      .channel(12, 2, rotate)
      .group(3, 0, Blocks("Other"))
      .end();
  AnimatedImport run;
  // Made before the import, so the reader finds an object in the scene that did not come from the
  // file.
  HostObject* before = run.scene.CreateMesh();  // the host's own, without a record
  run.Read(file.text());
  EXPECT_TRUE(run.services.messages().empty());

  // The host's own object, Arm, Hand, Other and one axis object. Three channels on one owner must
  // not give three axis objects.
  ASSERT_EQ(run.scene.Objects()->Count(), 5);
  HostObject* axis = run.Named("Axis.Hand");
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(run.Named("Hand")->Parent(), axis);
  EXPECT_EQ(axis->Parent(), run.Named("Arm"));

  const RefObjectTracks* tracks = run.scene.animation()->FindTracks(axis);
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->KeyCount(kSubTrackPosition), 1);
  ASSERT_EQ(tracks->KeyCount(kSubTrackScale), 1);
  ASSERT_EQ(tracks->KeyCount(kSubTrackRotation), 1);
  // The last argument only picks the number of floats; anything other than kSubTrackRotation gives
  // three.
  const std::vector<float> position = ValueOf(tracks->Key(kSubTrackPosition, 0), 1);
  // The key's (1, 0, 0) is added to the centre (0, 5, 0). The offset is not turned by the rest,
  // which would have given (0, 6, 0).
  const std::vector<float> expectedPosition = {1, 5, 0};
  const std::vector<float> scaled = ValueOf(tracks->Key(kSubTrackScale, 0), 3);
  // The key's 2 times the rest lengths 1, 3 and 1.
  const std::vector<float> expectedScale = {2, 6, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(position[i], expectedPosition[i], 1e-6) << i;
    EXPECT_NEAR(scaled[i], expectedScale[i], 1e-5) << i;
  }
  // The key's own turn first, then the rest's.
  const float* turned = tracks->Key(kSubTrackRotation, 0)->value();
  const Matrix4d expected =
      refmath::Product(refmath::RotationMatrix({{kHalfSqrt2, 0, 0, kHalfSqrt2}}),
                       refmath::RotationMatrix({{0, 0, kHalfSqrt2, kHalfSqrt2}}));
  // Compared as matrices because a quaternion and its negative are the same turn.
  EXPECT_EQ(
      run.services.MatricesEqual(
          refmath::RotationMatrix({{turned[0], turned[1], turned[2], turned[3]}}), expected, 1e-5),
      1);

  // Objects without channels hold their rest; the host's own object gets
  // no keys.
  ExpectOneRestKey(run.TracksOf("Hand"), kSubTrackPosition, {0, 0, 0}, "owner");
  // Identity, although the file gives Hand a length of 3 along y: the axis object has taken over
  // the rest, and Hand is now relative to it.
  ExpectOneRestKey(run.TracksOf("Hand"), kSubTrackScale, {1, 1, 1}, "owner");
  ExpectOneRestKey(run.TracksOf("Other"), kSubTrackRotation, {0, 0, 0, 1}, "other");
  EXPECT_EQ(run.scene.animation()->FindTracks(before), nullptr);
}

TEST_P(AnimationForms, SkippedChannelsLeaveNoTrace) {
  struct Case {
    const char* name;
    std::string type;
    long parent;
    std::vector<std::string> extraLines;
  };
  const Case cases[] = {
      {"kind 0", "Look", 2, {}},
      {"kind 0, any case", "DEFORM", 2, {}},
      {"vertex channel", "Vertex", 2, {"vertex 12"}},
      {"unknown type", "Wobble", 2, {}},
      {"parent 0", "Move", 0, {}},
      {"no such owner", "Move", 99, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CobChannel channel;
    // Only the type text changes. The kind stays at its default, so the keys are written as
    // positions under every type name.
    channel.type = c.type;
    channel.extraLines = c.extraLines;
    channel.keys = {CobKey::At(0, {1, 2, 3}), CobKey::At(30, {4, 5, 6})};
    CobBuilder file;
    if (GetParam()) file.ascii();
    file.group(2, 0, Blocks("Hand")).channel(10, c.parent, channel);
    file.group(20, 0, Blocks("After")).end();
    AnimatedImport run;
    run.Read(file.text());
    EXPECT_TRUE(run.services.messages().empty());
    // Not even rest keys are made when no channel in the file is used.
    EXPECT_EQ(run.scene.animation(), nullptr);
    EXPECT_EQ(run.scene.Objects()->Count(), 2);  // no axis object
    // Skipping a channel must still move past its keys, or the next group would be lost.
    EXPECT_NE(run.Named("After"), nullptr);
  }
}

TEST(ImportAnimation, EarlyBinaryChannelsGiveTheirTypeAsACode) {
  struct Case {
    int minor;
    int16_t code;  // -1: the type as a counted string, "Move"
    int subTrack;  // 0: skipped
  };
  const Case cases[] = {{4, 2, kSubTrackRotation},
                        {4, 3, kSubTrackPosition},
                        {4, 4, kSubTrackScale},
                        {4, 1, 0},
                        {4, 5, 0},
                        {3, 3, kSubTrackPosition},
                        {5, -1, kSubTrackPosition}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "minor " << c.minor << " code " << c.code);
    CobChannel channel;
    // The kind sets the layout of the key records written, so it has to match the code. The
    // skipped codes use 'p'.
    channel.kind = c.subTrack == kSubTrackRotation ? 'r' : c.subTrack == kSubTrackScale ? 's' : 'p';
    // Without a code the builder writes the type as a string, which is the minor 5 case.
    if (c.code >= 0) channel.code = c.code;
    // All four numbers are equal, so the check of the first one below holds whether or not w is
    // moved to the end.
    channel.keys = {CobKey::At(60, {0.5f, 0.5f, 0.5f, 0.5f})};
    AnimatedImport run;
    run.Read(HandWith(false, {channel}, c.minor));
    EXPECT_TRUE(run.services.messages().empty());
    const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
    if (c.subTrack == 0) {
      EXPECT_EQ(run.scene.animation(), nullptr);
      continue;
    }
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->KeyCount(c.subTrack), 1);
    EXPECT_EQ(tracks->Key(c.subTrack, 0)->time(), 2.0f);  // frame 60 at 30 per second
    EXPECT_EQ(tracks->Key(c.subTrack, 0)->value()[0], 0.5f);
  }
}

TEST_P(AnimationForms, KeyTimesFollowTheFrameRateInForce) {
  CobChannel move;
  move.keys = {CobKey::At(60, {1, 0, 0})};
  CobBuilder file;
  if (GetParam()) file.ascii();
  file.group(2, 0, Blocks("At30")).channel(10, 2, move);
  file.renderOptions(11, 1).group(3, 0, Blocks("At25")).channel(12, 3, move);
  file.renderOptions(13, 4).group(4, 0, Blocks("At24")).channel(14, 4, move).end();
  AnimatedImport run;
  run.Read(file.text());
  EXPECT_TRUE(run.services.messages().empty());
  // The same frame 60 under three rates: 60 / 30 = 2, 60 / 25 = 2.4 and 60 / 24 = 2.5. A render
  // options chunk affects the channels after it and leaves the times of earlier keys alone.
  const struct {
    const char* axis;
    float time;
  } expected[] = {{"Axis.At30", 2.0f}, {"Axis.At25", 2.4f}, {"Axis.At24", 2.5f}};
  for (const auto& e : expected) {
    const RefObjectTracks* tracks = run.TracksOf(e.axis);
    ASSERT_NE(tracks, nullptr) << e.axis;
    ASSERT_EQ(tracks->KeyCount(kSubTrackPosition), 1) << e.axis;
    EXPECT_EQ(tracks->Key(kSubTrackPosition, 0)->time(), e.time) << e.axis;
  }
  // The scene ends up with the last rate read.
  EXPECT_EQ(run.scene.animation()->frameRate(), 24.0f);
}

TEST_P(AnimationForms, OnlyKeyedPositionAndScaleTracksAreFlagged) {
  for (const char kind : {'p', 's', 'r'}) {
    SCOPED_TRACE(kind);
    CobChannel keyed, empty;
    keyed.kind = kind;
    // Four numbers, so that the key has enough for a rotation too.
    keyed.keys = {CobKey::At(0, {1, 1, 1, 1})};
    // Must be another sub-track than the keyed one. It is never scale, which is why the check
    // below chooses between two rests only.
    empty.kind = kind == 'r' ? 'p' : 'r';
    AnimatedImport run;
    run.Read(HandWith(GetParam(), {keyed, empty}));
    const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
    ASSERT_NE(tracks, nullptr);
    for (int subTrack : {kSubTrackPosition, kSubTrackRotation, kSubTrackScale}) {
      const bool flagged = subTrack == SubTrackOf(kind) && kind != 'r';
      EXPECT_EQ(tracks->GetTrackFlags(subTrack), flagged ? kKeyedFlag : 0u) << subTrack;
    }
    // The empty channel gave its sub-track no key: it holds the rest alone.
    const int emptyTrack = SubTrackOf(empty.kind);
    ExpectOneRestKey(tracks, emptyTrack,
                     emptyTrack == kSubTrackRotation ? std::vector<float>{0, 0, 0, 1}
                                                     : std::vector<float>{0, 0, 0},
                     "empty channel");
  }
}

TEST_P(AnimationForms, ReadsKeysWithoutTensionContinuityAndBias) {
  CobChannel rotate, move;
  rotate.kind = 'r';
  // The move channel keeps the full records, so one file holds both layouts and the choice has to
  // be made per channel.
  rotate.tcb = false;  // 24-byte binary records
  // In file order this is w and y, a quarter turn about y. In host order the same numbers stand at
  // [1] and [3].
  rotate.keys = {CobKey::At(0, {1, 0, 0, 0}), CobKey::At(15, {kHalfSqrt2, 0, kHalfSqrt2, 0})};
  move.keys = {CobKey::At(0, {-0.011608f, 0, 0.24791f}, 0.5f, 0.25f, -1)};
  AnimatedImport run;
  run.Read(HandWith(GetParam(), {rotate, move}, 12));
  EXPECT_TRUE(run.services.messages().empty());
  const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->KeyCount(kSubTrackRotation), 2);
  EXPECT_EQ(ValueOf(tracks->Key(kSubTrackRotation, 0), 2), (std::vector<float>{0, 0, 0, 1}));
  const RefKey* turned = tracks->Key(kSubTrackRotation, 1);
  EXPECT_EQ(turned->time(), 0.5f);
  // Values absent from the file read as 0.
  EXPECT_EQ(turned->tension(), 0.0f);
  EXPECT_EQ(turned->bias(), 0.0f);
  EXPECT_NEAR(turned->value()[1], kHalfSqrt2, 1e-6);
  EXPECT_NEAR(turned->value()[3], kHalfSqrt2, 1e-6);
  ASSERT_EQ(tracks->KeyCount(kSubTrackPosition), 1);
  const RefKey* moved = tracks->Key(kSubTrackPosition, 0);
  EXPECT_EQ(moved->tension(), 0.5f);
  EXPECT_EQ(moved->continuity(), 0.25f);
  EXPECT_EQ(moved->bias(), -1.0f);
  // These decimals may lose digits in the ASCII form, so they are compared only as closely as they
  // are printed.
  EXPECT_TRUE(CloseAsPrinted(moved->value()[0], -0.011608f));
  EXPECT_TRUE(CloseAsPrinted(moved->value()[2], 0.24791f));
}

TEST(ImportAnimation, ReadsTheAsciiKeyLinesOfEitherRelease) {
  CobBuilder file;
  file.ascii().group(2, 0, Blocks("Hand"));
  // The first key line has no t, c and b fields and the second one has, so the reader must tell
  // them apart line by line.
  file.lineChunk(
      "Chan", 0, 12, 10, 2,
      {"Name Global", "type Rotate", "flags 1 frames 2", "time 0 acc 0 orientation 1  0 0 0",
       "time 0 acc 0 t 0 c 0 b 0 orientation 1  2 3 4"});
  AnimatedImport run;
  run.Read(file.end().text());
  const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->KeyCount(kSubTrackRotation), 2);
  EXPECT_EQ(ValueOf(tracks->Key(kSubTrackRotation, 0), 2), (std::vector<float>{0, 0, 0, 1}));
  // A value of 1 2 3 4 is no unit quaternion. It comes through unscaled, with just w moved to the
  // end.
  EXPECT_EQ(ValueOf(tracks->Key(kSubTrackRotation, 1), 2), (std::vector<float>{2, 3, 4, 1}));
}

TEST_P(AnimationForms, AKeyCountBeyondTheChunkReadsTheKeysThereAre) {
  CobChannel move;
  move.keys = {CobKey::At(0, {1, 0, 0}), CobKey::At(30, {2, 0, 0})};
  // The chunk says 500 keys but holds two. Reading has to stop at the chunk's end without an error
  // message.
  move.keyCount = 500;
  AnimatedImport run;
  run.Read(HandWith(GetParam(), {move}));
  EXPECT_TRUE(run.services.messages().empty());
  const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->KeyCount(kSubTrackPosition), 2);
  EXPECT_EQ(tracks->Key(kSubTrackPosition, 1)->value()[0], 2.0f);
  EXPECT_NE(run.Named("After"), nullptr);
  // The rest key shows that the group after the channel was read as an object and not used up as
  // keys.
  EXPECT_EQ(run.TracksOf("After")->KeyCount(kSubTrackPosition), 1);
}

// A size field edited short by hand as well: the keys run on past the
// chunk's end, and the next chunk starts at the first line after them.
TEST(ImportAnimation, KeysPastAShortAsciiSizeEndAtTheNextChunk) {
  CobChannel move;
  move.keys = {CobKey::At(0, {1, 0, 0}), CobKey::At(30, {2, 0, 0})};
  // One more than there are, so the reader looks for a third key and meets the next chunk's header
  // instead.
  move.keyCount = 3;
  CobBuilder file;
  // sizeField changes the chunk written just before it, here the channel.
  file.ascii().group(2, 0, Blocks("Hand")).channel(10, 2, move).sizeField(40);
  AnimatedImport run;
  run.Read(file.group(20, 0, Blocks("After")).end().text());
  EXPECT_TRUE(run.services.messages().empty());
  ASSERT_NE(run.TracksOf("Axis.Hand"), nullptr);
  EXPECT_EQ(run.TracksOf("Axis.Hand")->KeyCount(kSubTrackPosition), 2);
  EXPECT_NE(run.Named("After"), nullptr);
}

TEST_P(AnimationForms, ReadAnimOffSkipsEveryChannel) {
  CobChannel move;
  move.keys = {CobKey::At(0, {1, 0, 0})};
  AnimatedImport run(0);
  run.Read(HandWith(GetParam(), {move}));
  // The owner gets no rest key either, as the scene has no animation at all.
  EXPECT_EQ(run.scene.animation(), nullptr);
  EXPECT_EQ(run.Named("Axis.Hand"), nullptr);
  EXPECT_EQ(run.Named("Hand")->Parent(), nullptr);
}

// trueSpace prints a count of 32,768 keys or more as a negative number; it
// is the same 16 bits as the binary form's unsigned count.
TEST(ImportAnimation, ACountPrintedSignedCountsItsSixteenBits) {
  CobChannel move;
  // 40,000 keys are printed as 40,000 - 65,536 = -25,536.
  for (int frame = 0; frame < 40000; ++frame) {
    move.keys.push_back(CobKey::At(static_cast<float>(frame), {static_cast<float>(frame), 0, 0}));
  }
  move.signedCount = true;
  AnimatedImport run;
  run.Read(HandWith(true, {move}));
  const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
  ASSERT_NE(tracks, nullptr);
  ASSERT_EQ(tracks->KeyCount(kSubTrackPosition), 40000);
  EXPECT_EQ(tracks->Key(kSubTrackPosition, 39999)->value()[0], 39999.0f);
}

TEST(ImportAnimation, SixteenBitCountsOfEitherSign) {
  const struct {
    // Wider than 32 bits, to hold the 1LL << 40 case.
    long long written;
    uint16_t count;
  } cases[] = {{0, 0},          {1, 1},          {32767, 32767},  {-25536, 40000},
               {-1, 65535},     {65535, 65535},  {-32768, 32768}, {65536, 0},
               {-32769, 0},     {1LL << 40, 0}};
  // Values from -32,768 to 65,535 keep their low 16 bits, so -1 gives 65,535. Anything outside
  // gives 0: cutting -32,769 to 16 bits would have made 32,767.
  for (const auto& c : cases) EXPECT_EQ(SixteenBitCount(c.written), c.count) << c.written;
}

// Only rotation keys come in a short layout; a move or scale channel whose
// chunk holds as many bytes as that layout would take is read in its own.
TEST(ImportAnimation, OnlyRotationChannelsAreReadInTheShortLayout) {
  struct Case {
    char kind;
    int keys;   // full records written
    int count;  // count × short record size = keys × full record size
  };
  // A short record lacks three floats, 12 bytes. For a move, 5 records of 32 bytes and 8 of 20
  // both take 160 bytes; for a scale, 14 of 68 and 17 of 56 both take 952. The chunk size alone
  // cannot tell the layouts apart, so the kind must.
  for (const Case& c : {Case{'p', 5, 8}, Case{'s', 14, 17}}) {
    SCOPED_TRACE(c.kind);
    CobChannel channel;
    channel.kind = c.kind;
    for (int k = 0; k < c.keys; ++k) {
      const auto value = static_cast<float>(k + 1);
      // The tension of 0.5 would be missing from a short record, and the rising values would shift
      // if records were split at the wrong size.
      channel.keys.push_back(CobKey::At(static_cast<float>(k), {value, value, value}, 0.5f));
    }
    channel.keyCount = static_cast<uint16_t>(c.count);
    AnimatedImport run;
    run.Read(HandWith(false, {channel}));
    const RefObjectTracks* tracks = run.TracksOf("Axis.Hand");
    ASSERT_NE(tracks, nullptr);
    const int subTrack = SubTrackOf(c.kind);
    // The count field claims more, but just this many full records fit in the chunk.
    ASSERT_EQ(tracks->KeyCount(subTrack), c.keys);
    for (int k = 0; k < c.keys; ++k) {
      const RefKey* key = tracks->Key(subTrack, k);
      EXPECT_EQ(key->tension(), 0.5f) << k;
      EXPECT_EQ(key->value()[1], static_cast<float>(k + 1)) << k;
    }
  }
}

}  // namespace
