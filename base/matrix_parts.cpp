/*
 * Folds scaleSign into each scale component but leaves the field set, so callers must not apply it
 * again.
 */
#include "base/matrix_parts.h"

#include "host/services.h"

MatrixParts DecomposeSigned(HostServices& services, const Matrix4d& matrix) {
  MatrixParts parts{};
  parts.rotation[2] = parts.secondRotation[2] = 1;
  services.DecomposeMatrix(matrix, &parts);
  for (float& scale : parts.scale) scale *= parts.scaleSign;
  return parts;
}
