#!/usr/bin/env bash
# setup.exe beside the installers people use, on one application, the way a user meets them:
# each installs and uninstalls it silently under Wine, timed on the wall clock.
#
# The application (kept in build/bench/peers/app; delete it to gather a new one): Python
# sources of this machine (/usr/lib/python3.11 and /usr/lib/python3/dist-packages) and
# shared libraries (/usr/lib/<arch>), copied, at least 1,500 files and 50 MB. From it are
# built: setup media (LH5, the release media tool, the win64 setup.exe), two NSIS installers
# (Debian's nsis, amd64 stub, LZMA solid and zlib) and an MSI (wixl). All of them lie on
# drive D: of a Wine prefix of their own (build/bench/peers/wineprefix), run with one
# persistent wine server.
#
# Each round installs with every installer in turn, checks every installed file byte for
# byte against the application, then uninstalls and checks that the folder is gone. An
# uninstall counts until its folder is gone (NSIS's uninstaller and setup.exe's
# self-removal script finish after the command that started them has returned). The floor
# row copies the tree from D: into C: with Wine's xcopy /E. The table shows medians of RUNS
# rounds and the ratio of setup.exe's median to each peer's, all from this one run.
# Then setup.exe's peak memory (the Wine process's peak resident set) is taken for media of
# the application and of three times its size, and the Linux front end tarnwick-setup
# installs the same media beside cp -r of the tree.
#
# Environment: RUNS (default 5), QUICK=1 (2 rounds and no warm-up round, for a first look),
# BENCH_DIR (default build/bench), SETUP_EXE (another setup.exe to put on the media),
# EARLIER_SETUP_EXE (an earlier build: one more row, the same media with that program).
# Needs the release build, the win64 setup.exe, nsis, wixl and wine64 (make bench).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
if [ "${1:-}" != --in-session ]; then
  # The rest runs inside one Wine session: a persistent server on the bench's own prefix.
  dir=${BENCH_DIR:-$repo/build/bench}/peers
  mkdir -p "$dir"
  runner=()
  command -v xvfb-run >/dev/null && runner=(xvfb-run -a -s "-screen 0 1024x768x24")
  exec "${runner[@]}" tools/wine-session.sh "$dir/wineprefix" "$repo/bench/peers/peers.sh" --in-session
fi

dir=${BENCH_DIR:-$repo/build/bench}/peers
runs=${RUNS:-5}
[ "${QUICK:-0}" = 1 ] && runs=${RUNS:-2}
tool=$repo/build/release/tools/media/tarnwick-media
front=$repo/build/release/src/app/tarnwick-setup
setup=${SETUP_EXE:-$repo/build/win64/src/app/setup.exe}
for needed in "$tool" "$front" "$setup" /usr/bin/makensis /usr/bin/wixl /usr/bin/wixl-heat /usr/bin/time; do
  [ -x "$needed" ] || [ -f "$needed" ] || { echo "missing $needed (make bench builds and installs it)" >&2; exit 1; }
done
wine=/usr/lib/wine/wine64
prefix=$WINEPREFIX
drive_c=$prefix/drive_c
app=$dir/app
d=$dir/d
title="Tarnwick Peer Bench"

