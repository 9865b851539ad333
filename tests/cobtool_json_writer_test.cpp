/*
 * Checks the JSON text that cobtool's writer builds, from separators and string escapes to the
 * shortest float texts. The writer's calls chain and append to one text, so each test makes a
 * fresh writer and compares the whole result. Strings are taken as Latin-1 here, so a byte above
 * ASCII becomes an escape and the output stays ASCII.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "tools/cobtool/json_writer.h"
#include "tools/cobtool/number_text.h"

namespace {

TEST(CobtoolJsonWriter, PlacesSeparatorsBetweenItemsOnly) {
  JsonWriter json;
  json.BeginObject();
  json.Key("a").Int(1);
  // An empty array nested as the last item shows that opening a container resets the separator and
  // closing it does not add one.
  json.Key("b").BeginArray().Int(-2).Null().Bool(true).BeginArray().EndArray().EndArray();
  json.Key("c").BeginObject().EndObject();
  json.Key("d").String("x");
  json.EndObject();
  EXPECT_EQ(json.text(), R"({"a": 1, "b": [-2, null, true, []], "c": {}, "d": "x"})");
}

TEST(CobtoolJsonWriter, EscapesEveryCharacterJsonRequires) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // The text with a NUL gives its length, 5, since a plain literal would end at the NUL. 0x7f is
  // escaped too, though JSON would allow it raw.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir\\a.cob", R"("C:\\dir\\a.cob")"},
      {"a\nb\r\tc\b\f", R"("a\nb\r\tc\b\f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      // Bytes above ASCII are Latin-1 characters.
      {"W\xfcrfel \xe9", R"("W\u00fcrfel \u00e9")"},
      {"/", R"("/")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonQuoted(c.text), c.quoted);
  }
}

TEST(CobtoolJsonWriter, FloatsReadBackExactly) {
  const float values[] = {0.0f, -0.0f, 1.0f, 0.1f, 1.0f / 3.0f, 3.4028235e38f,
                          1.17549435e-38f, 1e-45f, -123456.789f, 0.8f};
  for (const float value : values) {
    const std::string text = FloatText(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    // -0.0f equals 0.0f, so the comparison above would miss a lost sign.
    EXPECT_EQ(std::signbit(std::strtof(text.c_str(), nullptr)), std::signbit(value));
  }
  EXPECT_EQ(FloatText(0.1f), "0.1");
  EXPECT_EQ(FloatText(1.0f), "1");
  EXPECT_EQ(FloatText(-3.0f), "-3");
  // The exponent has at least two digits, as in to_chars.
  EXPECT_EQ(FloatText(1e-7f), "1e-07");
}

// JSON has no NaN or infinity. A null in their place keeps the later items at their positions in
// the array.
TEST(CobtoolJsonWriter, NonFiniteFloatsBecomeNull) {
  JsonWriter json;
  json.BeginArray()
      .Float(std::numeric_limits<float>::quiet_NaN())
      .Float(std::numeric_limits<float>::infinity())
      .Float(2.5f)
      .EndArray();
  EXPECT_EQ(json.text(), "[null, null, 2.5]");
}

}  // namespace
