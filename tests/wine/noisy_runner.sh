#!/usr/bin/env bash
# A broken Wine runner for testing the comparisons: the program it runs
# says one line more on standard error than it did, with the same exit
# status and output. A comparison handed it must fail.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/../../cmake/wine-run" "$@"
status=$?
echo "cobtool: warning: a line the native build does not write" >&2
exit $status
