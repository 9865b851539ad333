/*
 * Takes affine matrices apart into the translation, rotation and scale that glTF nodes hold, and
 * puts them together again. Points are row vectors, so row 3 is the translation and the left
 * factor of a product applies first. ExactTrs succeeds when one such set reproduces the matrix;
 * SplitWithShear expresses a sheared one as an inner rotation under an outer node. SplitWithShear
 * and RigidPart share one singular value decomposition, which moves mirroring into the sign of a
 * scale so that both of its factors stay true rotations.
 */
#include "gltf/common/affine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "refhost/matrix_math.h"

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // [row][column]

// Shear below this, relative to the matrix's size, is float noise of the
// file, not a shape.
constexpr double kShearTolerance = 1e-5;

Mat3 LinearPart(const Matrix4d& m) {
  Mat3 a;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = m.at(r, c);
  }
  return a;
}

Matrix4d WithLinearPart(const Mat3& a, const Matrix4d& translationFrom) {
  Matrix4d m = refmath::Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.at(r, c) = a[r][c];
  }
  for (int c = 0; c < 3; ++c) m.at(3, c) = translationFrom.at(3, c);
  return m;
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

Vec3 Scaled(const Vec3& a, double factor) { return {a[0] * factor, a[1] * factor, a[2] * factor}; }

double Determinant(const Mat3& a) { return Dot(a[0], Cross(a[1], a[2])); }

Mat3 Transposed(const Mat3& a) {
  Mat3 t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t[r][c] = a[c][r];
  }
  return t;
}

Mat3 Product(const Mat3& a, const Mat3& b) {
  Mat3 p{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < 3; ++k) p[r][c] += a[r][k] * b[k][c];
    }
  }
  return p;
}

// The matrix must be a rotation of determinant +1, because a quaternion cannot express a mirror.
std::array<double, 4> RotationOf(const Mat3& rotation) {
  const Rotation4f q = refmath::MatrixRotation(WithLinearPart(rotation, refmath::Identity()));
  return NormalisedRotation(q.v);
}

// Any unit vector at right angles to a unit vector.
Vec3 Perpendicular(const Vec3& v) {
  // The x axis serves unless v lies close to it. Below 0.9 the cross product is at least sqrt(1 -
  // 0.81), about 0.44, long, so the division below stays well conditioned.
  const Vec3 axis = std::fabs(v[0]) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 p = Cross(v, axis);
  return Scaled(p, 1 / Length(p));
}

// a = u diag(sigma) v^T with u and v rotations (determinant +1); sigma may
// be negative. One-sided Jacobi: rotations from the right make the columns
// of a orthogonal.
struct Svd {
  Mat3 u, v;
  Vec3 sigma;
};

// Throughout the sweeps b equals a times v, since each rotation is applied to the columns of both.
Svd Decompose(const Mat3& a) {
  Mat3 b = a;
  Mat3 v = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  for (int sweep = 0; sweep < 32; ++sweep) {
    bool rotated = false;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        // Alpha and beta are the squared lengths of columns p and q, and gamma is their dot
        // product, which the rotation brings to zero.
        double alpha = 0, beta = 0, gamma = 0;
        for (int r = 0; r < 3; ++r) {
          alpha += b[r][p] * b[r][p];
          beta += b[r][q] * b[r][q];
          gamma += b[r][p] * b[r][q];
        }
        // Columns that are already orthogonal are skipped. With <= this includes a column of
        // zeros, where gamma is 0 and zeta would divide by it.
        if (std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta)) continue;
        rotated = true;
        const double zeta = (beta - alpha) / (2 * gamma);
        // The tangent of the smaller of the two possible angles, which helps the sweeps converge.
        // Columns of equal length give zeta = 0 and t = 1, a turn of 45 degrees.
        const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
        const double c = 1 / std::sqrt(1 + t * t), s = c * t;
        for (Mat3* m : {&b, &v}) {
          for (int r = 0; r < 3; ++r) {
            const double mp = (*m)[r][p], mq = (*m)[r][q];
            (*m)[r][p] = c * mp - s * mq;
            (*m)[r][q] = s * mp + c * mq;
          }
        }
      }
    }
    if (!rotated) break;
  }
  // Columns of b are u's columns times sigma; sort them by length so that
  // the ones of zero length come last and are made from the others.
  Mat3 bt = Transposed(b), vt = Transposed(v);
  std::array<int, 3> order = {0, 1, 2};
  std::sort(order.begin(), order.end(),
            [&bt](int i, int j) { return Length(bt[i]) > Length(bt[j]); });
  Svd svd;
  Mat3 ut, vs;
  for (int k = 0; k < 3; ++k) {
    const Vec3& column = bt[order[k]];
    svd.sigma[k] = Length(column);
    // The columns of v are reordered together with those of b; otherwise the product would no
    // longer give a.
    vs[k] = vt[order[k]];
    // The second test is relative to the longest column. A matrix that scales by 2, 3 and 0 gives
    // sigma 3, 2, 0, and the last column of u is the cross product of the first two instead of a
    // division by zero.
    const bool zero = svd.sigma[k] <= 1e-300 || svd.sigma[k] <= svd.sigma[0] * 1e-12;
    if (k == 0) {
      ut[0] = zero ? Vec3{1, 0, 0} : Scaled(column, 1 / svd.sigma[0]);
    } else if (k == 1) {
      ut[1] = zero ? Perpendicular(ut[0]) : Scaled(column, 1 / svd.sigma[1]);
    } else {
      ut[2] = zero ? Cross(ut[0], ut[1]) : Scaled(column, 1 / svd.sigma[2]);
    }
    if (zero) svd.sigma[k] = 0;
  }
  svd.u = Transposed(ut);
  svd.v = Transposed(vs);
  // Negating a column together with its sigma leaves the product unchanged. For diag(3, 2, -1) u
  // starts as diag(1, 1, -1); the flip makes it the identity and sigma 3, 2, -1.
  if (Determinant(svd.u) < 0) {
    for (int r = 0; r < 3; ++r) svd.u[r][2] = -svd.u[r][2];
    svd.sigma[2] = -svd.sigma[2];
  }
  if (Determinant(svd.v) < 0) {
    for (int r = 0; r < 3; ++r) svd.v[r][2] = -svd.v[r][2];
    svd.sigma[2] = -svd.sigma[2];
  }
  return svd;
}

