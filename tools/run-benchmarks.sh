#!/usr/bin/env bash
# Runs every benchmark of the release build: the LZH and LH5 methods beside lhasa, and a
# whole segment-set expansion beside cat. Figures are processor time; the machine should be
# otherwise idle for them to mean much. Ends with the size of the 32-bit and 64-bit setup.exe.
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
echo
echo "== setup's peak memory on the example media, with pictures and scripts at the limits"
bench/memory/memory-bench.sh
echo
echo "== setup.exe beside NSIS and an MSI, silent install and uninstall under Wine"
bench/peers/peers.sh

# The size of setup.exe with the full wizard, as the media carry it: symbols stripped (the
# release programs are linked stripped; a copy is stripped here in case a build was not).
# KB is 1024 bytes. The 32-bit program is the one on the media; it should stay within the goal.
echo
echo "== setup.exe size (stripped, full wizard)"
goal_kb=600
for build in win32:i686 win64:x86_64; do
  name=${build%%:*}
  program=build/$name/src/app/setup.exe
  if [ ! -f "$program" ]; then
    echo "$name: $program not built (make bench builds it)"
    continue
  fi
  stripped=$(mktemp)
  "${build##*:}-w64-mingw32-strip" -o "$stripped" "$program"
  bytes=$(stat -c %s "$stripped")
  rm -f "$stripped"
  line=$(awk -v b="$bytes" 'BEGIN { printf "%.1f KB (%d bytes)", b / 1024, b }')
  if [ "$name" = win32 ]; then
    verdict=$(awk -v b="$bytes" -v g="$goal_kb" 'BEGIN { print (b <= g * 1024 ? "within" : "over") }')
    echo "$name setup.exe: $line, goal ${goal_kb} KB: $verdict"
  else
    echo "$name setup.exe: $line"
  fi
done
