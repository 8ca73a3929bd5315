# Sourced by test.sh, and by whatever runs Windows programs under Wine: a Wine prefix of its own,
# its server kept up around a test run, and private X servers for Windows programs with windows.
# shellcheck shell=bash

# Wine maps Unix file names to Windows' by the locale: without a UTF-8 one (LANG unset, as on a
# fresh Debian) a name such as "Hände.cur" cannot be reached. Wine's processes started here run in
# C.UTF-8, which every Debian has, whatever the caller's locale (the tests' own say so in CTest).
moxel_wine_locale() { LC_ALL=C.UTF-8 "$@"; }

# moxel_wine_prefix DIR: Wine uses the prefix DIR (made by wineboot the first time, kept after),
# quietly, without offering to install Mono or Gecko, and without writing menu entries and file
# types for its programs into the user's home (winemenubuilder). Its Desktop, Documents and the
# like, which wineboot links to the home it is made in, are a folder of the prefix's own: nothing a
# Windows program keeps there lands in the user's home, and the prefix stays whole under another.
moxel_wine_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$WINEPREFIX/home"
    # About ten seconds; the bound is for a machine far slower than that, or a hung wineboot.
    HOME=$WINEPREFIX/home moxel_wine_locale timeout -k 10 600 wineboot --init >/dev/null 2>&1 &&
        timeout -k 10 120 wineserver -w && return 0
    echo "wineboot could not make the Wine prefix $WINEPREFIX" >&2
    wineserver -k 2>/dev/null
    return 1
}

# moxel_wine_start: the prefix's server and Wine's own services, up until moxel_wine_stop. Started
# here, so that they hold no test's output open: a program of a test run alone would start them,
# and its test would wait on them to close its output.
moxel_wine_start() {
    moxel_wine_locale wineserver -p &&
        moxel_wine_locale timeout -k 10 300 wine cmd /c exit </dev/null >/dev/null 2>&1 && return 0
    echo "Wine's server and services did not start for $WINEPREFIX" >&2
    return 1
}

# moxel_wine_bare PROGRAM.exe...: the programs so named find no zlib1.dll, which Wine brings into
# every prefix and Windows lacks: one that needs it fails to start, as on Windows. Only programs
# named, and only those without windows: Wine's own user32.dll needs zlib1.dll, so that taking it
# from every program (WINEDLLOVERRIDES=zlib1=d) ends every program that uses user32.
moxel_wine_bare() {
    local program
    for program; do
        wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\DllOverrides" /v zlib1 /d "" /f \
            >/dev/null 2>&1 || return 1
    done
}

# moxel_wine_stop: the prefix's server and programs ended, and the folder for its socket, which the
# server makes in TMPDIR, names in the prefix and leaves behind, removed with that name.
moxel_wine_stop() {
    local folder=
    [ -f "$WINEPREFIX/wineserver" ] && folder=$(cat "$WINEPREFIX/wineserver")
    wineserver -k 2>/dev/null || true
    timeout -k 5 60 wineserver -w 2>/dev/null || true
    if [[ $folder =~ ^wine-[A-Za-z0-9]+$ ]]; then
        rm -rf "${TMPDIR:-/tmp}/$folder"
        rm -f "$WINEPREFIX/wineserver"
    fi
}

# moxel_wine_unmanaged: Wine's X11 driver leaves its windows to no window manager (Managed=N).
# Where none runs, a window then shows at once instead of after waiting for one.
moxel_wine_unmanaged() {
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

# moxel_xvfb_start: a private Xvfb (1024x768, as the Windows end-to-end tests expect of the display
# Wine's desktop opens on) on a free display; sets DISPLAY to it and MOXEL_XVFB_PIDS to what
# moxel_xvfb_stop ends.
moxel_xvfb_start() {
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    MOXEL_XVFB_PIDS=$!
    read -r -t 60 display <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not name its display within 60 s" >&2
        moxel_xvfb_stop
        return 1
    fi
    export DISPLAY=:$display
}

# moxel_wine_tests BUILD [CTEST OPTIONS...]: the tests labelled windows in BUILD (a Windows
# build), under Wine, in the prefix BUILD/wine-prefix. Wine's desktop opens on the display of the
# first Wine program and stays there, so a private Xvfb is made that display before any runs.
moxel_wine_tests() {
    local build=$1 status=0
    shift
    moxel_xvfb_start || return 1
    moxel_wine_prefix "$build/wine-prefix" && moxel_wine_start &&
        moxel_wine_bare moxel_tests.exe mkcur.exe moxel-sim.exe make-colour-sample.exe || status=1
    [ $status -ne 0 ] || ctest --test-dir "$build" -L windows --output-on-failure -j"$(nproc)" "$@" ||
        status=1
    moxel_wine_stop
    moxel_xvfb_stop
    return $status
}

# Asked to end, Xvfb removes its socket; killed outright only if it has not ended in 10 s.
moxel_xvfb_stop() {
    local pid i
    for pid in ${MOXEL_XVFB_PIDS:-}; do
        kill "$pid" 2>/dev/null || continue
        for ((i = 0; i < 100; ++i)); do
            [[ $(ps -o stat= -p "$pid" 2>/dev/null) == [^Z]* ]] || break
            sleep 0.1
        done
        if ((i == 100)); then
            echo "process $pid ($(ps -o comm= -p "$pid")) did not end when asked: killed" >&2
            kill -9 "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
    done
    MOXEL_XVFB_PIDS=
}
