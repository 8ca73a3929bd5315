#!/usr/bin/env bash
# Builds MOXEL and runs it on the simulated desktop. Arguments go to moxel-sim.
set -euo pipefail
. "$(dirname "$0")/scripts/setup.sh"
moxel_install_packages
moxel_build build
exec "$MOXEL_ROOT/build/moxel-sim" "$@"
