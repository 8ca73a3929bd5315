#!/usr/bin/env bash
# Builds MOXEL twice, plainly and with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# the whole test suite on both. The X11 tests start X servers of their own (Xvfb).
set -euo pipefail
. "$(dirname "$0")/scripts/setup.sh"
moxel_install_packages

echo "== plain build"
moxel_build build
ctest --test-dir "$MOXEL_ROOT/build" --output-on-failure -j"$(nproc)"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
moxel_build build-sanitize -DMOXEL_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$MOXEL_ROOT/tests/lsan.supp" \
    ctest --test-dir "$MOXEL_ROOT/build-sanitize" --output-on-failure -j"$(nproc)"
