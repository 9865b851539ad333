#!/usr/bin/env bash
# Builds the three packages into build/packages/: the Debian package
# cobfilter_VERSION_amd64.deb (checked with lintian), the Windows zip
# cobfilter-VERSION-win32.zip and the Blender add-on io_scene_cob.zip.
# Release builds without tests, in build/package-native and
# build/package-win32; binaries stripped. Then unpacks each and converts a
# sample with it (tests/packages/unpacked_packages.sh), with the first
# sample of COB_SAMPLES_DIR (../shared/samples) or a bundled fixture.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/deps.sh
out=$root/build/packages
mkdir -p "$out"
jobs=$(nproc)

build() {  # build DIR [CMAKE_ARGS...]
  local dir=$1
  shift
  mkdir -p "$dir"
  # The compilers' output is kept in the build's log, shown when it fails.
  if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCOB_TESTS=OFF "$@" &&
         cmake --build "$dir" -j"$jobs"; } >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    return 1
  fi
}

echo "== native release build" >&2
build build/package-native
(cd build/package-native && cpack -B "$out/cpack" >/dev/null)
echo "== Windows release build" >&2
build build/package-win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake"
(cd build/package-win32 && cpack -B "$out/cpack" >/dev/null)
mv -f "$out"/cpack/*.deb "$out"/cpack/*.zip "$out/"
rm -rf "$out/cpack"

echo "== Blender add-on" >&2
bash blender/make_zip.sh "$out/io_scene_cob.zip"

echo "== lintian" >&2
deb=$(ls "$out"/cobfilter_*_amd64.deb)
# Errors fail the run; warnings are shown.
lintian --fail-on error "$deb"
ls -l "$out"

echo "== unpacked packages" >&2
samples=${COB_SAMPLES_DIR:-$root/../shared/samples}
sample=$(ls "$samples"/*.cob 2>/dev/null | head -n 1 || true)
bash tests/packages/unpacked_packages.sh "$out" "${sample:-$root/tests/fixtures/demo_cube.cob}"
