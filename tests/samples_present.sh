#!/usr/bin/env bash
# The real-world samples are part of the test run: fails unless the folder
# holds every file its SHA256SUMS lists, unchanged.
#
# usage: samples_present.sh SAMPLES_DIR
set -uo pipefail
dir=$1
if [[ ! -f $dir/SHA256SUMS ]]; then
  echo "no samples in $dir: put them there, or configure with -DCOB_SAMPLES_DIR= to run without" >&2
  exit 1
fi
cd "$dir" && sha256sum --check --quiet SHA256SUMS
