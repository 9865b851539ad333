// Lights, cameras, saved views and render options.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "format/chunk.h"
#include "format/frame_rate_code.h"
#include "format/text.h"
#include "format/view_zoom.h"
#include "host/object.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"
#include "import/chunk_limit.h"
#include "import/reader.h"

namespace {

struct LightTypeWord {
  const char* word;
  LightKind kind;
};
constexpr LightTypeWord kLightTypeWords[] = {{"Infinite", kLightInfinite},
                                             {"Local", kLightLocal},
                                             {"Spot", kLightSpot},
                                             {"Projector", kLightSpot}};
constexpr char kNoShadowsWord[] = "NoShadows";

// Bit 0 of a binary light's flags: it casts shadows, and shadow words follow.
constexpr int16_t kLightShadowsBit = 1;

constexpr Vec3f kLightDirection = {0, 0, 1};
constexpr Vec3f kLookDirection = {0, 0, 1};
constexpr Vec3f kUpDirection = {0, 1, 0};
constexpr int kDirectionFlag = 1;

// The sub-views of a saved view in file order; the first and the last become
// cameras.
constexpr const char* kViewNames[] = {"Perspective", "CVIEW_TOP", "CVIEW_FRONT", "CVIEW_LEFT",
                                      "Camera"};
constexpr int kPerspectiveView = 0;
constexpr int kCameraView = 4;
constexpr int64_t kBinaryEyeRecordSize = 72;
constexpr char kViewsVersionMessage[] = "ReadViews - version not supported";

// The kind a binary light type stands for; false for a type that has none.
bool BinaryLightKind(int16_t type, LightKind* kind) {
  switch (type) {
    case 1:
      *kind = kLightInfinite;
      return true;
    case 2:
      *kind = kLightLocal;
      return true;
    case 4:
    case 64:
      *kind = kLightSpot;
      return true;
    default:
      return false;
  }
}

// Whether "NoShadows" follows a single blank somewhere on the line: the
// character after a blank is never itself taken for one.
bool NamesNoShadows(const char* line) {
  for (const char* at = line; *at != '\0'; ++at) {
    if (*at != ' ') continue;
    if (StartsWithNoCase(at + 1, kNoShadowsWord)) return true;
    if (at[1] == '\0') break;
    ++at;
  }
  return false;
}

void ApplyLightTypeLine(const char* line, HostObject& light, HostLightFields& fields) {
  for (const LightTypeWord& type : kLightTypeWords) {
    if (!StartsWithNoCase(line, type.word)) continue;
    fields.kind = type.kind;
    break;
  }
  if (NamesNoShadows(line)) light.Flags() &= ~kShadowFlag;
}

// A colour brighter than 1 becomes its hue at full strength, and its
// largest component the intensity.
void NormaliseColour(HostLightFields& fields) {
  const float largest = std::max({fields.colour[0], fields.colour[1], fields.colour[2]});
  if (!(largest > 1.0f)) return;
  for (float& component : fields.colour) component /= largest;
  fields.intensity = largest;
}

void AimCamera(HostObject& camera) {
  camera.SetLookDirection(kLookDirection, kDirectionFlag);
  camera.SetUpDirection(kUpDirection, kDirectionFlag);
}

void SkipBytes(HostStream& stream, int count) {
  char skipped[64];
  while (count > 0) {
    const int piece = std::min<int>(count, sizeof skipped);
    if (stream.Read(skipped, piece) != piece) return;
    count -= piece;
  }
}

// Type, flags, the shadow words the version has, colour, cone and inner
// angle; nothing after them. The falloff is not in this form.
void ReadBinaryLightBody(HostStream& stream, int16_t minor, HostObject& light,
                         HostLightFields& fields) {
  int16_t type = 0;
  int16_t flags = 0;
  stream.ReadInt16(&type);
  stream.ReadInt16(&flags);
  LightKind kind = kLightLocal;
  if (BinaryLightKind(type, &kind)) fields.kind = kind;
  if (flags & kLightShadowsBit) {
    light.Flags() |= kShadowFlag;
    // Two shadow words, and one more from version 0.04 and from 0.07 on.
    const int shadowWords = 2 + (minor > 3 ? 1 : 0) + (minor > 6 ? 1 : 0);
    SkipBytes(stream, shadowWords * 2);
  } else {
    light.Flags() &= ~kShadowFlag;
  }
  stream.Read(fields.colour, sizeof fields.colour);
  stream.Read(&fields.coneAngle, sizeof fields.coneAngle);
  stream.Read(&fields.innerAngle, sizeof fields.innerAngle);
}

}  // namespace

int CobReader::ReadLight(const ChunkHeader& header) {
  HostObject* light = scene_.CreateLight();
  if (light == nullptr) return 0;
  ReadObjectBlocks(light, header);
  HostLightFields* fields = light->LightFields();
  if (fields == nullptr) return 0;
  if (ascii_) {
    if (ReadLine()) ApplyLightTypeLine(line(), *light, *fields);
    // Fields the line does not give keep their values.
    if (ReadLine()) {
      long long falloff = fields->falloff;
      ScanLine(line(), "color %g,%g,%g cone angle %g inner angle %g falloff %lld",
               &fields->colour[0], &fields->colour[1], &fields->colour[2], &fields->coneAngle,
               &fields->innerAngle, &falloff);
      fields->falloff = LowBits16(falloff);
    }
    fields->secondFalloff = fields->falloff;
  } else {
    ReadBinaryLightBody(stream_, header.minor, *light, *fields);
  }
  fields->coneAngle *= kDegreesToRadians;
  fields->innerAngle *= kDegreesToRadians;
  NormaliseColour(*fields);
  fields->direction = kLightDirection;
  return 1;
}

