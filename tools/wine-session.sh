#!/usr/bin/env bash
# wine-session.sh PREFIX COMMAND...: runs COMMAND (a Windows .exe runs under wine64) with a persistent wine server on a fresh
# test prefix, so that each Windows test process starts in a fraction of a second. The
# prefix is prepared for tests without a window manager (Wine draws its own captions) and
# with Wine's fonts. The server and every process of the prefix are ended afterwards.
# For programs that show windows, run this script inside xvfb-run (not the other way
# round): the helper processes it starts must see the display.
set -uo pipefail
prefix=$(realpath -m "$1"); shift
# Wine's menu builder would turn every shortcut a test makes into an entry of the Linux
# desktop's menus: it is switched off.
export WINEPREFIX="$prefix" WINEDEBUG=-all TARNWICK_WINEPREFIX="$prefix" WINEDLLOVERRIDES=winemenubuilder.exe=d
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  WINEDLLOVERRIDES="mscoree,mshtml=" /usr/lib/wine/wine64 wineboot --init >"$prefix.boot.log" 2>&1 || true
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$prefix.boot.log" 2>&1 || true
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >>"$prefix.boot.log" 2>&1 || true
  fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  dpkg -L fonts-wine 2>/dev/null | grep '\.ttf$' | xargs -r cp -t "$fonts" 2>/dev/null || true
  /usr/lib/wine/wineserver -w
fi
# The user's shell folders that Wine links to the Linux home (Desktop, Documents ...)
# become folders of the prefix, so that what tests write there stays inside it.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
/usr/lib/wine/wineserver -p
# Start Wine's helper processes first, with their output in a file, so that they do not
# hold the pipes of the commands that follow.
/usr/lib/wine/wine64 wineboot >>"$prefix.boot.log" 2>&1 || true
case "${1:-}" in
  *.exe|*.EXE) /usr/lib/wine/wine64 "$@" ;;
  *) "$@" ;;
esac
status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
# A process that was still starting when the server ended (the console host of a program
# started with a new console, say) can outlive it and hold the caller's pipes open for
# ever: end whatever is left that runs on this prefix.
for environ in /proc/[0-9]*/environ; do
  pid=${environ#/proc/}; pid=${pid%/environ}
  [ "$pid" = "$$" ] && continue
  if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix"; then
    kill -9 "$pid" 2>/dev/null || true
  fi
done
exit $status
