#!/usr/bin/env bash
# Zips the add-on as Blender installs one: the io_scene_cob folder at the
# top of the zip.
# usage: make_zip.sh OUT.zip
set -euo pipefail
out=$(realpath -m "$1")
cd "$(dirname "${BASH_SOURCE[0]}")"
rm -f "$out"
zip -qrX "$out" io_scene_cob -x '*__pycache__*' '*.pyc'
