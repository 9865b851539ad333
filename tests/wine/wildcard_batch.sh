#!/usr/bin/env bash
# cobtool.exe given "in\*.cob" as Windows' shell passes it, unexpanded,
# with --to glb --out-dir: it must convert every .cob file in the folder,
# each to the bytes the native cobtool writes for it given the same files,
# and say what the native one says on standard output and error (Windows'
# backslashes in the paths it names made forward slashes).
#
# usage: wildcard_batch.sh NATIVE_PROGRAM WINE_RUNNER WINDOWS_PROGRAM DIR
set -uo pipefail

native=$(realpath -m "$1") runner=$2 windows=$(realpath -m "$3") dir=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=settings.ini

shopt -s nullglob
inputs=("$dir"/*.cob)
if ((${#inputs[@]} == 0)); then
  echo "no .cob files in $dir" >&2
  exit 1
fi
# Each run starts in a folder of its own where "in" is DIR, so that both
# name the same files alike. One job each: a batch prints each file's lines
# as it is done, so only then is their order the order given.
mkdir "$work/native" "$work/windows"
ln -s "$dir" "$work/native/in"
ln -s "$dir" "$work/windows/in"
(cd "$work/native" && "$native" convert in/*.cob --to glb --out-dir out --jobs 1) \
  >"$work/native.out" 2>"$work/native.err"
native_status=$?
(cd "$work/windows" && "$runner" "$windows" convert 'in\*.cob' --to glb --out-dir out --jobs 1) \
  >"$work/windows.out" 2>"$work/windows.err"
windows_status=$?

failed=0
if ((native_status != 0 || windows_status != 0)); then
  echo "exit status: native $native_status, Windows $windows_status" >&2
  cat "$work/native.err" "$work/windows.err" >&2
  failed=1
fi
grep -qx "converted ${#inputs[@]} of ${#inputs[@]} files into .*" "$work/native.out" || {
  echo "the native cobtool did not convert all ${#inputs[@]} files:" >&2
  cat "$work/native.out" >&2
  failed=1
}
for stream in out err; do
  tr -d '\r' <"$work/windows.$stream" | tr '\\' / >"$work/windows.$stream.alike"
  diff -u --label "native std$stream" --label "Windows std$stream" "$work/native.$stream" \
    "$work/windows.$stream.alike" >&2 || failed=1
done
for input in "${inputs[@]}"; do
  name=$(basename "${input%.*}").glb
  if ! cmp "$work/native/out/$name" "$work/windows/out/$name" >&2; then
    echo "$name differs from the native build's" >&2
    failed=1
  fi
done
exit $failed
