// JSON text written value by value, with no document held: laid out as the
// glTF library's JSON library writes a document (compact, or indented by
// two spaces), numbers and strings in its forms, so that a model written
// here is the same text it makes. Commas and indentation are the writer's;
// the caller opens, names and closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonText {
 public:
  explicit JsonText(bool indented) : indented_(indented) {}

  JsonText& BeginObject();
  JsonText& EndObject();
  // Closes an object, one given no member as null (as the library's
  // document writes an object that was never given one).
  JsonText& EndObjectOrNull();
  JsonText& BeginArray();
  JsonText& EndArray();
  // The name of the next value inside an object.
  JsonText& Key(std::string_view name);

  // Throws nlohmann::json's exception for text that is not UTF-8.
  JsonText& String(std::string_view text);
  JsonText& Int(int64_t value);
  // The shortest form that reads back exactly, with ".0" on a whole number;
  // NaN and infinities as null.
  JsonText& Double(double value);
  JsonText& Bool(bool value);
  JsonText& Null();

  // The text so far; complete once every object and array is closed.
  std::string& text() { return text_; }

 private:
  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();
  void Quoted(std::string_view text);

  const bool indented_;
  std::string text_;
  // One entry per open object or array: whether it holds an item yet.
  std::vector<bool> hasItems_;
  bool afterKey_ = false;
};
