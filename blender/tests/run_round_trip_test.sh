#!/usr/bin/env bash
# Runs round_trip_test.py in Debian's Blender, headless, with a Blender
# user folder of its own and the add-on zip made afresh from blender/
# carrying COBTOOL and the plug-in beside it, in a scratch folder (kept
# and named when COB_KEEP_WORK is set).
#
# usage: run_round_trip_test.sh COBTOOL
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cobtool=$(realpath "$1")

source "$here/scratch_home.sh"
bash "$here/../make_zip.sh" "$work/io_scene_cob.zip" "$(dirname "$cobtool")"
blender -b --factory-startup --python-exit-code 1 --python "$here/round_trip_test.py" -- \
  "$work/io_scene_cob.zip" "$cobtool" "$work"
