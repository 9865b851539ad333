#include "gltf/write/frame_samples.h"

#include <algorithm>
#include <cmath>

namespace {

using Value = std::array<double, 4>;

// At most 2^kDeepestSplit pieces between two keys.
constexpr int kDeepestSplit = 7;
// A segment of more frames is checked at this many of them, evenly spread,
// against half the tolerance: the line's distance from a smooth curve
// changes little from one of them to the next.
constexpr int kCheckedFrames = 16;
// Between keys no further apart than this many frames, each frame's value
// is worked out once.
constexpr double kRememberedFrames = 4096;

bool IsFinite(const Value& value) {
  return std::all_of(value.begin(), value.end(), [](double v) { return std::isfinite(v); });
}

class VectorCurve {
 public:
  explicit VectorCurve(const VectorSpline& spline) : spline_(spline) {}
  const std::vector<TcbKey>& keys() const { return spline_.keys(); }
  Value At(size_t segment, double u) const {
    const std::array<double, 3> v = spline_.At(segment, u);
    return {v[0], v[1], v[2], 0};
  }
  static void Orient(const Value& /*previous*/, Value* /*value*/) {}

  // What a client reads on the straight line between two samples.
  class Reader {
   public:
    Reader(const Value& a, const Value& b) : a_(a), b_(b) {}
    // The distance from the curve's value to the line at share from a to b.
    double Strays(const Value& curve, double share) const {
      double squared = 0;
      for (int c = 0; c < 3; ++c) {
        const double off = curve[c] - (a_[c] + (b_[c] - a_[c]) * share);
        squared += off * off;
      }
      return std::sqrt(squared);
    }

   private:
    Value a_, b_;
  };

 private:
  const VectorSpline& spline_;
};

class RotationCurve {
 public:
  explicit RotationCurve(const RotationSpline& spline) : spline_(spline) {}
  const std::vector<TcbKey>& keys() const { return spline_.keys(); }
  Value At(size_t segment, double u) const { return spline_.At(segment, u); }
  // q and -q are one rotation; neighbours on one side keep clients that
  // interpolate components from going the long way round.
  static void Orient(const Value& previous, Value* value) { OnSideOf(previous, value); }

  // Both readings of a linear rotation channel between two samples: the
  // shorter arc (glTF's) and the normalised mean of the components.
  class Reader {
   public:
    Reader(const Value& a, const Value& b) : a_(a), b_(b) {
      Orient(a_, &b_);
      angle_ = std::acos(std::min(1.0, QuaternionDot(a_, b_)));
      sine_ = std::sin(angle_);
    }
    // The larger angle between the curve's rotation and either reading at
    // share from a to b.
    double Strays(const Value& curve, double share) const {
      Value arc, mean;
      double wa = 1 - share, wb = share;  // nearly alike: the arc is the mean
      if (sine_ > 1e-9) {
        wa = std::sin((1 - share) * angle_) / sine_;
        wb = std::sin(share * angle_) / sine_;
      }
      double length = 0;
      for (int c = 0; c < 4; ++c) {
        arc[c] = wa * a_[c] + wb * b_[c];
        mean[c] = (1 - share) * a_[c] + share * b_[c];
        length += mean[c] * mean[c];
      }
      length = std::sqrt(length);
      for (double& component : mean) component /= length;
      return std::max(AngleBetween(curve, arc), AngleBetween(curve, mean));
    }

   private:
    Value a_, b_;
    double angle_, sine_;
  };

 private:
  const RotationSpline& spline_;
};

// Chooses among the frames between each two keys by halving: a segment
// between two kept samples is split at its middle frame while the line
// between them strays too far at a frame it spans.
template <typename Curve>
class FrameSampler {
 public:
  FrameSampler(const Curve& curve, double framesPerSecond, double tolerance)
      : curve_(curve), rate_(framesPerSecond), tolerance_(tolerance) {}

  FrameSamples Run() {
    const std::vector<TcbKey>& keys = curve_.keys();
    if (keys.empty()) return {};
    for (size_t s = 0; s + 1 < keys.size(); ++s) {
      Append({0, static_cast<float>(keys[s].time), keys[s].value});
      Interval(s);
    }
    Append({0, static_cast<float>(keys.back().time), keys.back().value});
    return std::move(samples_);
  }

 private:
  // A candidate sample: index 0 the interval's first key, 1 to frames_ the
  // frames between, frames_ + 1 the second key.
  struct Point {
    double index;
    float time;
    Value value;
  };

