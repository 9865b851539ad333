/*
 * Builds JSON by appending to one string, keeping a stack with one flag for each open object or
 * array. Keys and values go through BeforeValue, which writes the comma and line break that are
 * due and marks the enclosing level as filled. A key sets afterKey_, so that the value following
 * it gets neither. The caller must close each level with the matching call and give one value
 * after each key.
 */
#include "common/json_writer.h"

#include <cmath>
#include <cstdio>

#include "common/number_text.h"

namespace {

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts text, or 0: no overlong form, no surrogate, nothing past U+10FFFF.
size_t Utf8SequenceLength(std::string_view text) {
  // text must not be empty, as its first byte is read unchecked.
  const auto at = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrowed second byte keeps out what the lead alone would let through: overlong forms
    // after E0 and F0, surrogates after ED, and code points past U+10FFFF after F4.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // The size is compared before at(1) is read, so a sequence cut off by the end of the text gives
  // 0.
  if (length == 0 || text.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

// Malformed input is replaced byte by byte: a text ending in the cut sequence E2 82 gets two
// replacement characters there.
std::string JsonQuoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          quoted += escape;
        } else if (byte < 0x80) {
          quoted.push_back(c);
        } else if (const size_t length = Utf8SequenceLength(text.substr(i))) {
          quoted.append(text.substr(i, length));
          // The loop's own ++i steps over the last byte of the sequence.
          i += length - 1;
        } else {
          // A byte that is no part of a UTF-8 character.
          quoted += kReplacementCharacter;
        }
    }
  }
  quoted.push_back('"');
  return quoted;
}

void JsonWriter::NewLine() {
  text_.push_back('\n');
  // The indent follows the levels open now, which is why Close pops its level first: the closing
  // bracket then lines up with the line that opened it.
  text_.append(2 * hasItems_.size(), ' ');
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // A value outside any object or array has no flag to set and needs no comma.
  if (hasItems_.empty()) return;
  if (hasItems_.back()) text_ += layout_ == Layout::kLine ? ", " : ",";
  hasItems_.back() = true;
  if (layout_ == Layout::kIndented) NewLine();
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  text_.push_back(bracket);
  // Pushed only after BeforeValue, so that the comma and the flag belong to the enclosing level.
  hasItems_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool hadItems = hasItems_.back();
  hasItems_.pop_back();
  // An empty object or array stays on one line, as {} or [].
  if (layout_ == Layout::kIndented && hadItems) NewLine();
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

JsonWriter& JsonWriter::EndObjectOrNull() {
  if (hasItems_.back()) return EndObject();
  // With no member written, the opening brace is still the last character. The object was already
  // counted as an item when it was opened, so "null" takes its place without another BeforeValue.
  hasItems_.pop_back();
  text_.pop_back();  // the opening brace
  text_ += "null";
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
  text_ += quoting_(name);
  text_ += layout_ == Layout::kCompact ? ":" : ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  text_ += quoting_(text);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Float(float value) {
  // Tested before BeforeValue, because Null makes that call itself and a second one would add a
  // comma.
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

JsonWriter& JsonWriter::Raw(std::string_view value) {
  BeforeValue();
  text_ += value;
  return *this;
}
