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

# One value of the registry as `wine reg query` prints it, without carriage returns.
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null </dev/null | tr -d '\r'
}

# A Wine prefix of the repository's own, with the crash debugger off so that a crash ends
# the program (and fails its test) instead of waiting for someone to close a dialog. It is
# marked ready only once the settings read back as written and the server has saved them
# (the Win32 tests copy the prefix from its files). Safe to call from several processes.
ensure_wine_prefix() {
    mkdir -p "$build_root"
    (
        flock 9
        [ -f "$WINEPREFIX/.sorvanti-ready" ] && exit 0
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            mkdir -p "$WINEPREFIX"
            wineboot -i >/dev/null 2>&1 </dev/null || true
            wineserver -w
        fi
        local aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
        local winedbg='HKCU\Software\Wine\WineDbg'
        wine reg add "$aedebug" /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1 </dev/null
        wine reg add "$aedebug" /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1 </dev/null
        wine reg add "$winedbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
        local ok=1
        reg_value "$aedebug" Debugger | grep -Eq '^ *Debugger +REG_SZ *$' || ok=0
        reg_value "$aedebug" Auto | grep -Eq '^ *Auto +REG_SZ +0$' || ok=0
        reg_value "$winedbg" ShowCrashDialog | grep -Eq '^ *ShowCrashDialog +REG_DWORD +0x0$' || ok=0
        wineserver -w
        grep -q '^"Auto"="0"' "$WINEPREFIX/system.reg" || ok=0
        grep -q '^"Debugger"=""' "$WINEPREFIX/system.reg" || ok=0
        grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" || ok=0
        if [ "$ok" -ne 1 ]; then
            echo "the Wine prefix did not take its crash settings" >&2
            exit 1
        fi
        touch "$WINEPREFIX/.sorvanti-ready"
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
