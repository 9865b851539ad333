/*
 * Cuts the JSON text out of a .gltf or .glb file and runs through it once as a stream of parse
 * events, without building a document. OutlineJson feeds the text to an Outliner, which tracks the
 * nesting depth and the last key, and so knows when a value belongs to an object directly inside
 * the top-level buffers array. Such an object, if it names a file, enters the caller's outline
 * when it closes. A handler that returns false stops the parse.
 */
#include "gltf/read/json_outline.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

namespace {

using Json = nlohmann::json;

// Anything but a hex digit counts as 0, so LibraryDecoded turns "%2G" into the byte 0x20.
unsigned char HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  return 0;
}

// The library's decoding of a URI: '+' is a space, '%' and any two
// characters one byte.
std::string LibraryDecoded(const std::string& uri) {
  std::string decoded;
  for (size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] == '+') {
      decoded += ' ';
    } else if (uri[i] == '%' && i + 2 < uri.size()) {
      // A '%' with fewer than two characters after it goes to the branch below and stays as it is.
      decoded += static_cast<char>(HexValue(uri[i + 1]) << 4 | HexValue(uri[i + 2]));
      i += 2;
    } else {
      decoded += uri[i];
    }
  }
  return decoded;
}

// Little-endian: the bytes 10 01 00 00 (hex) give 272. The caller makes sure that four bytes are
// there.
uint32_t Uint32At(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int b = 3; b >= 0; --b) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(b)]);
  }
  return value;
}

// Walks the events of the parse: the nesting depth of every value, and
// the members uri and byteLength of each object in the top-level buffers.
class Outliner : public nlohmann::json_sax<Json> {
 public:
  Outliner(JsonOutline& outline, std::string& error) : outline_(outline), error_(error) {}

  bool tooDeep() const { return tooDeep_; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t value) override {
    return value >= 0 ? Length(static_cast<uint64_t>(value)) : Value();
  }
  bool number_unsigned(number_unsigned_t value) override { return Length(value); }
  bool number_float(number_float_t value, const string_t&) override {
    // Whole floats count too: 1e3 declares 1000 bytes. The bound of 2^63 keeps the cast defined.
    return value >= 0 && value == std::floor(value) && value < 0x1p63
               ? Length(static_cast<uint64_t>(value))
               : Value();
  }
  bool string(string_t& value) override {
    // Asked before Value, which clears the key that the answer depends on.
    const bool uri = InBufferMember("uri");
    Value();
    // A buffer's data held in its URI (as the library tells them) names
    // no file: not kept.
    if (uri) uri_ = tinygltf::IsDataURI(value) ? std::string() : std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool end_object() override {
    // Tested before Close lowers the depth: the root object is at 1, the buffers array at 2, a
    // buffer at 3.
    if (depth_ == 3 && InBuffers()) {
      if (!EndBuffer()) return false;
    }
    return Close();
  }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // The top-level member "buffers" holds the open array, at depth 2.
  bool InBuffers() const { return inBuffers_; }
  bool InBufferMember(const char* name) const {
    return depth_ == 3 && inBuffers_ && key_ == name;
  }

  bool Value() {
    if (InBufferMember("uri")) uri_.reset();
    if (InBufferMember("byteLength")) length_ = 0;
    key_.clear();
    return true;
  }
  bool Length(uint64_t value) {
    const bool length = InBufferMember("byteLength");
    Value();
    if (length) length_ = value;
    return true;
  }
  bool Open(bool object) {
    // The root counts as 1, so 512 levels pass and the 513th stops the parse.
    if (++depth_ > kDeepestJsonNesting) {
      tooDeep_ = true;
      error_ = "the JSON nests arrays and objects more than " +
               std::to_string(kDeepestJsonNesting) + " deep";
      return false;
    }
    if (depth_ == 2 && !object && key_ == "buffers") inBuffers_ = true;
    if (depth_ == 3 && inBuffers_ && object) {
      uri_.reset();
      length_ = 0;
    }
    key_.clear();
    return true;
  }
  bool Close() {
    if (depth_ == 2) inBuffers_ = false;
    --depth_;
    key_.clear();
    return true;
  }
  bool EndBuffer() {
    if (!uri_ || uri_->empty()) return true;
    ++outline_.bufferFiles;
    const std::string name = LibraryDecoded(*uri_);
    // Names are compared decoded: "a%20b.bin" and "a+b.bin" are both "a b.bin" and collide.
    if (!outline_.bufferLengths.emplace(name, length_).second) {
      error_ = "two buffers name the file " + name;
      return false;
    }
    return true;
  }

  JsonOutline& outline_;
  std::string& error_;
  int depth_ = 0;
  bool inBuffers_ = false;
  bool tooDeep_ = false;
  std::string key_;
  std::optional<std::string> uri_;
  uint64_t length_ = 0;
};

}  // namespace

std::string_view JsonTextOf(std::string_view file) {
  if (file.substr(0, 4) != "glTF") return file;
  constexpr size_t kChunkStart = 20;
  // The size is tested first, since substr throws when it starts past the end.
  if (file.size() < kChunkStart || file.substr(16, 4) != "JSON") return {};
  const uint32_t length = Uint32At(file, 12);
  if (length > file.size() - kChunkStart) return {};
  return file.substr(kChunkStart, length);
}

bool OutlineJson(std::string_view json, JsonOutline* outline, std::string* error) {
  std::string failure;
  Outliner outliner(*outline, failure);
  const bool parsed = Json::sax_parse(json.begin(), json.end(), &outliner);
  // A syntax error leaves failure empty, which tells it from the two refusals made here; the
  // outline then holds what came before the error.
  if (parsed || (!outliner.tooDeep() && failure.empty())) return true;
  *error = failure;
  return false;
}
