#!/usr/bin/env bash
# icon_ico_check.sh ICON-ICO IN-TREE.ico: the icon moxel.exe is built with, which the cross build
# takes from the tree, is byte for byte what icon-ico makes of the program's ICON_1 now.
set -euo pipefail
made=$(mktemp)
trap 'rm -f "$made"' EXIT
"$1" ICON_1 "$made"
cmp -s "$made" "$2" && exit 0
echo "$2 is not what ICON_1 gives ($(stat -c %s "$made") bytes made, $(stat -c %s "$2") kept)" >&2
echo "make it anew: $1 ICON_1 $2" >&2
exit 1
