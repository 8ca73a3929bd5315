#!/usr/bin/env bash
# Builds MOXEL and runs its benchmark on a private X server, beside xsetroot: prints the record,
# rewrites bench/RESULTS.md and the table in README.md's section on performance.
# Options go to moxel_bench: --runs N (31 by default), --hover MS (100).
set -euo pipefail
. "$(dirname "$0")/../scripts/setup.sh"
moxel_install_packages
moxel_build build -DMOXEL_BENCH=ON
exec "$MOXEL_ROOT/build/moxel_bench" --out "$MOXEL_ROOT/bench/RESULTS.md" \
    --readme "$MOXEL_ROOT/README.md" "$@"
