#!/usr/bin/env bash
# Runs check_in_blender.py in Debian's Blender, headless, with a Blender
# user folder and cobtool settings of its own in a scratch folder (kept and
# named when COB_KEEP_WORK is set). Exits 77, which CTest counts as
# skipped, when Blender is not installed or FOLDER is not there.
#
# usage: run_blender_checks.sh BLENDER COBTOOL REFERENCE SCENE_MAKER scene
#        run_blender_checks.sh BLENDER COBTOOL REFERENCE SCENE_MAKER files FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
blender=$1 cobtool=$2 reference=$3 maker=$4 group=$5 folder=${6:-}

if ! command -v "$blender" >/dev/null; then
  echo "Blender is not installed (apt-get install blender python3-numpy); skipped"
  exit 77
fi
if [[ $group == files && ! -d $folder ]]; then
  echo "$folder is not there; skipped"
  exit 77
fi

source "$source_dir/blender/tests/scratch_home.sh"
"$blender" -b --factory-startup --python-exit-code 1 --python "$here/check_in_blender.py" -- \
  "$group" "$(realpath "$cobtool")" "$(realpath "$reference")" "$(realpath "$maker")" \
  "$source_dir" "$work" ${folder:+"$(realpath "$folder")"}
