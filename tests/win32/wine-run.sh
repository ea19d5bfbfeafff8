#!/usr/bin/env bash
# Runs one Win32 program under Wine in the repository's own prefix, with a time limit, on
# the display that ./test prepared. A crash fails the program instead of opening a debugger.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
limit="${SORVANTI_WINE_TIMEOUT:-300}"
exe="$1"; shift
cd "$(dirname "$exe")"
exec timeout -k 10 "$limit" wine "$exe" "$@"
