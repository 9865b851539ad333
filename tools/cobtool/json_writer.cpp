/*
 * Builds JSON text by appending in call order. Keys and values go through BeforeValue, which
 * decides on the comma from two pieces of state: afterKey_, and hasItems_ with one flag for each
 * open bracket. Nothing checks the sequence, so callers must pair each Begin with its End and put
 * a Key before each value in an object.
 */
#include "tools/cobtool/json_writer.h"

#include <cmath>
#include <cstdio>

#include "tools/cobtool/number_text.h"

std::string JsonQuoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (const char c : text) {
    // Unsigned, so bytes from 0x80 up compare as 128 to 255 even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          // Control characters must be escaped; bytes above ASCII are
          // Latin-1 characters, escaped so the output stays plain ASCII.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          quoted += escape;
        } else {
          quoted.push_back(c);
        }
    }
  }
  quoted.push_back('"');
  return quoted;
}

// A value right after its key takes no comma, as the key has already dealt with it:
// Key("a").Int(1).Key("b") puts one comma, before "b".
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) text_ += ", ";
    hasItems_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  text_.push_back(bracket);
  hasItems_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  // Needs an open bracket, since popping an empty vector is undefined.
  hasItems_.pop_back();
  text_.push_back(bracket);
}

JsonWriter& JsonWriter::BeginObject() {
  Open('{');
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Open('[');
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  text_ += JsonQuoted(name);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  text_ += JsonQuoted(text);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Float(float value) {
  // JSON has no NaN or infinity. This comes before BeforeValue because Null calls it too, and a
  // second call could add a stray comma.
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  text_ += FloatText(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text_ += "null";
  return *this;
}
