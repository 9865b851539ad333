#!/usr/bin/env bash
# scripts/test.sh runs its parts side by side: every failing step must
# still fail the run and be named, and a part that waits on a failed one
# must not run. Runs the real test.sh in a scratch tree where cmake, ctest,
# Wine, deps.sh, package.sh and fuzz.sh are stand-ins that fail on demand.
#
# usage: test_run_failures.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/repo/scripts" "$work/repo/cmake" "$work/bin"
cp "$source_dir/scripts/test.sh" "$work/repo/scripts/"
echo 'exit 0' >"$work/repo/scripts/deps.sh"
printf 'start_private_display() { return 0; }\nstop_private_display() { :; }\n' \
  >"$work/repo/scripts/display.sh"
echo 'echo package; exit "${FAIL_PACKAGE:-0}"' >"$work/repo/scripts/package.sh"
echo 'echo fuzz; exit "${FAIL_FUZZ:-0}"' >"$work/repo/scripts/fuzz.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/repo/cmake/wine-run"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/wineserver"
# cmake and ctest fail when their arguments hold FAIL_CMAKE or FAIL_CTEST.
for tool in cmake ctest; do
  cat >"$work/bin/$tool" <<STANDIN
#!/usr/bin/env bash
echo "$tool \$*" >>"$work/ran"
fail=FAIL_${tool^^}
[[ -n \${!fail:-} && "\$*" == *"\${!fail}"* ]] && exit 1
exit 0
STANDIN
done
chmod +x "$work/repo/cmake/wine-run" "$work/bin"/*

failures=0
# case: environment (;-parted) | exit status | the FAILED lines (;-parted,
# patterns) | a command that must not run
cases=(
  "|0||"
  "FAIL_CTEST=--preset win32|1|ctest --preset win32 --parallel *|"
  "FAIL_CTEST=--preset dev|1|ctest --preset dev --parallel *|"
  "FAIL_CMAKE=--build --preset dev|1|cmake --build --preset dev -j *|ctest --preset"
  "FAIL_CMAKE=--build --preset win32|1|cmake --build --preset win32 -j *|ctest --preset win32"
  "FAIL_PACKAGE=1;FAIL_FUZZ=1|1|bash scripts/fuzz.sh 60;bash scripts/package.sh|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r environment expected_status expected_failed must_not_run <<<"$case"
  IFS=';' read -r -a assignments <<<"$environment"
  rm -f "$work/ran"
  status=0
  (cd "$work/repo" && env "${assignments[@]}" PATH="$work/bin:$PATH" bash scripts/test.sh) \
    >"$work/out" 2>&1 || status=$?
  failed=$(grep '^FAILED: ' "$work/out" | sed 's/^FAILED: //' | paste -sd ';' || true)
  ok=1
  [[ $status == "$expected_status" ]] || ok=0
  # shellcheck disable=SC2053
  [[ $failed == $expected_failed ]] || ok=0
  if [[ -n $must_not_run ]] && grep -q -- "$must_not_run" "$work/ran"; then ok=0; fi
  if ((ok)); then
    echo "ok: ${environment:-nothing fails}"
  else
    echo "FAIL: $environment: status $status (want $expected_status), FAILED '$failed' (want '$expected_failed')"
    cat "$work/out"
    failures=1
  fi
done
exit $failures
