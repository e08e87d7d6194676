#!/usr/bin/env bash
# Every C and C++ source of the project is formatted as the committed
# .clang-format says. Prints the files that differ (with clang-format's own
# report of the first places) and fails when there is any.
#
#   check_format.sh <project root>
set -euo pipefail
root=${1:?usage: check_format.sh <project root>}
format=$(command -v clang-format || true)
if [[ -z "$format" ]]; then
  echo "check_format: clang-format not found (scripts/setup installs it)" >&2
  exit 2
fi
cd "$root"
mapfile -t files < <(find src include tests examples bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
bad=0
for f in "${files[@]}"; do
  if ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    "$format" --dry-run "$f" 2>&1 | head -6
    bad=$((bad + 1))
  fi
done
echo "${#files[@]} files, $bad not formatted (fix with: clang-format -i FILE)"
((bad == 0))
