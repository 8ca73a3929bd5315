#!/usr/bin/env bash
# tests/win32/run.sh: cross-builds MOXEL for Windows into build-win32 and runs the Windows
# desktop's tests (label windows) under Wine: in a prefix of the build's own, whose wineserver is
# started first so that no test waits on a server of its own, with a private Xvfb as the display
# that every Wine program of the run shares. What it started it stops at the end.
set -euo pipefail
. "$(dirname "$0")/../../scripts/setup.sh"
moxel_install_packages
moxel_build build-win32 -DCMAKE_TOOLCHAIN_FILE="$MOXEL_ROOT/cmake/mingw-w64-x86_64.cmake"

export WINEPREFIX=$MOXEL_ROOT/build-win32/wineprefix WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
# One already running in the prefix is used, and left running.
started_server=
wineserver -p 2>/dev/null && started_server=yes

display_file=$(mktemp)
exec 3>"$display_file"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
stop() {
    kill "$xvfb" 2>/dev/null || true
    [ -z "$started_server" ] || wineserver -k 2>/dev/null || true
    rm -f "$display_file"
}
trap stop EXIT
for ((i = 0; i < 100; ++i)); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
export DISPLAY=:$(cat "$display_file")

ctest --test-dir "$MOXEL_ROOT/build-win32" -L windows --output-on-failure -j"$(nproc)"
