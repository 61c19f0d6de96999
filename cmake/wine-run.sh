#!/bin/sh
# Runs a Windows program under Debian's wine64 loader, in the test prefix of the build tree
# (TARNWICK_WINEPREFIX, set by tools/wine-session.sh), with Wine's own diagnostics off.
: "${TARNWICK_WINEPREFIX:=${TMPDIR:-/tmp}/tarnwick-wine}"
export WINEPREFIX="$TARNWICK_WINEPREFIX"
export WINEDEBUG=-all
exec /usr/lib/wine/wine64 "$@"
