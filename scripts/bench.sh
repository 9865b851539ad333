#!/usr/bin/env bash
# Times cobtool as whole processes on textured grids of about 1k, 10k, 100k
# and 1M quads in both forms (the benchmarks' own generator), and prints
# tables: each case's median of 5 runs beside a floor timed in the same runs
# on the same file, in wall time and in CPU time (user + sys of all the
# process's threads), peak memory (/usr/bin/time) against the file's size (for
# the .glb conversions the size of the .glb written), and the goals; exits
# 1 when any goal is missed (a "met" of no), after the tables. The machines
# are shared and noisy: read the ratios, not the times.
#
# usage: scripts/bench.sh [RUNS]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
runs=${1:-5}

bash scripts/deps.sh bench || exit 1
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
bin=$root/build/bench/bin
cobtool=$bin/cobtool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: seconds of wall and of CPU time (user + sys, every thread) and peak
# kilobytes, into the arrays times, cpus and kb. bash times the command inside
# /usr/bin/time, the wall to the microsecond and the CPU to the millisecond
# (the time's own 10 ms steps would make cat of a 50 MB file 0 or 0.01 s), so
# neither counts the other's start.
time_once() {
  # shellcheck disable=SC2016
  /usr/bin/time -f %M -o "$work/peak" bash -c 'TIMEFORMAT="%3U %3S"; start=$EPOCHREALTIME
      time "$@" >/dev/null 2>"$0"; status=$?; echo "$start $EPOCHREALTIME" >&3; exit $status' \
    "$work/stderr" "$@" \
    2>"$work/cpu" 3>"$work/wall" || { cat "$work/stderr" >&2; exit 1; }
  local start end user sys
  read -r start end <"$work/wall"
  read -r user sys <"$work/cpu"
  times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')")
  cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
  kb+=("$(tail -n 1 "$work/peak")")
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Times each command line of a group in turn, runs times over, so that each
# sees the same moments of the machine; the medians go to median_time[i],
# median_cpu[i] and median_kb[i] in the order given. Command lines are
# strings, split on blanks.
time_group() {
  local -a lines=("$@")
  local -A all_times=() all_cpus=() all_kb=()
  local run i
  for ((run = 0; run < runs; ++run)); do
    for i in "${!lines[@]}"; do
      times=() cpus=() kb=()
      # shellcheck disable=SC2086
      time_once ${lines[i]}
      all_times[$i]+="${times[0]} "
      all_cpus[$i]+="${cpus[0]} "
      all_kb[$i]+="${kb[0]} "
    done
  done
  median_time=() median_cpu=() median_kb=()
  for i in "${!lines[@]}"; do
    # shellcheck disable=SC2086
    median_time[i]=$(median ${all_times[$i]})
    # shellcheck disable=SC2086
    median_cpu[i]=$(median ${all_cpus[$i]})
    # shellcheck disable=SC2086
    median_kb[i]=$(median ${all_kb[$i]})
  done
}

# a / b, for the ratios of the tables.
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

declare -A faces=([32]=1024 [100]=10000 [316]=99856 [599]=358801 [1000]=1000000)
sides=(32 100 316 1000)
for side in "${sides[@]}"; do
  for form in binary ascii; do "$bin/cob_write_grid" "$form" "$side" "$work/$form-$side.cob"; done
done
"$bin/cob_write_grid" ascii 599 "$work/ascii-599.cob"
size_of() { stat -c %s "$1"; }

rows=()
# case | file MB | floor | floor s | time s | ratio | goal | floor CPU s | CPU s | CPU ratio |
# CPU goal | peak MiB | x file | goal | met
row() {
  rows+=("$(printf '| %s | %.1f | %s | %.4f | %.4f | %.2f | %s | %.3f | %.3f | %.2f | %s | %.1f | %.2f | %s | %s |' "$@")")
}
verdict() {  # ratio goal-ratio memory-ratio memory-goal [cpu-ratio cpu-goal]
  awk -v r="$1" -v g="$2" -v m="$3" -v mg="$4" -v c="${5:-0}" -v cg="${6:-}" \
    'BEGIN { ok = (g == "" || r <= g) && (mg == "" || m <= mg) && (cg == "" || c <= cg)
             print ok ? "yes" : "**no**" }'
}

