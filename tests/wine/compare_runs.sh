#!/usr/bin/env bash
# Runs one command line with the native program and with its Windows build
# under Wine, and fails unless both give the same exit status, the same
# standard output and error, and byte-identical output files.
#
# usage: compare_runs.sh NATIVE_PROGRAM WINE_RUNNER WINDOWS_PROGRAM ARG...
# An ARG "out:NAME" stands for an output file NAME; each run writes its own
# in its own directory, and the two must be equal byte for byte (or both
# runs write none). Each run
# starts in its own directory, so input files are given by absolute paths.
set -uo pipefail

native=$(realpath -m "$1") runner=$2 windows=$(realpath -m "$3")
shift 3
if [[ ! -x $native ]]; then
  echo "no native program at $native: build the dev preset first" >&2
  exit 1
fi

# Neither run reads the settings of the person running the tests: each
# looks for a settings file in its own empty directory.
export COBTOOL_SETTINGS=settings.ini

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=() outputs=()
for arg in "$@"; do
  if [[ $arg == out:* ]]; then
    outputs+=("${arg#out:}")
    args+=("${arg#out:}")
  else
    args+=("$arg")
  fi
done

mkdir "$work/native" "$work/windows"
(cd "$work/native" && "$native" "${args[@]}") >"$work/native.out" 2>"$work/native.err"
native_status=$?
if [[ $native_status -eq 2 ]]; then
  echo "the native program calls this command line a usage error:" >&2
  cat "$work/native.err" >&2
  exit 1
fi
(cd "$work/windows" && "$runner" "$windows" "${args[@]}") >"$work/windows.out" 2>"$work/windows.err"
windows_status=$?

failed=0
if [[ $native_status -ne $windows_status ]]; then
  echo "exit status: native $native_status, Windows $windows_status" >&2
  cat "$work/windows.err" >&2
  failed=1
fi
if ! diff -u --label native --label Windows "$work/native.out" "$work/windows.out" >&2; then
  failed=1
fi
if ! diff -u --label "native stderr" --label "Windows stderr" "$work/native.err" \
    "$work/windows.err" >&2; then
  failed=1
fi
for name in "${outputs[@]}"; do
  # A run that wrote nothing must be matched by one that wrote nothing.
  [[ ! -e $work/native/$name && ! -e $work/windows/$name ]] && continue
  if ! cmp "$work/native/$name" "$work/windows/$name" >&2; then
    echo "output file $name differs" >&2
    failed=1
  fi
done
exit $failed
