#!/usr/bin/env bash
# check-packages.sh deb FILE.deb | zip FILE.zip [WINE_PREFIX]: whether a package holds the
# install layout exactly (check-layout.sh) and nothing else. A .deb's programs, made in the
# folder the .deb is in, are then checked as the install tests check them (tests/install); a
# ZIP's programs are held to the DLLs every Windows has (check-imports.sh) and to what Explorer
# shows of them (their version, moxel.exe's icon), then run under Wine,
# when it is there, in WINE_PREFIX (a prefix made for the run when none is given): each starts,
# and moxel-sim.exe makes the arrow of the ZIP's own sample.
set -euo pipefail
kind=$1 package=$(realpath "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(moxel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $kind in
deb)
    [ "${package##*/}" = "moxel_${version}_amd64.deb" ] || { echo "named ${package##*/}"; exit 1; }
    # Everything under /usr, the prefix, and nothing elsewhere.
    dpkg-deb -c "$package" | awk '{print $6}' | sed 's|^\./||' | grep -v '^$' >"$work/all"
    if grep -v -E '^usr/' "$work/all" | grep -v '^$'; then
        echo "above: outside /usr"
        exit 1
    fi
    sed 's|^usr/||' "$work/all" | grep -v '^$' >"$work/listing"
    bash "$root/packaging/check-layout.sh" linux "$work/listing"
    # Its programs as the install tests check an installed tree: made in the package's folder.
    dpkg-deb -x "$package" "$work/root"
    for check in rpath paths version samples; do
        bash "$root/tests/install/check.sh" $check "$work/root" "$root" "$(dirname "$package")" \
            "$version"
    done
    ;;
zip)
    folder=moxel-$version-win64
    [ "${package##*/}" = "$folder.zip" ] || { echo "named ${package##*/}"; exit 1; }
    unzip -Z1 "$package" >"$work/all"
    if grep -v "^$folder/" "$work/all"; then
        echo "above: outside the folder $folder/"
        exit 1
    fi
    sed "s|^$folder/||" "$work/all" | grep -v '^$' >"$work/listing"
    bash "$root/packaging/check-layout.sh" windows "$work/listing"
    unzip -p "$package" "$folder/README.txt" | grep -q $'\r$' || { echo "README.txt without CRLF"; exit 1; }
    unzip -q "$package" -d "$work"
    cd "$work/$folder"
    status=0
    bash "$root/packaging/check-imports.sh" ./*.exe || status=1
    # What Explorer and Task Manager show of the two programs: their version resource's strings
    # (UTF-16, each value after its key) and, for moxel.exe, a group of icons (type 14).
    value() { strings -el "$1" | grep -A1 -x "$2" | sed -n 2p; }
    for program in moxel moxel-guardian; do
        [ "$(value $program.exe ProductName)" = MOXEL ] &&
            [ "$(value $program.exe FileVersion)" = "$version" ] &&
            [ -n "$(value $program.exe FileDescription)" ] ||
            { echo "$program.exe does not say it is MOXEL's, at $version, and what it is"; status=1; }
    done
    "${MOXEL_OBJDUMP:-x86_64-w64-mingw32-objdump}" -p moxel.exe |
        sed -n '/^The .rsrc Resource Directory/,/^$/p' | grep -Eq '^0[0-9a-f]+ +Entry: ID: 0x0+e,' ||
        { echo "moxel.exe holds no icon"; status=1; }
    command -v wine >/dev/null || exit $status
    . "$root/scripts/wine.sh"
    moxel_wine_prefix "${3:-$work/wine-prefix}" && moxel_wine_start || exit 1
    moxel_wine_bare mkcur.exe moxel-sim.exe || { moxel_wine_stop; exit 1; }
    # Each ends by itself at once; the bound only keeps one that hangs from hanging the check.
    run() { moxel_wine_locale timeout -k 10 120 wine "$@" </dev/null; }
    for program in mkcur moxel-sim moxel; do
        ended=0
        got=$(run $program.exe --version 2>&1 | tr -d '\r') || ended=$?
        [ $ended = 0 ] && [ "$got" = "$program $version" ] ||
            { echo "$program.exe --version ended with $ended and said \"$got\""; status=1; }
    done
    # Started without its two handles, the guardian ends with 2: it was loaded.
    guardian=0
    run moxel-guardian.exe >/dev/null 2>&1 || guardian=$?
    [ $guardian = 2 ] || { echo "moxel-guardian.exe ended with $guardian, not 2"; status=1; }
    printf 'drop samples/hand.cur\narrow\nquit\n' >script.moxel
    run moxel-sim.exe script.moxel | tr -d '\r' | grep -E '^[.#O~]{32}$|^hotspot ' | head -33 \
        >arrow || true
    diff -u samples/hand.txt arrow || { echo "moxel-sim.exe's arrow from samples/hand.cur is not hand.txt"; status=1; }
    moxel_wine_stop
    exit $status
    ;;
*)
    echo "usage: check-packages.sh deb FILE.deb | zip FILE.zip" >&2
    exit 2
    ;;
esac
