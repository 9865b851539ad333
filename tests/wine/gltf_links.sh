#!/usr/bin/env bash
# cobtool.exe reads only files whose real place is inside the glTF file's
# folder: a buffer through a link on a folder of its path, or on the file,
# leading out is refused (exit 1, nothing written, none of its bytes said);
# a link that stays inside is followed.
#
# usage: gltf_links.sh WINE_RUNNER WINDOWS_PROGRAM
set -uo pipefail

runner=$1 windows=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=$work/settings.ini

mkdir -p "$work/in" "$work/outside"
# One triangle: three float positions (the second vertex at x = 1, the
# third at y = 1) and three 16-bit indices, 44 bytes.
printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x80\x3f\0\0\0\0\0\0\x01\0\x02\0\0\0' \
  >"$work/in/real.bin"
printf 'SECRET-BYTES-OUTSIDE%24s' '' >"$work/outside/buf.bin"
ln -s ../outside "$work/in/sub"
ln -s ../outside/buf.bin "$work/in/out.bin"
ln -s real.bin "$work/in/inner.bin"

failed=0
convert() {  # URI, expected exit status
  sed "s|URI|$1|" >"$work/in/m.gltf" <<'JSON'
{"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{"name": "T", "mesh": 0}],
 "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                "min": [0, 0, 0], "max": [1, 1, 0]},
               {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                 {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
 "buffers": [{"byteLength": 44, "uri": "URI"}]}
JSON
  rm -f "$work/in/out.cob"
  (cd "$work/in" && "$runner" "$windows" convert m.gltf out.cob) >"$work/out" 2>"$work/err"
  local status=$?
  if ((status != $2)) || grep -q SECRET "$work/err" "$work/out" ||
    { (($2 != 0)) && [[ -e $work/in/out.cob ]]; }; then
    echo "$1: exit $status, expected $2:" >&2
    cat "$work/out" "$work/err" >&2
    failed=1
  fi
}
convert sub/buf.bin 1
convert out.bin 1
convert inner.bin 0
convert real.bin 0
exit $failed