# --- the application -----------------------------------------------------------------------
# Copies files named on standard input (whole files, in that order) below $1, keeping their
# path below $2, until $3 bytes or $4 files are there. Names keep only portable characters.
gather() {
  local into=$1 strip=$2 budget=$3 count=$4 total=0 n=0 file size rel
  while IFS= read -r file; do
    size=$(stat -c %s "$file")
    [ "$size" -gt 0 ] && [ "$size" -lt 8000000 ] || continue
    rel=${file#"$strip"/}
    case $rel in *[!A-Za-z0-9._/-]*) continue ;; esac
    [ ${#rel} -lt 120 ] || continue
    mkdir -p "$into/$(dirname "$rel")"
    cp "$file" "$into/$rel"
    total=$((total + size)); n=$((n + 1))
    [ "$total" -lt "$budget" ] && [ "$n" -lt "$count" ] || break
  done
}
if [ ! -f "$dir/app.complete" ]; then
  echo "gathering the application into $app ..." >&2
  rm -rf "$app"; mkdir -p "$app"
  find /usr/lib/python3.11 /usr/lib/python3/dist-packages -type f -name '*.py' ! -path '*__pycache__*' 2>/dev/null |
    sort | gather "$app" /usr/lib 22000000 1450
  arch_lib=/usr/lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
  find "$arch_lib" -maxdepth 1 -type f -name '*.so*' | sort | gather "$app/lib" "$arch_lib" 30000000 100000
  touch "$dir/app.complete"
fi
files=$(find "$app" -type f | wc -l)
bytes=$(find "$app" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
[ "$files" -ge 1500 ] && [ "$bytes" -ge 50000000 ] ||
  { echo "the application holds only $files files, $bytes bytes; delete $dir/app.complete" >&2; exit 1; }

# --- the packages, all on drive D: -------------------------------------------------------
echo "building the packages ..." >&2
# The peers' packages are kept while the application stays (they take minutes to build);
# the setup media are built anew every run, by the media tool of this tree.
[ "$d/peers.complete" -nt "$dir/app.complete" ] || rm -rf "$d"
rm -rf "$d/setup" "$d/setup3" "$d/setup-earlier"
mkdir -p "$d"
ln -sfn "$d" "$prefix/dosdevices/d:"
# xcopy's source: the tree itself on D:.
[ -d "$d/app" ] || cp -al "$app" "$d/app" 2>/dev/null || cp -r "$app" "$d/app"

# setup media: every file into the installation directory, in its subfolder.
scripts=$dir/scripts
rm -rf "$scripts"; mkdir -p "$scripts"
# media TREE NAME TITLE DIRECTORY: setup media of TREE in $d/NAME, every file into the
# installation directory DIRECTORY in its subfolder.
media() {
  printf '[Setup Screen]\r\nText Line 1=%s\r\nMain Directory=%s\r\n' "$3" "$4" >"$scripts/$2-install.cfg"
  (cd "$1" && find . -type f | sed 's|^\./||' | sort) | awk -v author="$2" '{
    n = split($0, part, "/"); line = "Installation Directory"
    for (i = 1; i < n; i++) line = line "," part[i]
    path = $0; gsub("/", "\\", path); printf "%s,C:\\%s\\%s\r\n", line, author, path }' >"$scripts/$2-finstall.cfg"
  "$tool" build --method lh5 --setup "$setup" --install-cfg "$scripts/$2-install.cfg" \
    --finstall-cfg "$scripts/$2-finstall.cfg" --author-dir "C:\\$2\\" "$1" "$d/$2" >/dev/null
}
media "$app" setup "$title" TarnwickPeerBench

# NSIS: the same tree, an uninstaller that removes the installation directory.
nsis() {  # name, compressor line
  cat >"$dir/$1.nsi" <<EOF
Unicode true
Target amd64-unicode
$2
Name "Peer Bench"
OutFile "$d/$1/install.exe"
InstallDir "C:\\$1"
RequestExecutionLevel admin
Section
  SetOutPath "\$INSTDIR"
  File /r "$app/*"
  WriteUninstaller "\$INSTDIR\\uninst.exe"
SectionEnd
Section "Uninstall"
  RMDir /r "\$INSTDIR"
SectionEnd
EOF
  mkdir -p "$d/$1"
  makensis -V1 "$dir/$1.nsi" >/dev/null
}
if [ ! -f "$d/peers.complete" ]; then
nsis nsis-lzma "SetCompressor /SOLID lzma"
nsis nsis-zlib "SetCompressor zlib"

# MSI: one component per file (wixl-heat), the installation directory a public property
# (given to the uninstall too: Wine's msiexec takes the files from where it says).
(cd "$dir" && find app -type f | sort |
  wixl-heat -p app/ --component-group CG.app --var var.SourceDir --directory-ref INSTALLDIR --win64 >"$dir/files.wxs")
cat >"$dir/product.wxs" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Peer Bench" Language="1033" Version="1.0.0" Manufacturer="Tarnwick bench"
           UpgradeCode="6f2a1c64-4c1e-4d63-9a57-2f0e0b8f1a11">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="app.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="PeerBench"/>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentGroupRef Id="CG.app"/></Feature>
  </Product>
</Wix>
EOF
mkdir -p "$d/msi"
# wixl warns about every file on its error output: kept in a file, shown when it fails.
(cd "$dir" && wixl -a x64 -D SourceDir=app -D Win64=yes -o "$d/msi/app.msi" product.wxs files.wxs 2>"$dir/wixl.log") ||
  { cat "$dir/wixl.log" >&2; exit 1; }
touch "$d/peers.complete"
fi

# The same media with an earlier setup.exe, for a row of its own.
if [ -n "${EARLIER_SETUP_EXE:-}" ]; then
  rm -rf "$d/setup-earlier"; cp -r "$d/setup" "$d/setup-earlier"; cp "$EARLIER_SETUP_EXE" "$d/setup-earlier/setup.exe"
fi

package_mb() { du -sb --apparent-size "$@" | awk '{s += $1} END {printf "%.1f", s / 1e6}'; }
declare -A package
package[setup]=$(package_mb "$d/setup")
package[nsis-lzma]=$(package_mb "$d/nsis-lzma/install.exe")
package[nsis-zlib]=$(package_mb "$d/nsis-zlib/install.exe")
package[msi]=$(package_mb "$d/msi/app.msi")

# --- one round -------------------------------------------------------------------------------
now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN {printf "%.3f", b - a}'; }
# Waits until the folder is gone (at most 120 s); false when it stays.
gone() {
  local waited=0
  while [ -e "$1" ]; do
    sleep 0.02; waited=$((waited + 1))
    [ "$waited" -lt 6000 ] || return 1
  done
}
# Every file of the application arrived byte for byte, and nothing else but the extras named.
check_tree() {  # installed folder, label, extras...
  local dest=$1 label=$2; shift 2
  local line extra ok bad=0
  # ":attributes" is the host backend's record of a folder's attributes (no Windows name).
  while IFS= read -r line; do
    ok=0
    for extra in "$@"; do [ "$line" = "Only in $dest: $extra" ] && ok=1; done
    [ "$ok" = 1 ] || { echo "$label: $line" >&2; bad=1; }
  done < <(diff -rq -x :attributes "$app" "$dest" 2>&1 || true)
  [ "$bad" = 0 ] || { echo "$label: the installed files differ from the application" >&2; exit 1; }
}
declare -A install uninstall
record() {
  install[$1]+="$2 "; uninstall[$1]+="$3 "
  echo "  $1: install $2 s, uninstall $3 s" >&2
}

# The Wine command line of each installer and uninstaller, from its package folder on D:.
round() {
  local t i u
  # setup.exe from its media, as a user starts it from the CD.
  local media
  for media in setup setup-earlier; do
    [ -d "$d/$media" ] || continue
    rm -rf "$drive_c/tw"
    t=$(now); (cd "$d/$media" && "$wine" setup.exe /S '/D=C:\tw' >/dev/null 2>&1) || { echo "$media install failed" >&2; exit 1; }
    i=$(since "$t")
    check_tree "$drive_c/tw" "$media" setup.exe install.cfg finstall.cfg uninstaller.cfg
    t=$(now); (cd "$drive_c" && "$wine" 'C:\tw\setup.exe' /S "$title" >/dev/null 2>&1) || { echo "$media uninstall failed" >&2; exit 1; }
    gone "$drive_c/tw" || { echo "$media left C:\\tw" >&2; exit 1; }
    u=$(since "$t"); record "$media" "$i" "$u"
  done

  for n in nsis-lzma nsis-zlib; do
    rm -rf "${drive_c:?}/$n"
    t=$(now); (cd "$d/$n" && "$wine" install.exe /S "/D=C:\\$n" >/dev/null 2>&1) || { echo "$n install failed" >&2; exit 1; }
    i=$(since "$t")
    check_tree "$drive_c/$n" "$n" uninst.exe
    t=$(now); (cd "$drive_c" && "$wine" "C:\\$n\\uninst.exe" /S >/dev/null 2>&1) || { echo "$n uninstall failed" >&2; exit 1; }
    gone "$drive_c/$n" || { echo "$n left C:\\$n" >&2; exit 1; }
    u=$(since "$t"); record "$n" "$i" "$u"
  done

  rm -rf "$drive_c/msi"
  t=$(now); (cd "$d/msi" && "$wine" msiexec /i app.msi /qn 'INSTALLDIR=C:\msi\' >/dev/null 2>&1) || { echo "msiexec /i failed" >&2; exit 1; }
  i=$(since "$t")
  check_tree "$drive_c/msi" msi
  t=$(now); (cd "$d/msi" && "$wine" msiexec /x app.msi /qn 'INSTALLDIR=C:\msi\' >/dev/null 2>&1) || { echo "msiexec /x failed" >&2; exit 1; }
  u=$(since "$t")
  # msiexec returns when it is done. Wine's leaves the folders that hold no file of their own
  # (a package's folder of subfolders only): no file may remain.
  [ -z "$(find "$drive_c/msi" -type f 2>/dev/null)" ] || { echo "msiexec /x left files in C:\\msi" >&2; exit 1; }
  rm -rf "$drive_c/msi"
  record msi "$i" "$u"

  rm -rf "$drive_c/xc"
  t=$(now); "$wine" xcopy /E /I /Q 'D:\app' 'C:\xc' >/dev/null 2>&1 || { echo "xcopy failed" >&2; exit 1; }
  i=$(since "$t")
  check_tree "$drive_c/xc" xcopy
  t=$(now); "$wine" cmd /c rmdir /s /q 'C:\xc' >/dev/null 2>&1 || true
  gone "$drive_c/xc" || { echo "rmdir left C:\\xc" >&2; exit 1; }
  u=$(since "$t"); record xcopy "$i" "$u"
}

if [ "${QUICK:-0}" != 1 ]; then
  echo "warm-up round (not counted) ..." >&2
  round
fi
unset install uninstall
declare -A install uninstall
for r in $(seq 1 "$runs"); do
  echo "round $r of $runs ..." >&2
  round
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
si=$(median <<<"${install[setup]}"); su=$(median <<<"${uninstall[setup]}")

# --- setup.exe's peak memory, media of the application and of about three times its size ---
peak_kb() {  # media folder on D:, destination name
  /usr/bin/time -f %M -o "$dir/peak" sh -c "cd '$d/$1' && '$wine' setup.exe /S '/D=C:\\$2' >/dev/null 2>&1"
  tail -n 1 "$dir/peak"
}
echo "peak memory of setup.exe ..." >&2
# The bigger application is this one with four more copies of its shared libraries: the
# media grow in bytes far more than in entries (the install plan's names are kept in memory,
# the bytes never are).
rm -rf "$dir/app3"
cp -al "$app" "$dir/app3" 2>/dev/null || cp -r "$app" "$dir/app3"
for i in 2 3 4 5; do cp -al "$app/lib" "$dir/app3/lib$i" 2>/dev/null || cp -r "$app/lib" "$dir/app3/lib$i"; done
media "$dir/app3" setup3 "$title Triple" TarnwickPeerBench3
rm -rf "$drive_c/peak1" "$drive_c/peak3"
peak1=$(peak_kb setup peak1)
peak3=$(peak_kb setup3 peak3)
media1=$(package_mb "$d/setup"); media3=$(package_mb "$d/setup3")
(cd "$drive_c" && "$wine" 'C:\peak1\setup.exe' /S "$title" >/dev/null 2>&1) || true
(cd "$drive_c" && "$wine" 'C:\peak3\setup.exe' /S "$title Triple" >/dev/null 2>&1) || true
rm -rf "$dir/app3" "$d/setup3"

# --- the Linux front end beside cp -r --------------------------------------------------------
echo "tarnwick-setup beside cp -r ..." >&2
fe=() cp_=()
for r in $(seq 1 "$runs"); do
  rm -rf "$dir/vw" "$dir/cp"
  t=$(now)
  "$front" --root "$dir/vw" --media "$d/setup" -- /S '/D=C:\tw' >/dev/null 2>&1 || { echo "tarnwick-setup failed" >&2; exit 1; }
  fe+=("$(since "$t")")
  check_tree "$dir/vw/c/tw" tarnwick-setup setup.exe install.cfg finstall.cfg uninstaller.cfg
  t=$(now); cp -r "$app" "$dir/cp"; cp_+=("$(since "$t")")
done
rm -rf "$dir/vw" "$dir/cp"
fi_=$(median <<<"${fe[*]}"); ci=$(median <<<"${cp_[*]}")

# --- the table -------------------------------------------------------------------------------
echo
echo "application: $files files, $(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}') MB; medians of $runs rounds in one run" \
  "(wall clock, persistent wine server, $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '| %-44s | %8s | %14s | %16s | %9s | %9s |\n' installer package "silent install" "silent uninstall" "install ratio" "uninstall ratio"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "----------" "----------------" "------------------" "-----------" "-----------"
rowline() {  # label, package, key
  local i u
  i=$(median <<<"${install[$3]}"); u=$(median <<<"${uninstall[$3]}")
  printf '| %-44s | %8s | %12.2f s | %14.2f s | %13s | %15s |\n' "$1" "$2" "$i" "$u" "$(ratio "$si" "$i")" "$(ratio "$su" "$u")"
}
rowline 'setup.exe `/S /D=` (LH5 media, win64)' "${package[setup]} MB" setup
[ -d "$d/setup-earlier" ] && rowline 'setup.exe of the earlier build, same media' "${package[setup]} MB" setup-earlier
rowline 'NSIS 3, amd64, LZMA solid, `/S /D=`' "${package[nsis-lzma]} MB" nsis-lzma
rowline 'NSIS 3, amd64, zlib, `/S /D=`' "${package[nsis-zlib]} MB" nsis-zlib
rowline 'MSI (wixl), `msiexec /i /qn`, `/x /qn`' "${package[msi]} MB" msi
rowline 'floor: `xcopy /E` D: to C:, `rmdir /s /q`' "" xcopy
echo "ratio: setup.exe's median / the row's median"
goal() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN {print (a / b <= g) ? "met" : "NOT MET"}'; }
echo "goals: install <= 1.0 x NSIS LZMA: $(goal "$si" "$(median <<<"${install[nsis-lzma]}")" 1.0);" \
  "install <= 1.5 x NSIS zlib: $(goal "$si" "$(median <<<"${install[nsis-zlib]}")" 1.5);" \
  "uninstall <= 1.0 x NSIS: $(goal "$su" "$(median <<<"${uninstall[nsis-lzma]}")" 1.0) (LZMA), $(goal "$su" "$(median <<<"${uninstall[nsis-zlib]}")" 1.0) (zlib)"
flat=$(awk -v a="$peak1" -v b="$peak3" 'BEGIN {d = b - a; if (d < 0) d = -d; print (d < 2048) ? "flat" : "NOT flat"}')
echo "setup.exe peak memory (Wine process): $(awk -v k="$peak1" 'BEGIN {printf "%.1f", k / 1024}') MB for $media1 MB media," \
  "$(awk -v k="$peak3" 'BEGIN {printf "%.1f", k / 1024}') MB for $media3 MB media: $flat (within 2 MB)"
echo "Linux front end: tarnwick-setup /S /D= $(printf '%.2f' "$fi_") s, cp -r of the tree $(printf '%.2f' "$ci") s," \
  "ratio $(ratio "$fi_" "$ci") (medians of $runs)"
