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
#include <array>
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

// ---- Object and material chunk families ----------------------------------
// Contents of Grou/Bone/PolH/Mat1/Hidn/Chan bodies, written in either form the
// way the export writes them. Defaults give a well-formed chunk.

// The name, axes and Transform blocks every object body begins with.
struct CobObjectBlocks {
  std::string name = "Object";
  uint16_t duplicate = 0;  // the ",n" suffix: ASCII in the name, binary apart
  float centre[3] = {0, 0, 0};
  float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // File rows; the binary form stores rows 0 to 2 only.
  float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct CobFace {
  // (vertex, texture vertex) in file order.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  uint16_t material = 0;
  // ASCII flags value / binary flags byte; 8 makes a hole.
  int flags = 0;
  // ASCII: a "Hole verts" line; binary: the hole bit in the flags byte.
  bool holeLine = false;
  // Vertex count as written, when a test asks for a wrong one.
  std::optional<long> vertexCount;
};

struct CobPolyhedron {
  CobObjectBlocks blocks;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<float, 2>> textureVertices;
  std::vector<CobFace> faces;
  // Counts as written, when a test asks for wrong ones.
  std::optional<long> vertexCount;
  std::optional<long> textureVertexCount;
  std::optional<long> faceCount;
  // ASCII: pairs per line; 0 puts all of a face's pairs on one line.
  size_t pairsPerLine = 0;
};

// A map sub-record of a Mat1 body: kind 't' texture, 'b' bump, 'e' the
// binary kind that is read and dropped (not written in ASCII).
struct CobMap {
  char kind = 't';
  std::string name;
  float offset[2] = {0, 0};
  float repeats[2] = {1, 1};
  float amplitude = 1;
  int flags = 2;
};

struct CobMaterial {
  uint16_t number = 0;
  char shader = 'p';      // 'f', 'p', 'm'
  char facet = 'a';       // 's' smooth, 'a' automatic, 'f' faceted
  uint8_t facetAngle = 30;
  float colour[3] = {1, 1, 1};
  float alpha = 1;
  float ka = 0.1f;
  float ks = 0.5f;
  float exponent = 0;
  float refraction = 1;
  // Written by some writers of version 0.08: a diffuse factor after the
  // refraction index.
  std::optional<float> diffuse;
  std::vector<CobMap> maps;
  // ASCII words as written, when a test asks for others.
  std::optional<std::string> shaderWord;
  std::optional<std::string> facetWord;
};

// A Lght body after the object blocks. The binary form writes as many
// shadow words as the chunk's version has when flags has bit 0.
struct CobLight {
  CobObjectBlocks blocks;
  std::string typeLine = "Local";  // ASCII
  int16_t type = 2;                // binary: 1 infinite, 2 local, 4 or 64 spot
  int16_t flags = 1;               // binary: bit 0 casts shadows
  float colour[3] = {1, 1, 1};
  float cone = 45;   // degrees
  float inner = 30;  // degrees
  int16_t falloff = 0;  // ASCII only
};

// One sub-view of a Vews chunk.
struct CobEye {
  uint16_t flags = 0x1f;
  int16_t units = 1;
  float zoom = 1;
  float orthoDepth = 10;
  float horizon[3] = {1, 0, 0};
  float centre[3] = {0, 0, 0};
  float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

inline void WriteAxesBlock(CobBody& b, const float (&centre)[3], const float (&axes)[3][3]) {
  if (b.ascii()) {
    b.linef("center %g %g %g", centre[0], centre[1], centre[2]);
    b.linef("x axis %g %g %g", axes[0][0], axes[0][1], axes[0][2]);
    b.linef("y axis %g %g %g", axes[1][0], axes[1][1], axes[1][2]);
    b.linef("z axis %g %g %g", axes[2][0], axes[2][1], axes[2][2]);
    return;
  }
  for (float v : centre) b.f32(v);
  for (const auto& axis : axes) {
    for (float v : axis) b.f32(v);
  }
}

// One key of a Chan body; a rotation value in file order (w, x, y, z).
struct CobKey {
  float time = 0;
  float tension = 0;
  float continuity = 0;
  float bias = 0;
  float value[4] = {0, 0, 0, 0};
  float acc = 0;

