// A small JSON text builder for cobtool's --json output.
//
// Output is one line with ", " and ": " between items. Commas are placed by
// the writer; the caller only opens, names and closes. Texts pass through as
// UTF-8: control characters, quotes and backslashes are escaped, and a byte
// that is not part of a well-formed UTF-8 character becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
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

  // The text so far; complete once every object and array is closed.
  const std::string& text() const { return text_; }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);

  std::string text_;
  // One entry per open object or array: whether it holds an item yet.
  std::vector<bool> hasItems_;
  bool afterKey_ = false;
};

// The JSON string literal of text, quotes included.
std::string JsonQuoted(std::string_view text);