# info against cat, every size and form; info of the 1k grid in the same
# runs is the fixed cost taken off for the cost per face.
declare -A info_time
for form in binary ascii; do
  list=("$form-1000" "$form-316" "$form-100" "$form-32")
  [[ $form == ascii ]] && list=(ascii-599 "${list[@]}")
  for name in "${list[@]}"; do
    file=$work/$name.cob
    time_group "cat $file" "$cobtool info $file" "$cobtool info $work/$form-32.cob"
    info_time[$name]=${median_time[1]}
    info_time[$name-fixed]=${median_time[2]}
    bytes=$(size_of "$file")
    ratio=$(ratio_of "${median_time[1]}" "${median_time[0]}")
    cpu_ratio=$(ratio_of "${median_cpu[1]}" "${median_cpu[0]}")
    memory=$(awk -v k="${median_kb[1]}" -v b="$bytes" 'BEGIN { print k * 1024 / b }')
    goal="" cpu_goal="" memory_goal=""
    [[ $name == binary-1000 ]] && goal=2 memory_goal=1.3
    [[ $name == ascii-599 ]] && goal=2 cpu_goal=4 memory_goal=0.75
    side=${name#*-}
    row "info $form ${faces[$side]} faces" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "cat" \
      "${median_time[0]}" "${median_time[1]}" "$ratio" "${goal:+≤ $goal}" \
      "${median_cpu[0]}" "${median_cpu[1]}" "$cpu_ratio" "${cpu_goal:+≤ $cpu_goal}" \
      "$(awk -v k="${median_kb[1]}" 'BEGIN { print k / 1024 }')" "$memory" \
      "${memory_goal:+≤ $memory_goal}" \
      "$(verdict "$ratio" "$goal" "$memory" "$memory_goal" "$cpu_ratio" "$cpu_goal")"
  done
done

# convert of the 1M grids to either form, against info of its input and of
# its output, timed in the same runs.
for from in binary ascii; do
  for to in binary ascii; do
    input=$work/$from-1000.cob output=$work/out-$to.cob
    "$cobtool" convert "$input" "$output" "--$to" >/dev/null
    time_group "$cobtool convert $input $output --$to" "$cobtool info $input" "$cobtool info $output"
    floor=$(awk -v a="${median_time[1]}" -v b="${median_time[2]}" 'BEGIN { print a + b }')
    ratio=$(awk -v a="${median_time[0]}" -v f="$floor" 'BEGIN { print a / f }')
    cpu_floor=$(awk -v a="${median_cpu[1]}" -v b="${median_cpu[2]}" 'BEGIN { print a + b }')
    binary_bytes=$(size_of "$work/binary-1000.cob")
    memory=$(awk -v k="${median_kb[0]}" -v b="$binary_bytes" 'BEGIN { print k * 1024 / b }')
    row "convert $from→$to 1000000 faces" "$(awk -v b="$(size_of "$input")" 'BEGIN { print b / 1e6 }')" \
      "info in + out" "$floor" "${median_time[0]}" "$ratio" "≤ 1.2" \
      "$cpu_floor" "${median_cpu[0]}" "$(ratio_of "${median_cpu[0]}" "$cpu_floor")" "" \
      "$(awk -v k="${median_kb[0]}" 'BEGIN { print k / 1024 }')" "$memory" "≤ 2 (binary)" \
      "$(verdict "$ratio" 1.2 "$memory" 2)"
  done
done

# glTF conversion to .glb against info of the same input, timed in the same
# runs: wall time, CPU time (user + sys over all threads, from an inner
# /usr/bin/time that appends it to a file of its own) and the peak. The
# inputs: the welded 1M grids of either form, the binary 1M grid whose faces
# take four materials in turn, and 20,000 animated groups (the hostile f10
# generator beside this tree, when it is there). Goals: wall ≤ 8 times
# info on the welded grids, CPU ≤ 15 times info's on the four-material
# grid; peak ≤ 1.5 times the .glb of a grid, ≤ 2 times info's peak plus 2
# times the .glb plus 50 MiB of the groups.
"$bin/cob_write_grid" binary 1000 "$work/binary-1000-4m.cob" 4
hostile=$root/../shared/hostile
gltf_inputs=(binary-1000 ascii-1000 binary-1000-4m)
if [[ -f $hostile/f10.py ]]; then
  PYTHONPATH=$hostile python3 "$hostile/f10.py" 20000 >"$work/groups-20000.cob"
  gltf_inputs+=(groups-20000)
fi
# shellcheck disable=SC2046
cpu_median() { median $(awk '{ print $1 + $2 }' "$1"); }
gltf_rows=()
for name in "${gltf_inputs[@]}"; do
  input=$work/$name.cob output=$work/out-$name.glb
  rm -f "$work/cpu-convert" "$work/cpu-info"
  time_group "/usr/bin/time -f %U_%S -a -o $work/cpu-convert $cobtool convert $input $output" \
    "/usr/bin/time -f %U_%S -a -o $work/cpu-info $cobtool info $input"
  sed -i 's/_/ /' "$work/cpu-convert" "$work/cpu-info"
  convert_cpu=$(cpu_median "$work/cpu-convert") info_cpu=$(cpu_median "$work/cpu-info")
  glb_bytes=$(size_of "$output")
  ratio=$(awk -v a="${median_time[0]}" -v b="${median_time[1]}" 'BEGIN { print a / b }')
  cpu_ratio=$(awk -v a="$convert_cpu" -v b="$info_cpu" 'BEGIN { print (b > 0 ? a / b : 0) }')
  peak=$(awk -v k="${median_kb[0]}" 'BEGIN { print k / 1024 }')
  wall_goal="" cpu_goal="" label="$name"
  case $name in
    binary-1000 | ascii-1000)
      wall_goal=8 label="${name%-*} 1000000 faces"
      limit=$(awk -v b="$glb_bytes" 'BEGIN { print 1.5 * b / 1048576 }') limit_text="1.5 × .glb" ;;
    binary-1000-4m)
      cpu_goal=15 label="binary 1000000 faces, 4 materials"
      limit=$(awk -v b="$glb_bytes" 'BEGIN { print 1.5 * b / 1048576 }') limit_text="1.5 × .glb" ;;
    groups-20000)
      label="20000 animated groups"
      limit=$(awk -v k="${median_kb[1]}" -v b="$glb_bytes" 'BEGIN { print 2 * k / 1024 + 2 * b / 1048576 + 50 }')
      limit_text="2 × info + 2 × .glb + 50" ;;
  esac
  met=$(awk -v r="$ratio" -v g="$wall_goal" -v c="$cpu_ratio" -v cg="$cpu_goal" -v p="$peak" -v l="$limit" \
    'BEGIN { ok = (g == "" || r <= g) && (cg == "" || c <= cg) && p <= l; print ok ? "yes" : "**no**" }')
  gltf_rows+=("$(printf '| convert %s→glb | %.1f | %.1f | %.4f | %.4f | %.2f | %s | %.3f | %.3f | %.2f | %s | %.1f | %.1f (%s) | %s |' \
    "$label" "$(awk -v b="$(size_of "$input")" 'BEGIN { print b / 1e6 }')" \
    "$(awk -v b="$glb_bytes" 'BEGIN { print b / 1e6 }')" "${median_time[1]}" "${median_time[0]}" \
    "$ratio" "${wall_goal:+≤ $wall_goal}" "$info_cpu" "$convert_cpu" "$cpu_ratio" "${cpu_goal:+≤ $cpu_goal}" \
    "$peak" "$limit" "$limit_text" "$met")")
