# Shared by the scripts in this directory: source it, don't run it.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${PELX_BUILD_DIR:-$repo_root/build}

# True when what the library and the examples need is present.
pelx_have_demo_prerequisites() {
  command -v cmake >/dev/null && command -v ninja >/dev/null && command -v c++ >/dev/null &&
    command -v cc >/dev/null && command -v pkg-config >/dev/null && command -v python3 >/dev/null &&
    pkg-config --exists libsafec
}

# True when every tool and library the build, the tests and the benchmark need
# is present.
pelx_have_prerequisites() {
  pelx_have_demo_prerequisites && command -v g++ >/dev/null && command -v objdump >/dev/null &&
    command -v clang-format >/dev/null &&
    pkg-config --exists fftw3 fftw3l &&
    [[ -f /usr/include/gtest/gtest.h && -f /usr/include/benchmark/benchmark.h ]]
}

# pelx_ensure_prerequisites [demo]: installs what is missing (scripts/setup).
pelx_ensure_prerequisites() {
  if [[ ${1:-} == demo ]]; then
    pelx_have_demo_prerequisites && return 0
  else
    pelx_have_prerequisites && return 0
  fi
  echo "== installing build prerequisites (scripts/setup${1:+ $1})"
  "$repo_root/scripts/setup" "$@"
}

# pelx_configure <cmake options...>: configures the build directory, or
# reconfigures it when it was configured with other values of these options
# (scripts/demo leaves the tests and the benchmark out, scripts/test puts them
# back into the same directory). PELX_CMAKE_ARGS come last and win.
pelx_configure() {
  local cache=$build_dir/CMakeCache.txt option name value
  if [[ -f "$build_dir/build.ninja" && -f $cache ]]; then
    local stale=0
    for option in "$@"; do
      [[ $option == -D*=* ]] || continue
      name=${option#-D}
      value=${name#*=}
      name=${name%%=*}
      name=${name%%:*}
      grep -Eq "^$name(:[A-Z]+)?=$value\$" "$cache" || stale=1
    done
    ((stale)) || return 0
  fi
  cmake -S "$repo_root" -B "$build_dir" -G Ninja "$@" ${PELX_CMAKE_ARGS:-}
}

# pelx_build <targets...>: builds the given targets, or everything.
pelx_build() {
  if (($# > 0)); then
    cmake --build "$build_dir" --target "$@"
  else
    cmake --build "$build_dir"
  fi
}
