/*
 * Builds JSON text in one string as calls arrive, in document order. hasItems_ is a stack with one
 * flag per open object or array, telling whether it holds an item yet; BeforeValue reads it to
 * place commas and line breaks. Callers must put each Key directly before its value and match
 * every Begin with its End.
 */
#include "gltf/write/json_text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace {

// Text that needs no escape: printable ASCII without quote or backslash.
bool Plain(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

void JsonText::NewLine() {
  text_.push_back('\n');
  text_.append(2 * hasItems_.size(), ' ');
}

void JsonText::BeforeValue() {
  // The key has already placed the comma and line break, so its value follows on the same line.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasItems_.empty()) return;
  if (hasItems_.back()) text_.push_back(',');
  hasItems_.back() = true;
  if (indented_) NewLine();
}

void JsonText::Open(char bracket) {
  BeforeValue();
  text_.push_back(bracket);
  hasItems_.push_back(false);
}

void JsonText::Close(char bracket) {
  const bool hadItems = hasItems_.back();
  // Popped before NewLine, so the closing bracket is indented like the line that opened it.
  hasItems_.pop_back();
  if (indented_ && hadItems) NewLine();
  text_.push_back(bracket);
}

JsonText& JsonText::BeginObject() {
  Open('{');
  return *this;
}

JsonText& JsonText::EndObject() {
  Close('}');
  return *this;
}

// An empty object has written nothing after its brace, so dropping one character suffices: "a":{
// becomes "a":null.
JsonText& JsonText::EndObjectOrNull() {
  if (hasItems_.back()) return EndObject();
  hasItems_.pop_back();
  text_.pop_back();  // the opening brace
  text_.append("null");
  return *this;
}

JsonText& JsonText::BeginArray() {
  Open('[');
  return *this;
}

JsonText& JsonText::EndArray() {
  Close(']');
  return *this;
}

void JsonText::Quoted(std::string_view text) {
  if (Plain(text)) {
    text_.push_back('"');
    text_.append(text);
    text_.push_back('"');
  } else {
    // By default dump throws on invalid UTF-8.
    text_.append(nlohmann::json(std::string(text)).dump());
  }
}

JsonText& JsonText::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  text_.append(indented_ ? ": " : ":");
  afterKey_ = true;
  return *this;
}

JsonText& JsonText::String(std::string_view text) {
  BeforeValue();
  Quoted(text);
  return *this;
}

JsonText& JsonText::Int(int64_t value) {
  BeforeValue();
  // The longest int64_t takes 20 characters, sign included.
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text_.append(digits, static_cast<size_t>(end - digits));
  return *this;
}

JsonText& JsonText::Double(double value) {
  BeforeValue();
  // JSON has no NaN or infinity.
  if (!std::isfinite(value)) {
    text_.append("null");
    return *this;
  }
  char digits[64];
  char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
  text_.append(digits, static_cast<size_t>(end - digits));
  return *this;
}

JsonText& JsonText::Bool(bool value) {
  BeforeValue();
  text_.append(value ? "true" : "false");
  return *this;
}

JsonText& JsonText::Null() {
  BeforeValue();
  text_.append("null");
  return *this;
}
