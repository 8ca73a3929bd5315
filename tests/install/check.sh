#!/usr/bin/env bash
# check.sh WHAT ROOT SOURCE BUILD VERSION: checks MOXEL as `cmake --install` put it in ROOT (a
# DESTDIR, prefix /usr), made from SOURCE in BUILD. WHAT:
#   layout   every file of the layout, and nothing else (packaging/check-layout.sh)
#   rpath    no RPATH or RUNPATH in the installed programs
#   paths    the programs, their debug information stripped, name neither SOURCE nor BUILD
#   version  each program's --version is "<program> VERSION", moxel's without a display
#   samples  the installed moxel-sim makes each installed sample cursor the arrow its art draws
set -uo pipefail
what=$1 root=$2 source=$3 build=$4 version=$5
prefix=$root/usr
programs=("$prefix"/bin/moxel "$prefix"/bin/moxel-sim "$prefix"/bin/mkcur
    "$prefix"/libexec/moxel/moxel-guardian "$prefix"/libexec/moxel/moxel-restore)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "$*"
    failed=1
}

case $what in
layout)
    (cd "$prefix" && find . -type f -o -type l) >"$work/listing"
    bash "$source/packaging/check-layout.sh" linux "$work/listing" || failed=1
    ;;
rpath)
    for p in "${programs[@]}"; do
        found=$(readelf -d "$p" 2>&1 | grep -E 'RPATH|RUNPATH|Error')
        [ -n "$found" ] && fail "${p#"$root"}: $found"
    done
    ;;
paths)
    for p in "${programs[@]}"; do
        objcopy --strip-debug "$p" "$work/stripped" || fail "${p#"$root"}: objcopy failed"
        for dir in "$source" "$build"; do
            n=$(grep -a -c -F "$dir" "$work/stripped")
            [ "$n" -ne 0 ] && fail "${p#"$root"} names $dir: $(strings "$work/stripped" | grep -F "$dir" | head -3)"
        done
    done
    ;;
version)
    for p in moxel moxel-sim mkcur; do
        got=$(env -u DISPLAY "$prefix/bin/$p" --version 2>&1)
        status=$?
        [ "$got" = "$p $version" ] && [ $status -eq 0 ] ||
            fail "$p --version said \"$got\" with status $status, not \"$p $version\" with 0"
    done
    ;;
samples)
    shopt -s nullglob
    arts=("$prefix"/share/moxel/samples/*.txt)
    [ ${#arts[@]} -gt 0 ] || fail "no sample art installed"
    for art in "${arts[@]}"; do
        cur=${art%.txt}.cur
        [ -f "$cur" ] || continue
        printf 'drop %s\narrow\nquit\n' "$cur" | "$prefix/bin/moxel-sim" >"$work/out" 2>&1 ||
            fail "moxel-sim failed on ${cur#"$root"}: $(cat "$work/out")"
        # The arrow, as the console draws it after the drop: its 32 rows and its hot spot.
        grep -E '^[.#O~]{32}$|^hotspot ' "$work/out" | head -33 >"$work/arrow"
        diff -u "$art" "$work/arrow" >"$work/diff" ||
            fail "the arrow from ${cur#"$root"} is not its art: $(cat "$work/diff")"
    done
    ;;
*)
    echo "usage: check.sh layout|rpath|paths|version|samples ROOT SOURCE BUILD VERSION" >&2
    exit 2
    ;;
esac
exit $failed
