# Sourced by run.sh and test.sh: installs what the build needs, then configures and builds.
# shellcheck shell=bash

MOXEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MOXEL_PACKAGES=(g++ clang libclang-rt-dev cmake ninja-build libgtest-dev libpng-dev libfltk1.3-dev
    libx11-dev libxfixes-dev libxcursor-dev libxi-dev libxrender-dev libxres-dev zlib1g-dev
    adwaita-icon-theme dmz-cursor-theme xvfb xdotool x11-xserver-utils openbox x11-apps zenity
    python3-pyqt5 python3-gi gir1.2-gtk-3.0 gir1.2-gtk-4.0 i3-wm twm xfwm4 xsettingsd dbus-daemon
    groff-base man-db desktop-file-utils shared-mime-info file g++-mingw-w64-x86-64
    libz-mingw-w64-dev googletest wine wine64 x11-utils dpkg-dev unzip
    sway grim xwayland libwayland-dev mutter dconf-cli libglib2.0-bin gsettings-desktop-schemas qtwayland5)

# moxel_progress WHAT: reads a tool's output and tells how far WHAT has come, from the tool's own
# counts: ninja's "[N/M]" and apt's status lines ("pmstatus:PACKAGE:PERCENT:..."). On a terminal one
# line is rewritten; elsewhere (a log, CI) a line is written at each quarter.
moxel_progress() {
    local tty=0
    [ -t 2 ] && tty=1
    awk -v what="$1" -v tty="$tty" '
        function show(label, pct, detail) {
            if (tty) { printf "\r\033[K%s: %3d%% %s", label, pct, detail > "/dev/stderr"; shown = 1; return }
            if (label != last || pct >= due) {
                printf "%s: %d%%\n", label, pct > "/dev/stderr"
                if (label != last) due = 0
                last = label
                while (due <= pct) due += 25
            }
        }
        /^\[[0-9]+\/[0-9]+\] / { split(substr($1, 2), n, "/"); show(what, int(100 * n[1] / n[2]), ""); next }
        /^(dl|pm)status:/ {
            split($0, f, ":")
            show(f[1] == "dlstatus" ? "downloading" : what, int(f[3]), f[1] == "pmstatus" ? f[2] : "")
        }
        END { if (shown) printf "\r\033[K" > "/dev/stderr" }'
}

# Missing Debian packages are installed when running as root; otherwise the command that installs
# them is given.
moxel_install_packages() {
    local missing=() p log
    for p in "${MOXEL_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "MOXEL needs these Debian packages, which are not installed: ${missing[*]}" >&2
        echo "Install them, then run this again:" >&2
        echo "  sudo apt-get install ${missing[*]}" >&2
        echo "(or run this as root, which installs them itself)." >&2
        return 1
    fi
    echo "Installing what MOXEL needs from Debian (the first time, a few minutes): ${missing[*]}" >&2
    log=$(mktemp)
    echo "reading Debian's package lists" >&2
    if apt-get update -q >"$log" 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o APT::Status-Fd=3 "${missing[@]}" \
            3>&1 >>"$log" 2>&1 | moxel_progress installing && [ "${PIPESTATUS[0]}" -eq 0 ]; then
        rm -f "$log"
        echo "installed: ${missing[*]}" >&2
        return 0
    fi
    cat "$log" >&2
    rm -f "$log"
    echo "apt-get could not install what MOXEL needs (above: what it said)" >&2
    return 1
}

# moxel_build DIR [CMAKE OPTIONS...]: configures (warnings as errors, as developers build) and
# builds into $MOXEL_ROOT/DIR, telling how far the build has come; what the build said is shown
# only when it fails.
moxel_build() {
    local dir=$MOXEL_ROOT/$1 name=$1 log
    shift
    log=$(mktemp)
    echo "building $name/ (cmake and ninja)" >&2
    if cmake -S "$MOXEL_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOXEL_WERROR=ON "$@" \
        >"$log" 2>&1 &&
        cmake --build "$dir" -- -j"$(nproc)" 2>&1 | tee -a "$log" | moxel_progress "building $name/" &&
        [ "${PIPESTATUS[0]}" -eq 0 ]; then
        rm -f "$log"
        return 0
    fi
    cat "$log" >&2
    rm -f "$log"
    echo "the build in $name/ failed (above: what it said)" >&2
    return 1
}

# moxel_packager_build DIR [CMAKE OPTIONS...]: as a packager builds: Release, warnings left
# warnings, no tests (they run in the developers' builds).
moxel_packager_build() {
    local dir=$1
    shift
    moxel_build "$dir" -DMOXEL_WERROR=OFF -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@"
}
