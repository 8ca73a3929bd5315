#!/usr/bin/env bash
# check.sh MOXEL_SIM SAMPLES SCRIPT: runs SCRIPT through moxel-sim in a folder of its own and
# compares what it prints, and its exit status, with SCRIPT's .out file beside it.
#
# The folder holds the sample cursors (hand-colour.cur among them), "with space.cur" (the beam
# again), and a few files that are not cursors: notes.txt (not a .CUR name), short.cur (10 bytes),
# notes.cur (text by a cursor's name), folder/ (a directory).
# Lines of SCRIPT starting with "#: " give moxel-sim's options, "#= N" the exit status expected
# (0 when none is given), and "#env NAME=VALUE" what its environment holds besides; MOXEL_TRACE
# is taken out of it otherwise, so that the layer's trace is asked for by a script alone. Its
# standard error goes into the output, or, where a .err file stands beside SCRIPT, is compared
# with that. In the output, the folder's path reads $DIR.
#
# MOXEL_EMULATOR, when set, runs moxel-sim (Wine, for a Windows build). Its line ends are taken as
# \n, and the paths it shows as Windows writes them (Z:\tmp\...\name) are read back as $DIR/name:
# a backslash after the folder's path stands for a slash where a name follows it that ends the
# path or is followed by another backslash (a message's "\n" escape is followed by words).
set -uo pipefail
sim=$(realpath "$1") samples=$(realpath "$2") script=$(realpath "$3")
expected=${script%.moxel}.out

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples"/*.cur "$work"/
echo "not a cursor" >"$work/notes.txt"
printf '0123456789' >"$work/short.cur"
cp "$samples/beam.cur" "$work/with space.cur"
for _ in $(seq 20); do echo "not a cursor, though named like one"; done >"$work/notes.cur"
mkdir "$work/folder"
cp "$script" "$work/script.moxel"

options=$(sed -n 's/^#: //p' "$script")
status=$(sed -n 's/^#= //p' "$script")
status=${status:-0}
mapfile -t environment < <(sed -n 's/^#env //p' "$script")
expected_errors=${script%.moxel}.err

cd "$work" || exit 1
unset MOXEL_TRACE
# shellcheck disable=SC2086  # the options are words
if [ -f "$expected_errors" ]; then
    env "${environment[@]}" ${MOXEL_EMULATOR:+"$MOXEL_EMULATOR"} "$sim" $options script.moxel >output 2>errors
else
    env "${environment[@]}" ${MOXEL_EMULATOR:+"$MOXEL_EMULATOR"} "$sim" $options script.moxel >output 2>&1
fi
got=$?
# normalise FILE: the folder's path as $DIR, and Windows' ways of writing it and its lines undone.
normalise() {
    sed -i "s|$work|\$DIR|g" "$1"
    if [ -n "${MOXEL_EMULATOR:-}" ]; then
        sed -i 's/\r$//' "$1"
        windows_work=$(winepath -w "$work" 2>/dev/null | sed 's/[\\.*^$[|]/\\&/g')
        [ -n "$windows_work" ] && sed -i "s|$windows_work|\$DIR|g" "$1"
        sed -i -E ':a; s#(\$DIR(/[A-Za-z0-9._-]+)*)\\([A-Za-z0-9._-]+)([\\"]|$)#\1/\3\4#; ta' "$1"
    fi
}
normalise output

failed=0
if ! diff -u "$expected" output; then
    echo "moxel-sim printed something else than ${expected##*/} (above)"
    failed=1
fi
if [ -f "$expected_errors" ]; then
    normalise errors
    if ! diff -u "$expected_errors" errors; then
        echo "moxel-sim wrote something else on standard error than ${expected_errors##*/} (above)"
        failed=1
    fi
fi
if [ "$got" != "$status" ]; then
    echo "moxel-sim ended with status $got, not $status"
    failed=1
fi
exit $failed
