#!/usr/bin/env bash
# Runs zip_alone_test.py in Debian's Blender, headless, with a Blender user
# folder of its own and no folder on PATH that holds a cobtool: the add-on
# must use the one ADDON_ZIP carries.
#
# usage: run_zip_alone_test.sh ADDON_ZIP FILE
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
addon_zip=$(realpath "$1") sample=$(realpath "$2")
blender=$(command -v blender)

source "$here/scratch_home.sh"
path=
IFS=: read -ra folders <<<"$PATH"
for folder in "${folders[@]}"; do
  [[ -e $folder/cobtool ]] || path=${path:+$path:}$folder
done
PATH=$path "$blender" -b --factory-startup --python-exit-code 1 \
  --python "$here/zip_alone_test.py" -- "$addon_zip" "$sample"
