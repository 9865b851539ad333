#!/usr/bin/env bash
# Installs the build into a fresh prefix, moves the prefix elsewhere, and
# runs cobtool from there: it must find its plug-in, convert a file, and
# have its man page, README and manual (docs/) in place.
#
# usage: moved_prefix.sh BUILD_DIR FIXTURE.cob
set -euo pipefail

build=$1 fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
prefix=$work/moved

fail() { echo "$*" >&2; exit 1; }
[[ -f $prefix/share/doc/cobfilter/README.md ]] || fail "no README in share/doc/cobfilter/"
[[ -f $prefix/share/doc/cobfilter/docs/cobtool.md ]] || fail "no manual in share/doc/cobfilter/docs/"
gzip -t "$prefix/share/man/man1/cobtool.1.gz" || fail "no man page in share/man/man1/"
zcat "$prefix/share/man/man1/cobtool.1.gz" | grep -q -- 'convert' || fail "the man page lacks the commands"

export COBTOOL_SETTINGS=$work/settings.ini
version=$("$prefix/bin/cobtool" --version) || fail "cobtool --version failed: $version"
grep -qx "plug-in 2.00 \"trueSpace import/export filter\", $prefix/lib/cobfilter/libcobfilter.so" \
  <<<"$version" || fail "the moved cobtool did not load the moved plug-in: $version"

"$prefix/bin/cobtool" convert "$fixture" "$work/converted.cob" --binary
"$prefix/bin/cobtool" info "$work/converted.cob" | grep -q '^objects: [1-9]' ||
  fail "the converted file has no objects"
echo "installed, moved and run from $prefix"
