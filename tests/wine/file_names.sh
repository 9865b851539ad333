#!/usr/bin/env bash
# cobtool.exe given file and folder names beyond ASCII (accented Latin,
# Cyrillic, Chinese) must answer as the native cobtool does: the same exit
# status, the same printed lines, and the same files written under the same
# names, byte for byte, with nothing else beside them.
#
# usage: file_names.sh NATIVE_PROGRAM WINE_RUNNER WINDOWS_PROGRAM FIXTURE MODE
# Each run works in its own copy of a folder données/ holding FIXTURE as
# café.cob, модель.cob and 模型.cob. MODE is one of
#   info      info of each file
#   convert   each file to NAME.glb, and that back to NAME.cob in sortie/
#   walk      convert -r données --to glb --out-dir sortie/résultats
#   wildcard  convert "données\*.cob" unexpanded (as Windows' shell passes
#             it; the native run gets the shell's expansion) --to glb
#             --out-dir sortie
#   textures  FIXTURE names its texture maps\boisé.png in Windows-1252: the
#             bois.png beside it is put there, and café.cob is converted
#             to sortie/café.gltf copying it, and to données/café.glb
# Windows names folders with '\' where the native build writes '/': the
# printed lines are compared with every '\' read as '/'.
set -uo pipefail

native=$(realpath -m "$1") runner=$2 windows=$(realpath -m "$3") fixture=$(realpath "$4")
mode=$5
if [[ ! -x $native ]]; then
  echo "no native program at $native: build the dev preset first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=$work/settings.ini

names=(café модель 模型)
for side in native windows; do
  mkdir -p "$work/$side/données"
  for name in "${names[@]}"; do cp "$fixture" "$work/$side/données/$name.cob"; done
  if [[ $mode == textures ]]; then
    mkdir "$work/$side/données/maps"
    cp "$(dirname "$fixture")/bois.png" "$work/$side/données/maps/boisé.png"
  fi
done

# cobtool SIDE ARG...: one run in SIDE's folder, its lines and status added
# to SIDE's record.
cobtool() {
  local side=$1
  shift
  if [[ $side == native ]]; then
    (cd "$work/native" && "$native" "$@")
  else
    (cd "$work/windows" && "$runner" "$windows" "$@")
  fi >>"$work/$side.out" 2>>"$work/$side.err"
  echo "exit status $?" >>"$work/$side.out"
}

for side in native windows; do
  case $mode in
    info)
      for name in "${names[@]}"; do cobtool "$side" info "données/$name.cob"; done
      ;;
    convert)
      for name in "${names[@]}"; do
        cobtool "$side" convert "données/$name.cob" "$name.glb"
        cobtool "$side" convert "$name.glb" "sortie/$name.cob" --parents
      done
      ;;
    walk)
      # One job: a batch prints each file's lines as it is done.
      cobtool "$side" convert -r données --to glb --out-dir sortie/résultats --jobs 1
      ;;
    wildcard)
      if [[ $side == native ]]; then
        (cd "$work/native" && cobtool native convert données/*.cob --to glb --out-dir sortie --jobs 1)
      else
        cobtool windows convert 'données\*.cob' --to glb --out-dir sortie --jobs 1
      fi
      ;;
    textures)
      cobtool "$side" convert données/café.cob sortie/café.gltf --parents --copy-textures
      cobtool "$side" convert données/café.cob données/café.glb
      ;;
    *)
      echo "unknown mode $mode" >&2
      exit 2
      ;;
  esac
done

failed=0
for stream in out err; do
  if ! diff -u --label native --label Windows "$work/native.$stream" \
    <(tr '\\' '/' <"$work/windows.$stream") >&2; then
    echo "the printed lines (standard $stream) differ" >&2
    failed=1
  fi
done
if grep '^exit status ' "$work/native.out" | grep -qvx 'exit status 0'; then
  echo "the native runs did not all succeed" >&2
  failed=1
fi
# The same names, the same bytes: a file under a garbled name shows here.
if ! diff -r "$work/native" "$work/windows" >&2; then
  echo "the files written differ" >&2
  failed=1
fi
exit $failed
