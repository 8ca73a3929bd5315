#!/usr/bin/env bash
# Builds MOXEL and runs its benchmark on a private X server: moxel's time from a drop to the new
# arrow and its memory at rest, beside xsetroot's. Prints the table and rewrites bench/RESULTS.md.
# Options go to moxel_bench: --runs N (20 by default).
set -euo pipefail
. "$(dirname "$0")/../scripts/setup.sh"
moxel_install_packages
moxel_build build -DMOXEL_BENCH=ON
exec "$MOXEL_ROOT/build/moxel_bench" --out "$MOXEL_ROOT/bench/RESULTS.md" "$@"
