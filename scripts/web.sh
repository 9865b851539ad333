#!/usr/bin/env bash
# Builds the browser's cobtool (the wasm preset) and bundles the page's
# scripts into build/web/ with esbuild, for any static server or a folder:
#   build/web/cobfilter.js  the module (window.cobfilter), the worker and the
#                           wasm inlined in it
#   build/web/index.html    the page, with app.js, style.css
#   build/web/embed.html    a page embedding the viewer, cob-viewer.js
# deps.sh installs what it needs.
# usage: scripts/web.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
out=build/web
parts=build/web-parts
esbuild=node_modules/.bin/esbuild

bash scripts/glu_source.sh build/glu-source
cmake --preset wasm >/dev/null
# Debian's emscripten runs its JavaScript tools with Debian's node packages.
NODE_PATH=/usr/share/nodejs cmake --build build/wasm -j3 --target cobtool >/dev/null

mkdir -p "$out" "$parts"
# The worker, then the module with the worker's code in it as text: a page
# from a folder can start a worker only from a Blob.
"$esbuild" web/src/worker.js --bundle --format=iife --minify --log-level=warning \
  --alias:cobtool-wasm=./build/wasm/bin/cobtool.js --outfile="$parts/worker.txt"
module_options=(--bundle --format=iife --minify --log-level=warning --loader:.txt=text
                "--alias:cobfilter-worker-source=./$parts/worker.txt")
"$esbuild" web/src/cobfilter_global.js "${module_options[@]}" --outfile="$out/cobfilter.js"

# The page and the embeddable viewer beside the module.
bash scripts/web_page.sh "$out"
