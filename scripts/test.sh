#!/usr/bin/env bash
# Builds and runs everything, side by side where nothing waits on another:
# the native debug build and its tests, the Windows build and its tests
# under Wine (once the native cobtool they compare with is built), the three
# packages unpacked and each converting a sample (scripts/package.sh), and
# the fuzz targets, a minute each and all at once, with the growth
# benchmark (scripts/fuzz.sh). Each part's output goes to
# build/test-logs/PART.log and is shown when the part ends. Exits non-zero
# when anything fails.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/deps.sh || exit 1

jobs=$(nproc)
logs=build/test-logs
rm -rf "$logs" && mkdir -p "$logs"

# A part runs its steps in order, stopping at the first that fails, in the
# background with its output in its log; the failed step's name goes to
# PART.failed.
step() {
  echo "== $*"
  "$@" || { echo "$*" >>"$logs/$part.failed"; return 1; }
}
start() {  # start PART FUNCTION: runs FUNCTION in the background as PART
  local part=$1
  { SECONDS=0; "$2"; status=$?; echo "== $part: ${SECONDS}s"; exit $status; } \
    >"$logs/$part.log" 2>&1 &
  pids[$part]=$!
}
declare -A pids=()
# Waits for PART and shows its log; non-zero when it failed.
finish() {
  local part=$1 status=0
  wait "${pids[$part]}" || status=1
  cat "$logs/$part.log"
  if ((status)) && [[ ! -s $logs/$part.failed ]]; then echo "$part" >>"$logs/$part.failed"; fi
  return $status
}

native_build() { step cmake --preset dev && step cmake --build --preset dev -j "$jobs"; }
native_tests() { step ctest --preset dev --parallel "$jobs"; }
win32_build() { step cmake --preset win32 && step cmake --build --preset win32 -j "$jobs"; }
win32_tests() { step ctest --preset win32 --parallel "$jobs"; }
packages() { step bash scripts/package.sh; }
fuzz() { step bash scripts/fuzz.sh 60; }

SECONDS=0
start native-build native_build
start win32-build win32_build
start fuzz fuzz
echo "== started native-build, win32-build and fuzz (their logs: $logs/)"

# One Wine prefix inside build/ and one wineserver for the whole run, so a
# Windows program starts in milliseconds; the server goes when we do. It is
# ready before any part runs a Windows program.
export WINEPREFIX=$root/build/wineprefix
export WINEDLLOVERRIDES=mscoree,mshtml=
export WINEDEBUG=-all
export WINEARCH=win32
mkdir -p "$WINEPREFIX"
# The options pages' tests make real windows, on a private X display.
source scripts/display.sh
trap 'wineserver -k >/dev/null 2>&1 || true; stop_private_display' EXIT
# Interrupted, every part goes too (background parts ignore SIGINT).
trap 'trap - INT TERM; kill 0' INT TERM

# A server left over in our prefix (an interrupted run) would refuse a new
# persistent one; it is ours to stop.
start_wineserver() {
  wineserver -k >/dev/null 2>&1
  wineserver -w && wineserver -p
}
# The first program starts Wine's own services; they must not hold the
# output of a test open, or CTest waits for them to the end.
warm_up_wine() { cmake/wine-run cmd /c exit 0 </dev/null >/dev/null 2>&1; }

part=wine
wine_ready=0
if step start_private_display && step start_wineserver && step warm_up_wine; then
  wine_ready=1
  # The Windows zip is checked under Wine.
  start packages packages
  echo "== started packages"
fi

native_built=0
finish native-build && native_built=1 && start native-tests native_tests
# The Windows tests compare cobtool.exe with the native cobtool.
if finish win32-build && ((wine_ready && native_built)); then
  start win32-tests win32_tests
  finish win32-tests
fi
((native_built)) && finish native-tests
((wine_ready)) && finish packages
finish fuzz

echo "== everything: ${SECONDS}s"
mapfile -t failed < <(cat "$logs"/*.failed 2>/dev/null)
if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All builds and tests passed."