  static CobKey At(float time, const std::vector<float>& value, float tension = 0,
                   float continuity = 0, float bias = 0) {
    CobKey key;
    key.time = time;
    key.tension = tension;
    key.continuity = continuity;
    key.bias = bias;
    std::copy(value.begin(), value.begin() + std::min<size_t>(value.size(), 4), key.value);
    return key;
  }
};

// A Chan body. kind gives the key layout: 'r' rotation, 'p' position, 's'
// scale.
struct CobChannel {
  char kind = 'p';
  // The type as written; empty: "Rotate", "Move" or "Scale" after kind.
  std::string type;
  // Binary: the type as a 16-bit code (minor version 4 and lower).
  std::optional<int16_t> code;
  std::vector<CobKey> keys;
  // False: keys without tension, continuity and bias, as later releases
  // write rotation keys.
  bool tcb = true;
  // The key count as written, when a test asks for another.
  std::optional<uint16_t> keyCount;
  // ASCII: the count printed as a signed 16-bit number, as trueSpace
  // prints it (40,000 keys as "frames -25536").
  bool signedCount = false;
  // ASCII lines between the type and the flags line ("vertex 12").
  std::vector<std::string> extraLines;
};

inline void WriteChannelBody(CobBody& b, const CobChannel& c) {
  const std::string type =
      !c.type.empty() ? c.type : c.kind == 'r' ? "Rotate" : c.kind == 'p' ? "Move" : "Scale";
  const uint16_t count = c.keyCount.value_or(static_cast<uint16_t>(c.keys.size()));
  const char* word = c.kind == 'r' ? "orientation" : c.kind == 'p' ? "position" : "size";
  if (b.ascii()) {
    b.line("Name Global").linef("type %s", type.c_str());
    for (const std::string& extra : c.extraLines) b.line(extra);
    b.linef("flags 1 frames %d", c.signedCount ? static_cast<int16_t>(count) : count);
    for (const CobKey& k : c.keys) {
      char text[512];
      int at = std::snprintf(text, sizeof text, "time %g acc %g", k.time, k.acc);
      if (c.tcb) {
        at += std::snprintf(text + at, sizeof text - at, " t %g c %g b %g", k.tension,
                            k.continuity, k.bias);
      }
      at += std::snprintf(text + at, sizeof text - at, " %s %g  %g %g", word, k.value[0],
                          k.value[1], k.value[2]);
      if (c.kind == 'r') std::snprintf(text + at, sizeof text - at, " %g", k.value[3]);
      b.line(text);
    }
    return;
  }
  b.counted("Global");
  if (c.code) {
    b.i16(*c.code);
  } else {
    b.counted(type);
  }
  b.i16(1).i16(static_cast<int16_t>(count));
  for (const CobKey& k : c.keys) {
    b.f32(k.time).f32(k.acc);
    if (c.tcb) b.f32(k.tension).f32(k.continuity).f32(k.bias);
    if (c.kind == 's') {
      for (int i = 0; i < 12; ++i) b.f32(i % 5 == 0 ? k.value[i / 5] : 0);
    } else {
      for (int i = 0; i < (c.kind == 'r' ? 4 : 3); ++i) b.f32(k.value[i]);
    }
  }
}

inline void WriteObjectBlocks(CobBody& b, const CobObjectBlocks& o) {
  if (b.ascii()) {
    if (o.duplicate != 0) {
      b.linef("Name %s,%d", o.name.c_str(), o.duplicate);
    } else {
      b.linef("Name %s", o.name.c_str());
    }
    WriteAxesBlock(b, o.centre, o.axes);
    b.line("Transform");
    for (const auto& row : o.transform) {
      b.linef("%g %g %g %g", row[0], row[1], row[2], row[3]);
    }
    return;
  }
  b.i16(static_cast<int16_t>(o.duplicate)).counted(o.name);
  WriteAxesBlock(b, o.centre, o.axes);
  for (int r = 0; r < 3; ++r) {
    for (float v : o.transform[r]) b.f32(v);
  }
}

inline void WriteLightBody(CobBody& b, const CobLight& l, int minor) {
  WriteObjectBlocks(b, l.blocks);
  if (b.ascii()) {
    b.line(l.typeLine);
    b.linef("color %g,%g,%g cone angle %g inner angle %g falloff %d", l.colour[0],
            l.colour[1], l.colour[2], l.cone, l.inner, l.falloff);
    return;
  }
  b.i16(l.type).i16(l.flags);
  if (l.flags & 1) {
    const int words = 2 + (minor > 3) + (minor > 6);
    for (int i = 0; i < words; ++i) b.i16(static_cast<int16_t>(0x7000 + i));
  }
  for (float v : l.colour) b.f32(v);
  b.f32(l.cone).f32(l.inner);
  // What some writers add after the inner angle; never read.
  b.f32(1.0f).i16(5);
}

inline void WriteEye(CobBody& b, const CobEye& e) {
  if (b.ascii()) {
    b.linef("Eye flags %x", e.flags);
    b.linef("Eye units %d", e.units);
    b.linef("Eye zoom %g ortho depth %g horiz %g,%g,%g", e.zoom, e.orthoDepth,
            e.horizon[0], e.horizon[1], e.horizon[2]);
  } else {
    b.i16(static_cast<int16_t>(e.flags)).i16(e.units).f32(e.zoom).f32(e.orthoDepth);
    for (float v : e.horizon) b.f32(v);
  }
  WriteAxesBlock(b, e.centre, e.axes);
}

// A Vews body: version 0.08 a flat list of eyes; 0.04 and 0.05 views of
// five eyes each (eyes.size() / 5 of them), with their skipped header lines
// and words. count is the view count as written.
inline void WriteViewsBody(CobBody& b, int minor, long count, const std::vector<CobEye>& eyes) {
  if (b.ascii()) {
    b.linef("Numviews %ld", count);
  } else {
    b.i16(static_cast<int16_t>(count));
  }
  if (minor == 8) {
    for (const CobEye& e : eyes) WriteEye(b, e);
    return;
  }
  const bool later = minor == 5;
  if (b.ascii()) {
    for (int i = 0; i < (later ? 4 : 2); ++i) b.linef("Views setting %d", i);
  } else {
    for (int i = 0; i < (later ? 4 : 3); ++i) b.i16(static_cast<int16_t>(i));
  }
  for (size_t first = 0; first + 5 <= eyes.size(); first += 5) {
    if (b.ascii()) {
      for (int i = 0; i < (later ? 9 : 7); ++i) b.linef("View setting %d", i);
    } else {
      for (int i = 0; i < 3; ++i) b.i16(1);
      for (int i = 0; i < 4; ++i) b.i32(2);
      for (int i = 0; i < 3; ++i) b.i16(3);
      if (later) b.i32(4).i16(5);
    }
    for (size_t k = first; k < first + 5; ++k) WriteEye(b, eyes[k]);
  }
}

// An ROpt body whose eighth field is the frame-rate code.
inline void WriteRenderOptionsBody(CobBody& b, uint32_t code) {
  for (int i = 0; i < 7; ++i) {
    if (b.ascii()) {
      b.linef("Render option %d", i);
    } else {
      b.i32(i);
    }
  }
  if (b.ascii()) {
    b.linef("Base framerate %x", code);
  } else {
    b.i32(static_cast<int32_t>(code));
  }
}

inline void WritePolyhedronBody(CobBody& b, const CobPolyhedron& p) {
  WriteObjectBlocks(b, p.blocks);
  b.count("World Vertices %ld",
          p.vertexCount.value_or(static_cast<long>(p.vertices.size())));
  for (const auto& v : p.vertices) {
    if (b.ascii()) {
      b.linef("%f %f %f", v[0], v[1], v[2]);
    } else {
      b.f32(v[0]).f32(v[1]).f32(v[2]);
    }
  }
  b.count("Texture Vertices %ld",
          p.textureVertexCount.value_or(static_cast<long>(p.textureVertices.size())));
  for (const auto& uv : p.textureVertices) {
    if (b.ascii()) {
      b.linef("%f %f", uv[0], uv[1]);
    } else {
      b.f32(uv[0]).f32(uv[1]);
    }
  }
  b.count("Faces %ld", p.faceCount.value_or(static_cast<long>(p.faces.size())));
  for (const CobFace& f : p.faces) {
    const long n = f.vertexCount.value_or(static_cast<long>(f.pairs.size()));
    if (b.ascii()) {
      if (f.holeLine) {
        b.linef("Hole verts %ld", n);
      } else {
        b.linef("Face verts %ld flags %d mat %d", n, f.flags, f.material);
      }
      std::string text;
      size_t onLine = 0;
      for (const auto& [vertex, texture] : f.pairs) {
        char pair[32];
        std::snprintf(pair, sizeof pair, "<%d,%d> ", static_cast<int>(vertex),
                      static_cast<int>(texture));
        text += pair;
        if (p.pairsPerLine != 0 && ++onLine == p.pairsPerLine) {
          b.line(text);
          text.clear();
          onLine = 0;
        }
      }
      if (!text.empty()) b.line(text);
      continue;
    }
    const int flags = f.flags | (f.holeLine ? 8 : 0);
    b.u8(static_cast<uint8_t>(flags)).i16(static_cast<int16_t>(n));
    if ((flags & 8) == 0) b.i16(static_cast<int16_t>(f.material));
    for (const auto& [vertex, texture] : f.pairs) b.i32(vertex).i32(texture);
  }
}

inline void WriteMaterialBody(CobBody& b, const CobMaterial& m) {
  if (b.ascii()) {
    const char* shader = m.shader == 'f' ? "flat" : m.shader == 'm' ? "metal" : "phong";
    std::string facet = m.facet == 's'   ? "smooth"
                        : m.facet == 'f' ? "faceted"
                                         : "auto" + std::to_string(m.facetAngle);
    b.linef("mat# %d", m.number);
    b.linef("shader: %s  facet: %s", m.shaderWord.value_or(shader).c_str(),
            m.facetWord.value_or(facet).c_str());
    b.linef("rgb %g,%g,%g", m.colour[0], m.colour[1], m.colour[2]);
    if (m.diffuse) {
      b.linef("alpha %g  ka %g  ks %g  exp %g  ior %g  kd %g", m.alpha, m.ka,
              m.ks, m.exponent, m.refraction, *m.diffuse);
    } else {
      b.linef("alpha %g  ka %g  ks %g  exp %g  ior %g", m.alpha, m.ka, m.ks,
              m.exponent, m.refraction);
    }
    for (const CobMap& map : m.maps) {
      if (map.kind == 't') {
        b.linef("texture: %s", map.name.c_str());
        b.linef("offset %g,%g  repeats %g,%g  flags %d", map.offset[0],
                map.offset[1], map.repeats[0], map.repeats[1], map.flags);
      } else if (map.kind == 'b') {
        b.linef("bump: %s", map.name.c_str());
        b.linef("offset %g,%g  repeats %g,%g  amp %g  flags %d", map.offset[0],
                map.offset[1], map.repeats[0], map.repeats[1], map.amplitude,
                map.flags);
      }
    }
    return;
  }
  b.i16(static_cast<int16_t>(m.number))
      .u8(static_cast<uint8_t>(m.shader))
      .u8(static_cast<uint8_t>(m.facet))
      .u8(m.facetAngle);
  for (float v : m.colour) b.f32(v);
  b.f32(m.alpha).f32(m.ka).f32(m.ks).f32(m.exponent).f32(m.refraction);
  if (m.diffuse) b.f32(*m.diffuse);
  for (const CobMap& map : m.maps) {
    b.u8(static_cast<uint8_t>(map.kind)).u8(':').u8(static_cast<uint8_t>(map.flags));
    b.counted(map.name);
    if (map.kind == 'e') continue;
    b.f32(map.offset[0]).f32(map.offset[1]).f32(map.repeats[0]).f32(map.repeats[1]);
    if (map.kind == 'b') b.f32(map.amplitude);
  }
}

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

