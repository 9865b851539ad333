// glTF's Y up and the files' Z up: the quarter turn about x between them,
// (x, y, z) in the files being (x, z, -y) in glTF, applied to points,
// directions, node transforms and matrices.
#pragma once

#include <array>
#include <vector>

#include "gltf/common/affine.h"
#include "host/types.h"

// The files' point or direction in glTF's axes, and back.
std::array<double, 3> YUpOf(const std::array<double, 3>& zUp);
std::array<double, 3> ZUpOf(const std::array<double, 3>& yUp);

// Points or directions held x, y, z one after the other, turned in place.
void TurnToYUp(std::vector<float>* xyz);
void TurnToZUp(std::vector<float>* xyz);

// A node transform of the files' axes in glTF's (the same motion seen in
// the other axes: the matrix C^-1 T C), and back, by its parts: a
// rotation (x, y, z, w) turns about the turned axis, scales along the
// axes go with them. Exact: components are only exchanged and negated.
std::array<double, 4> YUpRotationOf(const std::array<double, 4>& zUp);
std::array<double, 3> YUpScaleOf(const std::array<double, 3>& zUp);
Trs YUpOf(const Trs& zUp);
Trs ZUpOf(const Trs& yUp);

// A row-vector matrix of glTF's axes in the files', exactly.
Matrix4d ZUpOf(const Matrix4d& yUp);

// The turn from the files' axes to glTF's as a row-vector matrix (p C),
// and back.
Matrix4d YUpTurn();
Matrix4d ZUpTurn();
