#!/bin/sh
# Runs every fuzz target of the fuzz build for a bounded time each.
#   tools/run-fuzzers.sh [SECONDS] [BUILD_DIR]
# A target is an executable fuzz_<name> in BUILD_DIR/fuzz/<name>/. Its seed corpus is
# fuzz/<name>/corpus/ (written first by fuzz_<name>_seeds when that program exists), its
# saved inputs fuzz/<name>/regressions/; new inputs go to BUILD_DIR/corpus/<name>/ and
# crashes, timeouts and leaks to BUILD_DIR/artifacts/<name>/. Copy a crash input into
# fuzz/<name>/regressions/, named after the fault, once it is fixed: the replay tests run it.
set -eu

seconds=${1:-60}
[ -n "$seconds" ] || seconds=60
build=${2:-build/fuzz}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

found=0
failed=0
for dir in fuzz/*/; do
  name=$(basename "$dir")
  target="$build/fuzz/$name/fuzz_$name"
  [ -x "$target" ] || continue
  found=$((found + 1))
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts" "fuzz/$name/corpus"
  if [ -x "$build/fuzz/$name/fuzz_${name}_seeds" ]; then
    "$build/fuzz/$name/fuzz_${name}_seeds" "fuzz/$name/corpus"
  fi
  set -- "$corpus" "fuzz/$name/corpus"
  [ -d "fuzz/$name/regressions" ] && set -- "$@" "fuzz/$name/regressions"
  echo "== fuzz_$name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=4096 \
       -print_final_stats=1 -artifact_prefix="$artifacts/" "$@"; then
    echo "== fuzz_$name FAILED: see $artifacts/"
    failed=$((failed + 1))
  fi
done

if [ "$found" -eq 0 ]; then
  echo "no fuzz targets in $build (build the fuzz preset first)" >&2
  exit 1
fi
[ "$failed" -eq 0 ]
