#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan;
# the fuzz preset) and runs all of them at once for SECONDS (60 unless
# given), one process each, on a corpus seeded from make_seeds, the test
# fixtures and the samples (COB_SAMPLES_DIR, ../shared/samples unless set;
# none there fails the run); also runs the growth benchmark of that build.
# Exits non-zero on any finding, which is left in build/fuzz/findings/.
# Further arguments go to every target (for a long campaign: bash
# scripts/fuzz.sh 3600 -fork=2).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
build=build/fuzz

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$(nproc)" >/dev/null ||
  { cmake --build --preset fuzz 2>&1 | tail -20; exit 1; }

"$build/bin/growth_bench" --benchmark_min_time=0.2 || exit 1

seeds=$build/corpus/seeds
rm -rf "$seeds" && mkdir -p "$seeds" "$build/findings"
"$build/bin/make_seeds" "$seeds" || exit 1
find tests/fixtures -type f -exec cp {} "$seeds"/ \;
# The samples are part of the seeds unless COB_SAMPLES_DIR is set empty.
samples=${COB_SAMPLES_DIR-$root/../shared/samples}
if [[ -n $samples ]]; then
  shopt -s nullglob
  found=("$samples"/*.cob "$samples"/*.scn)
  shopt -u nullglob
  if ((${#found[@]} == 0)); then
    echo "no samples in $samples (COB_SAMPLES_DIR= runs without them)" >&2
    exit 1
  fi
  cp "${found[@]}" "$seeds"/
fi

# Every target at once: the minutes run side by side, not one after another.
names=() pids=()
trap 'kill "${pids[@]}" 2>/dev/null; exit 1' INT TERM
for target in "$build"/bin/fuzz_*; do
  name=$(basename "$target")
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  echo "== $name: ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=512 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$@" "$corpus" "$seeds" \
    >"$build/$name.log" 2>&1 &
  names+=("$name") pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[i]}
  if ! wait "${pids[i]}"; then
    tail -40 "$build/$name.log"
    echo "FAILED: $name found something (see $build/findings/)" >&2
    failed=1
  fi
  echo "== $name done: $(grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$name.log" |
    tail -2 | tr '\n' ' ')"
done
exit $failed
