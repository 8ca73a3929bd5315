#!/usr/bin/env bash
# Builds MOXEL twice, plainly and with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# the whole test suite on both. The X11 tests start X servers of their own (Xvfb). A third build,
# optimised, with Clang and without X or FLTK, runs the tests that need neither. A fourth, for
# Windows with MinGW-w64, runs its tests under Wine. Then the packagers' builds: Release with
# warnings not errors, GCC with Debian's flags making the .deb, Clang, and Windows making the ZIP,
# each package checked against the install layout. Last, with Clang and libFuzzer, each fuzz
# harness runs for a few seconds from its seeds. A stage that fails does not stop the later ones:
# the end says which failed, and the status is then 1.
set -euo pipefail
. "$(dirname "$0")/scripts/setup.sh"
moxel_install_packages

stage_plain() {
    moxel_build build
    ctest --test-dir "$MOXEL_ROOT/build" --output-on-failure -j"$(nproc)"
}

stage_sanitize() {
    moxel_build build-sanitize -DMOXEL_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$MOXEL_ROOT/tests/lsan.supp" \
        ctest --test-dir "$MOXEL_ROOT/build-sanitize" --output-on-failure -j"$(nproc)"
}

stage_sim_clang() {
    moxel_build build-sim-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DMOXEL_X11=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_FLTK=ON
    ctest --test-dir "$MOXEL_ROOT/build-sim-clang" --output-on-failure -j"$(nproc)"
}

stage_windows() {
    moxel_build build-win32 -DCMAKE_TOOLCHAIN_FILE="$MOXEL_ROOT/cmake/mingw-w64-x86_64.cmake"
    . "$MOXEL_ROOT/scripts/wine.sh"
    moxel_wine_tests "$MOXEL_ROOT/build-win32"
}

stage_packages() {
    moxel_packager_build build-deb \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
    rm -f "$MOXEL_ROOT"/build-deb/moxel_*.deb
    (cd "$MOXEL_ROOT/build-deb" && cpack -G DEB >/dev/null)
    bash "$MOXEL_ROOT/packaging/check-packages.sh" deb "$MOXEL_ROOT"/build-deb/moxel_*.deb
    moxel_packager_build build-clang-release -DCMAKE_CXX_COMPILER=clang++
    moxel_packager_build build-win32-release -DCMAKE_TOOLCHAIN_FILE="$MOXEL_ROOT/cmake/mingw-w64-x86_64.cmake"
    rm -f "$MOXEL_ROOT"/build-win32-release/moxel-*.zip
    (cd "$MOXEL_ROOT/build-win32-release" && cpack -G ZIP >/dev/null)
    bash "$MOXEL_ROOT/packaging/check-packages.sh" zip "$MOXEL_ROOT"/build-win32-release/moxel-*-win64.zip \
        "$MOXEL_ROOT/build-win32/wine-prefix"
}

stage_fuzz() {
    moxel_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMOXEL_FUZZ=ON -DBUILD_TESTING=OFF -DMOXEL_X11=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_FLTK=ON
    bash "$MOXEL_ROOT/fuzz/run.sh" "$MOXEL_ROOT/build-fuzz" 5
}

failed=()
# stage TITLE FUNCTION: runs one stage in a subshell of its own, where the first failing command
# ends the stage (and only the stage).
stage() {
    local title=$1 start=$SECONDS status
    echo "== $title"
    set +e
    (
        set -e
        "$2"
    )
    status=$?
    set -e
    if [ $status -eq 0 ]; then
        echo "== $title: passed ($((SECONDS - start)) s)"
    else
        echo "== $title: FAILED ($((SECONDS - start)) s)"
        failed+=("$title")
    fi
}

stage "plain build" stage_plain
stage "AddressSanitizer and UndefinedBehaviorSanitizer" stage_sanitize
stage "Clang, Release, the simulated desktop alone (no X, no FLTK)" stage_sim_clang
stage "Windows, cross-built with MinGW-w64, under Wine" stage_windows
stage "Packagers' builds (Release, warnings not errors, no tests): GCC with Debian's flags and its .deb, Clang, Windows and its ZIP" \
    stage_packages
stage "libFuzzer harnesses, a few seconds each" stage_fuzz

if [ ${#failed[@]} -ne 0 ]; then
    echo "== the stages that failed:"
    printf '   %s\n' "${failed[@]}"
    exit 1
fi
echo "== every stage passed ($SECONDS s)"
