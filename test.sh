#!/usr/bin/env bash
# Builds everything (tests and benchmarks) and runs every test with ctest.
# SANITIZE=1 builds with the address and undefined-behaviour sanitizers.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
if [ "${SANITIZE:-0}" = "1" ]; then
  build="$root/build/sanitize"
  flags=(-DGAME_SANITIZE=ON)
else
  build="$root/build/debug"
  flags=()
fi
# JOBS limits parallel compile jobs; ccache is used when installed.
jobs="${JOBS:-$(nproc)}"
command -v ccache >/dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "${flags[@]}"
fi
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

# The fuzz targets (fuzz/) build with clang where it is installed; a full run also
# runs each once over its seeds (scripts/fuzz.sh fuzzes for longer).
if command -v clang++ >/dev/null; then
  fuzz="$root/build/fuzz"
  if [ ! -f "$fuzz/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CXX=clang++ cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_FUZZ=ON \
      -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  fi
  cmake --build "$fuzz" -j"$jobs"
  if [ $# -eq 0 ]; then "$root/scripts/fuzz.sh" 0; fi
fi
