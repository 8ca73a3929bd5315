#!/usr/bin/env bash
# Draws docs/moxel-menu.png for the README: moxel's icon with its system menu open, on a private
# X server (Xvfb) of a desktop's colour.
set -euo pipefail
. "$(dirname "$0")/setup.sh"
moxel_install_packages
moxel_build build

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 640x400x24 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number" XCURSOR_THEME=Adwaita XCURSOR_SIZE=24

xsetroot -solid '#008080'
(cd "$MOXEL_ROOT/samples" && exec "$MOXEL_ROOT/build/moxel") &
moxel=$!
icon=$(timeout 10 xdotool search --sync --onlyvisible --name '^MoxelbrandelV1\.10$' | head -1)
xdotool mousemove --window "$icon" 16 16 click 1
sleep 1  # the menu opens once no second click can follow
xdotool mousemove 600 20  # the screen shows no pointer, but the menu highlights what it is over
sleep 0.3
mkdir -p "$MOXEL_ROOT/docs"
"$MOXEL_ROOT/build/xshot" "$MOXEL_ROOT/docs/moxel-menu.png" 0 80 240 320
xdotool key Escape
kill -TERM "$moxel"
wait "$moxel" || true
echo "docs/moxel-menu.png written" >&2
