#!/usr/bin/env bash
# The clang side of the fuzz tests (tests/fuzz/CMakeLists.txt).
#
#   fuzz.sh build <source dir> <fuzz build dir> <clang> <clang++>
#       configures (once) and builds the libFuzzer target: the library and the
#       target under AddressSanitizer and UndefinedBehaviorSanitizer, every
#       level (levels 6 and 7 through their emulated build, as the tests
#       run them on machines without AVX-512)
#   fuzz.sh run <fuzz build dir> <corpus dir> <seconds> <QRX_DEBUG_CPU_TYPE value>
#       fuzzes one level for the given time from the corpus; new inputs go to
#       a working corpus in the build dir, a crash reproducer to
#       <fuzz build dir>/artifacts (add it to tests/fuzz/corpus once mended)
set -euo pipefail

case "${1:-}" in
  build)
    source_dir=$2 dir=$3 cc=$4 cxx=$5
    if [[ ! -f "$dir/build.ninja" ]]; then
      # Unoptimised, with line tables only: UndefinedBehaviorSanitizer makes
      # the optimiser the longest part of building the kernels, and the
      # fuzzed shapes are small.
      cmake -S "$source_dir" -B "$dir" -G Ninja \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Fuzz \
        -DCMAKE_C_FLAGS_FUZZ="-O0 -gline-tables-only" -DCMAKE_CXX_FLAGS_FUZZ="-O0 -gline-tables-only" \
        -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=all" \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fno-sanitize-recover=all" \
        -DPELX_SANITIZE=address,undefined -DPELX_FUZZ_TARGET=ON -DPELX_TEST_AVX512=emulated \
        -DPELX_BUILD_BENCHMARKS=OFF -DPELX_BUILD_EXAMPLES=OFF >/dev/null
    fi
    cmake --build "$dir" --target pelx_fuzz
    ;;
  run)
    dir=$2 corpus=$3 seconds=$4 level=$5
    work="$dir/corpus/L$level"
    mkdir -p "$work" "$dir/artifacts"
    export QRX_DEBUG_CPU_TYPE=$level
    export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
    export UBSAN_OPTIONS=print_stacktrace=1
    exec "$dir/tests/fuzz/pelx_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/L$level-" "$work" "$corpus"
    ;;
  *)
    echo "usage: $0 build <source dir> <fuzz build dir> <clang> <clang++> | run <fuzz build dir> <corpus> <seconds> <level>" >&2
    exit 2
    ;;
esac
