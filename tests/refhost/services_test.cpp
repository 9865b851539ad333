/*
 * Exercises RefServices: settings, messages, strings and dialogs, then the matrix and rotation
 * calls. Strings are reached by attaching a module's table, asking for the module's handle and
 * passing that handle on; a wrong handle finds nothing. The maths tests build their input with
 * Transform and AxisAngle and compare results through MatricesEqual, which has a test of its own.
 * Matrices act on row vectors, so translation sits in row 3 and a product applies its left factor
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "refhost/matrix_math.h"
#include "refhost/ref_dialog.h"
#include "refhost/ref_services.h"
#include "refhost/string_table.h"

namespace {

// Half of pi, in radians.
constexpr float kQuarterTurn = 1.5707963f;
const HostGuid kFirstId = {{1, 2, 3}};
// Differs from kFirstId in the third number alone, so a comparison that stopped early would mix up
// their settings.
const HostGuid kSecondId = {{1, 2, 4}};

TEST(RefServicesTest, SettingsAreKeyedByIdAndKeyWithCallerDefaults) {
  RefServices services;
  EXPECT_EQ(services.GetIntSetting(kFirstId, "ascii", 7), 7);
  services.SetIntSetting(kFirstId, "ascii", 1);
  services.SetFloatSetting(kFirstId, "ScaleValue", 12.5f);
  EXPECT_EQ(services.GetIntSetting(kFirstId, "ascii", 0), 1);
  EXPECT_EQ(services.GetIntSetting(kSecondId, "ascii", 0), 0);
  // Keys are case sensitive: "ASCII" was not set, so the default of 3 comes back.
  EXPECT_EQ(services.GetIntSetting(kFirstId, "ASCII", 3), 3);
  EXPECT_EQ(services.GetFloatSetting(kFirstId, "ScaleValue", 20.0f), 12.5f);
  EXPECT_EQ(services.GetFloatSetting(kFirstId, "ascii", 2.0f), 2.0f);  // an int is no float
}

TEST(RefServicesTest, MessagesKeepOrderAndSeverity) {
  RefServices services;
  services.ReportMessage(kSeverityError, "File read error.");
  services.ReportMessage(kSeverityWarning, "ReadViews - version not supported");
  ASSERT_EQ(services.messages().size(), 2u);
  EXPECT_EQ(services.messages()[0].severity, kSeverityError);
  EXPECT_EQ(services.messages()[1].text, "ReadViews - version not supported");
  services.SetStatusText(2, "Cube");
  services.SetStatusText(2, "Sphere");
  EXPECT_EQ(services.statusTexts().at(2), "Sphere");
  // Counts the calls, while statusTexts keeps just the last text for each position.
  EXPECT_EQ(services.statusTextCount(), 2);
}

// The doubled backslash puts a backslash and an n into the table, which must be read as a line
// break. The line that is no entry must be passed over without losing entry 16 after it.
constexpr char kTable[] =
    "1=\"Caligari Import\"\r\n"
    "7=\"first\\nsecond\"\r\n"
    "not a line\r\n"
    "16=\"trueSpace import/export filter\"\r\n";

TEST(RefServicesTest, StringsComeFromTheModulesTableThroughItsHandle) {
  RefServices services;
  services.AttachModule(42, kTable);
  const intptr_t handle = services.GetPluginHandle(42);
  ASSERT_NE(services.GetString(handle, 16), nullptr);
  EXPECT_EQ(std::u16string(services.GetString(handle, 16)), u"trueSpace import/export filter");
  EXPECT_EQ(std::u16string(services.GetString(handle, 7)), u"first\nsecond");
  EXPECT_EQ(services.GetString(handle, 2), nullptr);
  EXPECT_EQ(services.GetString(handle + 1, 1), nullptr);
  EXPECT_EQ(services.GetPluginHandle(42), handle);
}

TEST(RefServicesTest, LocalisesTheCaptionAndEveryControlThatNamesAnEntry) {
  RefServices services;
  services.AttachModule(1, kTable);
  const intptr_t handle = services.GetPluginHandle(1);
  // Two controls share the id 65535, so looking controls up by id would miss the second. The last
  // three must keep their text: the table has no entry 99, "#1x" is not wholly a number after the
  // sign, and "1" has no sign.
  RefDialog dialog("#1", {{65535, "#16"}, {65535, "#7"}, {304, "#99"}, {305, "#1x"}, {306, "1"}});
  EXPECT_EQ(services.LocaliseDialog(handle, dialog.Window()), 1);
  EXPECT_EQ(dialog.caption, "Caligari Import");
  EXPECT_EQ(dialog.controls[0].text, "trueSpace import/export filter");
  EXPECT_EQ(dialog.controls[1].text, "first\nsecond");
  EXPECT_EQ(dialog.controls[2].text, "#99");
  EXPECT_EQ(dialog.controls[3].text, "#1x");
  EXPECT_EQ(dialog.controls[4].text, "1");
  EXPECT_EQ(services.LocaliseDialog(handle + 1, dialog.Window()), 0);
  int notADialog = 0;
  EXPECT_EQ(services.LocaliseDialog(handle, &notADialog), 0);
}

struct DialogFloatCase {
  const char* text;
  int accepted;
  float value;          // stored when accepted
  const char* message;  // reported when refused
};

// Both limits are allowed values, as "0.01" shows for the lower one. "12,5" must be refused whole
// and not read as 12, and "1e999", too large to hold, counts as no number instead of being out of
// range.
TEST(RefServicesTest, DialogFloatsAreCheckedAndRefusalsSaySo) {
  const DialogFloatCase cases[] = {
      {"12.5", 1, 12.5f, nullptr},
      {" 100 ", 1, 100.0f, nullptr},
      {"0.01", 1, 0.01f, nullptr},
      {"1e1", 1, 10.0f, nullptr},
      {"150", 0, 0, "'150' is out of range: enter a number from 0.01 to 100."},
      {"0.001", 0, 0, "'0.001' is out of range: enter a number from 0.01 to 100."},
      {"-5", 0, 0, "'-5' is out of range: enter a number from 0.01 to 100."},
      {"abc", 0, 0, "'abc' is not a number: enter a number from 0.01 to 100."},
      {"12,5", 0, 0, "'12,5' is not a number: enter a number from 0.01 to 100."},
      {"nan", 0, 0, "'nan' is not a number: enter a number from 0.01 to 100."},
      {"1e999", 0, 0, "'1e999' is not a number: enter a number from 0.01 to 100."},
      {"", 0, 0, "No value was given: enter a number from 0.01 to 100."},
  };
  for (const DialogFloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    RefServices services;
    RefDialog dialog("", {{303, c.text}});
    // Outside the accepted range, so a refusal that still wrote to the value would show.
    float value = -1;
    EXPECT_EQ(services.GetDialogFloat(dialog.Window(), 303, &value, 0.01f, 100.0f, 1), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(value, c.value);
      EXPECT_TRUE(services.messages().empty());
    } else {
      EXPECT_EQ(value, -1);
      ASSERT_EQ(services.messages().size(), 1u);
      EXPECT_EQ(services.messages()[0].severity, kSeverityError);
      EXPECT_EQ(services.messages()[0].text, c.message);
    }
  }
}

TEST(RefServicesTest, DialogFloatWithoutTheFlagRefusesSilently) {
  RefServices services;
  RefDialog dialog("", {{303, "150"}});
  float value = 0;
  // The last argument decides whether a refusal is reported; 0 keeps it silent.
  EXPECT_EQ(services.GetDialogFloat(dialog.Window(), 303, &value, 0.01f, 100.0f, 0), 0);
  // The dialog has no control 302: refused without a message even though reporting is asked for.
  EXPECT_EQ(services.GetDialogFloat(dialog.Window(), 302, &value, 0.01f, 100.0f, 1), 0);
  EXPECT_TRUE(services.messages().empty());
}

TEST(StringTableTest, ReadsTheProjectsTable) {
  const StringTable table(
      "4=\"Join Equal Materials\"\r\n"
      "19=\"Save Animation\"\r\n");
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(*table.Find(19), u"Save Animation");
}

// Builds rotation, then uniform scale, then translation. The translation is written after the
// scaling, so the scale does not touch it.
Matrix4d Transform(const Rotation4f& rotation, float scale, Vec3f translation) {
  Matrix4d m = refmath::RotationMatrix(rotation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.at(r, c) *= scale;
  m.at(3, 0) = translation.x;
  m.at(3, 1) = translation.y;
  m.at(3, 2) = translation.z;
  return m;
}

// Makes a quaternion with w last from half the angle. The axis must have length 1 or the result is
// not a pure rotation; (0.6, 0, 0.8) qualifies, since 0.36 + 0.64 = 1.
Rotation4f AxisAngle(float x, float y, float z, float angle) {
  const float s = std::sin(angle / 2);
  return {{x * s, y * s, z * s, std::cos(angle / 2)}};
}

TEST(RefServicesTest, RotationsMapRowVectorsAndComposeInOrder) {
  RefServices services;
  Matrix4d quarterZ;
  services.RotationToMatrix(AxisAngle(0, 0, 1, kQuarterTurn), &quarterZ);
  Vec3f out;
  // A quarter turn about z takes the x axis to the y axis; with the opposite convention y would
  // come out as -1.
  services.TransformPoint(quarterZ, {1, 0, 0}, &out);
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 1, 1e-6);

  const Rotation4f first = AxisAngle(0, 0, 1, 0.7f), second = AxisAngle(1, 0, 0, 0.4f);
  Rotation4f both;
  services.ComposeRotations(&both, first, second);
  Matrix4d expected;
  // Rotations about different axes do not commute, so this product fixes the order:
  // ComposeRotations must apply first, then second.
  services.MatrixProduct(refmath::RotationMatrix(first), refmath::RotationMatrix(second), &expected);
  EXPECT_EQ(services.MatricesEqual(refmath::RotationMatrix(both), expected, 1e-6), 1);
}

TEST(RefServicesTest, DecomposeUndoesComposeWithSignedScale) {
  RefServices services;
  const Rotation4f rotation = AxisAngle(0.6f, 0.0f, 0.8f, 1.1f);
  // A negative uniform scale mirrors the object, which no rotation can express; the sign comes
  // back separately in scaleSign.
  for (float scale : {2.5f, -0.5f}) {
    const Matrix4d m = Transform(rotation, scale, {1, -2, 3});
    MatrixParts parts;
    services.DecomposeMatrix(m, &parts);
    Matrix4d rebuilt = refmath::RotationMatrix({{parts.rotation[0], parts.rotation[1],
                                                parts.rotation[2], parts.rotation[3]}});
    // Same order as Transform: scale first, then translate, or the translation would be scaled
    // too.
    services.Scale(&rebuilt, {parts.scale[0] * parts.scaleSign, parts.scale[1] * parts.scaleSign,
                              parts.scale[2] * parts.scaleSign});
    services.Translate(&rebuilt, {parts.translation[0], parts.translation[1], parts.translation[2]});
    EXPECT_EQ(services.MatricesEqual(rebuilt, m, 1e-5), 1) << scale;
    EXPECT_EQ(parts.secondRotation[3], 1.0f);
  }
}

TEST(RefServicesTest, TheIdentityChangesNothing) {
  RefServices services;
  const Rotation4f identity = {{0, 0, 0, 1}};
  const Rotation4f turn = AxisAngle(0.6f, 0.0f, 0.8f, 1.1f);
  for (const bool identityFirst : {true, false}) {
    Rotation4f composed;
    services.ComposeRotations(&composed, identityFirst ? identity : turn,
                              identityFirst ? turn : identity);
    // Compared exactly: composing with the identity may not bring in even a rounding error, from
    // either side.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(composed.v[i], turn.v[i]) << identityFirst << i;
  }
  Matrix4d unit;
  services.RotationToMatrix(identity, &unit);
  Matrix4d m = Transform(turn, 2.0f, {1, 2, 3});
  const Matrix4d before = m;
  services.MultiplyMatrix(&m, unit);
  // A tolerance of 0 allows no difference at all.
  EXPECT_EQ(services.MatricesEqual(m, before, 0), 1);
  Matrix4d product;
  services.MatrixProduct(unit, m, &product);
  EXPECT_EQ(services.MatricesEqual(product, before, 0), 1);
  services.Scale(&m, {1, 1, 1});
  services.Translate(&m, {0, 0, 0});
  EXPECT_EQ(services.MatricesEqual(m, before, 0), 1);

  MatrixParts parts;
  services.DecomposeMatrix(unit, &parts);
  const MatrixParts expected = {{0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1}, 1};
  // Compares bytes, so a negative zero fails here although it equals 0 as a number.
  EXPECT_EQ(std::memcmp(&parts, &expected, sizeof parts), 0);
}

TEST(RefServicesTest, RelativeTransformUndoesTheParent) {
  RefServices services;
  const Matrix4d parent = Transform(AxisAngle(0, 1, 0, 0.3f), 2.0f, {5, 0, 0});
  const Matrix4d local = Transform(AxisAngle(1, 0, 0, 0.9f), 1.0f, {0, 1, 0});
  Matrix4d world, relative;
  // The local transform stands on the left, so it acts before the parent's; RelativeTransform has
  // to take the parent off again.
  services.MatrixProduct(local, parent, &world);
  services.RelativeTransform(world, &relative, parent);
  EXPECT_EQ(services.MatricesEqual(relative, local, 1e-9), 1);
  float scale[3];
  services.GetMatrixScale(parent, scale);
  EXPECT_NEAR(scale[2], 2.0f, 1e-6);
}

TEST(RefServicesTest, MatricesAreEqualWithinTheToleranceAndScaleIsRowLength) {
  RefServices services;
  Matrix4d a, b;
  services.SetIdentity(&a);
  b = a;
  b.at(3, 2) = 0.75e-6;
  EXPECT_EQ(services.MatricesEqual(a, b, 1e-6), 1);
  // The tolerance applies to the size of the difference: 2e-6 is too much even though the entry is
  // below zero.
  b.at(0, 1) = -2e-6;
  EXPECT_EQ(services.MatricesEqual(a, b, 1e-6), 0);
  b = a;
  b.at(2, 2) = std::numeric_limits<double>::quiet_NaN();
  // NaN compares unequal to everything, so a matrix holding one does not even equal itself,
  // however wide the tolerance.
  EXPECT_EQ(services.MatricesEqual(b, b, 1.0), 0);

  Matrix4d m = Transform(AxisAngle(0, 1, 0, 0.3f), 1.0f, {5, 6, 7});
  // Row 2 is the image of the z axis. The matrix is also turned about y, so measuring columns
  // instead of rows would give wrong lengths for x and z.
  for (int c = 0; c < 3; ++c) m.at(2, c) *= 3;  // z axis three times as long
  float scale[3];
  services.GetMatrixScale(m, scale);
  EXPECT_NEAR(scale[0], 1.0f, 1e-6);
  EXPECT_NEAR(scale[2], 3.0f, 1e-6);
}

TEST(RefServicesTest, TransformVectorIgnoresTranslationAndClampClamps) {
  RefServices services;
  Matrix4d m;
  services.SetIdentity(&m);
  services.Translate(&m, {1, 2, 3});
  Vec3f point, vector;
  services.TransformPoint(m, {1, 1, 1}, &point);
  services.TransformVector(m, {1, 1, 1}, &vector);
  // The point gets the translation, 1 + 3 = 4; the vector is a direction and keeps its 1.
  EXPECT_EQ(point.z, 4.0f);
  EXPECT_EQ(vector.z, 1.0f);
  float colour[3] = {-0.5f, 0.5f, 1.5f};
  services.ClampVector(colour, 0, 1);
  EXPECT_EQ(colour[0], 0.0f);
  EXPECT_EQ(colour[1], 0.5f);
  EXPECT_EQ(colour[2], 1.0f);
}

}  // namespace
