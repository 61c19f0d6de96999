#!/usr/bin/env bash
# roundtrip.sh MEDIA_TOOL SETUP_EXE EXAMPLE_APP PROGRAMS_DIR WORK_DIR TEST_EXE: a whole
# installation and its removal by setup.exe under Wine, clicked by the round-trip test
# (RoundTripTest.cpp), checked from Linux in a Wine prefix of its own.
#
#  1. The example application is staged with its real programs (PROGRAMS_DIR: sample.exe,
#     helper.exe of this build) and packed into media with this build's setup.exe.
#  2. The test prefix of the session (TARNWICK_WINEPREFIX) is copied into WORK_DIR/prefix,
#     so that the run starts from a known machine and leaves the session's prefix alone;
#     the copy runs with a wine server of its own, which this script ends.
#  3. Before: the files of drive_c and the registry keys (system.reg, user.reg) are listed.
#  4. RoundTrip.Install; then the installed files, uninstaller.cfg, the registration and
#     the script's registry values, the shortcuts (read back with lnkinfo) and the INI files
#     are checked. The user adds a file of their own to the program group.
#  5. RoundTrip.Uninstall; then drive_c and the registry must be as before, apart from what
#     the uninstall leaves on purpose: the file answered No, the user's file and folder (the
#     folder in the installation directory keeps that directory), the self-removal script,
#     and the parent keys the registry entries created.
#
# The screenshots of the test go into the working folder. Exit 77 (skipped) without the
# host media tool or the session's prefix.
set -euo pipefail
tool=$1 setup=$2 app=$3 programs=$4 work=$5 test=$6
shots=$(pwd)  # the screenshots go into the working folder

if [ ! -x "$tool" ]; then
    echo "roundtrip.sh: no media tool at $tool (build the release or host preset); skipped"
    exit 77
fi
base=${TARNWICK_WINEPREFIX:-}
if [ -z "$base" ] || [ ! -f "$base/system.reg" ]; then
    echo "roundtrip.sh: no Wine test prefix (run under tools/wine-session.sh); skipped"
    exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

# --- 1. media -------------------------------------------------------------------------
rm -rf "$work"
mkdir -p "$work"
cp -R "$app" "$work/sample-app"
cp "$programs/sample.exe" "$work/sample-app/sample.exe"
cp "$programs/helper.exe" "$work/sample-app/tools/helper.exe"
"$tool" build --setup "$setup" --seg-size 16384 --author-dir 'C:\sample-app\' "$work/sample-app" "$work/media" >"$work/media.log"

# --- 2. the prefix --------------------------------------------------------------------
prefix=$work/prefix
# Wine's own programs and libraries in system32 (most of the prefix's size) are linked, not
# copied: nothing of the run writes there.
mkdir -p "$prefix"
# The wine server of the test session may save its registry files meanwhile (it writes a new
# file and renames it): tar's "file changed as we read it" (status 1) is no failure here.
(tar -C "$base" --exclude=./drive_c/windows/system32 --warning=no-file-changed -cf - . || [ $? -eq 1 ]) |
    tar -C "$prefix" -xf -
