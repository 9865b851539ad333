#!/usr/bin/env bash
# Builds the three packages into build/packages/: the Debian package
# cobfilter_VERSION_amd64.deb (lintian must find no error and no warning),
# the Windows zip cobfilter-VERSION-win32.zip and the Blender add-on
# io_scene_cob.zip.
# Release builds without tests (the presets package-native and
# package-win32, built side by side); binaries stripped. Then unpacks each
# and converts a sample with it (tests/packages/unpacked_packages.sh), with
# the first sample of COB_SAMPLES_DIR (../shared/samples) or a bundled
# fixture.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/deps.sh
out=$root/build/packages
mkdir -p "$out"
jobs=$(nproc)

build() {  # build PRESET: configure and build, quiet unless it fails
  local dir=build/$1
  mkdir -p "$dir"
  # The compilers' output is kept in the build's log, shown when it fails.
  if ! { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; } >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    return 1
  fi
  (cd "$dir" && cpack -B "$out/cpack-$1" >/dev/null)
}

echo "== native and Windows release builds" >&2
build package-native & native=$!
build package-win32 & win32=$!
status=0
wait $native || status=1
wait $win32 || status=1
((status == 0)) || exit 1
mv -f "$out"/cpack-package-native/*.deb "$out"/cpack-package-win32/*.zip "$out/"
rm -rf "$out"/cpack-package-*

echo "== Blender add-on" >&2
trees=$(mktemp -d)
trap 'rm -rf "$trees"' EXIT
cmake --install build/package-native --prefix "$trees/native" --strip >/dev/null
cmake --install build/package-win32 --prefix "$trees/win32" --strip >/dev/null
bash blender/make_zip.sh "$out/io_scene_cob.zip" "$trees/native/bin" "$trees/win32"

echo "== lintian" >&2
deb=$(ls "$out"/cobfilter_*_amd64.deb)
# Errors and warnings fail the run.
lintian --fail-on error,warning "$deb"
ls -l "$out"

echo "== unpacked packages" >&2
samples=${COB_SAMPLES_DIR:-$root/../shared/samples}
sample=$(ls "$samples"/*.cob 2>/dev/null | head -n 1 || true)
bash tests/packages/unpacked_packages.sh "$out" "${sample:-$root/tests/fixtures/demo_cube.cob}"
