#!/usr/bin/env bash
# Builds MOXEL and runs it on the simulated desktop, whose console takes the user's actions.
# Arguments go to moxel-sim (options, and a script of actions).
set -euo pipefail
. "$(dirname "$0")/scripts/setup.sh"
moxel_install_packages
moxel_build build
if [ -t 0 ] && [ $# -eq 0 ]; then
    echo "MOXEL on the simulated desktop. The sample cursors are in samples/: try" >&2
    echo "  drop samples/crosshair.cur   then   arrow   (help: ./run.sh --help; end: quit)" >&2
fi
exec "$MOXEL_ROOT/build/moxel-sim" "$@"
