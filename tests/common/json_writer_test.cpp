/*
 * Checks the JSON text that the common writer builds in its different layouts, along with string
 * quoting and float texts. A layout and a quoting function may be given when the writer is made;
 * the chained calls then append to one text, which each test compares whole. By default strings
 * are taken as UTF-8, and bytes that do not fit it are replaced, so the result stays valid UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/json_writer.h"
#include "common/number_text.h"

namespace {

// Without a layout given, the text stays on one line with a space after each comma and colon.
TEST(CobtoolJsonWriter, PlacesSeparatorsBetweenItemsOnly) {
  JsonWriter json;
  json.BeginObject();
  json.Key("a").Int(1);
  json.Key("b").BeginArray().Int(-2).Null().Bool(true).BeginArray().EndArray().EndArray();
  json.Key("c").BeginObject().EndObject();
  json.Key("d").String("x");
  json.EndObject();
  EXPECT_EQ(json.text(), R"({"a": 1, "b": [-2, null, true, []], "c": {}, "d": "x"})");
}

// One sequence of calls is run in both layouts, so the results may differ in white space alone.
// Empty containers stay closed up as {} and [] even when indented.
TEST(CobtoolJsonWriter, LaysOutItemsCompactOrIndented) {
  struct Case {
    JsonWriter::Layout layout;
    std::string text;
  } cases[] = {
      {JsonWriter::Layout::kCompact, R"({"a":[1,2.5,null,{}],"b":{},"c":[],"d":null})"},
      {JsonWriter::Layout::kIndented,
       "{\n  \"a\": [\n    1,\n    2.5,\n    null,\n    {}\n  ],\n  \"b\": {},\n"
       "  \"c\": [],\n  \"d\": null\n}"},
  };
  for (const Case& c : cases) {
    JsonWriter json(c.layout);
    // Raw puts its text in unquoted but still counts as an item, so it gets its separator like the
    // others.
    json.BeginObject().Key("a").BeginArray().Int(1).Raw("2.5");
    // EndObjectOrNull turns an object that received no key into null, while EndObject leaves {}.
    // These two empty objects therefore come out as "null, {}" in the array.
    json.BeginObject().EndObjectOrNull().BeginObject().EndObject().EndArray();
    json.Key("b").BeginObject().EndObject().Key("c").BeginArray().EndArray();
    json.Key("d").BeginObject().EndObjectOrNull().EndObject();
    EXPECT_EQ(json.text(), c.text);
  }
}

TEST(CobtoolJsonWriter, QuotesTextsAsItIsTold) {
  // The function given here supplies the quotes itself and serves keys as well as string values,
  // hence <k> and <v> with no quotation marks.
  JsonWriter json(JsonWriter::Layout::kLine,
                  [](std::string_view text) { return "<" + std::string(text) + ">"; });
  json.BeginObject().Key("k").String("v").EndObject();
  EXPECT_EQ(json.text(), "{<k>: <v>}");
}

TEST(CobtoolJsonWriter, EscapesEveryCharacterJsonRequires) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // Replacement goes byte by byte, not by sequence: the four groups of the malformed case hold 2,
  // 3, 4 and 2 bytes and give as many U+FFFD, with the bars between them kept.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir\\a.cob", R"("C:\\dir\\a.cob")"},
      {"a\nb\r\tc\b\f", R"("a\nb\r\tc\b\f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      // UTF-8 passes through; bytes that are not UTF-8 become U+FFFD.
      {"W\xc3\xbcrfel \xe2\x82\xac \xf0\x9f\x8e\xb2", "\"W\xc3\xbcrfel \xe2\x82\xac \xf0\x9f\x8e\xb2\""},
      {"W\xfcrfel \xe9", "\"W\xef\xbf\xbdrfel \xef\xbf\xbd\""},
      // Overlong, surrogate, past U+10FFFF, cut short: each byte replaced.
      {"\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80|\xe2\x82",
       "\"\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
       "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\""},
      {"/", R"("/")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonQuoted(c.text), c.quoted);
  }
}

TEST(CobtoolJsonWriter, FloatsReadBackExactly) {
  // Takes in the extremes: both zeros, the largest finite float, the smallest normal one and a
  // subnormal.
  const float values[] = {0.0f, -0.0f, 1.0f, 0.1f, 1.0f / 3.0f, 3.4028235e38f,
                          1.17549435e-38f, 1e-45f, -123456.789f, 0.8f};
  for (const float value : values) {
    const std::string text = FloatText(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    // The sign is checked apart, since -0.0f and 0.0f compare equal.
    EXPECT_EQ(std::signbit(std::strtof(text.c_str(), nullptr)), std::signbit(value));
  }
  // The shortest text that reads back as the same float, not the digits of its exact value, which
  // is slightly above 0.1.
  EXPECT_EQ(FloatText(0.1f), "0.1");
  EXPECT_EQ(FloatText(1.0f), "1");
  EXPECT_EQ(FloatText(-3.0f), "-3");
  EXPECT_EQ(FloatText(1e-7f), "1e-07");
}

// NaN and infinity cannot be written as JSON numbers; each still takes its place as an item, so
// 2.5 remains third.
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
