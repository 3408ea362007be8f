#!/usr/bin/env bash
# Builds the game and runs it headless on the sample data. Arguments go to the game
# (--help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
build="$root/build/release"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target hotel >/dev/null
exec "$build/app/hotel" --assets "$root/assets" "$@"
