/*
 * Converts host lights and cameras into tinygltf records and works out the rotation their nodes
 * need. LightOf and CameraOf replace numbers that are not finite with defaults, then bound them,
 * so that the written angles, colours and planes stay in usable ranges. LensOf is separate from
 * both and only picks which directions go to LensRotation. The light paths dereference LightFields
 * unchecked, so the object passed must be a light.
 */
#include "gltf/write/lights_cameras.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "gltf/common/affine.h"
#include "gltf/common/light_intensity.h"
#include "gltf/write/text.h"
#include "refhost/ref_object.h"

namespace {

constexpr double kSmallestAngle = 1e-3;
// Near and far planes as a share of the farthest distance to be seen.
constexpr double kFarPerReach = 2;
constexpr double kNearPerFar = 1e-5;
constexpr double kLargestFloat = std::numeric_limits<float>::max();

double Finite(float value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

tinygltf::Light LightOf(RefObject& light, const LitModels& models) {
  const HostLightFields& fields = *light.LightFields();
  tinygltf::Light made;
  made.name = Utf8FromWindows1252(light.name());
  made.type = fields.kind == kLightSpot       ? "spot"
              : fields.kind == kLightInfinite ? "directional"
                                              : "point";
  double colour[3], brightest = 0;
  for (int c = 0; c < 3; ++c) {
    colour[c] = std::max(0.0, Finite(fields.colour[c], 0));
    brightest = std::max(brightest, colour[c]);
  }
  // glTF's colour stays within 0 to 1; the intensity carries the rest.
  const double over = brightest > 1 ? brightest : 1;
  // A colour of {2, 1, 0} at intensity 3 is written as {1, 0.5, 0} at 6 before the photometric
  // conversion, which leaves the product unchanged.
  made.color = {colour[0] / over, colour[1] / over, colour[2] / over};
  const double intensity = std::max(0.0, Finite(fields.intensity, 1)) * over;
  // Within float range, as readers hold it.
  made.intensity = std::min(PhotometricIntensity(light, intensity, models), kLargestFloat);
  if (made.type == "spot") {
    const double outer =
        std::clamp(Finite(fields.coneAngle, 0), kSmallestAngle, std::numbers::pi / 2);
    const double inner = std::clamp(Finite(fields.innerAngle, 0), 0.0, outer);
    made.spot.outerConeAngle = outer;
    // glTF wants the inner angle strictly below the outer, so an equal one drops to the next
    // double down.
    made.spot.innerConeAngle = inner < outer ? inner : std::nextafter(outer, 0.0);
  }
  return made;
}

tinygltf::Camera CameraOf(const RefObject& camera, const std::string& name, double reach) {
  tinygltf::Camera made;
  made.name = name;
  made.type = "perspective";
  made.perspective.yfov = std::clamp(Finite(camera.GetViewAngle(), std::numbers::pi / 4),
                                     kSmallestAngle, std::numbers::pi - kSmallestAngle);
  // A reach of 50 gives planes at 100 and 0.001. A reach that is tiny, negative, NaN or infinite
  // counts as 1, giving a far plane of 2.
  made.perspective.zfar =
      std::min(kFarPerReach * (reach > 1e-3 && std::isfinite(reach) ? reach : 1.0), kLargestFloat);
  made.perspective.znear = made.perspective.zfar * kNearPerFar;
  return made;
}

Matrix4d LensOf(RefObject& object) {
  if (object.Kind() == kKindCamera) {
    return LensRotation(object.lookDirection(), object.upDirection());
  }
  // Whatever is not a camera is taken to be a light here.
  return LensRotation(object.LightFields()->direction, {0, 1, 0});
}
