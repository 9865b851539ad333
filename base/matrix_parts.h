// A transform taken apart by the host, as the key import and the animation
// export both use it.
#pragma once

#include "host/types.h"

class HostServices;

// HostServices::DecomposeMatrix with both rotations pre-filled with the
// placeholder (0, 0, 1, 0), and the scale multiplied by its sign.
MatrixParts DecomposeSigned(HostServices& services, const Matrix4d& matrix);
