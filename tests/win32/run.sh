#!/usr/bin/env bash
# tests/win32/run.sh [CTEST OPTIONS...]: cross-builds MOXEL for Windows into build-win32 and runs
# its tests (label windows) under Wine, as ./test.sh does, alone.
set -euo pipefail
. "$(dirname "$0")/../../scripts/setup.sh"
. "$MOXEL_ROOT/scripts/wine.sh"
moxel_install_packages
moxel_build build-win32 -DCMAKE_TOOLCHAIN_FILE="$MOXEL_ROOT/cmake/mingw-w64-x86_64.cmake"
moxel_wine_tests "$MOXEL_ROOT/build-win32" "$@"
