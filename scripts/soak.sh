#!/usr/bin/env bash
# The soak: a long headless game, every level played with its route from assets/routes/
# (--route-dir), level after level, from an empty data folder.
#  1. Under the address, leak and undefined-behaviour sanitizers (build/sanitize, made
#     by `SANITIZE=1 ./test.sh`): the run ends with status 0 and nothing is reported.
#  2. In the release build (./play.sh): the resident memory at the end is within 10%
#     of the memory after the first level.
# Usage: scripts/soak.sh [GAME_SECONDS]   (default 3600: an hour of game time)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-3600}"
sanitized="$root/build/sanitize/app/hotel"
if [ ! -x "$sanitized" ]; then
  echo "soak: $sanitized is missing; run SANITIZE=1 ./test.sh first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Plays the game with one executable; fails on a bad status or any complaint.
play() {
  local name="$1"
  shift
  mkdir "$work/$name"
  local start=$SECONDS status=0
  "$@" --assets "$root/assets" --data-dir "$work/$name" --seconds "$seconds" --route-dir "$root/assets/routes" \
    >"$work/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || grep -qE 'Sanitizer|runtime error:|^Error: |^Warning: ' "$work/$name.log"; then
    grep -E 'Sanitizer|runtime error:|^Error: |^Warning: ' "$work/$name.log" | head -20 >&2 || true
    tail -40 "$work/$name.log" >&2
    echo "soak: the $name run failed (status $status)" >&2
    exit 1
  fi
  local changes
  changes=$(grep -c ' loaded: ' "$work/$name.log" || true)
  echo "soak: $name: $seconds s of game time in $((SECONDS - start)) s, $changes levels loaded;" \
    "$(grep -E '^Level [0-9]+ \(' "$work/$name.log")"
  # With routes for more than the first level, the soak must change levels.
  if [ "$(ls "$root"/assets/routes/*.txt | wc -l)" -gt 1 ] && [ "$changes" -lt 2 ]; then
    echo "soak: the $name run never left the first level" >&2
    exit 1
  fi
}

ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}" play sanitized "$sanitized"

"$root/play.sh" --help >/dev/null  # builds the release executable
play release "$root/build/release/app/hotel"
memory=$(grep -E '^Resident memory: ' "$work/release.log")
echo "soak: $memory"
if [[ "$memory" =~ ([0-9]+)\ KiB\ after\ the\ first\ level,\ ([0-9]+)\ KiB\ at\ the\ end ]]; then
  first=${BASH_REMATCH[1]}
  end=${BASH_REMATCH[2]}
  if [ $((end * 10)) -gt $((first * 11)) ]; then
    echo "soak: the resident memory grew by more than 10% after the first level" >&2
    exit 1
  fi
else
  echo "soak: no memory after the first level (its route never ended)" >&2
  exit 1
fi