done

# info -r over a folder of 1,200 small files (ten subfolders of 120) against
# a shell loop of single info runs over the same files, and against the
# same folder run on one thread.
folder=$work/folder
for ((i = 0; i < 1200; ++i)); do
  sub=$folder/part-$((i % 10))
  mkdir -p "$sub"
  if ((i % 2)); then cp tests/fixtures/animated_hand.cob "$sub/hand-$i.cob"; else cp tests/fixtures/demo_cube.cob "$sub/cube-$i.COB"; fi
done
cat >"$work/loop.sh" <<LOOP
find "$folder" -type f -print0 | sort -z | while IFS= read -r -d '' f; do "$cobtool" info --json "\$f"; done
LOOP
time_group "bash $work/loop.sh" "$cobtool info --json -r $folder" "$cobtool info --json -r --jobs 1 $folder"
loop_s=${median_time[0]} folder_s=${median_time[1]} one_core_s=${median_time[2]}
speedup=$(awk -v l="$loop_s" -v f="$folder_s" 'BEGIN { printf "%.1f", l / f }')
folder_rows=("$(printf '| info -r, 1200 files | loop of single runs | %.3f | %.3f | %s | ≥ 10 | %s |' \
  "$loop_s" "$folder_s" "$speedup" "$(awk -v s="$speedup" 'BEGIN { print (s >= 10 ? "yes" : "**no**") }')")")
