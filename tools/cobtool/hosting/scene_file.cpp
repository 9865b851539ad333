#include "tools/cobtool/hosting/scene_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "format/chunk.h"
#include "format/frame_rate_code.h"
#include "format/text.h"
#include "format/view_zoom.h"
#include "host/services.h"
#include "refhost/matrix_math.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_animation.h"
#include "refhost/ref_keyframes.h"
#include "refhost/ref_scene.h"
#include "refhost/scaffolding.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/commands/dump.h"
#include "tools/cobtool/hosting/body_writer.h"
#include "tools/cobtool/hosting/scene_keys.h"
#include "tools/cobtool/hosting/written_ids.h"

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

constexpr int kNearbySteps = 4;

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

// The code of the scene's frame rate; none without an animation or for a
// rate no file says.
std::optional<int32_t> FrameRateCodeOf(RefScene& scene) {
  const RefAnimation* animation = scene.animation();
  return animation ? CodeOfFrameRate(animation->frameRate()) : std::nullopt;
}

void WriteFrameRate(BodyWriter& body, RefScene& scene, int32_t id) {
  const std::optional<int32_t> code = FrameRateCodeOf(scene);
  if (!code) return;
  body.Begin("ROpt", kRenderOptionsMinor, id, 0);
  if (body.ascii()) {
    body.Skipped(kRenderOptionsBeforeFrameRate, 0);
    body.Format("Base framerate %x", static_cast<unsigned>(*code));
  } else {
    for (int i = 0; i < kRenderOptionsBeforeFrameRate; ++i) body.Int32(0);
    body.Int32(*code);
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
  return CodeOfFrameRate(framesPerSecond).has_value();
}

float SceneFileFrameRate(RefScene& scene) {
  const RefAnimation* animation = scene.animation();
  return animation && SceneFileHoldsFrameRate(animation->frameRate())
             ? animation->frameRate()
             : RefKeyframes::kFramesPerSecond;
}

bool WriteSceneFile(MemoryStream& exported, RefScene& scene, HostServices& services, bool ascii,
                    HostStream& out, WrittenIds* ids) {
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

  std::vector<HostObject*> viewCameras;
  HostObject* lastCamera = nullptr;
  const SceneRoles roles(scene);
  const float framesPerSecond = SceneFileFrameRate(scene);
  for (RefObject* object : scene.ObjectsInTreeOrder()) {
    const bool light = object->Kind() == kKindLight;
    if (light || (object->Kind() == kKindCamera && !IsViewCamera(*object))) {
      const int32_t id = nextId++;
      ids->emplace(object, id);
      HostObject* axis = KeyedAxisAbove(scene, roles, *object);
      const Matrix4d transform =
          light ? PointedTransform(object->Transform(), object->LightFields()->direction, {0, 1, 0})
                : CameraChunkTransform(*object, services);
      body.Begin(light ? "Lght" : "Came", light ? kLightMinor : kCameraMinor, id,
                 ParentChunkId(*object, *ids));
      body.ObjectBlocks(*object, axis ? axis->Transform() : transform, transform);
      if (light) WriteLightBody(body, *object);
      body.End();
      if (axis) WriteAxisKeys(body, scene, *axis, id, framesPerSecond, &nextId);
      if (!light) lastCamera = object;
    } else if (object->Kind() == kKindCamera) {
      viewCameras.push_back(object);
    }
  }
  WriteViews(body, viewCameras, lastCamera, &nextId);
  CopyBytes(bytes, end, static_cast<int64_t>(bytes.size()), out);
  return true;
}
