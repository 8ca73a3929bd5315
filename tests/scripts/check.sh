#!/usr/bin/env bash
# check.sh MOXEL_SIM SAMPLES SCRIPT: runs SCRIPT through moxel-sim in a folder of its own and
# compares what it prints, and its exit status, with SCRIPT's .out file beside it.
#
# The folder holds the sample cursors (hand-colour.cur among them), "with space.cur" (the beam
# again), and a few files that are not cursors: notes.txt (not a .CUR name), short.cur (10 bytes),
# notes.cur (text by a cursor's name), folder/ (a directory).
# Lines of SCRIPT starting with "#: " give moxel-sim's options, and "#= N" the exit status
# expected (0 when none is given). In the output, the folder's path reads $DIR.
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

cd "$work" || exit 1
# shellcheck disable=SC2086  # the options are words
${MOXEL_EMULATOR:+"$MOXEL_EMULATOR"} "$sim" $options script.moxel >output 2>&1
got=$?
sed -i "s|$work|\$DIR|g" output
if [ -n "${MOXEL_EMULATOR:-}" ]; then
    sed -i 's/\r$//' output
    windows_work=$(winepath -w "$work" 2>/dev/null | sed 's/[\\.*^$[|]/\\&/g')
    [ -n "$windows_work" ] && sed -i "s|$windows_work|\$DIR|g" output
    sed -i -E ':a; s#(\$DIR(/[A-Za-z0-9._-]+)*)\\([A-Za-z0-9._-]+)([\\"]|$)#\1/\3\4#; ta' output
fi

failed=0
if ! diff -u "$expected" output; then
    echo "moxel-sim printed something else than ${expected##*/} (above)"
    failed=1
fi
if [ "$got" != "$status" ]; then
    echo "moxel-sim ended with status $got, not $status"
    failed=1
fi
exit $failed