folder_rows+=("$(printf '| info -r, 1200 files | the same on one thread (--jobs 1) | %.3f | %.3f | %.1f | | |' \
  "$one_core_s" "$folder_s" "$(awk -v o="$one_core_s" -v f="$folder_s" 'BEGIN { print o / f }')")")

# Cost per face of info from 10k to 1M faces: the time beyond info of the
# 1k grid, per face beyond its 1024.
per_face=()
for form in binary ascii; do
  costs=()
  for side in 100 316 1000; do
    costs+=("$(awk -v t="${info_time[$form-$side]}" -v s="${info_time[$form-$side-fixed]}" \
      -v n="${faces[$side]}" -v base="${faces[32]}" 'BEGIN { print (t - s) / (n - base) * 1e9 }')")
  done
  # A cost at or below zero is the noise of a loaded machine: no spread.
  spread=$(printf '%s\n' "${costs[@]}" | awk 'NR == 1 { lo = hi = $1 } { if ($1 < lo) lo = $1; if ($1 > hi) hi = $1 } END { if (lo > 0) printf "%.2f", hi / lo; else print "none" }')
  met=$([[ $spread == none ]] && echo "**no** (noise)" || verdict "$spread" 1.5 0 "")
  per_face+=("$(printf '| info %s, cost per face 10k / 100k / 1M | %.0f / %.0f / %.0f ns | spread %s | ≤ 1.5 | %s |' \
    "$form" "${costs[@]}" "$spread" "$met")")
done

echo "Median of $runs runs; floors timed in the same runs. $(nproc) cores, $(uname -r)."
echo
echo "| case | file MB | floor | floor s | time s | ratio | goal | floor CPU s | CPU s | CPU ratio | CPU goal | peak MiB | × file | goal | met |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "| glTF case | file MB | .glb MB | info s | time s | × info | goal | info CPU s | CPU s | × info CPU | goal | peak MiB | goal MiB | met |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
printf '%s\n' "${gltf_rows[@]}"
echo
echo "| folder | against | against s | folder s | times faster | goal | met |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${folder_rows[@]}"
echo
echo "| cost | ns per face | spread | goal | met |"
echo "|---|---|---|---|---|"
printf '%s\n' "${per_face[@]}"

missed=$(printf '%s\n' "${rows[@]}" "${gltf_rows[@]}" "${folder_rows[@]}" "${per_face[@]}" |
  grep -c -F '**no**' || true)
if ((missed)); then
  echo >&2
  echo "FAILED: $missed goal(s) missed (met: **no** above)" >&2
  exit 1
fi
