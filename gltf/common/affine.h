// Node transforms as glTF holds them (translation, rotation x, y, z, w and
// scale) made from the host's row-vector matrices, in which a point maps as
// p' = p M and a product a x b applies a first.
#pragma once

#include <array>
#include <optional>

#include "host/types.h"

struct Trs {
  std::array<double, 3> translation = {0, 0, 0};
  std::array<double, 4> rotation = {0, 0, 0, 1};
  std::array<double, 3> scale = {1, 1, 1};
};

// A transform with shear as two nodes: the matrix is inner x outer, inner
// a rotation on the child node, outer a TRS on the parent.
struct SplitTransform {
  Trs outer;
  std::array<double, 4> inner = {0, 0, 0, 1};
};

bool IsFinite(const Matrix4d& matrix);

// The matrix a TRS stands for.
Matrix4d MatrixOfTrs(const Trs& trs);

// The matrix as one TRS, when it holds no shear beyond float precision.
std::optional<Trs> ExactTrs(const Matrix4d& matrix);

// The TRS the host's own decomposition gives (shear dropped): the parts its
// animation keys are made of.
Trs HostTrs(const Matrix4d& matrix);

// Any finite matrix, exactly, as two nodes.
SplitTransform SplitWithShear(const Matrix4d& matrix);

// The translation and the rotation nearest to the matrix's linear part.
Matrix4d RigidPart(const Matrix4d& matrix);

// The rotation that turns glTF's view (looking along -Z, +Y up) to look
// along look with up as near to up as it can be. Either may be any
// length; a look of zero length keeps -Z.
Matrix4d LensRotation(const Vec3f& look, const Vec3f& up);

// A unit quaternion (x, y, z, w); the identity for one of zero length.
std::array<double, 4> NormalisedRotation(const float rotation[4]);

// A rotation that only exchanges and negates axes (as the host's own
// pointing of its lights and cameras is): its quaternion, and the axis
// each axis takes its scale from when it comes before a scale.
struct AxisExchange {
  std::array<double, 4> rotation;
  std::array<int, 3> scaleFrom;
};

// Of the matrix's linear part; none when that is no such rotation.
std::optional<AxisExchange> ExchangeOf(const Matrix4d& rotation);

// The exchange, then trs, as one TRS: exact, as the exchange only renames
// the axes trs scales.
Trs AfterExchange(const AxisExchange& exchange, const Trs& trs);

// The rotation then after first (the Hamilton product then first), in
// glTF's (x, y, z, w).
std::array<double, 4> RotationThen(const std::array<double, 4>& first,
                                   const std::array<double, 4>& then);
