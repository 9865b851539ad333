#!/usr/bin/env bash
# Builds the native debug build and the Windows build and runs every test:
# the native ones directly, the Windows ones under Wine; then the fuzz
# targets and the growth benchmark (scripts/fuzz.sh). Exits non-zero when
# anything fails.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/deps.sh || exit 1

failed=()
step() {
  echo "== $*"
  "$@" || { failed+=("$*"); return 1; }
}

if step cmake --preset dev && step cmake --build --preset dev; then
  step ctest --preset dev
fi

# One Wine prefix inside build/ and one wineserver for the whole run, so a
# Windows program starts in milliseconds; the server goes when we do.
export WINEPREFIX=$root/build/wineprefix
export WINEDLLOVERRIDES=mscoree,mshtml=
export WINEDEBUG=-all
export WINEARCH=win32
mkdir -p "$WINEPREFIX"
# The options pages' tests make real windows, on a private X display.
source scripts/display.sh
trap 'wineserver -k >/dev/null 2>&1 || true; stop_private_display' EXIT

# A server left over in our prefix (an interrupted run) would refuse a new
# persistent one; it is ours to stop.
start_wineserver() {
  wineserver -k >/dev/null 2>&1
  wineserver -w && wineserver -p
}
warm_up_wine() { cmake/wine-run cmd /c exit 0 </dev/null >/dev/null 2>&1; }

if step cmake --preset win32 && step cmake --build --preset win32; then
  # The first program starts Wine's own services; they must not hold the
  # output of a test open, or CTest waits for them to the end.
  if step start_private_display && step start_wineserver && step warm_up_wine; then
    step ctest --preset win32
    # The three packages, unpacked and each converting a sample (Wine for
    # the Windows zip, Blender for the add-on).
    step bash scripts/package.sh
  fi
fi

# The fuzz targets for a minute each, and the growth benchmark.
step bash scripts/fuzz.sh 60

if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All builds and tests passed."
