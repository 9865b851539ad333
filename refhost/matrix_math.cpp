/*
 * Matrix and quaternion arithmetic for row vectors: a point is multiplied from the left, and row 3
 * holds the translation. Products and compositions therefore take the transform applied first as
 * their first argument. Decompose builds on the rest: it splits a matrix into translation, row
 * lengths and a sign, and hands the cleaned rows to MatrixRotation. Work is done in double and
 * narrowed to float only in the results that are stored as float.
 */
#include "refhost/matrix_math.h"

#include <cmath>
#include <utility>

namespace refmath {

Matrix4d Identity() {
  Matrix4d m{};
  for (int i = 0; i < 4; ++i) m.at(i, i) = 1.0;
  return m;
}

// With row vectors, p * (first * second) equals (p * first) * second, so first acts first.
Matrix4d Product(const Matrix4d& first, const Matrix4d& second) {
  Matrix4d result{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += first.at(r, k) * second.at(k, c);
      result.at(r, c) = sum;
    }
  }
  return result;
}

namespace {
// A w of 1 adds the translation row and 0 leaves it out. The fourth column is ignored, so there is
// no perspective division.
Vec3f Map(const Matrix4d& m, const Vec3f& p, double w) {
  const double in[4] = {p.x, p.y, p.z, w};
  double out[3];
  for (int c = 0; c < 3; ++c) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) sum += in[k] * m.at(k, c);
    out[c] = sum;
  }
  return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

// The determinant of the upper left 3x3 part; Decompose uses only its sign, which is negative for
// a mirroring matrix.
double Determinant3(const Matrix4d& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}
}  // namespace

Vec3f TransformPoint(const Matrix4d& matrix, const Vec3f& point) { return Map(matrix, point, 1.0); }

Vec3f TransformVector(const Matrix4d& matrix, const Vec3f& vector) {
  return Map(matrix, vector, 0.0);
}

// The left half of a starts as the matrix and the right half as the identity; the row steps that
// turn the left into the identity turn the right into the inverse. The output is written only at
// the end, so it may be the input matrix itself, and it stays untouched on false.
bool Invert(const Matrix4d& matrix, Matrix4d* inverse) {
  // Gauss-Jordan elimination with partial pivoting.
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      a[r][c] = matrix.at(r, c);
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    // Even the largest candidate is zero, so the matrix is singular.
    if (a[pivot][col] == 0.0) return false;
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
    }
    const double scale = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= scale;
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      // Copied first, because the loop below changes a[r][col] itself when c reaches col.
      const double factor = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) inverse->at(r, c) = a[r][c + 4];
  }
  return true;
}

// Row r is where axis r is sent, so its length is the scale along that axis; mirroring does not
// show here.
void RowScale(const Matrix4d& matrix, float scale[3]) {
  for (int r = 0; r < 3; ++r) {
    const double x = matrix.at(r, 0), y = matrix.at(r, 1), z = matrix.at(r, 2);
    scale[r] = static_cast<float>(std::sqrt(x * x + y * y + z * z));
  }
}

// Expects a unit quaternion. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives row 0 as about
// (0, 1, 0), so x turns to y.
Matrix4d RotationMatrix(const Rotation4f& rotation) {
  const double x = rotation.v[0], y = rotation.v[1], z = rotation.v[2], w = rotation.v[3];
  Matrix4d m = Identity();
  // The row-vector form: the transpose of the usual column-vector matrix.
  m.at(0, 0) = 1 - 2 * (y * y + z * z);
  m.at(1, 0) = 2 * (x * y - z * w);
  m.at(2, 0) = 2 * (x * z + y * w);
  m.at(0, 1) = 2 * (x * y + z * w);
  m.at(1, 1) = 1 - 2 * (x * x + z * z);
  m.at(2, 1) = 2 * (y * z - x * w);
  m.at(0, 2) = 2 * (x * z - y * w);
  m.at(1, 2) = 2 * (y * z + x * w);
  m.at(2, 2) = 1 - 2 * (x * x + y * y);
  return m;
}

