# Shared by the scripts in this directory: source it, don't run it.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PELX_BUILD_DIR:-$repo_root/build}

# True when every tool and library the build and tests need is present.
pelx_have_prerequisites() {
  command -v cmake >/dev/null && command -v ninja >/dev/null && command -v g++ >/dev/null &&
    command -v pkg-config >/dev/null && command -v python3 >/dev/null && command -v objdump >/dev/null &&
    command -v clang-format >/dev/null &&
    pkg-config --exists fftw3 fftw3l libsafec &&
    [[ -f /usr/include/gtest/gtest.h && -f /usr/include/benchmark/benchmark.h ]]
}

pelx_ensure_prerequisites() {
  if ! pelx_have_prerequisites; then
    echo "== installing build prerequisites (scripts/setup)"
    "$repo_root/scripts/setup"
  fi
}

# Configures (once) and builds the given targets, or everything.
pelx_build() {
  if [[ ! -f "$build_dir/build.ninja" ]]; then
    cmake -S "$repo_root" -B "$build_dir" -G Ninja ${PELX_CMAKE_ARGS:-}
  fi
  if (($# > 0)); then
    cmake --build "$build_dir" --target "$@"
  else
    cmake --build "$build_dir"
  fi
}
