#!/usr/bin/env bash
# Install media beside the standard tools, on a corpus of real files of this machine.
#
# The corpus (kept in build/bench/corpus for repeatability; delete it to gather a new one):
# about 25 MB of documentation text (/usr/share/doc, plain files) and 25 MB of shared
# libraries (/usr/lib/<arch>), copied. From it the release media tool builds LH5, LZH and
# stored media in segments of 1,440,000 bytes, tar packs it (kept, and packed by gzip -6),
# and the helper wraps the LZH streams as an LHA archive of -lh1- members. Then each row
# times the media tool against the reference, A B A B ... in one run (one warm-up pair, then
# RUNS pairs), and prints medians of processor time (user + system) and the median of the
# pair-by-pair ratio. Two rows set the extracts against tar making the same files (the cost
# of the files and folders themselves). One row extracts stored media of the libraries alone
# (few, large files: the data path without most of the work per file); the last rows
# extract stored media of 64 MB and 256 MB for their peak memory.
#
# Environment: RUNS (default 5), BENCH_DIR (default build/bench), BENCH_TEXT_BYTES and
# BENCH_LIB_BYTES (default 25000000 each; only used when the corpus is gathered).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
tool=$repo/build/release/tools/media/tarnwick-media
helper=$repo/build/release/bench/media/media_bench_helper
dir=${BENCH_DIR:-$repo/build/bench}
runs=${RUNS:-5}
text_bytes=${BENCH_TEXT_BYTES:-25000000}
lib_bytes=${BENCH_LIB_BYTES:-25000000}
for needed in "$tool" "$helper"; do
  [ -x "$needed" ] || { echo "missing $needed: run 'make release' first" >&2; exit 1; }
done
mkdir -p "$dir"
corpus=$dir/corpus

# --- the corpus --------------------------------------------------------------------------
# Copies whole files named on standard input (in that order) below $1 until $2 bytes are
# there, keeping the last $3 parts of their paths (a package's folder and its files, as an
# application's folders hold a few files each); names keep only portable characters.
gather() {
  local into=$1 budget=$2 keep=$3 total=0 file size rel
  mkdir -p "$into"
  while IFS= read -r file; do
    size=$(stat -c %s "$file")
    [ "$size" -gt 0 ] && [ "$size" -lt 8000000 ] || continue
    rel=$(echo "$file" | awk -F/ -v k="$keep" '{s = $(NF - k + 1); for (i = NF - k + 2; i <= NF; i++) s = s "/" $i; print s}' |
      tr -c 'A-Za-z0-9._/\n-' '_')
    mkdir -p "$into/$(dirname "$rel")"
    cp "$file" "$into/$rel"
    total=$((total + size))
    [ "$total" -lt "$budget" ] || break
  done
}
if [ ! -f "$corpus/.complete" ]; then
  echo "gathering the corpus into $corpus ..." >&2
  rm -rf "$corpus"
  find /usr/share/doc -type f ! -name '*.gz' ! -name '*.bz2' ! -name '*.xz' ! -name '*.zip' -print0 |
    sort -z | xargs -0 grep -Il '' | grep -E '^/usr/share/doc/[^/]+/[^/]+$' | gather "$corpus/text" "$text_bytes" 2
  arch_lib=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
  find "$arch_lib" -maxdepth 1 -type f -name '*.so*' | sort | gather "$corpus/lib" "$lib_bytes" 1
  touch "$corpus/.complete"
fi
# The scripts the media tool needs beside the files; they name no packed file. Made on every
# run: a corpus kept from an earlier run (or copied from elsewhere) may come without them.
mkdir -p "$dir/scripts"
printf '[Setup Screen]\r\nText Line 1=Benchmark corpus\r\n' >"$dir/scripts/install.cfg"
: >"$dir/scripts/finstall.cfg"
corpus_bytes=$(find "$corpus" -type f ! -name .complete -printf '%s\n' | awk '{s += $1} END {print s}')
corpus_files=$(find "$corpus" -type f ! -name .complete | wc -l)

