#!/usr/bin/env bash
# Runs the fuzz targets of build/fuzz (built by ./test.sh where clang is installed),
# each for SECONDS seconds (default 60), seeded with the sample saves and data files.
# SECONDS=0 runs each target once over its seeds. Exits non-zero when a target finds
# anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build/fuzz/fuzz"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() {
  local target="$1"
  shift
  mkdir -p "$work/$target"
  local limit=(-max_total_time="$seconds")
  [ "$seconds" = "0" ] && limit=(-runs=0)
  echo "Fuzzing $target (${seconds}s)"
  # New inputs go to the work folder, never into the seeds; findings go there too.
  (cd "$work" && "$build/$target" "${limit[@]}" -timeout=10 -print_final_stats=1 "$work/$target" "$@" \
    > "$work/$target.log" 2>&1) || {
    tail -n 60 "$work/$target.log"
    echo "$target found a fault"
    exit 1
  }
  grep -E "^(Done|stat::number_of_executed_units)" "$work/$target.log" || true
}
run save_store_fuzz "$root/fuzz/seeds/saves"
run data_file_fuzz "$root/assets"
