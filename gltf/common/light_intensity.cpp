/*
 * Converts light intensities between the host's unitless ones and photometric ones by one factor,
 * 683π times a power of the light's distance from the models. A LitModels is built from the lights
 * and then given the vertices through Add; both conversions read its distance through Spread, so
 * they belong after the last vertex.
 */
#include "gltf/common/light_intensity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "refhost/ref_object.h"

namespace {

constexpr double kLumensPerWatt = 683;
constexpr double kLuxPerIntensity = kLumensPerWatt * std::numbers::pi;
constexpr int kInverseSquare = 2;
// A vertex at the light itself counts as this near, not as no distance.
constexpr double kNearestSquared = 1e-12;

// What a light's photometric intensity is its illuminance at the models
// times: 1 for an infinite light, d^(2 - falloff) for the others.
double Spread(RefObject& light, int falloff, const LitModels& models) {
  if (light.LightFields()->kind == kLightInfinite) return 1;
  // At a distance of 3, falloff 0 gives 9, falloff 1 gives 3 and falloff 2 gives 1.
  const int power = std::clamp(falloff, 0, kInverseSquare);
  return std::pow(models.DistanceFrom(light), kInverseSquare - power);
}

}  // namespace

LitModels::LitModels(const std::vector<RefObject*>& lights) {
  lights_.reserve(lights.size());
  for (RefObject* light : lights) {
    Seen seen{};
    seen.finite = true;
    for (int c = 0; c < 3; ++c) {
      seen.place[c] = light->Transform().at(3, c);
      seen.finite = seen.finite && std::isfinite(seen.place[c]);
    }
    // The index is the size before the push below, so this line must come first; a light listed
    // twice keeps its first index.
    indexOf_.emplace(light, lights_.size());
    lights_.push_back(seen);
  }
}

void LitModels::Add(const Vec3f& vertex) {
  const double v[3] = {vertex.x, vertex.y, vertex.z};
  if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return;
  ++vertices_;
  for (Seen& light : lights_) {
    if (!light.finite) continue;
    double squared = 0;
    for (int c = 0; c < 3; ++c) squared += (v[c] - light.place[c]) * (v[c] - light.place[c]);
    light.logSum += std::log(std::max(squared, kNearestSquared));
  }
}

double LitModels::DistanceFrom(const RefObject& light) const {
  auto found = indexOf_.find(&light);
  if (found == indexOf_.end() || vertices_ == 0) return 1;
  const Seen& seen = lights_[found->second];
  if (!seen.finite) return 1;
  // Halving the mean logarithm takes the square root: distances 1 and 4 sum to ln 16, a quarter of
  // that is ln 2, and d is 2.
  const double distance = std::exp(seen.logSum / static_cast<double>(vertices_) / 2);
  return std::isfinite(distance) ? distance : 1;
}

double PhotometricIntensity(RefObject& light, double intensity, const LitModels& models) {
  return intensity * kLuxPerIntensity * Spread(light, light.LightFields()->falloff, models);
}

double HostIntensity(RefObject& light, double photometric, const LitModels& models) {
  return photometric / (kLuxPerIntensity * Spread(light, 0, models));
}
