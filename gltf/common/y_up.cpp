/*
 * Turns points, rotations, scales and matrices between the files' Z-up axes and glTF's Y-up ones
 * by moving and negating components, so nothing is rounded. The two point conversions set the
 * signs and the quaternion conversions pass their axis through them; the in-place, matrix and turn
 * functions write the same signs out again, so all must change together.
 */
#include "gltf/common/y_up.h"

#include <utility>

#include "refhost/matrix_math.h"

namespace {

// 0 - v rather than -v: a zero stays +0 and is written as 0.
double Negated(double v) { return 0.0 - v; }

}  // namespace

std::array<double, 3> YUpOf(const std::array<double, 3>& zUp) {
  return {zUp[0], zUp[2], Negated(zUp[1])};
}

std::array<double, 3> ZUpOf(const std::array<double, 3>& yUp) {
  return {yUp[0], Negated(yUp[2]), yUp[1]};
}

void TurnToYUp(std::vector<float>* xyz) {
  for (size_t i = 0; i + 2 < xyz->size(); i += 3) {
    // Kept because the next line overwrites y; a last group of fewer than three floats is left as
    // it is.
    const float y = (*xyz)[i + 1];
    (*xyz)[i + 1] = (*xyz)[i + 2];
    (*xyz)[i + 2] = 0.0F - y;
  }
}

void TurnToZUp(std::vector<float>* xyz) {
  for (size_t i = 0; i + 2 < xyz->size(); i += 3) {
    const float z = (*xyz)[i + 2];
    (*xyz)[i + 2] = (*xyz)[i + 1];
    (*xyz)[i + 1] = 0.0F - z;
  }
}

std::array<double, 4> YUpRotationOf(const std::array<double, 4>& zUp) {
  const std::array<double, 3> axis = YUpOf(std::array<double, 3>{zUp[0], zUp[1], zUp[2]});
  return {axis[0], axis[1], axis[2], zUp[3]};
}

// No sign here: a scale along an axis is the same whichever way the axis points.
std::array<double, 3> YUpScaleOf(const std::array<double, 3>& zUp) {
  return {zUp[0], zUp[2], zUp[1]};
}

Trs YUpOf(const Trs& zUp) {
  return {YUpOf(zUp.translation), YUpRotationOf(zUp.rotation), YUpScaleOf(zUp.scale)};
}

Trs ZUpOf(const Trs& yUp) {
  const std::array<double, 3> axis = ZUpOf(std::array<double, 3>{yUp.rotation[0], yUp.rotation[1], yUp.rotation[2]});
  // The exchange of y and z is its own inverse.
  return {ZUpOf(yUp.translation), {axis[0], axis[1], axis[2], yUp.rotation[3]},
          YUpScaleOf(yUp.scale)};
}

Matrix4d ZUpOf(const Matrix4d& yUp) {
  // Entry (r, c) of C M C^-1: the files' axis r is glTF's kFrom[r], with
  // the sign kSign[r].
  constexpr int kFrom[4] = {0, 2, 1, 3};
  constexpr double kSign[4] = {1, -1, 1, 1};
  Matrix4d zUp;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      const double v = yUp.at(kFrom[r], kFrom[c]);
      // Two minus signs cancel: entry (1, 1) is glTF's (2, 2) unchanged, while (3, 1), the
      // translation's y, is (3, 2) negated.
      zUp.at(r, c) = kSign[r] * kSign[c] < 0 ? Negated(v) : v;
    }
  }
  return zUp;
}

Matrix4d YUpTurn() {
  Matrix4d turn = refmath::Identity();
  turn.at(1, 1) = 0;
  turn.at(1, 2) = -1;
  turn.at(2, 1) = 1;
  turn.at(2, 2) = 0;
  return turn;
}

Matrix4d ZUpTurn() {
  Matrix4d turn = YUpTurn();
  // The transpose of a rotation is its inverse.
  std::swap(turn.at(1, 2), turn.at(2, 1));
  return turn;
}
