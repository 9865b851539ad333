// Light intensities in glTF's photometric units (KHR_lights_punctual:
// candela for point and spot lights, lux for directional ones) from the
// host's unitless ones, and back.
//
// A host light of intensity 1 lights a white surface facing it to the
// full brightness of its colour. That takes an irradiance of π W/m² (a
// diffuse surface sends out E/π), which at the 683 lm/W glTF clients
// convert by is 683π ≈ 2146 lux. An infinite light gives that everywhere;
// a local or spot light gives it at the distance d of the models it
// lights, and its falloff says how it changes from there: the file's
// falloff is the power of the distance its brightness falls with (0 none,
// 1 linear, 2 the inverse square; other values are taken as the nearest
// of these), glTF's is always the inverse square, so the two agree at d
// and, for the inverse square, everywhere: cd = I × 2146 × d^(2 − falloff).
// d is the geometric mean of the light's distances to the vertices of the
// models shown, which makes the brightness the models get right on
// average (in the mean of its logarithm).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/object.h"

class RefObject;

// How far the models are from each light of a scene, in the files' world
// space.
class LitModels {
 public:
  explicit LitModels(const std::vector<RefObject*>& lights);
  // A vertex of the models, in world space; one of no finite place is
  // left out.
  void Add(const Vec3f& vertex);
  // d of a light given to the constructor; 1 without vertices, or for a
  // light of no finite place.
  double DistanceFrom(const RefObject& light) const;

 private:
  struct Seen {
    double place[3];
    bool finite;
    double logSum = 0;  // of the squared distances
  };
  std::unordered_map<const RefObject*, size_t> indexOf_;
  std::vector<Seen> lights_;
  int64_t vertices_ = 0;
};

// lux for an infinite light, candela for the others; light is one given
// to models.
double PhotometricIntensity(RefObject& light, double intensity, const LitModels& models);
// The inverse for a light without falloff (the host's light of a glTF one).
double HostIntensity(RefObject& light, double photometric, const LitModels& models);
