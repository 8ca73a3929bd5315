#!/usr/bin/env bash
# Builds MOXEL and runs it: on the X display when one is set (DISPLAY), where it changes the arrow
# of every X application; otherwise on the simulated desktop, whose console takes the user's
# actions. `./run.sh --sim [OPTIONS] [SCRIPT]` always starts the console, with moxel-sim's options.
set -euo pipefail
. "$(dirname "$0")/scripts/setup.sh"
moxel_install_packages
moxel_build build
if [ "${1:-}" = "--sim" ]; then
    shift
elif [ -n "${DISPLAY:-}" ]; then
    echo "MOXEL on $DISPLAY: click its icon for its menu, or drop a .CUR on it (samples/ has some)." >&2
    exec "$MOXEL_ROOT/build/moxel" "$@"
fi
if [ -t 0 ] && [ $# -eq 0 ]; then
    echo "MOXEL on the simulated desktop. The sample cursors are in samples/: try" >&2
    echo "  drop samples/crosshair.cur   then   arrow   (help: ./run.sh --sim --help; end: quit)" >&2
fi
exec "$MOXEL_ROOT/build/moxel-sim" "$@"
