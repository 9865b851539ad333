// What a conversion writes into the shader box beside each material record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_line.h"

namespace {

// A zero written with its sign, in a line of the ASCII form.
const std::regex kNegativeZero("(^|[^0-9.])-0(\\.0*)?([^0-9.]|$)");

// The scene fixture with its one material coloured (1, 0, 0.5).
std::string RedMaterialScene(const ScratchFolder& folder) {
  std::string text = ReadBytes(COB_FIXTURES_DIR "/lights_cameras_ascii.scn");
  const std::string grey = "rgb 0.5,0.5,0.5";
  text.replace(text.find(grey), grey.size(), "rgb 1,0,0.5");
  return folder.Write("red.scn", text);
}

TEST(CobtoolConvert, ShaderBoxShowsTheMaterialsOwnColourWithoutASignedZero) {
  ScratchFolder folder;
  const std::string red = RedMaterialScene(folder);
  const std::string ascii = folder.File("ascii.cob");
  ASSERT_EQ(RunHere({"convert", red, ascii}).status, kExitDone);
  const std::string text = ReadBytes(ascii);
  EXPECT_NE(text.find("colour: color (255, 0, 127)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nrgb 1.0,0.0,0.5\n"), std::string::npos) << text;
  EXPECT_FALSE(std::regex_search(text, kNegativeZero)) << text;

  const std::string binary = folder.File("binary.cob");
  ASSERT_EQ(RunHere({"convert", red, binary, "--binary"}).status, kExitDone);
  const std::string bytes = ReadBytes(binary);
  const std::string parameter(
      "\x06\x00"
      "colour\x07\x00\x00\x00",
      12);
  const size_t at = bytes.find(parameter);
  ASSERT_NE(at, std::string::npos);
  float colour[3];
  std::memcpy(colour, bytes.data() + at + parameter.size(), sizeof colour);
  EXPECT_EQ(colour[0], 1.0f);
  EXPECT_EQ(colour[1], 0.0f);
  EXPECT_FALSE(std::signbit(colour[1]));
  EXPECT_EQ(colour[2], 0.5f);
  // The material record's colour: after the 20-byte chunk header, the
  // number (2 bytes) and the shader, facet and angle bytes.
  const size_t record = bytes.find("Mat1");
  ASSERT_NE(record, std::string::npos);
  float recordColour[3];
  std::memcpy(recordColour, bytes.data() + record + 20 + 5, sizeof recordColour);
  EXPECT_EQ(recordColour[0], 1.0f);
  EXPECT_EQ(recordColour[1], 0.0f);
  EXPECT_FALSE(std::signbit(recordColour[1]));
  EXPECT_EQ(recordColour[2], 0.5f);
}

TEST(NegativeZeroPattern, FindsSignedZerosOnly) {
  for (const char* line : {"rgb 1.0,-0.0,0.5", "x -0 y", "-0.000000 1", "a -0"}) {
    EXPECT_TRUE(std::regex_search(line, kNegativeZero)) << line;
  }
  for (const char* line : {"-0.5 1", "-1.000000", "10 -05", "x-0.25"}) {
    EXPECT_FALSE(std::regex_search(line, kNegativeZero)) << line;
  }
}

}  // namespace
