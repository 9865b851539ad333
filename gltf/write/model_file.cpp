/*
 * Writes a model's JSON and its buffer's bytes to a stream without joining them in memory.
 * WriteModelFile has ModelJson write the buffer as if it were empty and looks for that text as a
 * placeholder. For a .glb the placeholder is replaced by the true length before WriteGlb works out
 * the chunk sizes; for a .gltf WriteGltfText writes the text on either side of it and streams
 * base64 between. The placeholders must therefore match ModelJson's output to the last blank.
 */
#include "gltf/write/model_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "gltf/write/model_buffer.h"
#include "gltf/write/model_json.h"

namespace {

// How tinygltf writes a buffer of no data: in a .glb's JSON, and in a
// .gltf's (indented), the data URI part of it.
constexpr char kEmptyGlbBuffer[] = "\"buffers\":[{\"byteLength\":0}]";
// The closing quote must stay the last character, as WriteGltfText goes on from it after the data.
constexpr char kEmptyGltfBuffer[] =
    "\"byteLength\": 0,\n      \"uri\": \"data:application/octet-stream;base64,\"";
constexpr char kGltfDataUri[] = "\"uri\": \"data:application/octet-stream;base64,";

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;
constexpr uint32_t kBinChunk = 0x004E4942;
// Three words open the file (magic, version, length) and two open each chunk (length, type).
constexpr size_t kGlbHeader = 12, kChunkHeader = 8;

// Where text holds pattern: exactly once (a JSON string cannot hold the
// quotes of these patterns), else npos.
size_t OnlyPlaceOf(const std::string& text, const char* pattern) {
  // A second find means the place is ambiguous, which is treated like none at all.
  const size_t at = text.find(pattern);
  if (at == std::string::npos || text.find(pattern, at + 1) != std::string::npos) {
    return std::string::npos;
  }
  return at;
}

// Size 5 gives 3; size 8 gives 4 - 0 = 4, which the outer remainder turns into 0.
size_t PaddingOf(size_t size) { return (4 - size % 4) % 4; }

void PutWord(std::ostream& out, uint32_t value) {
  // Lowest byte first, as .glb asks, whatever the machine's own order: kGlbMagic comes out as 67
  // 6C 54 46, the letters glTF.
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                         static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  out.write(bytes, sizeof bytes);
}

bool PutBytes(std::ostream& out, const unsigned char* data, size_t size) {
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return out.good();
}

// Base64 with '=' padding, from bytes given in pieces of any size.
class Base64Output {
 public:
  explicit Base64Output(std::ostream& out) : out_(out) {}

  bool Add(const unsigned char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      // Bytes short of a group of three wait in held_ for the next call, so a piece's size needn't
      // be a multiple of 3.
      held_[heldCount_++] = data[i];
      if (heldCount_ == 3) {
        PutGroup(3);
        // Groups add 4 characters each and text_ holds a multiple of 4, so used_ meets its size
        // exactly and never steps over it.
        if (used_ == text_.size() && !Flush()) return false;
      }
    }
    return true;
  }

  // Call once after the last Add: a '=' is only right at the very end, and the text still held is
  // written here.
  bool Finish() {
    if (heldCount_ > 0) PutGroup(heldCount_);
    return Flush();
  }

 private:
  void PutGroup(int bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = bytes; i < 3; ++i) held_[i] = 0;
    const uint32_t group = uint32_t{held_[0]} << 16 | uint32_t{held_[1]} << 8 | held_[2];
    for (int i = 0; i < 4; ++i) {
      // One byte 4D gives the group 4D0000: digits 19 and 16 are T and Q, and the two places past
      // the data become '=', so TQ==.
      text_[used_++] = i <= bytes ? kDigits[group >> (18 - 6 * i) & 63] : '=';
    }
    heldCount_ = 0;
  }
  bool Flush() {
    out_.write(text_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
    return out_.good();
  }

  std::ostream& out_;
  unsigned char held_[3] = {};
  int heldCount_ = 0;
  std::vector<char> text_ = std::vector<char>(64 * 1024);  // a multiple of 4
  size_t used_ = 0;
};

