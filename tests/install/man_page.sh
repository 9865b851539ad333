#!/usr/bin/env bash
# The man page the build made: it names no folder of the machine that built
# it, every build makes the same bytes, and read with man its synopsis has
# one usage line a line and its EXAMPLES section is there.
#
# usage: man_page.sh BUILD_DIR SOURCE_DIR MAN_PAGE_PROGRAM
set -euo pipefail

build=$1 source=$2 program=$3
page=$build/man/cobtool.1.gz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

gzip -t "$page" || fail "no man page at $page"
zcat "$page" >"$work/cobtool.1"
for folder in "$build" "$source" "$(cd "$build" && pwd -P)"; do
  if grep -qF "$folder" "$work/cobtool.1"; then fail "the man page names $folder"; fi
done
"$program" "$work/again.1" || fail "cobtool_man_page failed"
cmp -s "$work/cobtool.1" "$work/again.1" || fail "a second run made other bytes"
gzip -9nc "$work/again.1" | cmp -s - "$page" || fail "the compressed page holds more than its text"

MANWIDTH=200 man -l "$work/cobtool.1" 2>/dev/null >"$work/read" || fail "man cannot read the page"
sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' "$work/read" | sed '1d;$d;/^$/d' >"$work/synopsis"
lines=$(wc -l <"$work/synopsis")
[[ $lines -ge 8 ]] || fail "the synopsis has $lines lines"
if grep -v '^ *cobtool ' "$work/synopsis"; then fail "a synopsis line does not start with cobtool"; fi
if grep -E 'cobtool .* cobtool ' "$work/synopsis"; then fail "synopsis lines run together"; fi
grep -q '^EXAMPLES$' "$work/read" || fail "no EXAMPLES section"
grep -q '^ *cobtool convert ' <(sed -n '/^EXAMPLES$/,$p' "$work/read") || fail "EXAMPLES lacks convert"
