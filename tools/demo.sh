#!/usr/bin/env bash
# Checks the sample application's scripts, builds install media for it, lists and tests them,
# extracts them the way setup.exe's bootstrap window does, and checks that every file the
# install plan names came out where the plan expects it; then installs and uninstalls them
# with the Linux front end, and ends with the round trip's verdict (tarnwick-setup verify).
# Called by `make demo` after the release build.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=${TARNWICK_MEDIA:-build/release/tools/media/tarnwick-media}
programs=${TARNWICK_PROGRAMS:-build/win32/examples/programs}
demo=build/demo
app=$demo/sample-app
[ -x "$tool" ] || { echo "demo: $tool is missing (run 'make release' first)" >&2; exit 1; }

rm -rf "$demo"
mkdir -p "$demo"

# The media are built from a staged copy of the example application, with its programs
# built from this tree (the win32 preset) in place of the placeholders.
cp -R examples/sample-app "$app"
for program in sample.exe tools/helper.exe; do
    built="$programs/$(basename "$program")"
    if [ -f "$built" ]; then
        cp "$built" "$app/$program"
        echo "staged:    $program built from examples/programs"
    else
        echo "staged:    $program kept as a placeholder ($built is not built)"
    fi
done

echo "== check: the scripts of $app as setup reads them"
"$tool" check --author-dir 'C:\sample-app\' "$app"

echo
echo "== build: $app -> $demo/media (LH5, segments of at most 16384 bytes)"
"$tool" build --seg-size 16384 --author-dir 'C:\sample-app\' "$app" "$demo/media"

echo
echo "== list"
"$tool" list "$demo/media"

echo
echo "== test"
"$tool" test "$demo/media"

echo
echo "== extract -> $demo/workspace"
extract_flags=()
[ -f "$demo/media/setup.exe" ] || extract_flags+=(--no-setup)
"$tool" extract "${extract_flags[@]}" "$demo/media" "$demo/workspace"

# Every packed file, byte for byte, below the workspace at its author path without the drive.
compared=0
while IFS= read -r -d '' file; do
    rel=${file#"$app"/}
    case "$rel" in install.cfg|finstall.cfg) continue ;; esac
    cmp -s "$file" "$demo/workspace/sample-app/$rel" || { echo "demo: $rel differs after extraction" >&2; exit 1; }
    compared=$((compared + 1))
done < <(find "$app" -type f -print0)
for script in install.cfg finstall.cfg; do
    cmp -s "$app/$script" "$demo/workspace/$script" || { echo "demo: $script was not copied" >&2; exit 1; }
done