bool WriteGlb(const std::string& json, const ModelBuffer* buffer, std::ostream& out,
              std::string* error) {
  const size_t dataSize = buffer != nullptr ? buffer->byteLength() : 0;
  const uint64_t jsonChunk = json.size() + PaddingOf(json.size());
  const uint64_t dataChunk = dataSize + PaddingOf(dataSize);
  // Summed in 64 bits, so that a length too large for the header's 32-bit word is seen rather than
  // wrapped.
  const uint64_t length =
      kGlbHeader + kChunkHeader + jsonChunk + (dataSize > 0 ? kChunkHeader + dataChunk : 0);
  if (length > std::numeric_limits<uint32_t>::max()) {
    *error = "the model's " + std::to_string(dataSize) +
             " bytes of data are more than a .glb file holds (4 GiB)";
    return false;
  }
  PutWord(out, kGlbMagic);
  PutWord(out, 2);
  PutWord(out, static_cast<uint32_t>(length));
  PutWord(out, static_cast<uint32_t>(jsonChunk));
  PutWord(out, kJsonChunk);
  out.write(json.data(), static_cast<std::streamsize>(json.size()));
  // Blanks pad the JSON chunk and zeros the BIN chunk, and each chunk's length counts its padding.
  out.write("   ", static_cast<std::streamsize>(PaddingOf(json.size())));
  if (dataSize > 0) {
    PutWord(out, static_cast<uint32_t>(dataChunk));
    PutWord(out, kBinChunk);
    const bool written = buffer->WriteBytes(
        [&out](const unsigned char* data, size_t size) { return PutBytes(out, data, size); });
    if (!written) return false;
    out.write("\0\0\0", static_cast<std::streamsize>(PaddingOf(dataSize)));
  }
  return out.good();
}

bool WriteGltfText(const std::string& text, size_t dataAt, const ModelBuffer* buffer,
                   std::ostream& out) {
  if (buffer == nullptr) {
    out << text;
    return out.good();
  }
  out.write(text.data(), static_cast<std::streamsize>(dataAt));
  out << "\"byteLength\": " << std::to_string(buffer->byteLength()) << ",\n      " << kGltfDataUri;
  Base64Output base64(out);
  const bool written = buffer->WriteBytes(
      [&base64](const unsigned char* data, size_t size) { return base64.Add(data, size); });
  if (!written || !base64.Finish()) return false;
  // The text's own closing quote ends the data URI, since kGltfDataUri leaves it open.
  const size_t after = dataAt + std::strlen(kEmptyGltfBuffer) - 1;  // from its closing quote
  out.write(text.data() + after, static_cast<std::streamsize>(text.size() - after));
  return out.good();
}

}  // namespace

bool WriteModelFile(const tinygltf::Model& model, const ModelBuffer& buffer, bool binary,
                    std::ostream& out, std::string* error) {
  const ModelBuffer* data = model.buffers.empty() ? nullptr : &buffer;
  // A .glb's JSON chunk, without the blanks that pad it; a .gltf's text.
  std::string text = ModelJson(model, binary);
  if (!binary) text.push_back('\n');
  const char* placeholder = binary ? kEmptyGlbBuffer : kEmptyGltfBuffer;
  // Without a buffer there is nothing to find, and 0 keeps clear of the npos check.
  const size_t dataAt = data != nullptr ? OnlyPlaceOf(text, placeholder) : 0;
  if (dataAt == std::string::npos) {
    *error = "the glTF library wrote the model's buffer in a form not known here";
    return false;
  }
  // Done before WriteGlb, because the longer number changes the JSON chunk's length, which goes
  // out ahead of it.
  if (data != nullptr && binary) {
    text.replace(dataAt, std::strlen(placeholder),
                 "\"buffers\":[{\"byteLength\":" + std::to_string(data->byteLength()) + "}]");
  }
  if (binary ? WriteGlb(text, data, out, error) : WriteGltfText(text, dataAt, data, out)) {
    return true;
  }
  // WriteGlb explains a file that is too long itself; a failed stream or read gets this text.
  // *error should be empty on entry, or what it held stays.
  if (error->empty()) *error = "the file could not be written whole";
  return false;
}
