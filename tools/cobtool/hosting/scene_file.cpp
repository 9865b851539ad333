#include "tools/cobtool/hosting/scene_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "common/little_endian.h"
#include "format/chunk.h"
#include "format/counted_string.h"
#include "format/text.h"
#include "format/view_zoom.h"
#include "host/list.h"
#include "host/services.h"
#include "refhost/matrix_math.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"

namespace {

constexpr char kSceneExtension[] = ".scn";

// The chunk versions written; each is one whose layout the import reads.
constexpr int16_t kSceneMinor = 1;
constexpr int16_t kLightMinor = 8;
constexpr int16_t kCameraMinor = 1;
constexpr int16_t kEyeListMinor = 8;
constexpr int16_t kSavedViewsMinor = 5;
constexpr int16_t kRenderOptionsMinor = 1;

// Binary light types and the flag that says a light casts shadows; a
// version 0.08 light then holds four shadow words.
constexpr int16_t kBinaryInfinite = 1;
constexpr int16_t kBinaryLocal = 2;
constexpr int16_t kBinarySpot = 4;
constexpr int16_t kBinaryShadows = 1;
constexpr int kShadowWords = 4;

// What the import skips of a saved-views chunk of version 0.05: words after
// the count, and each view's header, in lines and in bytes.
constexpr int kViewsHeaderLines = 4;
constexpr int kViewsHeaderBytes = 8;
constexpr int kViewHeaderLines = 9;
constexpr int kViewHeaderBytes = 34;
constexpr int kSubViews = 5;
constexpr char kViewNameFormat[] = "View %d,%s";
constexpr const char* kViewCameraNames[2] = {"Perspective", "Camera"};

// The render options' eighth word codes the frame rate; the import skips
// the seven before it.
constexpr int kSkippedRenderOptions = 7;
struct FrameRateCode {
  float framesPerSecond;
  int32_t code;
};
constexpr FrameRateCode kFrameRateCodes[] = {{25.0f, 1}, {30.0f, 2}, {24.0f, 4}};

constexpr int kNearbySteps = 4;

// A zero is written without its sign.
float Unsigned(float value) { return value + 0.0f; }

// The float that read gives target back from, near guess; guess when
// none of its neighbours does.
float Preimage(float guess, float target, const std::function<float(float)>& read) {
  float below = guess;
  float above = guess;
  for (int step = 0; step <= kNearbySteps; ++step) {
    if (read(below) == target) return below;
    if (read(above) == target) return above;
    below = std::nextafter(below, -INFINITY);
    above = std::nextafter(above, INFINITY);
  }
  return guess;
}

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
    char name[512] = {};
    object.GetName(name, sizeof name);
    if (ascii_) {
      Format("Name %s", name);
    } else {
      Int16(0);  // the duplicate counter
      WriteCountedString(stream_, name);
    }
    Axes(transform);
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

void WriteLightBody(BodyWriter& body, HostObject& light) {
  const HostLightFields& fields = *light.LightFields();
  const bool shadows = (light.Flags() & kShadowFlag) != 0;
  // The file's colour carries the intensity: a reader takes a component
  // above 1 as it; an intensity of 1 or less has no place in the file.
  const float intensity = fields.intensity > 1.0f ? fields.intensity : 1.0f;
  float colour[3];
  for (int i = 0; i < 3; ++i) {
    colour[i] = Unsigned(Preimage(fields.colour[i] * intensity, fields.colour[i],
                                  [intensity](float f) { return f / intensity; }));
  }
  const auto degrees = [](float radians) {
    return Unsigned(Preimage(radians / kDegreesToRadians, radians,
                             [](float d) { return d * kDegreesToRadians; }));
  };
  const float cone = degrees(fields.coneAngle);
  const float inner = degrees(fields.innerAngle);
  if (body.ascii()) {
    const char* type = fields.kind == kLightInfinite ? "Infinite"
                       : fields.kind == kLightSpot   ? "Spot"
                                                     : "Local";
    body.Format("%s%s", type, shadows ? "" : " NoShadows");
    body.Format("color %g,%g,%g cone angle %g inner angle %g falloff %d", double{colour[0]},
                double{colour[1]}, double{colour[2]}, double{cone}, double{inner},
                int{fields.falloff});
    return;
  }
  body.Int16(fields.kind == kLightInfinite ? kBinaryInfinite
             : fields.kind == kLightSpot   ? kBinarySpot
                                           : kBinaryLocal);
  body.Int16(shadows ? kBinaryShadows : 0);
  if (shadows) body.Skipped(0, 2 * kShadowWords);
  body.Floats(colour, 3);
  const float angles[2] = {cone, inner};
  body.Floats(angles, 2);
}

using Axis = std::array<double, 3>;

Axis Cross(const Axis& a, const Axis& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The axis at unit length; false for one of no length.
bool Normalise(Axis* axis) {
  const double length = std::hypot((*axis)[0], (*axis)[1], (*axis)[2]);
  if (!(length > 1e-12) || !std::isfinite(length)) return false;
  for (double& c : *axis) c /= length;
  return true;
}

// A light's or camera's transform as its chunk holds it: a reader points
// it along its z axis, a camera with its y axis up, so one that the host
// points otherwise (made from glTF) has its axes turned to where it
// points, each keeping its length and the place kept.
Matrix4d PointedTransform(const Matrix4d& transform, Vec3f look, Vec3f up) {
  if (look.x == 0 && look.y == 0 && look.z == 1 && up.x == 0 && up.y == 1 && up.z == 0) {
    return transform;
  }
  float lengths[3] = {};
  refmath::RowScale(transform, lengths);
  if (!(lengths[0] > 0 && lengths[1] > 0 && lengths[2] > 0)) return transform;
  // The directions in the world, turned by the rotation alone.
  const auto world = [&](Vec3f v) {
    Axis made{};
    const float local[3] = {v.x, v.y, v.z};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) made[c] += local[r] * transform.at(r, c) / lengths[r];
    }
    return made;
  };
  Axis z = world(look);
  Axis y = world(up);
  if (!Normalise(&z)) return transform;
  const double along = y[0] * z[0] + y[1] * z[1] + y[2] * z[2];
  for (int c = 0; c < 3; ++c) y[c] -= along * z[c];
  // A light has no up of its own: one along its direction gives way to
  // the one its x axis leaves.
  if (!Normalise(&y)) {
    y = Cross(z, world({1, 0, 0}));
    if (!Normalise(&y)) return transform;
  }
  const Axis x = Cross(y, z);
  Matrix4d pointed = transform;
  const Axis* rows[3] = {&x, &y, &z};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) pointed.at(r, c) = (*rows[r])[c] * lengths[r];
  }
  return pointed;
}