double LargestLinearEntry(const Matrix4d& m) {
  double largest = 0;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::fabs(m.at(r, c)));
  }
  return largest;
}

}  // namespace

bool IsFinite(const Matrix4d& matrix) {
  return std::all_of(std::begin(matrix.m), std::end(matrix.m),
                     [](double value) { return std::isfinite(value); });
}

std::array<double, 4> NormalisedRotation(const float rotation[4]) {
  double length = 0;
  // Summed in double, so squares of large floats do not overflow.
  for (int i = 0; i < 4; ++i) length += static_cast<double>(rotation[i]) * rotation[i];
  length = std::sqrt(length);
  // Written as !(length > 0) so that NaN is caught as well as zero; both fall back to no rotation.
  // A usable value such as (0, 0, 3, 4) becomes (0, 0, 0.6, 0.8).
  if (!(length > 0) || !std::isfinite(length)) return {0, 0, 0, 1};
  return {rotation[0] / length, rotation[1] / length, rotation[2] / length, rotation[3] / length};
}

// The quaternion product then * first, with w as the last component. The order matters, because
// swapping the arguments generally gives another rotation.
std::array<double, 4> RotationThen(const std::array<double, 4>& first,
                                   const std::array<double, 4>& then) {
  const std::array<double, 4>& a = first;
  const std::array<double, 4>& b = then;
  return {b[3] * a[0] + b[0] * a[3] + b[1] * a[2] - b[2] * a[1],
          b[3] * a[1] - b[0] * a[2] + b[1] * a[3] + b[2] * a[0],
          b[3] * a[2] + b[0] * a[1] - b[1] * a[0] + b[2] * a[3],
          b[3] * a[3] - b[0] * a[0] - b[1] * a[1] - b[2] * a[2]};
}

// Accepts a rotation that only swaps or flips axes, so each row has one entry of 1 or -1 and zeros
// elsewhere. Anything else, NaN included, returns nothing.
std::optional<AxisExchange> ExchangeOf(const Matrix4d& rotation) {
  constexpr double kOff = 1e-12;
  AxisExchange exchange;
  // Collects exact zeros and ones, so that the quaternion is not computed from the rounding noise
  // that the tolerance lets through.
  Matrix4d snapped = refmath::Identity();
  for (int r = 0; r < 3; ++r) {
    int found = -1;
    for (int c = 0; c < 3; ++c) {
      const double v = rotation.at(r, c);
      if (std::fabs(v) <= kOff) {
        snapped.at(r, c) = 0;
      } else if (std::fabs(std::fabs(v) - 1) <= kOff && found < 0) {
        found = c;
        snapped.at(r, c) = v > 0 ? 1 : -1;
      } else {
        return std::nullopt;
      }
    }
    if (found < 0) return std::nullopt;
    exchange.scaleFrom[r] = found;
  }
  const Rotation4f q = refmath::MatrixRotation(snapped);
  exchange.rotation = NormalisedRotation(q.v);
  return exchange;
}

