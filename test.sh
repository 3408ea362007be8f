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
