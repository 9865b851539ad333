// The fields of one chunk body cobtool writes into a scene file, in the
// form the file has, with no zero written with its sign.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/little_endian.h"
#include "format/chunk.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "format/view_zoom.h"
#include "host/object.h"
#include "host/stream.h"

// A zero is written without its sign.
inline float Unsigned(float value) { return value + 0.0f; }

// One chunk body's fields, in the form the file has.
class BodyWriter {
 public:
  BodyWriter(HostStream& stream, bool ascii) : stream_(stream), ascii_(ascii) {}

  bool ascii() const { return ascii_; }
  HostStream& stream() { return stream_; }

  void Line(const char* text) { WriteLine(stream_, text); }
  template <typename... Values>
  void Format(const char* format, Values... values) {
    line_.Format(format, values...);
    WriteLine(stream_, line_.data(), line_.size());
  }
  void Int16(int16_t value) { stream_.WriteInt16(value); }
  void Int32(int32_t value) { stream_.WriteInt32(value); }
  void Floats(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
      uint32_t bits;
      const float value = Unsigned(values[i]);
      std::memcpy(&bits, &value, sizeof bits);
      uint8_t bytes[4];
      StoreLittleEndian(bytes, bits);
      stream_.Write(bytes, sizeof bytes);
    }
  }

  void Begin(const char* type, int16_t minor, int32_t id, int32_t parentId) {
    header_.Set(type, 0, minor, id, parentId);
    BeginChunk(stream_, ascii_, &header_);
  }
  void End() { EndChunk(stream_, ascii_, header_); }

  // The name, axes and Transform blocks every object chunk begins with.
  void ObjectBlocks(HostObject& object) { ObjectBlocks(object, object.Transform()); }
  void ObjectBlocks(HostObject& object, const Matrix4d& transform) {
    ObjectBlocks(object, transform, transform);
  }
  // With axes of their own: those of the axis object an import made above
  // an object with keys.
  void ObjectBlocks(HostObject& object, const Matrix4d& axes, const Matrix4d& transform) {
    char name[512] = {};
    object.GetName(name, sizeof name);
    if (ascii_) {
      Format("Name %s", name);
    } else {
      Int16(0);  // the duplicate counter
      WriteCountedString(stream_, name);
    }
    Axes(axes);
    // The file holds the transpose: the translation in the fourth column.
    float file[4][4];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) file[r][c] = Unsigned(static_cast<float>(transform.at(c, r)));
    }
    if (ascii_) {
      Line("Transform");
      for (const auto& row : file) {
        Format("%f %f %f %f", double{row[0]}, double{row[1]}, double{row[2]}, double{row[3]});
      }
    } else {
      Floats(&file[0][0], 12);
    }
  }

  // The axes block of a transform: its rows x, y, z, then its translation
  // as the centre.
  void Axes(const Matrix4d& transform) {
    float rows[4][3];
    for (int c = 0; c < 3; ++c) {
      rows[0][c] = Unsigned(static_cast<float>(transform.at(3, c)));
      for (int axis = 0; axis < 3; ++axis) {
        rows[axis + 1][c] = Unsigned(static_cast<float>(transform.at(axis, c)));
      }
    }
    if (!ascii_) {
      Floats(&rows[0][0], 12);
      return;
    }
    static constexpr const char* kFormats[4] = {"center %g %g %g", "x axis %g %g %g",
                                                "y axis %g %g %g", "z axis %g %g %g"};
    for (int row = 0; row < 4; ++row) {
      Format(kFormats[row], double{rows[row][0]}, double{rows[row][1]}, double{rows[row][2]});
    }
  }

  // One sub-view: flags, units, zoom, ortho depth and horizon (of which the
  // import takes the zoom alone), then the axes.
  void EyeRecord(HostObject& camera) {
    const float zoom = Unsigned(ViewAngleToZoom(camera.GetViewAngle()));
    if (ascii_) {
      Format("Eye flags %x", 0u);
      Format("Eye units %d", 0);
      Format("Eye zoom %g ortho depth %g horiz %g,%g,%g", double{zoom}, 0.0, 0.0, 0.0, 0.0);
    } else {
      Int16(0);
      Int16(0);
      const float fields[5] = {zoom, 0, 0, 0, 0};
      Floats(fields, 5);
    }
    Axes(camera.Transform());
  }

  // Lines or bytes the import skips, written as zeros.
  void Skipped(int lines, int bytes) {
    if (ascii_) {
      for (int i = 0; i < lines; ++i) Line("0");
      return;
    }
    const std::vector<uint8_t> zeros(static_cast<size_t>(bytes), 0);
    stream_.Write(zeros.data(), bytes);
  }

 private:
  HostStream& stream_;
  bool ascii_;
  ChunkHeader header_ = {};
  LineFormatter line_;
};
