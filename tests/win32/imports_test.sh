#!/usr/bin/env bash
# imports_test.sh OBJDUMP PROGRAM...: each Windows program imports only DLLs that every Windows
# has. Wine puts more in each prefix (zlib1.dll among them), so a program that needs one runs
# under Wine and not on a bare Windows: the import table tells.
set -euo pipefail
objdump=$1
shift
# Windows' own, as the programs use them; names are compared without regard to case.
windows_own=" kernel32.dll user32.dll gdi32.dll shell32.dll comdlg32.dll advapi32.dll msvcrt.dll "
status=0
for program in "$@"; do
    imports=$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
    [ -n "$imports" ] || { echo "not ok - $program: no import table read" >&2; status=1; continue; }
    for dll in $imports; do
        case $windows_own in
        *" $dll "*) ;;
        *) echo "not ok - $(basename "$program") needs $dll, which Windows does not have" >&2; status=1 ;;
        esac
    done
done
[ $status -ne 0 ] || echo "ok - $# programs need no DLL beyond Windows' own"
exit $status
