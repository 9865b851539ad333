#!/usr/bin/env bash
# Bundles the page (web/) and its viewer with three.js into build/web/ as
# classic scripts (IIFE), so that it runs opened from a folder as well as
# served: index.html with app.js, embed.html with cob-viewer.js and its
# example model, style.css.
# scripts/web.sh runs it after making the module beside them, cobfilter.js.
# usage: scripts/web_page.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$root/build/web}
mkdir -p "$out"
esbuild=$root/node_modules/.bin/esbuild
for entry in app cob-viewer; do
  "$esbuild" "$root/web/src/$entry.js" --bundle --format=iife --minify --target=es2022 \
    --legal-comments=none --log-level=warning --outfile="$out/$entry.js"
done
cp "$root/web/index.html" "$root/web/embed.html" "$root/web/style.css" "$out/"
# The embedding page's example is the animated fixture.
mkdir -p "$out/example"
cp "$root/tests/fixtures/animated_hand.cob" "$out/example/hand.cob"
