#!/usr/bin/env bash
# What scripts/demo builds: it configures a build directory with the tests and
# the benchmark off, and that build holds the library and the examples only.
# The check configures a fresh directory with the options scripts/demo passes
# and reads ninja's list of what its default target builds (nothing is
# compiled): nothing of the tests or the benchmark, the library and every
# example program.
# Usage: check_demo_build.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "${BASH_SOURCE[0]}")/failures.sh"

# The options scripts/demo configures with, as it passes them.
options=$(sed -n 's/^pelx_configure //p' "$source_dir/scripts/demo")
for option in -DPELX_BUILD_TESTS=OFF -DPELX_BUILD_BENCHMARKS=OFF -DPELX_BUILD_EXAMPLES=ON; do
  [[ " $options " == *" $option "* ]] || fail "scripts/demo does not configure with $option (it passes: $options)"
done
# shellcheck disable=SC2086 # the options are words
cmake -S "$source_dir" -B "$work/build" -G Ninja $options >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configuring with the demo's options failed"; exit 1; }
# Every file the default target builds, with its rule ("path: rule").
ninja -C "$work/build" -t targets all >"$work/targets" 2>&1 || { cat "$work/targets"; fail "ninja -t targets failed"; exit 1; }

if grep -E '^(tests|bench)/' "$work/targets" >"$work/extra"; then
  fail "the demo build builds files of the tests or the benchmark, e.g.: $(head -3 "$work/extra")"
fi
grep -qE '^src/libpelx\.so[.0-9]*: CXX_SHARED_LIBRARY_LINKER' "$work/targets" || fail "the demo build does not link libpelx.so"
for example in "$source_dir"/examples/*.c; do
  name=$(basename "$example" .c)
  grep -qE "^examples/$name: C_EXECUTABLE_LINKER" "$work/targets" || fail "the demo build does not link examples/$name"
done

((failures == 0)) || exit 1
echo "demo build: $(grep -cE ': C(XX)?_COMPILER' "$work/targets") compile steps, the library and the" \
  "$(find "$source_dir/examples" -name '*.c' | wc -l) examples, nothing of the tests or the benchmark"
rm -rf "$work"
