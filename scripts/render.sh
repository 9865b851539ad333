#!/usr/bin/env bash
# Renders a glTF file to a PNG with three.js in headless Chromium, from a
# camera that frames the whole scene (scripts/render.mjs; deps.sh installs
# what it needs).
# usage: scripts/render.sh FILE.glb OUT.png [WIDTH HEIGHT]
set -euo pipefail
exec node "$(dirname "${BASH_SOURCE[0]}")/render.mjs" "$@"
