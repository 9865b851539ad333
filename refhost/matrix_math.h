// Matrix, vector and rotation arithmetic of the reference host. Points are
// row vectors (p' = p M); a matrix product a x b applies a first.
#pragma once

#include "host/types.h"

namespace refmath {

Matrix4d Identity();
Matrix4d Product(const Matrix4d& first, const Matrix4d& second);
Vec3f TransformPoint(const Matrix4d& matrix, const Vec3f& point);
Vec3f TransformVector(const Matrix4d& matrix, const Vec3f& vector);
// False (and *inverse untouched) for a singular matrix.
bool Invert(const Matrix4d& matrix, Matrix4d* inverse);
// Lengths of rows 0 to 2 (the scale along x, y, z).
void RowScale(const Matrix4d& matrix, float scale[3]);

// Rotations are unit quaternions (x, y, z, w).
Matrix4d RotationMatrix(const Rotation4f& rotation);
Rotation4f MatrixRotation(const Matrix4d& matrix);  // of an orthonormal 3 x 3 part
// The rotation that applies first, then second.
Rotation4f Compose(const Rotation4f& first, const Rotation4f& second);
// translation, rotation, scale (unsigned) and its sign such that
// matrix = diag(scale * sign) x rotation x translation; the second rotation
// is the identity (no shear is kept).
MatrixParts Decompose(const Matrix4d& matrix);

}  // namespace refmath
