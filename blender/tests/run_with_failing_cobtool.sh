#!/usr/bin/env bash
# The add-on test handed a cobtool that fails every .glb conversion (and
# does all else as the real one): the test must fail, on the imports and on
# the export, and say so.
#
# usage: run_with_failing_cobtool.sh COBTOOL FIXTURES_DIR
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cobtool=$(realpath "$1") fixtures=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/cobtool" <<WRAPPER
#!/usr/bin/env bash
for arg in "\$@"; do
  [[ \$arg == *.glb ]] && { echo "cobtool: cannot convert \$arg" >&2; exit 1; }
done
exec "$cobtool" "\$@"
WRAPPER
chmod +x "$work/cobtool"
# The zip the test makes carries it, with the plug-in beside.
ln -s "$(dirname "$cobtool")/libcobfilter.so" "$work/libcobfilter.so"

bash "$here/run_addon_test.sh" "$work/cobtool" "$fixtures" >"$work/log" 2>&1
status=$?
failed=0
if ((status != 1)); then
  echo "the add-on test exited $status with a cobtool that fails every .glb conversion" >&2
  failed=1
fi
for what in "FAIL demo_cube.cob: imported" "FAIL export: "; do
  grep -q "^$what" "$work/log" || { echo "no '$what' in its output" >&2; failed=1; }
done
((failed)) && grep -E '^(FAIL|ok)|failures$' "$work/log" >&2
exit $failed