// A camera's transform as a camera chunk holds it: its zoom is the scale
// of its z axis, so one made elsewhere (a glTF camera) gets the zoom of
// its view angle there.
Matrix4d CameraChunkTransform(RefObject& camera, HostServices& services) {
  Matrix4d transform =
      PointedTransform(camera.Transform(), camera.lookDirection(), camera.upDirection());
  float scale[3] = {};
  services.GetMatrixScale(transform, scale);
  const float angle = camera.GetViewAngle();
  if (ZoomToViewAngle(scale[2]) == angle || !(scale[2] > 0)) return transform;
  const double factor = static_cast<double>(ViewAngleToZoom(angle)) / scale[2];
  for (int c = 0; c < 3; ++c) transform.at(2, c) *= factor;
  return transform;
}

// The export's chunk id of each object it wrote a node for.
std::unordered_map<const HostObject*, int32_t> ExportedIds(RefScene& scene) {
  RefKeyframes keyframes;
  keyframes.SetScene(&scene);
  std::unordered_map<const HostObject*, int32_t> ids;
  if (keyframes.Prepare() == 0) return ids;
  const std::function<void(HostList*)> walk = [&](HostList* nodes) {
    for (int i = 0; nodes && i < nodes->Count(); ++i) {
      auto* node = ListItem<RefKeyframeNode>(nodes, i);
      ids.emplace(node->object(), node->GetId());
      walk(node->Children());
    }
  };
  walk(keyframes.TopLevelNodes());
  return ids;
}

int32_t ParentChunkId(const HostObject& object,
                      const std::unordered_map<const HostObject*, int32_t>& ids) {
  for (const HostObject* up = object.Parent(); up != nullptr; up = up->Parent()) {
    if (auto found = ids.find(up); found != ids.end()) return found->second;
    if (up == &object) break;
  }
  return 0;
}

