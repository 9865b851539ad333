#!/usr/bin/env bash
# A broken objdump for testing the DLL check: the real one (COB_REAL_OBJDUMP)
# with the import table's DLL names left out. The check handed it must fail.
set -o pipefail
"$COB_REAL_OBJDUMP" "$@" | sed '/DLL Name:/d'
