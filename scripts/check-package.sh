#!/usr/bin/env bash
# check-package.sh DEB: installs the Debian package DEB with apt on this machine, checks the
# installed MOXEL, then removes and purges it and checks that nothing of it is left. It changes
# the machine (run as root, where no moxel package is installed: a fresh CI machine), so
# ./test.sh does not run it; .ci/run does, after the tests.
set -euo pipefail
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive

status() { dpkg-query -W -f='${db:Status-Status}' moxel 2>/dev/null || true; }

if [ "$(id -u)" -ne 0 ]; then
    echo "check-package.sh installs a package: run it as root" >&2
    exit 2
fi
if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then
    echo "a moxel package is already on this machine ($(status)); remove it first" >&2
    exit 2
fi

# A command's output shown only when it fails.
quiet() {
    local log
    log=$(mktemp)
    "$@" >"$log" 2>&1 || { cat "$log"; rm -f "$log"; return 1; }
    rm -f "$log"
}

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}
# Whatever happens, the machine is left without the package.
trap 'apt-get purge -y -qq moxel >/dev/null 2>&1 || true' EXIT

echo "== apt install $deb"
quiet apt-get install -y -qq "$deb"
[ "$(status)" = installed ] || fail "dpkg says moxel is $(status), not installed"
mapfile -t files < <(dpkg-query -L moxel)
[ ${#files[@]} -gt 0 ] || fail "dpkg lists no file of moxel"

for program in moxel mkcur; do
    got=$(env -u DISPLAY "$program" --version 2>&1) || fail "$program --version failed: $got"
    [[ $got =~ ^$program\ [0-9] ]] || fail "$program --version said \"$got\""
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done

samples=/usr/share/moxel/samples
arrow=$(printf 'drop %s/hand.cur\narrow\nquit\n' "$samples" | moxel-sim 2>&1 |
    grep -E '^[.#O~]{32}$|^hotspot ' | head -33) || true
[ "$arrow" = "$(cat "$samples/hand.txt")" ] ||
    fail "moxel-sim's arrow from $samples/hand.cur is not hand.txt: $arrow"

for program in moxel-guardian moxel-restore; do
    [ -x "/usr/libexec/moxel/$program" ] || fail "/usr/libexec/moxel/$program is not there"
done

# man finds each page where the package put it.
if command -v man >/dev/null; then
    for page in moxel moxel-sim mkcur; do
        where=$(man -w "$page" 2>&1) || fail "man finds no page $page: $where"
        [ "$where" = "/usr/share/man/man1/$page.1.gz" ] || fail "man's page $page is $where"
    done
fi

echo "== apt remove moxel"
quiet apt-get remove -y -qq moxel
for f in /usr/bin/moxel /usr/bin/moxel-sim /usr/bin/mkcur /usr/libexec/moxel/moxel-guardian; do
    [ -e "$f" ] && fail "$f is left after apt remove"
done
# With no configuration files, removing already leaves dpkg nothing to purge, and apt then
# knows no package by that name (it is in no archive).
if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then
    echo "== apt purge moxel ($(status))"
    quiet apt-get purge -y -qq moxel
else
    echo "== nothing left to purge: dpkg says \"$(status)\""
fi
for f in "${files[@]}"; do
    # The directories the package shares with others (/usr/bin...) stay; its own go.
    if [ -d "$f" ]; then
        case $f in
        /usr/libexec/moxel | /usr/share/moxel | /usr/share/moxel/*) [ -e "$f" ] && fail "$f is left" ;;
        esac
    elif [ -e "$f" ] || [ -L "$f" ]; then
        fail "$f is left after apt purge"
    fi
done
[ -z "$(status)" ] || [ "$(status)" = not-installed ] || fail "dpkg still knows moxel: $(status)"
dpkg-query -W moxel >/dev/null 2>&1 && fail "dpkg-query still finds moxel"

if [ $failed -eq 0 ]; then
    echo "check-package.sh: ${deb##*/} installs, works and goes cleanly"
fi
exit $failed
