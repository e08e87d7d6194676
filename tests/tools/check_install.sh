#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds and runs a
# small consumer twice: as a CMake project (find_package(pelx)) and with the
# compiler flags pkg-config gives.
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR CONSUMER_SOURCE_DIR
set -euo pipefail
build=$1
scratch=$2
consumer=$3
prefix="$scratch/prefix"

rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"

# CMake package.
cmake -S "$consumer" -B "$scratch/cmake-consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" > "$scratch/configure.log"
cmake --build "$scratch/cmake-consumer" > "$scratch/build.log"
"$scratch/cmake-consumer/consumer"

# pkg-config.
libdir=$(dirname "$(find "$prefix" -name pelx.pc | head -n 1)")
export PKG_CONFIG_PATH="$libdir"
cc -std=c11 -Wall -Wextra -Werror "$consumer/consumer.c" -o "$scratch/pc-consumer" \
  $(pkg-config --cflags --libs pelx) -Wl,-rpath,"$(pkg-config --variable=libdir pelx)"
"$scratch/pc-consumer"
echo "installed library works through find_package and pkg-config"
