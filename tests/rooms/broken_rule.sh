#!/usr/bin/env bash
# The room check must fail on a broken rule: a small tree under the real
# table, whose import/ includes export/, must be refused with that line named.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/docs" "$tree/import" "$tree/export"
cp "$source_dir/docs/layout.md" "$tree/docs/"
printf '#include "import/reader.h"\n#include "host/scene.h"\n' >"$tree/import/kept.cpp"
printf '#include <vector>\n\n#include "export/writer.h"\n' >"$tree/import/broken.cpp"
printf '#include "export/writer.h"\n' >"$tree/export/writer.cpp"
printed=$(python3 "$here/check_rooms.py" "$tree"); status=$?
echo "$printed"
[[ $status -eq 1 ]] || { echo "FAIL: exit $status, not 1"; exit 1; }
grep -qx 'import/broken.cpp:3: import/ may not include "export/writer.h"' <<<"$printed" ||
  { echo "FAIL: the broken include is not named"; exit 1; }
[[ $(grep -c 'may not include' <<<"$printed") -eq 1 ]] || { echo "FAIL: more than the one"; exit 1; }
# And the same tree with the rule kept passes.
rm "$tree/import/broken.cpp"
python3 "$here/check_rooms.py" "$tree" || { echo "FAIL: a tree that keeps the rules is refused"; exit 1; }
echo "ok"
