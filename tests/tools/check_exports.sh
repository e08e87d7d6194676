#!/usr/bin/env bash
# Checks that a shared library exports exactly the global symbols its linker
# version script lists. Usage: check_exports.sh LIBRARY VERSION_SCRIPT
set -euo pipefail
library=$1
map=$2

# Symbols between "global:" and "local:" in the version script.
expected=$(sed -e 's|/\*.*\*/||g' "$map" |
  awk '/global:/ {on=1; next} /local:/ {on=0} on' |
  tr -d ' \t;' | grep -v '^$' | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort)

if [[ "$expected" != "$actual" ]]; then
  echo "exported symbols of $library differ from $map:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$library exports exactly: $(echo $actual)"
