#!/usr/bin/env bash
# Peak memory of setup's whole installation on the example media, whatever pictures and
# scripts the media hold. The program measured is tarnwick-setup of the release build: the
# code of setup.exe (expansion, script reading, banner pictures, install run) on the Linux
# front end, which decodes pictures with giflib and our bitmap reader. Each row copies the
# example application, changes its pictures or its script, builds media from it with the
# release media tool and installs them into a fresh virtual Windows; the figure is the peak
# resident set (GNU time's %M). Goal: under 32 MB for every row.
#
# Environment: BENCH_DIR (default build/bench), BENCH_REGISTRY_ENTRIES (default 5000).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
tool=$repo/build/release/tools/media/tarnwick-media
setup=$repo/build/release/src/app/tarnwick-setup
files=$repo/build/release/bench/memory/memory_bench_files
dir=${BENCH_DIR:-$repo/build/bench}/memory
entries=${BENCH_REGISTRY_ENTRIES:-5000}
goal_kb=$((32 * 1024))
for needed in "$tool" "$setup" "$files"; do
  [ -x "$needed" ] || { echo "missing $needed: run 'make release' first" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian's time package)" >&2; exit 1; }
rm -rf "$dir"
mkdir -p "$dir"
echo "MZ stand-in for the setup program" > "$dir/setup.exe"

# row LABEL LOGO BACKGROUND REGISTRY: LOGO and BACKGROUND are picture kinds of
# memory_bench_files, or "example" for the example's own; REGISTRY "huge" gives the script a
# Count of 2147483647 over BENCH_REGISTRY_ENTRIES entries that name no root key.
over=0
row() {
  local label=$1 logo=$2 background=$3 registry=$4
  local app=$dir/app media=$dir/media root=$dir/root
  rm -rf "$app" "$media" "$root"
  cp -r examples/sample-app "$app"
  [ "$logo" = example ] || "$files" "$logo" "$app/logo.bmp"
  [ "$background" = example ] || "$files" "$background" "$app/back.bmp"
  if [ "$registry" = huge ]; then
    sed -i 's/^Count=4\r$/Count=2147483647\r/' "$app/install.cfg"
    awk -v n="$entries" 'BEGIN { for (i = 4; i < n + 4; i++) printf "INIREG %d=NOROOT\\Software,Key %d,Name,Value\r\n", i, i }' \
      > "$dir/entries"
    sed -i "/^INIREG 3=/r $dir/entries" "$app/install.cfg"
  fi
  "$tool" build --setup "$dir/setup.exe" --author-dir 'C:\sample-app\' "$app" "$media" >/dev/null
  /usr/bin/time -f %M -o "$dir/peak" "$setup" --root "$root" --media "$media" --accept --install --finish return \
    > "$dir/output.txt" 2>&1 || { echo "$label: the install failed, see $dir/output.txt" >&2; exit 1; }
  [ -f "$root/c/Program Files/Tarnwick Sample/uninstaller.cfg" ] || { echo "$label: nothing installed" >&2; exit 1; }
  local kb
  kb=$(tail -n 1 "$dir/peak")
  local verdict=within
  [ "$kb" -lt "$goal_kb" ] || { verdict=over; over=1; }
  printf '| %-58s | %7.1f MB | %-6s |\n' "$label" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$verdict"
}

printf '| %-58s | %10s | %-6s |\n' "media" "peak" "32 MB"
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..60})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..8})"
row "example media as they are" example example none
row "logo 1448 x 1448 and background 1920 x 1080 (the budget)" bitmap-limit background-limit none
row "animated logo 256 x 256 x 32 frames (the budget)" animation-limit background-limit none
row "hostile GIFs: 8000 x 8000 x 12, 3000 x 3000 x 3 restore" huge-canvas restore-previous none
row "Count=2147483647 over $entries registry entries" example example huge
[ "$over" -eq 0 ] && echo "peak memory under 32 MB on every row: yes" || echo "peak memory under 32 MB on every row: NO"