  void Interval(size_t segment) {
    const std::vector<TcbKey>& keys = curve_.keys();
    segment_ = segment;
    from_ = keys[segment].time;
    to_ = keys[segment + 1].time;
    // The frames whose times, as a client holds them, lie strictly between
    // the keys'.
    double first = std::floor(from_ * rate_) + 1;
    double last = std::ceil(to_ * rate_) - 1;
    if (static_cast<float>(first / rate_) <= static_cast<float>(from_)) first += 1;
    if (static_cast<float>(last / rate_) >= static_cast<float>(to_)) last -= 1;
    firstFrame_ = first;
    frames_ = std::max(0.0, last - first + 1);
    if (!(frames_ > 0)) return;
    const size_t remembered = frames_ <= kRememberedFrames ? static_cast<size_t>(frames_) : 0;
    known_.assign(remembered, false);
    remembered_.resize(remembered);
    Between({0, static_cast<float>(from_), keys[segment].value},
            {frames_ + 1, static_cast<float>(to_), keys[segment + 1].value}, 0);
  }

  float TimeAt(double index) const { return static_cast<float>((firstFrame_ + index - 1) / rate_); }

  Value ValueAt(double index) {
    if (!(index - 1 < static_cast<double>(known_.size()))) return CurveAt(index);
    const auto slot = static_cast<size_t>(index - 1);
    if (!known_[slot]) {
      remembered_[slot] = CurveAt(index);
      known_[slot] = true;
    }
    return remembered_[slot];
  }

  Value CurveAt(double index) const {
    return curve_.At(segment_, (TimeAt(index) - from_) / (to_ - from_));
  }

  // Appends the samples strictly between a and b, in time order.
  void Between(const Point& a, const Point& b, int depth) {
    if (depth >= kDeepestSplit || b.index - a.index < 2 || !Strays(a, b)) return;
    const double index = std::floor((a.index + b.index) / 2);
    const Point middle = {index, TimeAt(index), ValueAt(index)};
    // Float times this close cannot be told apart; a curve of no finite
    // value there cannot be followed.
    if (!(middle.time > a.time && middle.time < b.time) || !IsFinite(middle.value)) return;
    Between(a, middle, depth + 1);
    Append(middle);
    Between(middle, b, depth + 1);
  }

  // Whether the line from a to b strays further than the tolerance at a
  // frame between them (all of them, or kCheckedFrames evenly spread).
  bool Strays(const Point& a, const Point& b) {
    const typename Curve::Reader reader(a.value, b.value);
    const double between = b.index - a.index - 1;
    const bool every = between <= kCheckedFrames;
    const int checks = every ? static_cast<int>(between) : kCheckedFrames;
    const double tolerance = every ? tolerance_ : tolerance_ / 2;
    const double span = static_cast<double>(b.time) - a.time;
    for (int k = 1; k <= checks; ++k) {
      const double index =
          every ? a.index + k
                : a.index + std::floor((b.index - a.index) * k / (kCheckedFrames + 1));
      const double share = (static_cast<double>(TimeAt(index)) - a.time) / span;
      // Not a number where the curve has no finite value: no sample helps.
      if (reader.Strays(ValueAt(index), share) > tolerance) return true;
    }
    return false;
  }

  void Append(const Point& point) {
    Value value = point.value;
    if (!samples_.values.empty()) Curve::Orient(samples_.values.back(), &value);
    samples_.times.push_back(point.time);
    samples_.values.push_back(value);
  }

  const Curve& curve_;
  const double rate_, tolerance_;
  size_t segment_ = 0;
  double from_ = 0, to_ = 0;            // the interval's key times
  double firstFrame_ = 0, frames_ = 0;  // the frames strictly between them
  std::vector<bool> known_;
  std::vector<Value> remembered_;
  FrameSamples samples_;
};

}  // namespace

FrameSamples VectorFrameSamples(const VectorSpline& spline, double framesPerSecond,
                                double tolerance) {
  const VectorCurve curve(spline);
  return FrameSampler<VectorCurve>(curve, framesPerSecond, tolerance).Run();
}

FrameSamples RotationFrameSamples(const RotationSpline& spline, double framesPerSecond,
                                  double tolerance) {
  const RotationCurve curve(spline);
  return FrameSampler<RotationCurve>(curve, framesPerSecond, tolerance).Run();
}
