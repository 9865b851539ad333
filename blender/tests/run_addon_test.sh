#!/usr/bin/env bash
# Runs addon_test.py in Debian's Blender, headless, with a Blender user
# folder of its own: cobtool is the given one, and the files are the
# bundled fixtures and the samples in SAMPLES_DIR (which must exist when
# given). The add-on zip is COB_ADDON_ZIP when set, else made afresh from
# blender/ carrying COBTOOL and the plug-in beside it.
#
# usage: run_addon_test.sh COBTOOL FIXTURES_DIR [SAMPLES_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cobtool=$(realpath "$1") fixtures=$2 samples=${3:-}

source "$here/scratch_home.sh"
addon_zip=${COB_ADDON_ZIP:-$work/io_scene_cob.zip}
[[ -n ${COB_ADDON_ZIP:-} ]] || bash "$here/../make_zip.sh" "$addon_zip" "$(dirname "$cobtool")"

files=("$fixtures"/demo_cube.cob "$fixtures"/animated_hand.cob "$fixtures"/animated_hand_25fps.cob "$fixtures"/lights_cameras.scn)
if [[ -n $samples ]]; then
  [[ -d $samples ]] || { echo "no samples folder $samples" >&2; exit 1; }
  shopt -s nullglob
  files+=("$samples"/*.cob "$samples"/*.scn)
fi
blender -b --factory-startup --python-exit-code 1 --python "$here/addon_test.py" -- \
  "$addon_zip" "$cobtool" "$work" "${files[@]}"
