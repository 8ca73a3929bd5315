#!/usr/bin/env bash
# check-layout.sh linux|windows LISTING: whether LISTING, the files of an installed MOXEL one a
# line relative to its root (the prefix, or the ZIP's folder), is the install layout exactly:
# says what is missing and what does not belong, and exits 1 for either.
#
# Linux: bin/{moxel,moxel-sim,mkcur}, libexec/moxel/{moxel-guardian,moxel-restore}, the icon, the
# samples in share/moxel/samples, and with the man pages and desktop entry where the project has
# them. Windows: the four programs, README.txt and samples\ side by side.
set -uo pipefail
kind=$1 listing=$2
root=$(cd "$(dirname "$0")/.." && pwd)

samples=()
for f in "$root"/samples/*.cur "$root"/samples/*.txt "$root"/samples/README.md; do
    samples+=("${f##*/}")
done

expected=()
case $kind in
linux)
    expected=(bin/moxel bin/moxel-sim bin/mkcur
        libexec/moxel/moxel-guardian libexec/moxel/moxel-restore
        share/icons/hicolor/32x32/apps/moxel.png)
    for f in "${samples[@]}"; do expected+=("share/moxel/samples/$f"); done
    [ -d "$root/man" ] && expected+=(share/man/man1/moxel.1.gz share/man/man1/moxel-sim.1.gz
        share/man/man1/mkcur.1.gz)
    [ -f "$root/packaging/linux/moxel.desktop" ] && expected+=(share/applications/moxel.desktop)
    ;;
windows)
    expected=(moxel.exe moxel-guardian.exe moxel-sim.exe mkcur.exe README.txt)
    for f in "${samples[@]}"; do expected+=("samples/$f"); done
    ;;
*)
    echo "usage: check-layout.sh linux|windows LISTING" >&2
    exit 2
    ;;
esac

want=$(printf '%s\n' "${expected[@]}" | sort -u)
have=$(grep -v '/$' "$listing" | sed 's|^\./||' | sort -u)
missing=$(comm -23 <(echo "$want") <(echo "$have"))
extra=$(comm -13 <(echo "$want") <(echo "$have"))
[ -n "$missing" ] && printf 'missing from the installed files:\n%s\n' "$missing"
[ -n "$extra" ] && printf 'installed, but not of the layout:\n%s\n' "$extra"
[ -z "$missing" ] && [ -z "$extra" ]
