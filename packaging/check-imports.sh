#!/usr/bin/env bash
# check-imports.sh PROGRAM.exe...: whether each Windows program needs no DLL beyond those every
# Windows 10 and 11 has, by its import table (read with MinGW-w64's objdump, or MOXEL_OBJDUMP).
# Names each program and each DLL it needs beyond them, and exits 1 for any. Wine cannot tell:
# it brings DLLs that Windows lacks (zlib1.dll among them) into every prefix.
set -uo pipefail
objdump=${MOXEL_OBJDUMP:-x86_64-w64-mingw32-objdump}
# Windows' own, matched without regard to case as Windows looks them up; api-ms-win-* are the API
# sets through which the Universal C Runtime (and Windows' own parts) are reached.
windows_own='^(kernel32|user32|gdi32|shell32|comdlg32|comctl32|advapi32|ole32|oleaut32|shlwapi|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

[ $# -gt 0 ] || { echo "usage: check-imports.sh PROGRAM.exe..." >&2; exit 2; }
status=0
for program in "$@"; do
    if ! table=$("$objdump" -p "$program" 2>&1); then
        echo "$program: its import table could not be read: $table"
        status=1
        continue
    fi
    dlls=$(awk '/^[[:space:]]*DLL Name:/ {print $3}' <<<"$table")
    if [ -z "$dlls" ]; then
        echo "$program: no import table found (every Windows program imports KERNEL32.dll)"
        status=1
        continue
    fi
    while read -r dll; do
        if ! grep -Eiq "$windows_own" <<<"$dll"; then
            echo "$program needs $dll, not one of the DLLs every Windows has (link it statically)"
            status=1
        fi
    done <<<"$dlls"
done
exit $status
