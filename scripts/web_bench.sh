#!/usr/bin/env bash
# The page's module against native cobtool on the 1M-quad grid of the
# benchmarks' generator, in both forms as scripts/bench.sh makes them:
# scripts/web_bench.mjs prints the times, the memory and the module's size.
# usage: scripts/web_bench.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/deps.sh bench || exit 1
cmake --preset bench >/dev/null
cmake --build --preset bench -j3 --target cobtool cobfilter cob_write_grid >/dev/null
bash scripts/web.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for form in binary ascii; do
  build/bench/bin/cob_write_grid "$form" 1000 "$work/grid-$form.cob"
  node scripts/web_bench.mjs build/bench/bin/cobtool build/web "$work/grid-$form.cob" "${1:-3}" ||
    status=1
  rm -f "$work/grid-$form.cob"
done
exit $status
