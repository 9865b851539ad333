#!/usr/bin/env bash
# Unpacks the packages scripts/package.sh wrote and converts a sample with
# what came out of each: the Debian package with dpkg -x, the Windows zip
# under Wine, the Blender add-on zip in Debian's Blender (when installed)
# driving the unpacked Debian cobtool, and alone, with no cobtool on PATH.
#
# usage: unpacked_packages.sh PACKAGES_DIR SAMPLE.cob
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
packages=$(realpath "$1") sample=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export COBTOOL_SETTINGS=$work/settings.ini
fail() { echo "FAIL: $*" >&2; exit 1; }
one() {  # the one file matching a pattern
  local found=("$packages"/$1)
  [[ ${#found[@]} -eq 1 && -f ${found[0]} ]] || fail "no single $1 in $packages"
  echo "${found[0]}"
}

echo "== Debian package"
deb=$(one 'cobfilter_*_amd64.deb')
dpkg -x "$deb" "$work/deb"
[[ -f $work/deb/usr/share/doc/cobfilter/docs/cobtool.md ]] || fail "the .deb lacks the manual (docs/)"
dpkg-deb --control "$deb" "$work/deb-control"
[[ ! -e $work/deb-control/postinst && ! -e $work/deb-control/postrm ]] ||
  fail "the .deb has maintainer scripts (its plug-in folder is private: no ldconfig calls)"
cobtool=$work/deb/usr/bin/cobtool
"$cobtool" --version | grep -qx "plug-in 2.00 \"trueSpace import/export filter\", $work/deb/usr/lib/cobfilter/libcobfilter.so" ||
  fail "the unpacked cobtool does not load the unpacked plug-in"
"$cobtool" convert "$sample" "$work/deb.cob" --binary
"$cobtool" convert "$sample" "$work/deb.glb"
"$cobtool" info "$work/deb.cob" | grep -q '^objects: [1-9]' || fail "the .deb's conversion has no objects"
file "$cobtool" "$work/deb/usr/lib/cobfilter/libcobfilter.so" | grep -q 'not stripped' &&
  fail "the Debian package's binaries are not stripped"

echo "== Windows zip under Wine"
zip=$(one 'cobfilter-*-win32.zip')
unzip -q "$zip" -d "$work/zip"
exe=$(echo "$work"/zip/cobfilter-*-win32/cobtool.exe)
unzipped=$(dirname "$exe")
[[ -f $exe && -f $unzipped/cobfilter.dll && -f $unzipped/README.md && -f $unzipped/docs/cobtool.md ]] ||
  fail "the zip lacks cobtool.exe, cobfilter.dll, the README or the manual (docs/)"
ls "$unzipped"/licences/*.txt >/dev/null || fail "the zip has no licences"
"$root/cmake/wine-run" "$exe" --version | tr -d '\r' | grep -q '^plug-in 2.00 ' ||
  fail "the unzipped cobtool.exe does not load the unzipped DLL"
(cd "$work" && "$root/cmake/wine-run" "$exe" convert "$sample" win32.cob --binary)
(cd "$work" && "$root/cmake/wine-run" "$exe" convert "$sample" win32.glb)
cmp "$work/deb.cob" "$work/win32.cob" || fail "cobtool.exe wrote another .cob than cobtool"
cmp "$work/deb.glb" "$work/win32.glb" || fail "cobtool.exe wrote another .glb than cobtool"

echo "== Blender add-on zip"
addon=$(one 'io_scene_cob.zip')
unzip -Z1 "$addon" >"$work/addon.list"
for file in __init__.py blender_manifest.toml bin/linux-x64/cobtool bin/linux-x64/libcobfilter.so \
            bin/windows-x64/cobtool.exe bin/windows-x64/cobfilter.dll; do
  grep -qx "io_scene_cob/$file" "$work/addon.list" || fail "the add-on zip lacks io_scene_cob/$file"
done
unzip -q "$addon" -d "$work/addon"
"$root/cmake/wine-run" "$work/addon/io_scene_cob/bin/windows-x64/cobtool.exe" --version | tr -d '\r' |
  grep -q '^plug-in 2.00 ' || fail "the add-on's cobtool.exe does not load the DLL beside it"
chmod +x "$work/addon/io_scene_cob/bin/linux-x64/cobtool"
"$work/addon/io_scene_cob/bin/linux-x64/cobtool" --version | grep -q '^plug-in 2.00 ' ||
  fail "the add-on's cobtool does not load the plug-in beside it"
if command -v blender >/dev/null; then
  COB_ADDON_ZIP=$addon bash "$root/blender/tests/run_addon_test.sh" "$cobtool" \
    "$root/tests/fixtures" "$(dirname "$sample")" >"$work/blender.log" 2>&1 ||
    { grep -E '^FAIL' "$work/blender.log" >&2; fail "the add-on failed in Blender"; }
  bash "$root/blender/tests/run_zip_alone_test.sh" "$addon" "$sample" >"$work/zip_alone.log" 2>&1 ||
    { grep -E '^FAIL' "$work/zip_alone.log" >&2; fail "the add-on zip alone failed in Blender"; }
else
  echo "no blender: the add-on zip is checked for its files only"
fi
echo "all three packages unpacked and converted $sample"