// A camera made from a saved view: "View 2,Camera" gives view 2, sub-view 1.
struct NamedView {
  int view = 0;
  int sub = 0;
};
std::optional<NamedView> ViewOfName(const std::string& name) {
  constexpr std::string_view kPrefix = "View ";
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  const char* digits = name.c_str() + kPrefix.size();
  int view = -1;
  const auto [after, failure] = std::from_chars(digits, name.c_str() + name.size(), view);
  if (failure != std::errc() || view < 0) return std::nullopt;
  for (int sub = 0; sub < 2; ++sub) {
    // The name as the import forms it, not merely one that reads alike.
    LineFormatter formed;
    if (name == formed.Format(kViewNameFormat, view, kViewCameraNames[sub])) {
      return NamedView{view, sub};
    }
  }
  return std::nullopt;
}

// A camera an import made from a saved view: no record of the plug-in's,
// and no name or the name the import gives a view camera.
bool IsViewCamera(const RefObject& camera) {
  return !camera.heldPluginRecord() && (camera.name().empty() || ViewOfName(camera.name()));
}

using ViewPair = std::array<HostObject*, 2>;  // a view's two cameras; one may be missing

// *earlier is the last camera written before, if any, and becomes the last
// written here.
void WriteSavedViews(BodyWriter& body, const std::vector<ViewPair>& views, int32_t id,
                     HostObject** earlier) {
  body.Begin("Vews", kSavedViewsMinor, id, 0);
  if (body.ascii()) {
    body.Format("Numviews %d", static_cast<int>(views.size()));
  } else {
    body.Int16(static_cast<int16_t>(views.size()));
  }
  body.Skipped(kViewsHeaderLines, kViewsHeaderBytes);
  // A missing camera repeats one written before it, which the import then
  // drops as a duplicate; with none before, the chunk's first stands in.
  for (auto pair = views.begin(); !*earlier; ++pair) {
    *earlier = (*pair)[0] ? (*pair)[0] : (*pair)[1];
  }
  for (const ViewPair& pair : views) {
    body.Skipped(kViewHeaderLines, kViewHeaderBytes);
    HostObject* first = pair[0] ? pair[0] : *earlier;
    HostObject* last = pair[1] ? pair[1] : first;
    for (int sub = 0; sub < kSubViews; ++sub) body.EyeRecord(sub + 1 == kSubViews ? *last : *first);
    *earlier = last;
  }
  body.End();
}

void WriteEyeList(BodyWriter& body, const std::vector<HostObject*>& cameras, int32_t id) {
  body.Begin("Vews", kEyeListMinor, id, 0);
  if (body.ascii()) {
    body.Format("Numviews %d", static_cast<int>(cameras.size()));
  } else {
    body.Int16(static_cast<int16_t>(cameras.size()));
  }
  for (HostObject* camera : cameras) body.EyeRecord(*camera);
  body.End();
}

// The saved views as chunks in the cameras' order: named views go into
// version 0.05 chunks, whose view numbers the names take again, each chunk
// counting from 0; a run of unnamed ones into an eye list. earlier is the
// last camera written before them, if any.
void WriteViews(BodyWriter& body, const std::vector<HostObject*>& cameras, HostObject* earlier,
                int32_t* nextId) {
  std::vector<HostObject*> unnamed;
  std::vector<ViewPair> views;
  const auto flush = [&] {
    if (!unnamed.empty()) {
      WriteEyeList(body, unnamed, (*nextId)++);
      earlier = unnamed.back();
    }
    if (!views.empty()) WriteSavedViews(body, views, (*nextId)++, &earlier);
    unnamed.clear();
    views.clear();
  };
  for (HostObject* camera : cameras) {
    char name[512] = {};
    camera->GetName(name, sizeof name);
    const std::optional<NamedView> named = ViewOfName(name);
    if (!named) {
      if (!views.empty()) flush();
      unnamed.push_back(camera);
      continue;
    }
    const int last = static_cast<int>(views.size()) - 1;
    // A view number already passed, or a camera already there, begins the
    // next chunk.
    if (!unnamed.empty() || named->view < last ||
        (named->view == last && views.back()[named->sub] != nullptr)) {
      flush();
    }
    while (static_cast<int>(views.size()) <= named->view) views.push_back({nullptr, nullptr});
    views[named->view][named->sub] = camera;
  }
  flush();
}