  // ---- Object and material chunk families (see CobPolyhedron) ----
  CobBuilder& group(long id, long parent, const CobObjectBlocks& blocks,
                    std::string_view type = "Grou") {
    return chunk(type, 0, 1, id, parent,
                 [blocks](CobBody& b) { WriteObjectBlocks(b, blocks); });
  }
  CobBuilder& bone(long id, long parent, const CobObjectBlocks& blocks) {
    return group(id, parent, blocks, "Bone");
  }
  CobBuilder& polyhedron(long id, long parent, const CobPolyhedron& p,
                         std::string_view type = "PolH", int minor = 4) {
    return chunk(type, 0, minor, id, parent,
                 [p](CobBody& b) { WritePolyhedronBody(b, p); });
  }
  CobBuilder& material(long id, long parent, const CobMaterial& m,
                       int minor = 5) {
    return chunk("Mat1", 0, minor, id, parent,
                 [m](CobBody& b) { WriteMaterialBody(b, m); });
  }
  CobBuilder& channel(long id, long parent, const CobChannel& c, int minor = 9) {
    return chunk("Chan", 0, minor, id, parent,
                 [c](CobBody& b) { WriteChannelBody(b, c); });
  }
  CobBuilder& hidden(long id, long parent, int16_t value) {
    return chunk("Hidn", 0, 1, id, parent, [value](CobBody& b) {
      if (b.ascii()) {
        b.linef("Hidden %d", value);
      } else {
        b.i16(value);
      }
    });
  }

  CobBuilder& light(long id, long parent, const CobLight& l, int minor = 8) {
    return chunk("Lght", 0, minor, id, parent,
                 [l, minor](CobBody& b) { WriteLightBody(b, l, minor); });
  }
  CobBuilder& camera(long id, long parent, const CobObjectBlocks& blocks) {
    return chunk("Came", 0, 1, id, parent,
                 [blocks](CobBody& b) { WriteObjectBlocks(b, blocks); });
  }
  CobBuilder& views(long id, int major, int minor, const std::vector<CobEye>& eyes,
                    std::optional<long> count = std::nullopt) {
    const long written = count.value_or(
        static_cast<long>(minor == 8 ? eyes.size() : eyes.size() / 5));
    return chunk("Vews", major, minor, id, 0, [eyes, minor, written](CobBody& b) {
      WriteViewsBody(b, minor, written, eyes);
    });
  }
  CobBuilder& renderOptions(long id, uint32_t code) {
    return chunk("ROpt", 0, 1, id, 0,
                 [code](CobBody& b) { WriteRenderOptionsBody(b, code); });
  }
  // The chunk that makes a file a scene file.
  CobBuilder& scene(long id) { return chunk("Scen", 0, 1, id, 0); }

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
