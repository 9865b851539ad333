// Builds trueSpace files for tests, chunk by chunk, in either form.
//
// Chunk bodies are written by a callback at render time, so one builder
// gives both forms of the same content:
//
//   CobBuilder file;
//   file.chunk("Grou", 0, 1, 7, 0, [](CobBody& body) {
//     body.count("World Vertices %ld", 3);
//   }).end();
//   std::string ascii = file.ascii().text();
//   std::string binary = file.binary().text();
//
// Size fields are computed as the format counts them (binary: body bytes;
// ASCII: body bytes + 1, counted from the header line's line feed) unless a
// test asks for a wrong one. Family helpers (polyhedron, material...) are
// meant to be added as further CobBuilder methods built on chunk().
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The body of one chunk, written for one form.
class CobBody {
 public:
  explicit CobBody(bool asciiForm) : ascii_(asciiForm) {}

  bool ascii() const { return ascii_; }
  const std::string& data() const { return data_; }

  // A text line and its line feed.
  CobBody& line(std::string_view text) {
    data_.append(text);
    data_.push_back('\n');
    return *this;
  }
  // A line formatted with the C library, as the files are written.
  CobBody& linef(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
  {
    va_list args;
    va_start(args, format);
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return line(buffer);
  }
  // Bytes as they stand, in either form.
  CobBody& raw(std::string_view bytes) {
    data_.append(bytes);
    return *this;
  }
  CobBody& u8(uint8_t value) {
    data_.push_back(static_cast<char>(value));
    return *this;
  }
  CobBody& i16(int16_t value) { return little(static_cast<uint16_t>(value), 2); }
  CobBody& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
  CobBody& f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return little(bits, 4);
  }
  // A counted string: 16-bit length, then the bytes. The length may be
  // given apart from the text to build damaged strings.
  CobBody& counted(std::string_view text) {
    return counted(text, static_cast<uint16_t>(text.size()));
  }
  CobBody& counted(std::string_view text, uint16_t length) {
    i16(static_cast<int16_t>(length));
    return raw(text);
  }
  // A count as the readers take it: ASCII a line formatted with format (one
  // %ld), binary a 32-bit integer.
  CobBody& count(const char* format, long value) {
    if (ascii_) {
      char buffer[256];
      std::snprintf(buffer, sizeof buffer, format, value);
      return line(buffer);
    }
    return i32(static_cast<int32_t>(value));
  }

 private:
  CobBody& little(uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      data_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return *this;
  }

  bool ascii_;
  std::string data_;
};

using CobBodyWriter = std::function<void(CobBody&)>;

class CobBuilder {
 public:
  static constexpr size_t kHeaderSize = 32;
  static constexpr size_t kBinaryChunkHeaderSize = 20;

  // The form of every later bytes()/text(); binary unless told.
  CobBuilder& ascii() {
    ascii_ = true;
    return *this;
  }
  CobBuilder& binary() {
    ascii_ = false;
    return *this;
  }
  bool isAscii() const { return ascii_; }

  // A chunk whose body the writer produces for the form being rendered.
  CobBuilder& chunk(std::string_view type, int major, int minor, long id,
                    long parent, CobBodyWriter body = {}) {
    Chunk c;
    c.type = std::string(type).substr(0, 4);
    c.type.resize(4, ' ');
    c.major = major;
    c.minor = minor;
    c.id = id;
    c.parent = parent;
    c.body = std::move(body);
    chunks_.push_back(std::move(c));
    return *this;
  }
  // A chunk with the same body bytes in both forms.
  CobBuilder& rawChunk(std::string_view type, int major, int minor, long id,
                       long parent, std::string bytes) {
    return chunk(type, major, minor, id, parent,
                 [bytes = std::move(bytes)](CobBody& b) { b.raw(bytes); });
  }
  // A chunk whose body is text lines (each ended by a line feed).
  CobBuilder& lineChunk(std::string_view type, int major, int minor, long id,
                        long parent, std::vector<std::string> lines) {
    return chunk(type, major, minor, id, parent,
                 [lines = std::move(lines)](CobBody& b) {
                   for (const auto& l : lines) b.line(l);
                 });
  }
  // The closing chunk: "END " V1.00, id 0, parent 0, empty body.
  CobBuilder& end() { return chunk("END ", 1, 0, 0, 0); }

