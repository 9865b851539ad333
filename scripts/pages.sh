#!/usr/bin/env bash
# Pictures of the plug-in's two options pages as a host shows them:
# cobtool.exe opens each page in a property sheet under Wine, on a private X
# display, with the settings of the file given (the defaults without one),
# and the sheet is saved as build/win32/pages/export.png and import.png.
# The settings file is read, never written.
#
# usage: scripts/pages.sh [SETTINGS_FILE]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

settings=${1:-}
if [[ -n $settings && ! -f $settings ]]; then
  echo "pages.sh: no settings file $settings" >&2
  exit 2
fi

bash scripts/deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target cobtool cobfilter >/dev/null

out=$root/build/win32/pages
mkdir -p "$out"
work=$(mktemp -d)
# A prefix of its own, so that a test run in build/wineprefix goes on.
export WINEPREFIX=$root/build/wineprefix-pages
export WINEDLLOVERRIDES=mscoree,mshtml= WINEDEBUG=-all WINEARCH=win32

source scripts/display.sh
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  stop_private_display
  rm -rf "$work"
}
trap cleanup EXIT
start_private_display || { echo "pages.sh: Xvfb did not start" >&2; exit 1; }

if [[ -n $settings ]]; then cp "$settings" "$work/settings.ini"; fi
cmake/wine-run cmd /c exit 0 </dev/null >/dev/null 2>&1
COBTOOL_SETTINGS=$(cmake/wine-run winepath -w "$work/settings.ini" 2>/dev/null | tr -d '\r')
export COBTOOL_SETTINGS

# The X window that shows the sheet with this title; waits up to 30 s.
find_window() {
  local id
  for _ in $(seq 300); do
    id=$(xwininfo -root -tree | grep -F "\"$1\": (" | awk '{ print $1; exit }')
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

for page in export import; do
  title="${page^} options"
  cmake/wine-run build/win32/bin/cobtool.exe options "$page" </dev/null >"$work/$page.log" 2>&1 &
  shown=$!
  if ! window=$(find_window "$title"); then
    echo "pages.sh: the $page page did not appear" >&2
    cat "$work/$page.log" >&2
    exit 1
  fi
  sleep 1  # until it has painted
  import -window "$window" "$out/$page.png"
  kill "$shown" 2>/dev/null || true
  wait "$shown" 2>/dev/null || true
  echo "wrote $out/$page.png"
done
