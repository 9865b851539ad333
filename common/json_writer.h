// JSON text written value by value, with no document held: cobtool's
// --json output on one line with ", " and ": " between items, or a glTF
// model in its library's layout (compact, or indented by two spaces).
//
// Commas (and the indented layout's line breaks) are placed by the writer;
// the caller only opens, names and closes. Texts are quoted by JsonQuoted
// unless the writer is given a quoting of its own: they pass through as
// UTF-8, control characters, quotes and backslashes escaped, and a byte
// that is not part of a well-formed UTF-8 character becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The JSON string literal of text, quotes included.
std::string JsonQuoted(std::string_view text);

class JsonWriter {
 public:
  enum class Layout {
    kLine,      // one line, ", " and ": " between items
    kCompact,   // no blanks at all
    kIndented,  // each item on a line of its own, two spaces a level
  };
  using Quoting = std::string (*)(std::string_view text);

  explicit JsonWriter(Layout layout = Layout::kLine, Quoting quoting = JsonQuoted)
      : layout_(layout), quoting_(quoting) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  // Closes an object, one given no member as null.
  JsonWriter& EndObjectOrNull();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next value inside an object.
  JsonWriter& Key(std::string_view name);

  JsonWriter& String(std::string_view text);
  JsonWriter& Int(int64_t value);
  // Shortest text that reads back exactly; NaN and infinities become null,
  // which JSON has in their place.
  JsonWriter& Float(float value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();
  // A value already in JSON's form (a number of another form).
  JsonWriter& Raw(std::string_view value);

  // The text so far; complete once every object and array is closed.
  const std::string& text() const { return text_; }
  std::string& text() { return text_; }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();

  const Layout layout_;
  const Quoting quoting_;
  std::string text_;
  // One entry per open object or array: whether it holds an item yet.
  std::vector<bool> hasItems_;
  bool afterKey_ = false;
};
