#!/usr/bin/env bash
# cobtool.exe given "DIR\*.cob" as Windows' shell passes it, unexpanded,
# with --to glb --out-dir: it must convert every .cob file in DIR, each to
# the bytes the native cobtool writes for it.
#
# usage: wildcard_batch.sh NATIVE_PROGRAM WINE_RUNNER WINDOWS_PROGRAM DIR
set -uo pipefail

native=$(realpath -m "$1") runner=$2 windows=$(realpath -m "$3") dir=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=$work/settings.ini

shopt -s nullglob
inputs=("$dir"/*.cob)
if ((${#inputs[@]} == 0)); then
  echo "no .cob files in $dir" >&2
  exit 1
fi
"$native" convert "${inputs[@]}" --to glb --out-dir "$work/native" >/dev/null 2>&1
(cd "$(dirname "$dir")" &&
  "$runner" "$windows" convert "$(basename "$dir")\\*.cob" --to glb --out-dir "$work/windows") \
  >"$work/windows.out" 2>"$work/windows.err" || {
  echo "cobtool.exe failed:" >&2
  cat "$work/windows.err" >&2
  exit 1
}
tr -d '\r' <"$work/windows.out" | grep -qx "converted ${#inputs[@]} of ${#inputs[@]} files into .*" || {
  echo "cobtool.exe did not convert all ${#inputs[@]} files:" >&2
  cat "$work/windows.out" "$work/windows.err" >&2
  exit 1
}
failed=0
for input in "${inputs[@]}"; do
  name=$(basename "${input%.*}").glb
  if ! cmp "$work/native/$name" "$work/windows/$name" >&2; then
    echo "$name differs from the native build's" >&2
    failed=1
  fi
done
exit $failed
