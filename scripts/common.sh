# Shared by ./run and ./test: packages, Wine prefix and display. Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root="$repo_root/build"

export WINEPREFIX="$build_root/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

# The Debian packages of `@` that are not installed.
missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# Installs the Debian packages that are missing (as root, non-interactively), or says why it could
# not and returns non-zero. Two set-ups started together (./run and ./test on a fresh machine) take
# turns: the second finds installed what the first installed. The package manager's own locks,
# which another program may hold, are waited for: dpkg's by apt's lock time-out, the package
# lists' (which that time-out does not cover) by trying the update again.
ensure_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    (
        flock 9
        missing=$(missing_packages "$@")
        [ -z "$missing" ] && exit 0
        echo "Installing:" $missing
        export DEBIAN_FRONTEND=noninteractive
        apt_log=$(mktemp) || exit 1
        trap 'rm -f "$apt_log"' EXIT
        tries=0
        until $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq 2>"$apt_log"; do
            tries=$((tries + 1))
            if [ "$tries" -ge 60 ] || ! grep -q "Could not get lock" "$apt_log"; then
                echo "The package lists could not be updated (apt-get update):" >&2
                cat "$apt_log" >&2
                exit 1
            fi
            sleep 5
        done
        # shellcheck disable=SC2086
        if ! $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing \
                >"$apt_log" 2>&1; then
            echo "These packages could not be installed: $missing (apt-get install):" >&2
            cat "$apt_log" >&2
            exit 1
        fi
        missing=$(missing_packages "$@")
        if [ -n "$missing" ]; then
            echo "These packages are still missing after the install: $missing" >&2
            exit 1
        fi
    ) 9>"${TMPDIR:-/tmp}/sorvanti-packages.lock"
}

windows_packages=(cmake ninja-build mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64
                  xvfb xauth x11-utils xdotool imagemagick fonts-wine)
native_packages=(cmake ninja-build g++ googletest libgtest-dev)
# The benchmarks' reference libraries: ./test builds the benchmarks so that they keep compiling.
bench_packages=(pkg-config libfftw3-dev libzita-convolver-dev)
# The loaders' fuzz programs: clang and its libFuzzer runtime.
fuzz_packages=(clang libclang-rt-14-dev)

# The crash settings of the repository's prefix, as a .reg text. With Auto "0" Wine asks in a
# message box ("Exception raised ... Do you wish to debug it?") before it starts the debugger: on
# an Xvfb display nobody sees it, and a crashed test program waited there until its time limit.
# With Auto "1" Wine starts the Debugger command without asking, and an empty command cannot
# start, so the program ends at once: Wine prints one line naming the fault and its address
# ("wine: Unhandled page fault on write access to 0000000000000000 at address 0000000140001234
# (thread 0024), starting debugger..." -- none starts), and the exit status is the exception code's
# low byte (5 for an access violation, 0xC0000005). ShowCrashDialog 0 keeps winedbg's own dialog
# away should someone name winedbg as the Debugger.
wine_crash_settings='REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=""
"Auto"="1"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000'

# Whether the prefix's registry files hold every value of the .reg text $1 under its key, as the
# Wine server saved them: the Win32 tests copy the prefix from its files.
prefix_files_hold() {
    local line file="" section=""
    while IFS= read -r line; do
        case "$line" in
            '[HKEY_LOCAL_MACHINE\'*) file=system.reg section=${line#'[HKEY_LOCAL_MACHINE\'} ;;
            '[HKEY_CURRENT_USER\'*) file=user.reg section=${line#'[HKEY_CURRENT_USER\'} ;;
            '"'*)
                # The files double each backslash of a key and write its save time behind it.
                SECTION="[${section//\\/\\\\}" VALUE="$line" awk '
                    /^\[/ { inside = index($0, ENVIRON["SECTION"] " ") == 1 || $0 == ENVIRON["SECTION"]; next }
                    inside && $0 == ENVIRON["VALUE"] { found = 1 }
                    END { exit !found }' "$WINEPREFIX/$file" || return 1 ;;
        esac
    done <<<"$1"
}

# A Wine prefix of the repository's own, with the crash settings above, so that a crash ends the
# program (and fails its test) at once instead of waiting for a debugger or a dialog. Its ready
# mark holds the settings it was given: a prefix marked with other settings (an older checkout's)
# takes the current ones before it is used. It is marked only once the server has saved the
# settings to its files. Safe to call from several processes.
ensure_wine_prefix() {
    mkdir -p "$build_root"
    (
        flock 9
        ready="$WINEPREFIX/.sorvanti-ready"
        [ -f "$ready" ] && [ "$(<"$ready")" = "$wine_crash_settings" ] && exit 0
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            mkdir -p "$WINEPREFIX"
            wineboot -i >/dev/null 2>&1 </dev/null || true
            wineserver -w
        fi
        settings=$(mktemp "$build_root/wine-crash-settings.XXXXXX.reg") || exit 1
        printf '%s\n' "$wine_crash_settings" >"$settings"
        wine reg import "$(wine_path "$settings")" >/dev/null 2>&1 </dev/null
        rm -f "$settings"
        wineserver -w
        if ! prefix_files_hold "$wine_crash_settings"; then
            echo "the Wine prefix did not take its crash settings" >&2
            exit 1
        fi
        printf '%s\n' "$wine_crash_settings" >"$ready"
    ) 9>"$build_root/wineprefix.lock"
}

xvfb_pid=""
# Starts a private Xvfb display and exports DISPLAY. The server picks a free display number
# itself and writes it once it accepts connections, so parallel callers never collide.
start_xvfb() {
    local numberfile n=""
    numberfile=$(mktemp) || return 1
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 200); do
        read -r n <"$numberfile" && break
        n=""
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$numberfile"
    if [ -z "$n" ]; then
        stop_xvfb
        echo "could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=":$n"
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    xvfb_pid=""
}

jobs_count() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    echo "$n"
}

# The Windows name under Wine of a Unix path: Wine's drive Z: is the Unix root.
wine_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}