cp -al "$base/drive_c/windows/system32" "$prefix/drive_c/windows/"
# The user's shell folders that Wine links to the Linux home (Desktop, Documents ...) become
# folders of the prefix, so that the shortcuts stay inside it; Wine makes no menu entries
# of its own for the Linux desktop from the shortcuts.
for link in "$prefix"/drive_c/users/*/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
export WINEPREFIX=$prefix WINEDEBUG=-all TARNWICK_WINEPREFIX=$prefix WINEDLLOVERRIDES=winemenubuilder.exe=d
server=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64
# Waits until every process of the prefix has ended and the server has written the
# registry files; a server that does not end within the patience is ended.
settle() {
    timeout 120 "$server" -w || { echo "roundtrip.sh: the prefix did not come to rest; ending it"; "$server" -k || true; }
}
trap '"$server" -k 2>/dev/null || true' EXIT
trap 'echo "roundtrip.sh: a command failed at line $LINENO"' ERR
# A first start lets Wine make what it makes once per prefix.
"$wine" cmd /c exit >/dev/null 2>&1 || true
# Text files open in Notepad, as on Windows (the finish page opens the installed README.TXT).
"$wine" reg add 'HKLM\Software\Classes\.txt' /ve /d txtfile /f >/dev/null 2>&1 || true
# Every Windows has its System folder and its count of shared files; a fresh Wine prefix has
# neither until some program makes them, and the round trip must not depend on which tests
# ran before it in the same prefix.
ls -d "$prefix"/drive_c/windows/[Ss][Yy][Ss][Tt][Ee][Mm] >/dev/null 2>&1 || mkdir "$prefix/drive_c/windows/System"
"$wine" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs' /f >/dev/null 2>&1 || true
settle

drive_c=$prefix/drive_c
# Files and folders of drive_c, and registry keys with their values, one a line. Wine's
# own bookkeeping that changes on every start is left out: key times, its device classes (the
# display driver rewrites them when the first window of a fresh prefix opens), and the
# console settings that its console host writes when a console program runs.
list_files() { (cd "$drive_c" && find . -mindepth 1 | LC_ALL=C sort); }
list_registry() {
    for hive in system.reg user.reg; do
        sed -e 's/\r$//' "$prefix/$hive" | awk -v hive="$hive" '
            /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print hive " " key; next }
            key == "" || /^#time=/ || /^$/ { next }
            { print hive " " key " " $0 }'
    done | grep -v -e '^system.reg \[System\\\\CurrentControlSet\\\\Control\\\\Class\\\\' -e '^user.reg \[Console\]' |
        LC_ALL=C sort
}
# --- 3. before ------------------------------------------------------------------------
list_files >"$work/files-before.txt"
list_registry >"$work/registry-before.txt"

# --- 4. install -----------------------------------------------------------------------
cd "$shots"
status=0
TARNWICK_ROUNDTRIP_MEDIA=$work/media "$wine" "$test" --gtest_filter=RoundTrip.Install --gtest_brief=1 || status=$?
settle
[ "$status" -eq 0 ] || fail "the clicked installation (RoundTrip.Install, status $status)"

installed="$drive_c/Program Files/Tarnwick Sample"
windows=$drive_c/windows

# Every planned file came from the staged application, byte for byte.
same() { # same INSTALLED ORIGINAL
    if [ ! -f "$1" ]; then fail "missing: ${1#"$drive_c"/}"
    elif cmp -s "$1" "$2"; then pass "installed: ${1#"$drive_c"/}"
    else fail "differs from ${2#"$work"/}: ${1#"$drive_c"/}"; fi
}
for file in sample.exe LICENSE.TXT README.TXT logo.bmp back.bmp empty.log data/levels/level1.dat \
            data/levels/level2.dat data/config/defaults.ini docs/manual.txt tools/helper.exe tools/welcome.bat; do
    same "$installed/$file" "$work/sample-app/$file"
done
for file in setup.exe install.cfg finstall.cfg; do same "$installed/$file" "$work/media/$file"; done
same "$windows/System/SAMPLEHK.DLL" "$work/sample-app/sys/SAMPLEHK.DLL"
if [ -d "$installed/saves" ]; then pass "folder made: saves"; else fail "the folder saves was not made"; fi

# The INI files: the planned SAMPLE.INI with the script's entry added, and the one the
# script names by its full path.
ini_has() { # ini_has FILE SECTION KEY VALUE
    if [ -f "$1" ] && sed 's/\r$//' "$1" | s="[$2]" kv="$3=$4" awk '
        BEGIN { s = ENVIRON["s"]; kv = ENVIRON["kv"] }
        $0 == s { in_s = 1; next } /^\[/ { in_s = 0 } in_s && $0 == kv { found = 1 } END { exit !found }'; then
        pass "INI ${1#"$drive_c"/}: [$2] $3=$4"
    else
        fail "INI ${1#"$drive_c"/} lacks [$2] $3=$4"
    fi
}
ini_has "$windows/SAMPLE.INI" Sample Installed 1
ini_has "$windows/SAMPLE.INI" Settings Theme Blue
ini_has "$windows/SAMPLEAPP.INI" Paths Data 'C:\Program Files\Tarnwick Sample\data'

# The uninstall log: its sections in the order they were written, the installation's
# folders, the title.
log=$installed/uninstaller.cfg
cp "$log" "$work/uninstaller.cfg" 2>/dev/null || fail "no uninstaller.cfg"
log_has() { # log_has SECTION LINE
    if [ -f "$log" ] && sed 's/\r$//' "$log" | s="[$1]" l="$2" awk '
        BEGIN { s = ENVIRON["s"]; l = ENVIRON["l"] }
        $0 == s { in_s = 1; next } /^\[/ { in_s = 0 } in_s && tolower($0) == tolower(l) { found = 1 } END { exit !found }'; then
        pass "uninstaller.cfg [$1] $2"
    else
        fail "uninstaller.cfg [$1] lacks $2"
    fi
}
# The whole log, line by line, against roundtrip-uninstaller.cfg: the lines the install run
# writes for the example (checked by hand against its rules: plan order, each key once, the
# shortcut entries' groups, the INI and registry entries, the title), with the user's
# desktop and Start menu folders of this prefix put in.
user=$(ls "$drive_c/users" | grep -vx Public | head -n 1)
sed -e "s|@DESKTOP@|C:\\\\users\\\\$user\\\\Desktop|" \
    -e "s|@STARTMENU@|C:\\\\users\\\\$user\\\\AppData\\\\Roaming\\\\Microsoft\\\\Windows\\\\Start Menu|" \
    "$(dirname "$0")/roundtrip-uninstaller.cfg" >"$work/uninstaller-expected.cfg"
if [ -f "$log" ] && sed 's/\r$//' "$log" | diff -u "$work/uninstaller-expected.cfg" - >"$work/uninstaller.diff"; then
    pass "uninstaller.cfg is the expected log, line by line"
else
    fail "uninstaller.cfg (- expected, + written):"; cat "$work/uninstaller.diff"
fi
if [ -f "$log" ] && [ "$(grep -c $'\r$' "$log")" -eq "$(wc -l <"$log")" ]; then
    pass "uninstaller.cfg has CR LF line ends"
else
    fail "uninstaller.cfg has lines without CR LF"
fi
sections="[Created Folders] [Files] [Folder] [Shared Files] [Created Keys] [Registry] [Name] "
if [ -f "$log" ] && [ "$(sed -n 's/\r$//; /^\[/p' "$log" | tr '\n' ' ')" = "$sections" ]; then
    pass "uninstaller.cfg sections: $sections"
else
    fail "uninstaller.cfg sections: $(sed -n 's/\r$//; /^\[/p' "$log" 2>/dev/null | tr '\n' ' ')"
fi
log_has Files 'C:\Program Files\Tarnwick Sample\*.*='
log_has Files 'C:\Program Files\Tarnwick Sample\data\levels\*.*='
log_has Files 'C:\Program Files\Tarnwick Sample\tools\*.*='
log_has Files 'C:\windows\SAMPLE.INI='
log_has Files 'C:\windows\system\SAMPLEHK.DLL='
log_has Files 'C:\windows\SAMPLEAPP.INI='
log_has Folder 'C:\Program Files\Tarnwick Sample\saves\='
log_has Registry 'HKEY_LOCAL_MACHINE\Software\Sample Software\Sample='
log_has Registry 'HKEY_CURRENT_USER\Software\Sample Software\Sample\Window='
log_has Name 'Title=Tarnwick Sample Application 1.0'

# The registry, as Wine keeps it on disk: the registration and the script's values.
reg_value() { # reg_value HIVE KEY NAME: the data of the value as the .reg file stores it
    local key=${2//\\/\\\\}
    sed 's/\r$//' "$prefix/$1" | k="[$key]" n="\"$3\"=" awk '
        BEGIN { k = ENVIRON["k"]; n = ENVIRON["n"] }
        /^\[/ { line = $0; sub(/\] [0-9]+$/, "]", line); in_k = (tolower(line) == tolower(k)); next }
        in_k && !done && index($0, n) == 1 { print substr($0, length(n) + 1); done = 1 }'
}
expect_value() { # expect_value HIVE KEY NAME DATA
    local got
    got=$(reg_value "$1" "$2" "$3")
    if [ "$got" = "$4" ]; then pass "registry $2 $3=$4"; else fail "registry $2 $3: expected $4, found ${got:-nothing}"; fi
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick Sample Application 1.0'
expect_value system.reg "$uninstall_key" DisplayName '"Tarnwick Sample Application 1.0"'
expect_value system.reg "$uninstall_key" UninstallString \
    '"\"C:\\Program Files\\Tarnwick Sample\\setup.exe\" \"Tarnwick Sample Application 1.0\""'
expect_value system.reg "$uninstall_key" QuietUninstallString \
    '"\"C:\\Program Files\\Tarnwick Sample\\setup.exe\" /S \"Tarnwick Sample Application 1.0\""'
expect_value system.reg "$uninstall_key" DisplayIcon '"C:\\Program Files\\Tarnwick Sample\\setup.exe"'
expect_value system.reg "$uninstall_key" InstallLocation '"C:\\Program Files\\Tarnwick Sample\\"'
expect_value system.reg "$uninstall_key" NoModify 'dword:00000001'
expect_value system.reg "$uninstall_key" Publisher ''
expect_value system.reg "$uninstall_key" NoRepair 'dword:00000001'
case "$(reg_value system.reg "$uninstall_key" InstallDate)" in
    \"20[0-9][0-9][01][0-9][0-3][0-9]\") pass "registry InstallDate is a date" ;;
    *) fail "registry InstallDate: $(reg_value system.reg "$uninstall_key" InstallDate)" ;;
esac
case "$(reg_value system.reg "$uninstall_key" EstimatedSize)" in
    dword:00000000 | '') fail "registry EstimatedSize: $(reg_value system.reg "$uninstall_key" EstimatedSize)" ;;
    dword:*) pass "registry EstimatedSize=$(reg_value system.reg "$uninstall_key" EstimatedSize)" ;;
    *) fail "registry EstimatedSize: $(reg_value system.reg "$uninstall_key" EstimatedSize)" ;;
esac
expect_value system.reg 'Software\Sample Software\Sample' Version '"1.0"'
expect_value user.reg 'Software\Sample Software\Sample\Window' Width '"640"'

# The shortcuts: every new .lnk file of drive_c, read back with lnkinfo, starts a program
# of the installation, and is logged for the uninstaller.
list_files >"$work/files-installed.txt"
comm -13 "$work/files-before.txt" "$work/files-installed.txt" | grep -i '\.lnk$' >"$work/shortcuts.txt" || true
shortcuts=$(wc -l <"$work/shortcuts.txt")
# Three group shortcuts in Programs and three in the desktop group; the script's ticks add
# three to the Start menu and one to the desktop, and one to Quick Launch where its folder
# exists (a fresh Wine prefix has none).
expected_shortcuts=10
grep -qixF './windows/Application Data/Microsoft/Internet Explorer/Quick Launch' "$work/files-before.txt" &&
    expected_shortcuts=11
if [ "$shortcuts" -eq "$expected_shortcuts" ]; then
    pass "$shortcuts shortcut files made"
else
    fail "$shortcuts shortcut files made, $expected_shortcuts expected:"; cat "$work/shortcuts.txt"
fi
if command -v lnkinfo >/dev/null; then
    while IFS= read -r link; do
        info=$(lnkinfo "$drive_c/${link#./}" 2>&1 || true)
        printf '== %s\n%s\n' "$link" "$info" >>"$work/lnkinfo.txt"
        target=$(printf '%s\n' "$info" | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -n 1)
        folder=$(printf '%s\n' "$info" | sed -n 's/^[[:space:]]*Working directory[[:space:]]*: //p' | head -n 1)
        icon=$(printf '%s\n' "$info" | sed -n 's/^[[:space:]]*Icon location[[:space:]]*: //p' | head -n 1)
        # Each program names itself as its icon; it starts in its own folder.
        [ "$icon" = "$target" ] || fail "shortcut ${link#./}: icon $icon, not its program $target"
        [ "$folder" = "${target%\\*}\\" ] || fail "shortcut ${link#./}: working directory $folder for $target"
        case "$target" in
            'C:\Program Files\Tarnwick Sample\sample.exe' | 'C:\Program Files\Tarnwick Sample\docs\manual.txt' | \
                'C:\Program Files\Tarnwick Sample\tools\helper.exe')
                pass "shortcut ${link#./} -> $target" ;;
            *) fail "shortcut ${link#./} -> ${target:-no local path}"; printf '%s\n' "$info" ;;
        esac
        windows_path="C:\\$(printf '%s' "${link#./}" | tr / '\\')"
        log_has Files "$windows_path="
    done <"$work/shortcuts.txt"
else
    echo "roundtrip.sh: lnkinfo (liblnk-utils) is not installed; the shortcuts are not read back"
fi

# The user adds a file of their own in a folder below the installation's program group.
programs=$(reg_value user.reg 'Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' Programs)
programs=${programs#\"}; programs=${programs%\"}; programs=${programs//\\\\/\\}
programs_dir=$drive_c/$(printf '%s' "${programs#C:\\}" | tr '\\' /)
mine="$programs_dir/Tarnwick Sample/Mine"
mkdir -p "$mine"
echo "the user's own notes" >"$mine/keep.txt"
# ... and a folder of their own inside the installation directory, which the uninstall keeps
# and names in its closing message.
saves="$drive_c/Program Files/Tarnwick Sample/My Saves"
mkdir -p "$saves"
echo "the user's saved game" >"$saves/game.sav"

# --- 5. uninstall ---------------------------------------------------------------------
status=0
TARNWICK_ROUNDTRIP_KEPT=$work/kept.txt "$wine" "$test" --gtest_filter=RoundTrip.Uninstall --gtest_brief=1 || status=$?
settle
[ "$status" -eq 0 ] || fail "the clicked uninstallation (RoundTrip.Uninstall, status $status)"

list_files >"$work/files-after.txt"
list_registry >"$work/registry-after.txt"

# Files: as before, apart from the user's file (with its folders), the file answered No
# and the self-removal script.
expected_files=$work/files-expected.txt
{
    cat "$work/files-before.txt"
    rel=${mine#"$drive_c"/}
    echo "./${rel%/Mine}"; echo "./$rel"; echo "./$rel/keep.txt"
    rel=${saves#"$drive_c"/}
    echo "./${rel%/My Saves}"; echo "./$rel"; echo "./$rel/game.sav"
    echo "./windows/temp/twk2000.bat"
    # The System folder that the plan's DLL needed: a folder of Windows, never removed.
    echo "./windows/System"
    while IFS= read -r kept; do
        [ -n "$kept" ] && echo "./$(printf '%s' "${kept#C:\\}" | tr '\\' /)"
    done < <(tr -d '\r' <"$work/kept.txt")
} | LC_ALL=C sort -u >"$expected_files"
if diff -u "$expected_files" "$work/files-after.txt" >"$work/files.diff"; then
    pass "drive_c is as before, apart from the user's file, the file kept by No and the script"
else
    fail "drive_c after the uninstall (- expected, + found):"; cat "$work/files.diff"
fi
[ -f "$mine/keep.txt" ] && pass "the user's file is kept" || fail "the user's file is gone"
[ -f "$saves/game.sav" ] && pass "the user's folder in the installation is kept" || fail "the user's saved game is gone"
[ -s "$work/kept.txt" ] && while IFS= read -r kept; do
    [ -e "$drive_c/$(printf '%s' "${kept#C:\\}" | tr '\\' /)" ] && pass "answered No, kept: $kept" || fail "answered No, yet gone: $kept"
done < <(tr -d '\r' <"$work/kept.txt")

# Registry: as before, apart from the parent keys the script's entries created (the log
# names only the keys the entries wrote). They are left out of both listings: an earlier
# test on the same prefix (the silent round trip) may have left them already.
without_parent_keys() {
    grep -v -e '^system.reg \[Software\\\\Sample Software\]$' -e '^user.reg \[Software\\\\Sample Software\]$' \
        -e '^user.reg \[Software\\\\Sample Software\\\\Sample\]$' "$1" || true
}
without_parent_keys "$work/registry-before.txt" >"$work/registry-before-expected.txt"
without_parent_keys "$work/registry-after.txt" >"$work/registry-after-expected.txt"
if diff -u "$work/registry-before-expected.txt" "$work/registry-after-expected.txt" >"$work/registry.diff"; then
    pass "the registry is as before, apart from the parent keys of the script's entries"
else
    fail "the registry after the uninstall (- before, + after):"; cat "$work/registry.diff"
fi

if [ "$failures" -ne 0 ]; then echo "roundtrip.sh: $failures checks failed"; exit 1; fi
echo "roundtrip.sh: every check passed"
