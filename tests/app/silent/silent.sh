#!/bin/sh
# silent.sh MEDIA_TOOL SETUP_EXE EXAMPLE_APP MEDIA_DIR TEST_EXE: builds install media of the
# example application with this build's setup.exe on them, then runs the silent round trip
# test on them under Wine. Exit 77 (skipped) when no host media tool is built or no X
# display is there for Wine.
set -eu
tool=$1 setup=$2 app=$3 media=$4 test=$5
shift 5
if [ ! -x "$tool" ]; then
    echo "silent.sh: no media tool at $tool (build the release or host preset); skipped"
    exit 77
fi
if [ -z "${DISPLAY:-}" ] || [ ! -x /usr/lib/wine/wine64 ]; then
    echo "silent.sh: no X display or no wine64; skipped"
    exit 77
fi
rm -rf "$media" "$media-tools" "$media-tools-app"
"$tool" build --setup "$setup" --seg-size 16384 --author-dir 'C:\sample-app\' "$app" "$media" >/dev/null
# A second product made from the same files under another title: the two installations
# share the library they put into the Windows folder.
cp -r "$app" "$media-tools-app"
sed -i 's/^Text Line 1=.*/Text Line 1=Tarnwick Sample Tools 1.0\r/' "$media-tools-app/install.cfg"
"$tool" build --setup "$setup" --seg-size 16384 --author-dir 'C:\sample-app\' "$media-tools-app" "$media-tools" >/dev/null
# A third under a title with two blanks in a row and quotation marks.
rm -rf "$media-pro" "$media-pro-app"
cp -r "$app" "$media-pro-app"
sed -i 's/^Text Line 1=.*/Text Line 1=Tarnwick  Sample "Pro"\r/' "$media-pro-app/install.cfg"
"$tool" build --setup "$setup" --seg-size 16384 --author-dir 'C:\sample-app\' "$media-pro-app" "$media-pro" >/dev/null
TARNWICK_SILENT_MEDIA=$media TARNWICK_SILENT_MEDIA_2=$media-tools TARNWICK_SILENT_MEDIA_3=$media-pro exec "$(dirname "$0")/../../../cmake/wine-run.sh" "$test" "$@"
