# Sourced by run.sh and test.sh: installs what the build needs, then configures and builds.
# shellcheck shell=bash

MOXEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MOXEL_PACKAGES=(g++ clang libclang-rt-dev cmake ninja-build libgtest-dev
    libpng-dev libfltk1.3-dev libx11-dev libxfixes-dev libxcursor-dev libxi-dev libxrender-dev
    libxres-dev zlib1g-dev adwaita-icon-theme xvfb xdotool x11-xserver-utils openbox x11-apps zenity
    python3-pyqt5 python3-gi gir1.2-gtk-3.0 groff-base man-db desktop-file-utils shared-mime-info
    g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine64 x11-utils
    dpkg-dev unzip)

# Missing Debian packages are installed when running as root; otherwise they are named.
moxel_install_packages() {
    local missing=() p
    for p in "${MOXEL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "MOXEL needs these packages: ${missing[*]}. Install them, or run this as root." >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# moxel_build DIR [CMAKE OPTIONS...]: configures (warnings as errors, as developers build) and
# builds into $MOXEL_ROOT/DIR; what the build said is shown only when it fails.
moxel_build() {
    local dir=$MOXEL_ROOT/$1 log
    shift
    log=$(mktemp)
    if cmake -S "$MOXEL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOXEL_WERROR=ON "$@" \
        >"$log" 2>&1 &&
        cmake --build "$dir" -- -j"$(nproc)" >>"$log" 2>&1; then
        rm -f "$log"
        return 0
    fi
    cat "$log" >&2
    rm -f "$log"
    return 1
}

# moxel_packager_build DIR [CMAKE OPTIONS...]: as a packager builds: Release, warnings left
# warnings, no tests (they run in the developers' builds).
moxel_packager_build() {
    local dir=$1
    shift
    moxel_build "$dir" -DMOXEL_WERROR=OFF -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
}