// Scales apply before the rotation, so moving the exchange past them means reordering them: with
// scaleFrom 0, 2, 1 the scales 1, 2, 3 become 1, 3, 2. The translation applies last and stays as
// it is.
Trs AfterExchange(const AxisExchange& exchange, const Trs& trs) {
  Trs after = trs;
  after.rotation = RotationThen(exchange.rotation, trs.rotation);
  for (int i = 0; i < 3; ++i) after.scale[i] = trs.scale[exchange.scaleFrom[i]];
  return after;
}

Matrix4d MatrixOfTrs(const Trs& trs) {
  const Rotation4f q = {{static_cast<float>(trs.rotation[0]), static_cast<float>(trs.rotation[1]),
                         static_cast<float>(trs.rotation[2]), static_cast<float>(trs.rotation[3])}};
  Matrix4d m = refmath::RotationMatrix(q);
  for (int r = 0; r < 3; ++r) {
    // Scaling whole rows makes the scale act before the rotation.
    for (int c = 0; c < 3; ++c) m.at(r, c) *= trs.scale[r];
  }
  for (int c = 0; c < 3; ++c) m.at(3, c) = trs.translation[c];
  return m;
}

Trs HostTrs(const Matrix4d& matrix) {
  const MatrixParts parts = refmath::Decompose(matrix);
  Trs trs;
  for (int i = 0; i < 3; ++i) {
    trs.translation[i] = parts.translation[i];
    // The single sign is spread over all three scales: negating three axes mirrors, just as
    // negating one does, and the rotation makes up the difference.
    trs.scale[i] = static_cast<double>(parts.scale[i]) * parts.scaleSign;
  }
  trs.rotation = NormalisedRotation(parts.rotation);
  return trs;
}

// HostTrs gives an answer for a sheared matrix too, so the parts are multiplied out again and
// compared. With a largest entry of 200 each entry may be off by 0.002. The translation is copied
// as it is and needs no check.
std::optional<Trs> ExactTrs(const Matrix4d& matrix) {
  const Trs trs = HostTrs(matrix);
  const Matrix4d back = MatrixOfTrs(trs);
  const double tolerance = kShearTolerance * LargestLinearEntry(matrix);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (std::fabs(back.at(r, c) - matrix.at(r, c)) > tolerance) return std::nullopt;
    }
  }
  return trs;
}

SplitTransform SplitWithShear(const Matrix4d& matrix) {
  // Row vectors: p a = p u diag(sigma) v^T, so u applies first (the inner
  // node) and diag(sigma) v^T is the outer node's scale and rotation.
  const Svd svd = Decompose(LinearPart(matrix));
  SplitTransform split;
  split.inner = RotationOf(svd.u);
  split.outer.rotation = RotationOf(Transposed(svd.v));
  for (int i = 0; i < 3; ++i) {
    split.outer.scale[i] = svd.sigma[i];
    split.outer.translation[i] = matrix.at(3, i);
  }
  return split;
}

// Leaving sigma out of the product removes scale, shear and mirroring, and what remains is a
// rotation even for a flattened matrix. The translation is kept.
Matrix4d RigidPart(const Matrix4d& matrix) {
  const Svd svd = Decompose(LinearPart(matrix));
  return WithLinearPart(Product(svd.u, Transposed(svd.v)), matrix);
}

Matrix4d LensRotation(const Vec3f& look, const Vec3f& up) {
  // A glTF camera looks along its own -z axis, so its z axis points against the look direction. A
  // look of no usable length falls back to +z.
  Vec3 back = {-look.x, -look.y, -look.z};
  const double backLength = Length(back);
  back = backLength > 0 && std::isfinite(backLength) ? Scaled(back, 1 / backLength) : Vec3{0, 0, 1};
  const Vec3 given = {up.x, up.y, up.z};
  const double along = Dot(given, back);
  // Takes away the part of up that lies along back, to leave a right angle. Looking along (0, 0,
  // -1) with up (0, 1, 1) gives top (0, 1, 0) and the identity.
  Vec3 top = {given[0] - along * back[0], given[1] - along * back[1], given[2] - along * back[2]};
  const double topLength = Length(top);
  // When up is parallel to the look direction almost nothing remains, so any perpendicular is used
  // and the matrix is still a rotation.
  top = topLength > 1e-9 && std::isfinite(topLength) ? Scaled(top, 1 / topLength)
                                                     : Perpendicular(back);
  // Rows are where glTF's x, y and z axes go.
  return WithLinearPart(Mat3{Cross(top, back), top, back}, refmath::Identity());
}
