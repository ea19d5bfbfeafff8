#!/usr/bin/env bash
# Runs one Win32 test program under Wine with a time limit, alone: on an Xvfb display of its
# own and in a copy of the repository's prefix with a Wine server of its own, so that ctest
# can run many programs at once and no program's windows, focus or activation ever meet
# another's. A crash fails the program instead of opening a debugger.
set -u
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/common.sh"
# A hang guard under ctest's own limit of 1500 s, so that the clean-up below still runs. A
# loaded machine (a second test run beside this one) stretches the longest programs to seven
# minutes and more; a limit near that would fail a program for the load, not for a fault.
limit="${SORVANTI_WINE_TIMEOUT:-1440}"
exe=$(realpath "$1"); shift

copy=""
finish() {
    if [ -n "$copy" ]; then
        WINEPREFIX="$copy" wineserver -k >/dev/null 2>&1
        rm -rf "$copy"
    fi
    copy=""
    stop_xvfb
}
trap finish EXIT
trap 'exit 130' INT TERM

prefix="$WINEPREFIX"
copies="$build_root/wineprefix-tests"
mkdir -p "$copies"

# One run of the program on a fresh display, in a fresh copy of the prefix.
run_once() {
    start_xvfb || return 1
    export WINEPREFIX="$prefix"
    ensure_wine_prefix || return 1
    # The copy links the prefix's files instead of copying them; only the registry files, which
    # the server rewrites in place when they have more than one link, are copied outright.
    copy=$(mktemp -d "$copies/$(basename "$exe" .exe).XXXXXX") || return 1
    cp -al "$prefix/." "$copy/" || return 1
    rm -f "$copy/wineserver"
    for reg in "$prefix"/*.reg; do
        cp --remove-destination "$reg" "$copy/$(basename "$reg")" || return 1
    done
    # Xvfb has no window manager: a managed Wine window would wait in vain for one to confirm
    # each change of state, about two seconds at the end of every modal dialog.
    printf '\n[Software\\\\Wine\\\\X11 Driver] 0\n"Managed"="N"\n' >>"$copy/user.reg" || return 1
    export WINEPREFIX="$copy"

    # Wine's own service processes start here, with their output on /dev/null: started by the
    # test, they would hold ctest's output pipe open.
    wineserver -p >/dev/null 2>&1 </dev/null
    wine cmd /c exit >/dev/null 2>&1 </dev/null

    local ending="$copy/exit-code" started=$SECONDS status
    (cd "$(dirname "$exe")" &&
        SORVANTI_EXIT_FILE=$(wine_path "$ending") timeout -k 10 "$limit" wine "$exe" "$@" </dev/null)
    status=$?
    # Wine kills a process by SIGKILL when its Unix side outlives its last thread by a second,
    # which a busy machine can make happen after the program has ended: the code the program
    # returned is then only in the file it wrote last. A kill before that file, and the kill
    # that ends this script's own time limit, stay failures.
    if [ "$status" -eq 137 ] && [ $((SECONDS - started)) -lt "$limit" ] &&
        grep -qx '[0-9]\{1,3\}' "$ending" 2>/dev/null; then
        status=$(<"$ending")
        echo "$(basename "$exe"): killed by Wine after it had ended with exit code $status" >&2
    fi
    return "$status"
}

# A program that could create no window at all ran no test and exits with 75
# (support/gtest_main_win32.cpp): the display or Wine's desktop was not there for it, which a
# fresh display and server mend. Any other end is the program's own.
display_unusable=75
for attempt in 1 2 3; do
    run_once "$@"
    status=$?
    [ "$status" -ne "$display_unusable" ] && break
    echo "$(basename "$exe"): no window could be created (attempt $attempt of 3)" >&2
    finish
done
exit $status
