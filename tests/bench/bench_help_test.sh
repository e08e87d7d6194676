#!/usr/bin/env bash
# The benchmark's options are there to read before anything runs:
# scripts/bench --help prints them without configuring, building or fetching
# anything (stand-ins for every tool the script would start record any call),
# the benchmark program's own --help lists them before Google Benchmark's,
# and both state the same default size cap.
# Usage: bench_help_test.sh SOURCE_DIR BENCHMARK_PROGRAM
set -euo pipefail
source_dir=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tools/failures.sh"

# -- 1. The program's --help: its own options, then Google Benchmark's.
status=0
"$program" --help >"$work/program" 2>&1 || status=$?
((status == 0)) || fail "pelx_vs_fftw --help: status $status"
for text in '--peer=debian|full' '--full-peer-module=PATH' 'PELX_BENCH_MAX_POINTS=N' 'QRX_DEBUG_CPU_TYPE=N' \
  '--benchmark_filter='; do
  grep -qF -- "$text" "$work/program" || fail "pelx_vs_fftw --help does not mention $text"
done
program_cap=$(sed -n 's/.*PELX_BENCH_MAX_POINTS=N.*(default \([0-9]*\).*/\1/p' "$work/program")
[[ -n $program_cap ]] || fail "pelx_vs_fftw --help states no default for PELX_BENCH_MAX_POINTS"

# -- 2. scripts/bench --help with stand-ins for the tools it would start.
mkdir -p "$work/bin"
for tool in cmake ninja make apt-get apt sudo g++ cc c++ pkg-config; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$tool" "$work/calls" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
for option in --help -h; do
  status=0
  PATH="$work/bin:$PATH" "$source_dir/scripts/bench" "$option" >"$work/script" 2>&1 || status=$?
  ((status == 0)) || fail "scripts/bench $option: status $status"
  for text in '--peer debian|full' '--level N' 'PELX_BENCH_MAX_POINTS=N' '--benchmark_filter='; do
    grep -qF -- "$text" "$work/script" || fail "scripts/bench $option does not mention $text"
  done
done
[[ ! -s $work/calls ]] || fail "scripts/bench --help started: $(cat "$work/calls")"
script_cap=$(sed -n 's/.*(default \([0-9]*\) = 2^.*/\1/p' "$work/script")
[[ $script_cap == "$program_cap" ]] ||
  fail "scripts/bench --help says the cap defaults to '$script_cap', the program says '$program_cap'"

((failures == 0)) || exit 1
echo "bench help: both texts list the options; the script ran nothing; cap $program_cap in both"