  // The size field of the last chunk added, as written instead of the true
  // one (a damaged file).
  CobBuilder& sizeField(long size) {
    chunks_.back().sizeField = size;
    return *this;
  }

  // The 32 header bytes replaced by these (any length), e.g. a damaged or
  // short header, or one ended by CR LF.
  CobBuilder& header(std::string bytes) {
    header_ = std::move(bytes);
    return *this;
  }
  // One byte of the header changed.
  CobBuilder& headerByte(size_t index, char value) {
    headerPatches_.emplace_back(index, value);
    return *this;
  }
  // The rendered file cut to its first size bytes.
  CobBuilder& truncate(size_t size) {
    truncate_ = size;
    return *this;
  }
  // The rendered file without its last count bytes.
  CobBuilder& dropLast(size_t count) {
    dropLast_ = count;
    return *this;
  }

  // The standard header of a form.
  static std::string StandardHeader(bool asciiForm) {
    std::string h = "Caligari V00.01";
    h.push_back(asciiForm ? 'A' : 'B');
    h += "LH";
    h.append(13, ' ');
    h.push_back('\n');
    return h;
  }

  // One chunk header as a writer produces it.
  static std::string ChunkHeaderBytes(bool asciiForm, std::string_view type,
                                      int major, int minor, long id,
                                      long parent, long size) {
    if (asciiForm) {
      char buffer[256];
      std::snprintf(buffer, sizeof buffer,
                    "%.4s V%d.%02d Id %ld Parent %ld Size %08ld\n",
                    std::string(type).c_str(), major, minor, id, parent, size);
      return buffer;
    }
    CobBody b(false);
    b.raw(std::string(type).substr(0, 4))
        .i16(static_cast<int16_t>(major))
        .i16(static_cast<int16_t>(minor))
        .i32(static_cast<int32_t>(id))
        .i32(static_cast<int32_t>(parent))
        .i32(static_cast<int32_t>(size));
    return b.data();
  }

  std::string text() const { return Render().file; }
  std::vector<uint8_t> bytes() const {
    const std::string t = text();
    return std::vector<uint8_t>(t.begin(), t.end());
  }
  // Where chunk index begins in the rendered file (before any cut).
  size_t chunkOffset(size_t index) const { return Render().offsets.at(index); }
  // Where chunk index ends: the first byte after its body.
  size_t chunkEnd(size_t index) const { return Render().ends.at(index); }

 private:
  struct Chunk {
    std::string type;
    int major = 0;
    int minor = 0;
    long id = 0;
    long parent = 0;
    CobBodyWriter body;
    std::optional<long> sizeField;
  };
  struct Rendered {
    std::string file;
    std::vector<size_t> offsets;
    std::vector<size_t> ends;
  };

  Rendered Render() const {
    Rendered r;
    r.file = header_ ? *header_ : StandardHeader(ascii_);
    for (const auto& [index, value] : headerPatches_) {
      if (index < r.file.size()) r.file[index] = value;
    }
    for (const Chunk& c : chunks_) {
      CobBody body(ascii_);
      if (c.body) c.body(body);
      const long trueSize =
          static_cast<long>(body.data().size()) + (ascii_ ? 1 : 0);
      r.offsets.push_back(r.file.size());
      r.file += ChunkHeaderBytes(ascii_, c.type, c.major, c.minor, c.id,
                                 c.parent, c.sizeField.value_or(trueSize));
      r.file += body.data();
      r.ends.push_back(r.file.size());
    }
    if (truncate_ && *truncate_ < r.file.size()) r.file.resize(*truncate_);
    r.file.resize(r.file.size() - std::min(dropLast_, r.file.size()));
    return r;
  }

  bool ascii_ = false;
  std::vector<Chunk> chunks_;
  std::optional<std::string> header_;
  std::vector<std::pair<size_t, char>> headerPatches_;
  std::optional<size_t> truncate_;
  size_t dropLast_ = 0;
};