// The code of a frame rate; null for a rate no file says.
const FrameRateCode* FrameRateCodeOf(double framesPerSecond) {
  const auto code =
      std::find_if(std::begin(kFrameRateCodes), std::end(kFrameRateCodes),
                   [&](const FrameRateCode& c) { return c.framesPerSecond == framesPerSecond; });
  return code == std::end(kFrameRateCodes) ? nullptr : code;
}

// The code of the scene's frame rate; null without an animation or for a
// rate no file says.
const FrameRateCode* FrameRateCodeOf(RefScene& scene) {
  const RefAnimation* animation = scene.animation();
  return animation ? FrameRateCodeOf(animation->frameRate()) : nullptr;
}

void WriteFrameRate(BodyWriter& body, RefScene& scene, int32_t id) {
  const FrameRateCode* code = FrameRateCodeOf(scene);
  if (code == nullptr) return;
  body.Begin("ROpt", kRenderOptionsMinor, id, 0);
  if (body.ascii()) {
    body.Skipped(kSkippedRenderOptions, 0);
    body.Format("Base framerate %x", static_cast<unsigned>(code->code));
  } else {
    for (int i = 0; i < kSkippedRenderOptions; ++i) body.Int32(0);
    body.Int32(code->code);
  }
  body.End();
}

void CopyBytes(const std::vector<uint8_t>& bytes, int64_t from, int64_t to, HostStream& out) {
  if (to > from) out.Write(bytes.data() + from, static_cast<int32_t>(to - from));
}

}  // namespace

bool IsSceneFileName(const std::string& path) {
  const size_t length = sizeof kSceneExtension - 1;
  return path.size() >= length &&
         EqualsNoCase(path.c_str() + path.size() - length, kSceneExtension);
}

bool WritesSceneFile(const CommandLine& line, const std::string& output) {
  return line.toExtension.empty() ? IsSceneFileName(output) : IsSceneFileName(line.toExtension);
}

bool SceneFileHoldsFrameRate(double framesPerSecond) {
  return FrameRateCodeOf(framesPerSecond) != nullptr;
}

float SceneFileFrameRate(RefScene& scene) {
  const FrameRateCode* code = FrameRateCodeOf(scene);
  return code ? code->framesPerSecond : RefKeyframes::kFramesPerSecond;
}

bool WriteSceneFile(MemoryStream& exported, RefScene& scene, HostServices& services, bool ascii,
                    HostStream& out) {
  exported.Seek(0, kSeekFromStart);
  ChunkListing listing;
  if (!ListChunks(exported, services, &listing) || listing.end != ListingEnd::kEndChunk) {
    return false;
  }
  int32_t nextId = 0;
  for (const ListedChunk& chunk : listing.chunks) nextId = std::max(nextId, chunk.header.id);
  ++nextId;
  const std::vector<uint8_t>& bytes = exported.bytes();
  const int64_t end = listing.chunks.back().offset;

  BodyWriter body(out, ascii);
  CopyBytes(bytes, 0, kFileHeaderSize, out);
  body.Begin("Scen", kSceneMinor, nextId++, 0);
  body.End();
  WriteFrameRate(body, scene, nextId++);
  CopyBytes(bytes, kFileHeaderSize, end, out);

  const std::unordered_map<const HostObject*, int32_t> ids = ExportedIds(scene);
  std::vector<HostObject*> viewCameras;
  HostObject* lastCamera = nullptr;
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    if (object->Kind() == kKindLight) {
      body.Begin("Lght", kLightMinor, nextId++, ParentChunkId(*object, ids));
      body.ObjectBlocks(*object, PointedTransform(object->Transform(),
                                                  object->LightFields()->direction, {0, 1, 0}));
      WriteLightBody(body, *object);
      body.End();
    } else if (object->Kind() == kKindCamera && !IsViewCamera(*object)) {
      body.Begin("Came", kCameraMinor, nextId++, ParentChunkId(*object, ids));
      body.ObjectBlocks(*object, CameraChunkTransform(*object, services));
      body.End();
      lastCamera = object;
    } else if (object->Kind() == kKindCamera) {
      viewCameras.push_back(object);
    }
  }
  WriteViews(body, viewCameras, lastCamera, &nextId);
  CopyBytes(bytes, end, static_cast<int64_t>(bytes.size()), out);
  return true;
}
