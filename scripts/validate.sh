#!/usr/bin/env bash
# Validates glTF files with the Khronos glTF validator (scripts/validate.mjs);
# exits 1 when any has an error or a warning.
# usage: scripts/validate.sh FILE.gltf|FILE.glb...
set -euo pipefail
exec node "$(dirname "${BASH_SOURCE[0]}")/validate.mjs" "$@"
