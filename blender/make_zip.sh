#!/usr/bin/env bash
# Zips the add-on as Blender installs one: the io_scene_cob folder at the
# top of the zip (its blender_manifest.toml makes it an extension for
# Blender 4.2 and later too), carrying cobtool with its plug-in for each
# system given: LINUX_DIR holds cobtool, its plug-in libcobfilter.so beside
# it or in ../lib/cobfilter/ (a build's or an installed tree's bin/), and
# WINDOWS_DIR cobtool.exe, cobfilter.dll and licences/ (the Windows zip's
# folder). Both go side by side under io_scene_cob/bin/PLATFORM/.
# usage: make_zip.sh OUT.zip [LINUX_DIR [WINDOWS_DIR]]
set -euo pipefail
out=$(realpath -m "$1") linux=${2:-} windows=${3:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -r "$here/io_scene_cob" "$stage/"
bin=$stage/io_scene_cob/bin
if [[ -n $linux ]]; then
  mkdir -p "$bin/linux-x64"
  plugin=$linux/libcobfilter.so
  [[ -f $plugin ]] || plugin=$linux/../lib/cobfilter/libcobfilter.so
  cp "$linux/cobtool" "$plugin" "$bin/linux-x64/"
fi
if [[ -n $windows ]]; then
  mkdir -p "$bin/windows-x64"
  cp "$windows/cobtool.exe" "$windows/cobfilter.dll" "$bin/windows-x64/"
  cp -r "$windows/licences" "$bin/windows-x64/"
fi
rm -f "$out"
(cd "$stage" && zip -qrX "$out" io_scene_cob -x '*__pycache__*' '*.pyc')