# --- media and reference files -----------------------------------------------------------
build_media() {  # method, app folder, media folder
  rm -rf "$3"
  # From the bench folder the tool finds no setup.exe to put on the media: none is needed.
  (cd "$dir" && "$tool" build --method "$1" --seg-size 1440000 --install-cfg "$dir/scripts/install.cfg" \
    --finstall-cfg "$dir/scripts/finstall.cfg" --author-dir 'C:\corpus\' "$2" "$3" >/dev/null)
}
echo "building media and reference files ..." >&2
for method in lh5 lzh stored; do build_media "$method" "$corpus" "$dir/media-$method"; done
# The shared libraries alone: a few large files, where the data path outweighs the work per file.
build_media stored "$corpus/lib" "$dir/media-stored-lib"
if [ ! -f "$dir/corpus.tar.gz" ] || [ ! -f "$dir/corpus.tar" ] || [ "$corpus/.complete" -nt "$dir/corpus.tar.gz" ]; then
  tar -C "$corpus" --sort=name -cf "$dir/corpus.tar" --exclude=.complete .
  gzip -6 -c "$dir/corpus.tar" >"$dir/corpus.tar.gz"
fi
"$helper" wrap-lh1 "$corpus" "$dir/corpus-lh1.lzh"
command -v lhasa >/dev/null || { echo "lhasa is missing (apt-get install lhasa)" >&2; exit 1; }
lhasa t "$dir/corpus-lh1.lzh" >/dev/null || { echo "lhasa rejects the -lh1- archive" >&2; exit 1; }

# Stored media of 64 MB and 256 MB for the memory rows: the shared libraries several times
# over (hard links), each copy in a folder of its own, so that the media grow in bytes far
# more than in entries (the catalogue's names are kept in memory, the bytes never are).
big_media() {  # megabytes
  local app=$dir/app-$1mb copies lib_total
  lib_total=$(find "$corpus/lib" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
  copies=$(( ($1 * 1048576 + lib_total - 1) / lib_total ))
  rm -rf "$app"; mkdir -p "$app"
  for i in $(seq 1 "$copies"); do cp -al "$corpus/lib" "$app/copy$i"; done
  build_media stored "$app" "$dir/media-stored-$1mb"
  rm -rf "$app"
}
big_media 64
big_media 256

segments() { find "$1" -name 'disk.*' | wc -l; }
media_mb() { find "$1" -name 'disk.*' -printf '%s\n' | awk '{s += $1} END {printf "%.2f", s / 1e6}'; }

# --- timings -----------------------------------------------------------------------------
out=$dir/out
scratch=$dir/scratch
rows=()
met_all=1
row() {  # label, goal (ratio at most; empty: none), prepare, ours, reference
  local label=$1 goal=$2 figures
  echo "timing: $label ..." >&2
  figures=$("$helper" time "$runs" "$3" "$4" "$5")
  read -r ours ref ratio rss_ours rss_ref <<<"$figures"
  local verdict=""
  if [ -n "$goal" ]; then
    if awk -v r="$ratio" -v g="$goal" 'BEGIN {exit !(r <= g)}'; then verdict="met"; else verdict="NOT MET"; met_all=0; fi
  fi
  rows+=("$(printf '| %-52s | %8.3f s | %8.3f s | %6.3f | %-6s | %-7s | %6.1f MB |' "$label" "$ours" "$ref" "$ratio" \
    "${goal:+≤$goal}" "$verdict" "$(awk -v k="$rss_ours" 'BEGIN {print k / 1024}')")")
}
clean_out="rm -rf '$out' '$scratch'; mkdir -p '$scratch'"
row "LH5 test ($(segments "$dir/media-lh5") segs) vs gzip -dc >/dev/null" 0.75 "" \
  "exec '$tool' test '$dir/media-lh5' >/dev/null" "exec gzip -dc '$dir/corpus.tar.gz' >/dev/null"
row "LH5 extract vs gzip -dc > file" 0.85 "$clean_out" \
  "exec '$tool' extract --no-setup '$dir/media-lh5' '$out' >/dev/null" \
  "exec gzip -dc '$dir/corpus.tar.gz' >'$scratch/corpus.tar'"
row "stored extract ($(segments "$dir/media-stored") segs) vs cat disk.* > file" 2.5 "$clean_out" \
  "exec '$tool' extract --no-setup '$dir/media-stored' '$out' >/dev/null" \
  "exec cat '$dir/media-stored'/disk.* >'$scratch/all'"
# The same files made by tar: what making this many files and folders costs the system,
# the floor under both extract rows above (their references write a single file).
row "stored extract vs tar -xf of the same files" "" "$clean_out" \
  "exec '$tool' extract --no-setup '$dir/media-stored' '$out' >/dev/null" \
  "exec tar -xf '$dir/corpus.tar' -C '$scratch'"
row "LH5 extract vs tar -xzf of the same files" "" "$clean_out" \
  "exec '$tool' extract --no-setup '$dir/media-lh5' '$out' >/dev/null" \
  "exec tar -xzf '$dir/corpus.tar.gz' -C '$scratch'"
row "stored extract, libraries only ($(find "$corpus/lib" -type f | wc -l) files) vs cat" "" "$clean_out" \
  "exec '$tool' extract --no-setup '$dir/media-stored-lib' '$out' >/dev/null" \
  "exec cat '$dir/media-stored-lib'/disk.* >'$scratch/all'"
row "LZH test ($(segments "$dir/media-lzh") segs) vs lhasa t of the -lh1- archive" 0.5 "" \
  "exec '$tool' test '$dir/media-lzh' >/dev/null" "exec lhasa t '$dir/corpus-lh1.lzh' >/dev/null"

mem_rows=()
for mb in 64 256; do
  echo "timing: stored extract of ${mb} MB media (peak memory) ..." >&2
  read -r ours ref ratio rss_ours rss_ref <<<"$("$helper" time 1 "$clean_out" \
    "exec '$tool' extract --no-setup '$dir/media-stored-${mb}mb' '$out' >/dev/null" \
    "exec cat '$dir/media-stored-${mb}mb'/disk.* >'$scratch/all'")"
  mem_rows+=("$rss_ours")
  rows+=("$(printf '| %-52s | %8.3f s | %8.3f s | %6.3f | %-6s | %-7s | %6.1f MB |' \
    "stored extract, ${mb} MB media vs cat (one pair)" "$ours" "$ref" "$ratio" "" "" \
    "$(awk -v k="$rss_ours" 'BEGIN {print k / 1024}')")")
done
eval "$clean_out"; rm -rf "$scratch"
flat=$(awk -v a="${mem_rows[0]}" -v b="${mem_rows[1]}" 'BEGIN {
  d = b - a; if (d < 0) d = -d; print (a < 10240 && b < 10240 && d < 1024) ? "met" : "NOT MET" }')
[ "$flat" = met ] || met_all=0

echo
echo "media beside the standard tools: corpus of $corpus_files files, $(awk -v b="$corpus_bytes" 'BEGIN {printf "%.1f", b / 1e6}') MB ($corpus)"
echo "processor time (user + system), medians of $runs runs of each command, taken in turn; ratio = median of ours / reference pair by pair"
printf '| %-52s | %10s | %10s | %6s | %-6s | %-7s | %9s |\n' "run" "Tarnwick" "reference" "ratio" "goal" "" "peak mem"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..54})" "------------" "------------" "--------" "--------" "---------" "-----------"
printf '%s\n' "${rows[@]}"
echo "peak memory flat (under 10 MB, within 1 MB for 64 MB and 256 MB media): $flat"
echo "media: LH5 $(media_mb "$dir/media-lh5") MB, LZH $(media_mb "$dir/media-lzh") MB, stored $(media_mb "$dir/media-stored") MB; gzip -6 $(stat -c %s "$dir/corpus.tar.gz" | awk '{printf "%.2f", $1 / 1e6}') MB; -lh1- archive $(stat -c %s "$dir/corpus-lh1.lzh" | awk '{printf "%.2f", $1 / 1e6}') MB"
[ "$met_all" = 1 ] && echo "every goal met" || echo "some goals not met"
