#!/usr/bin/env bash
# Runs every benchmark of the release build: the LZH and LH5 methods beside lhasa, and a
# whole segment-set expansion beside cat. Figures are processor time; the machine should be
# otherwise idle for them to mean much.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/release/bench
for method in lzh lh5; do
  echo "== $method"
  "$bin/methods/method_bench" "$method" "${BENCH_MEGABYTES:-16}"
  echo
done
echo "== segment sets"
"$bin/segment/segment_bench"
echo
echo "== install media beside gzip, cat and lhasa (corpus of this machine's files)"
bench/media/media-bench.sh