# Every file line of the plan: its source path (the last field) without "C:\" below the workspace.
planned=0
while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [ -n "$line" ] || continue
    source=${line##*[,$'\t']}
    case "$source" in *\\) continue ;; esac
    rel=${source:3}
    rel=${rel//\\//}
    [ -f "$demo/workspace/$rel" ] || { echo "demo: the plan names $source, which was not expanded" >&2; exit 1; }
    planned=$((planned + 1))
done < "$app/finstall.cfg"


segments=$(find "$demo/media" -maxdepth 1 -name 'disk.*' | wc -l)
echo
echo "== summary"
echo "media:     $demo/media ($segments segments, $(du -sb "$demo/media" | cut -f1) bytes)"
echo "workspace: $demo/workspace ($compared files identical to $app, $planned plan lines found)"
if [ -f "$demo/media/setup.exe" ]; then echo "setup.exe: on the media"; else echo "setup.exe: not built (win32 preset), media without it"; fi

# The Linux front end on the same media, in a fresh virtual Windows: the bootstrap window's
# expansion, then every page of the wizard as it shows it, answered from the flags, through
# the install run to the finish page.
setup=${TARNWICK_SETUP:-build/release/src/app/tarnwick-setup}
root=$demo/virtual-windows
echo
if [ ! -x "$setup" ]; then
    echo "== wizard: $setup is missing (run 'make release' first)" >&2
    exit 1
elif [ ! -f "$demo/media/setup.exe" ]; then
    echo "== wizard: skipped, the media have no setup.exe to copy (build the win32 preset)"
else
    # The virtual Windows as it is before the install: made by a first start that stops on
    # the licence page (the media on D: and the seeded folders and registry).
    "$setup" --root "$root" --media "$demo/media" --until licence >/dev/null
    listing() { (cd "$root" && find . -path ./shell.log -prune -o -print | LC_ALL=C sort && cat registry.reg); }
    listing > "$demo/before-install.txt"
    echo "== wizard: $setup --root $root --media $demo/media --accept --start-menu-folder --install --finish return"
    "$setup" --root "$root" --media "$demo/media" --accept --start-menu-folder --install --finish return
    installed="$root/c/Program Files/Tarnwick Sample"
    [ -f "$installed/uninstaller.cfg" ] || { echo "demo: the wizard installed nothing" >&2; exit 1; }
    echo
    echo "== installed into C:\\Program Files\\Tarnwick Sample\\ ($(find "$installed" -type f | wc -l) files)"
    (cd "$installed" && find . -type f | sort | sed 's|^\./|  |')
    echo "  shortcuts: $(find "$root/c" -name '*.lnk' | wc -l) .lnk files"
    [ -z "$(ls "$root/c/WINDOWS/Temp" | grep '^twk2000_' || true)" ] && echo "  workspace folder removed"
fi

# The uninstall: the user adds a file of their own outside the installation directory, then
# tarnwick-setup is started in the installation directory, as the list of installed software
# would start setup.exe, and presses Start; files below the Windows folder are answered All.
if [ -x "$setup" ] && [ -f "$demo/media/setup.exe" ]; then
    mkdir -p "$root/c/My Documents/letters"
    echo "written by the user" > "$root/c/My Documents/letters/keep.txt"
    echo
    echo "== uninstall: $setup --root $root --cd 'C:\\Program Files\\Tarnwick Sample' --remove --windows-files all"
    "$setup" --root "$root" --cd 'C:\Program Files\Tarnwick Sample' --remove --windows-files all
    listing > "$demo/after-uninstall.txt"
    echo
    echo "== what is left: the virtual Windows before the install against after the uninstall"
    diff "$demo/before-install.txt" "$demo/after-uninstall.txt" | sed 's/^/  /' || true
    gone() { if grep -qiF "$1" "$demo/after-uninstall.txt"; then echo "demo: $2 is still there" >&2; exit 1; fi; echo "  gone: $2"; }
    gone 'Program Files/Tarnwick Sample/' "the installed files"
    gone '.lnk' "the shortcuts"
    gone 'SAMPLE.INI' "the INI files"
    gone 'uninstall\Tarnwick Sample' "the uninstall registration"
    gone 'HKEY_LOCAL_MACHINE\Software\Sample Software\Sample]' 'the registry key HKEY_LOCAL_MACHINE\Software\Sample Software\Sample'
    gone 'Sample Software\Sample\Window]' 'the registry key HKEY_CURRENT_USER\Software\Sample Software\Sample\Window'
    [ -f "$root/c/My Documents/letters/keep.txt" ] || { echo "demo: the user's file was removed" >&2; exit 1; }
    echo "  kept: C:\My Documents\letters\keep.txt (the user's own file)"
    echo "  left on purpose: the registry parent keys the install made, the self-removal script"
    echo "  C:\WINDOWS\Temp\twk2000.bat (Windows runs it once the program has ended)"
fi

# The round trip as an author's CI runs it: a silent install and the registration's quiet
# uninstall in a temporary virtual Windows of its own, and the verdict.
if [ -x "$setup" ] && [ -f "$demo/media/setup.exe" ]; then
    echo
    echo "== verify: $setup verify $demo/media --json $demo/verify.json"
    "$setup" verify "$demo/media" --json "$demo/verify.json"
else
    echo
    echo "== verify: skipped, the media have no setup.exe (build the win32 preset)"
fi
