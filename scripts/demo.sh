#!/usr/bin/env bash
# Builds the optimised native build and shows cobtool at work on the cube
# the repository bundles: its import, its chunks, a conversion to the binary
# form read back, and one to glTF.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/deps.sh
cmake --preset release >/dev/null
# cobtool and the plug-in it loads; the tests are test.sh's business.
cmake --build --preset release -j "$(nproc)" --target cobtool cobfilter >/dev/null

tool=build/release/bin/cobtool
cube=tests/fixtures/demo_cube.cob
converted=build/release/demo/demo_cube_binary.cob
gltf=build/release/demo/demo_cube.glb

show() {
  echo "\$ cobtool $*"
  "$tool" "$@"
  echo
}

show info "$cube"
show dump "$cube"
mkdir -p "$(dirname "$converted")"
rm -f "$converted"
show convert "$cube" "$converted" --binary
show info "$converted"
show dump "$converted"
rm -f "$gltf"
show convert "$cube" "$gltf"
