#!/usr/bin/env bash
# A file converted to .glb by the native cobtool and back to a trueSpace
# file by both builds: the Windows build must write the native bytes.
#
# usage: compare_back.sh NATIVE_PROGRAM WINE_RUNNER WINDOWS_PROGRAM IN FORM
set -uo pipefail

here=$(dirname "${BASH_SOURCE[0]}")
native=$1 runner=$2 windows=$3 input=$4 form=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=$work/settings.ini
# A file whose import stops early goes as far as it was read.
if ! "$native" convert "$input" "$work/model.glb" --force >/dev/null 2>"$work/err"; then
  cat "$work/err" >&2
  exit 1
fi
"$here/compare_runs.sh" "$native" "$runner" "$windows" convert "$work/model.glb" \
  out:back.cob "$form"
