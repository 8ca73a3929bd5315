#!/usr/bin/env bash
# tests/win32/run.sh: cross-builds MOXEL for Windows into build-win32 and runs the Windows
# desktop's tests (label windows) under Wine: in a prefix of the build's own, whose wineserver is
# started first so that no test waits on a server of its own, with a private Xvfb as the display
# that every Wine program of the run shares. What it started it stops at the end.
set -euo pipefail
. "$(dirname "$0")/../../scripts/setup.sh"
moxel_install_packages
moxel_build build-win32 -DCMAKE_TOOLCHAIN_FILE="$MOXEL_ROOT/cmake/mingw-w64-x86_64.cmake"

display_file=$(mktemp)
exec 3>"$display_file"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
started_server=
stop() {
    [ -z "$started_server" ] || wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    rm -f "$display_file"
}
trap stop EXIT
for ((i = 0; i < 100; ++i)); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
# Before any Wine program: Wine's desktop takes the display of the first one that needs it.
export DISPLAY=:$(cat "$display_file")

export WINEPREFIX=$MOXEL_ROOT/build-win32/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# One already running in the prefix is used, and left running.
wineserver -p 2>/dev/null && started_server=yes
[ -d "$WINEPREFIX/drive_c" ] || wineboot -i >/dev/null 2>&1

# Wine's own processes and its desktop started now, on this display and with nothing of ctest's
# for their output: started by a test, they would hold its output open as long as they live.
wine "$MOXEL_ROOT/build-win32/window-texts.exe" MOXEL </dev/null >/dev/null 2>&1 || true

ctest --test-dir "$MOXEL_ROOT/build-win32" -L windows --output-on-failure -j"$(nproc)"