// Expects a pure rotation, without scale or mirroring. Each branch divides by four times a
// component known to be large enough, which avoids dividing by nearly zero. A half turn about z
// has trace -1 and takes the last branch: s is 4, z is 1 and w is 0.
Rotation4f MatrixRotation(const Matrix4d& m) {
  // c(r, k): the column-vector matrix, the transpose of m.
  auto c = [&m](int r, int k) { return m.at(k, r); };
  const double trace = c(0, 0) + c(1, 1) + c(2, 2);
  double x, y, z, w;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * s;
    x = (c(2, 1) - c(1, 2)) / s;
    y = (c(0, 2) - c(2, 0)) / s;
    z = (c(1, 0) - c(0, 1)) / s;
  } else if (c(0, 0) > c(1, 1) && c(0, 0) > c(2, 2)) {
    const double s = std::sqrt(1.0 + c(0, 0) - c(1, 1) - c(2, 2)) * 2;
    w = (c(2, 1) - c(1, 2)) / s;
    x = 0.25 * s;
    y = (c(0, 1) + c(1, 0)) / s;
    z = (c(0, 2) + c(2, 0)) / s;
  } else if (c(1, 1) > c(2, 2)) {
    const double s = std::sqrt(1.0 + c(1, 1) - c(0, 0) - c(2, 2)) * 2;
    w = (c(0, 2) - c(2, 0)) / s;
    x = (c(0, 1) + c(1, 0)) / s;
    y = 0.25 * s;
    z = (c(1, 2) + c(2, 1)) / s;
  } else {
    const double s = std::sqrt(1.0 + c(2, 2) - c(0, 0) - c(1, 1)) * 2;
    w = (c(1, 0) - c(0, 1)) / s;
    x = (c(0, 2) + c(2, 0)) / s;
    y = (c(1, 2) + c(2, 1)) / s;
    z = 0.25 * s;
  }
  return {
      {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)}};
}

Rotation4f Compose(const Rotation4f& first, const Rotation4f& second) {
  // Hamilton product second * first: first is applied first.
  const double ax = second.v[0], ay = second.v[1], az = second.v[2], aw = second.v[3];
  const double bx = first.v[0], by = first.v[1], bz = first.v[2], bw = first.v[3];
  return {{static_cast<float>(aw * bx + ax * bw + ay * bz - az * by),
           static_cast<float>(aw * by - ax * bz + ay * bw + az * bx),
           static_cast<float>(aw * bz + ax * by - ay * bx + az * bw),
           static_cast<float>(aw * bw - ax * bx - ay * by - az * bz)}};
}

MatrixParts Decompose(const Matrix4d& matrix) {
  MatrixParts parts{};
  for (int c = 0; c < 3; ++c) parts.translation[c] = static_cast<float>(matrix.at(3, c));
  RowScale(matrix, parts.scale);
  // Negating all three rows of a mirroring matrix makes it a proper rotation. A diagonal of -2, 3,
  // 4 gives scales 2, 3, 4 and sign -1; the divided rows have the diagonal 1, -1, -1, a half turn
  // about x.
  parts.scaleSign = Determinant3(matrix) < 0 ? -1.0f : 1.0f;
  Matrix4d rotation = Identity();
  for (int r = 0; r < 3; ++r) {
    const double divisor = static_cast<double>(parts.scale[r]) * parts.scaleSign;
    if (parts.scale[r] == 0.0f) continue;  // a flattened axis keeps the identity row
    for (int c = 0; c < 3; ++c) rotation.at(r, c) = matrix.at(r, c) / divisor;
  }
  const Rotation4f q = MatrixRotation(rotation);
  for (int i = 0; i < 4; ++i) parts.rotation[i] = q.v[i];
  // The other three components are already zero, which makes this the identity rotation.
  parts.secondRotation[3] = 1.0f;
  return parts;
}

}  // namespace refmath
