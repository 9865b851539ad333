#!/usr/bin/env bash
# Builds the page's module (scripts/web.sh, incremental) and checks it in
# headless Chromium against the native cobtool (web_module_test.mjs).
# usage: tests/web/web_module.sh SOURCE_DIR COBTOOL [SAMPLES_DIR]
set -euo pipefail
root=$1 cobtool=$2 samples=${3:-}
bash "$root/scripts/web.sh"
exec node "$root/tests/web/web_module_test.mjs" "$cobtool" "$root/build/web" $samples