// A camera's zoom is the scale of its transform along z.
int CobReader::ReadCamera(const ChunkHeader& header) {
  HostObject* camera = scene_.CreateCamera();
  if (camera == nullptr) return 0;
  AimCamera(*camera);
  ReadObjectBlocks(camera, header);
  float scale[3] = {};
  services_.GetMatrixScale(camera->Transform(), scale);
  camera->SetViewAngle(ZoomToViewAngle(scale[2]));
  return 1;
}

int CobReader::ReadViews(const ChunkHeader& header) {
  if (header.major == 0 && header.minor == 8) return ReadEyeList(header);
  if (header.major == 0 && (header.minor == 4 || header.minor == 5)) {
    return ReadSavedViews(header);
  }
  services_.ReportMessage(kSeverityWarning, kViewsVersionMessage);
  return 0;
}

bool CobReader::ReadEyeRecord(float* zoom, Matrix4d* axes) {
  if (ascii_) {
    unsigned short flags = 0;
    short units = 0;
    float depth = 0, horizon[3] = {};
    if (!ReadLine() || ScanLine(line(), "Eye flags %hx", &flags) != 1) return false;
    if (!ReadLine() || ScanLine(line(), "Eye units %hd", &units) != 1) return false;
    if (!ReadLine() || ScanLine(line(), "Eye zoom %g ortho depth %g horiz %g,%g,%g", zoom, &depth,
                                &horizon[0], &horizon[1], &horizon[2]) != 5) {
      return false;
    }
  } else {
    // flags and units (int16 each), then the zoom, the ortho depth and the
    // horizon vector.
    SkipBytes(stream_, 4);
    stream_.Read(zoom, sizeof *zoom);
    SkipBytes(stream_, 16);
  }
  ReadAxes(axes);
  return true;
}

void CobReader::MakeViewCamera(float zoom, const Matrix4d& axes, const char* name) {
  HostObject* camera = scene_.CreateCamera();
  if (camera == nullptr) return;
  AimCamera(*camera);
  camera->SetViewAngle(ZoomToViewAngle(zoom));
  camera->SetTransform(axes);
  if (name != nullptr) camera->SetName(name);
}

void CobReader::SkipLines(int count) {
  for (int i = 0; i < count; ++i) ReadLine();
}

// Version 0.08: eye records up to the chunk's end, whatever the count says.
// A binary record the chunk does not hold whole is not read.
int CobReader::ReadEyeList(const ChunkHeader& header) {
  if (ascii_) {
    SkipLines(1);  // "Numviews %hd"
  } else {
    SkipBytes(stream_, 2);
  }
  const int64_t end = ascii_ ? header.End() : ReadableChunkEnd(stream_, header);
  while (static_cast<uint64_t>(stream_.Tell()) < static_cast<uint64_t>(end) &&
         stream_.AtEnd() == 0) {
    if (!ascii_ && stream_.Tell() + kBinaryEyeRecordSize > end) break;
    float zoom = 0;
    Matrix4d axes;
    if (!ReadEyeRecord(&zoom, &axes)) return 0;
    MakeViewCamera(zoom, axes, nullptr);
  }
  return 1;
}

// Versions 0.04 and 0.05: views of five sub-views each. A binary view the
// chunk does not hold whole ends the list.
int CobReader::ReadSavedViews(const ChunkHeader& header) {
  const bool later = header.minor == 5;
  uint16_t count = 0;
  if (ascii_) {
    long long written = 0;
    if (ReadLine()) ScanLine(line(), "Numviews %lld", &written);
    count = SixteenBitCount(written);
    SkipLines(later ? 4 : 2);
  } else {
    int16_t written = 0;
    stream_.ReadInt16(&written);
    count = static_cast<uint16_t>(written);
    SkipBytes(stream_, later ? 8 : 6);
  }
  // 3 int16, 4 int32, 3 int16, and for 0.05 one more int32 and int16.
  const int viewHeaderSize = later ? 34 : 28;
  const int64_t viewSize = viewHeaderSize + 5 * kBinaryEyeRecordSize;
  const int64_t end = ascii_ ? 0 : ReadableChunkEnd(stream_, header);
  for (int view = 0; view < count; ++view) {
    if (ascii_) {
      SkipLines(later ? 9 : 7);
    } else {
      if (stream_.Tell() + viewSize > end) break;
      SkipBytes(stream_, viewHeaderSize);
    }
    for (int sub = 0; sub < static_cast<int>(std::size(kViewNames)); ++sub) {
      float zoom = 0;
      Matrix4d axes;
      if (!ReadEyeRecord(&zoom, &axes)) return 0;
      if (sub != kPerspectiveView && sub != kCameraView) continue;
      LineFormatter name;
      name.Format("View %d,%s", view, kViewNames[sub]);
      MakeViewCamera(zoom, axes, name.data());
    }
  }
  return 1;
}

int CobReader::ReadRenderOptions(const ChunkHeader&) {
  uint32_t code = 0;
  if (ascii_) {
    SkipLines(kRenderOptionsBeforeFrameRate);
    unsigned long long scanned = 0;
    if (!ReadLine() || ScanLine(line(), "Base framerate %llx", &scanned) != 1) return 0;
    code = static_cast<uint32_t>(scanned);
  } else {
    int32_t words[kRenderOptionsBeforeFrameRate + 1] = {};
    for (int32_t& word : words) stream_.ReadInt32(&word);
    code = static_cast<uint32_t>(words[kRenderOptionsBeforeFrameRate]);
  }
  if (const std::optional<float> rate = FrameRateOfCode(code)) frameRate_ = *rate;
  return 1;
}
