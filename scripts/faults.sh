#!/usr/bin/env bash
# Proves that the timing tests still catch the faults they are about. Each patch of tests/faults/
# puts one small fault into the program (or into the virtual sound card); its header names it
# ("Fault: ...") and the test programs and filters that must fail, one line each: Win32 tests
# ("Test: PROGRAM FILTER", run under Wine), native tests ("Native: PROGRAM FILTER", a program of
# tests/native such as native_player or native_tsan, run with the sanitizer settings ctest gives
# it), or the benchmarks that must fail ("Bench: PROGRAM ARGS": a program of bench/win32 and its
# arguments). A patch may also name what every run's output must say ("Output: TEXT", one line
# each: text that the run's log, both of its streams, must contain), for a fault whose failure
# must say what it was, such as a crash's line. A patch may name the seconds within which each
# of its runs must fail ("Limit: SECONDS", one line, at most 60), for a fault that its tests see
# sooner than the rest: without it the limit is 60 s. Every patch goes into a clean work tree of
# HEAD (build/faults/tree), the programs it names are built there (Win32 ones with the windows
# preset, native ones with the native preset), and each test runs three times at rest and three
# times beside a busy load that this script starts and ends itself; a benchmark runs three times
# at rest only, since a busy machine fails its speed rows without a fault. Every run must fail,
# and within the patch's limit, with each of the patch's Output texts in its log.
#
#   scripts/faults.sh [--rest | --loaded] [NAME ...]     NAME: a patch's name without .patch
#   scripts/faults.sh --list [NAME ...]                  the faults and what must fail them
#
# Prints one line per fault: the runs that failed and the slowest time to fail, of its limit.
# Exits non-zero when a patch no longer applies or names no valid limit, a program does not
# build, a fault survives a run, a run fails without an Output text of its patch, or a run takes
# longer than its patch's limit to fail. The runs' logs stay in build/faults/logs/NAME/.
set -u
source "$(dirname "$0")/common.sh"
cd "$repo_root"

runs=3
default_limit=60
modes=(rest loaded)
list=0
names=()
for arg in "$@"; do
    case "$arg" in
        --rest) modes=(rest) ;;
        --loaded) modes=(loaded) ;;
        --list) list=1 ;;
        -*) echo "usage: scripts/faults.sh [--rest | --loaded | --list] [NAME ...]" >&2; exit 2 ;;
        *) names+=("$arg") ;;
    esac
done
if [ ${#names[@]} -eq 0 ]; then
    for patch in tests/faults/*.patch; do names+=("$(basename "$patch" .patch)"); done
fi
patches=()
for name in "${names[@]}"; do
    [ -f "tests/faults/$name.patch" ] || { echo "no such fault: tests/faults/$name.patch" >&2; exit 2; }
    patches+=("tests/faults/$name.patch")
done

# The catalogue as the patches' own headers give it: each fault, then what must fail it.
if [ "$list" -eq 1 ]; then
    for name in "${names[@]}"; do
        echo "$name"
        sed -n 's/^\(Fault\|Test\|Native\|Bench\|Output\|Limit\): /    \1: /p' "tests/faults/$name.patch"
    done
    exit 0
fi

# The packages of the builds that the patches' lines need.
packages=()
grep -q '^\(Test\|Bench\): ' "${patches[@]}" && packages+=("${windows_packages[@]}")
grep -q '^Native: ' "${patches[@]}" && packages+=("${native_packages[@]}")
ensure_packages "${packages[@]}" || exit 1
head=$(git rev-parse HEAD) || exit 1
tree="$build_root/faults/tree"
logs="$build_root/faults/logs"
if [ ! -e "$tree/.git" ]; then
    rm -rf "$tree"
    mkdir -p "$(dirname "$tree")"
    git worktree prune
    git worktree add --detach "$tree" "$head" >/dev/null 2>&1 || exit 1
fi

# The busy load: a busy loop per core under one shell of their own, in a process group of its
# own, which one signal ends whole. This script has that one child to wait for: with a child per
# loop, the loops ending at once around its wait could leave bash reporting a child it no longer
# knew ("wait_for: No record of process ...").
load_pid=""
start_load() {
    setsid bash -c 'for _ in $(seq 1 "$1"); do (while :; do :; done) & done; wait' load "$(jobs_count)" \
        >/dev/null 2>&1 </dev/null &
    load_pid=$!
}
stop_load() {
    [ -n "$load_pid" ] || return 0
    # Stopped at once after its start, the load's shell may not yet lead a group of its own:
    # then it has started no loop, and ending that shell ends it.
    kill -- -"$load_pid" 2>/dev/null || kill "$load_pid" 2>/dev/null
    wait "$load_pid" 2>/dev/null
    load_pid=""
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# A clean work tree of HEAD with the patch in; its build folder stays, so only what the patch
# touched is built again.
put_fault_in() {
    git -C "$tree" checkout --quiet --force --detach "$head" &&
        git -C "$tree" clean --quiet -fd &&
        git -C "$tree" apply "$repo_root/tests/faults/$1.patch"
}

# Builds PROGRAM ... of the fault's tree with a preset; nothing when none is named.
build_in_tree() {
    local preset=$1
    shift
    [ $# -eq 0 ] && return 0
    (cd "$tree" && { [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null; } &&
        cmake --build --preset "$preset" -j "$(jobs_count)" --target "$@")
}

# How a program of the fault's tree runs. Past the limit a run counts as too slow; wine-run.sh's
# own guard, or timeout for a native program, ends a hang soon after.
run_wine() {
    SORVANTI_WINE_TIMEOUT=$((limit + 30)) "$tree/tests/win32/wine-run.sh" "$@"
}
run_native() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 timeout $((limit + 30)) "$@"
}

# One run (RUNNER PROGRAM ARGS ...) of a program that must fail with the fault in, with each of
# the patch's Output texts in its log: counts it, and says so when it passed, failed without a
# text or took longer than the limit to fail.
run_must_fail() {
    local what=$1 log=$2 begin code ms text missing=""
    shift 2
    begin=$(date +%s%N)
    "$@" >"$log" 2>&1 </dev/null
    code=$?
    ms=$((($(date +%s%N) - begin) / 1000000))
    total=$((total + 1))
    for text in "${outputs[@]}"; do
        grep -qF -- "$text" "$log" || { missing=$text; break; }
    done
    if [ "$code" -eq 0 ]; then
        echo "$name: $what passed with the fault in ($mode, run $run): $log" >&2
        status=1
    elif [ -n "$missing" ]; then
        echo "$name: $what failed (exit $code) without \"$missing\" in its output ($mode, run $run): $log" >&2
        status=1
    else
        failed=$((failed + 1))
    fi
    if [ "$ms" -gt $((limit * 1000)) ]; then
        echo "$name: $what took $((ms / 1000)) s ($mode, run $run): $log" >&2
        status=1
    fi
    [ "$ms" -gt "$slowest" ] && slowest=$ms
}

# Runs the program of each "PROGRAM FILTER" line (after RUNNER FOLDER ENDING LOG-PREFIX) with its
# filter, each the number of runs.
run_test_lines() {
    local runner=$1 folder=$2 ending=$3 prefix=$4 lines index program filter
    shift 4
    lines=("$@")
    for index in "${!lines[@]}"; do
        program="${lines[$index]%% *}" filter="${lines[$index]#* }"
        for run in $(seq 1 "$runs"); do
            run_must_fail "$program $filter" "$logs/$name/$prefix$((index + 1)).$program.$mode$run.log" \
                "$runner" "$folder/$program$ending" --gtest_filter="$filter"
        done
    done
}

status=0
for name in "${names[@]}"; do
    patch="tests/faults/$name.patch"
    mapfile -t tests < <(sed -n 's/^Test: //p' "$patch")
    mapfile -t benches < <(sed -n 's/^Bench: //p' "$patch")
    mapfile -t natives < <(sed -n 's/^Native: //p' "$patch")
    mapfile -t outputs < <(sed -n 's/^Output: //p' "$patch")
    limit=$(sed -n 's/^Limit: //p' "$patch")
    limit=${limit:-$default_limit}
    if ! [[ "$limit" =~ ^[0-9]+$ ]] || [ "$limit" -lt 1 ] || [ "$limit" -gt "$default_limit" ]; then
        echo "$name: its Limit line is no number of seconds from 1 to $default_limit: $limit"
        status=1
        continue
    fi
    if ! put_fault_in "$name" 2>"$build_root/faults/apply.log"; then
        echo "$name: the patch no longer applies to $head"
        sed 's/^/    /' "$build_root/faults/apply.log"
        status=1
        continue
    fi
    programs=() native_programs=()
    for t in "${tests[@]}" "${benches[@]}"; do programs+=("${t%% *}"); done
    for t in "${natives[@]}"; do native_programs+=("${t%% *}"); done
    mkdir -p "$logs/$name"
    if ! { build_in_tree windows "${programs[@]}" && build_in_tree native "${native_programs[@]}"; } \
          >"$logs/$name/build.log" 2>&1; then
        echo "$name: the test programs do not build with the fault in (see $logs/$name/build.log)"
        status=1
        continue
    fi
    # The tree's Wine prefix is set up before the first timed run: that is no part of a fault's time.
    if [ ${#tests[@]} -gt 0 ] || [ ${#benches[@]} -gt 0 ]; then
        bash -c 'source "$1/scripts/common.sh" && ensure_wine_prefix' prefix "$tree" >>"$logs/$name/build.log" 2>&1
    fi
    line="$name:"
    for mode in "${modes[@]}"; do
        # A benchmark runs at rest only: a row of benchmarks alone has nothing to run loaded.
        [ "$mode" = loaded ] && [ ${#tests[@]} -eq 0 ] && [ ${#natives[@]} -eq 0 ] && continue
        [ "$mode" = loaded ] && start_load
        failed=0 total=0 slowest=0
        run_test_lines run_wine "$tree/build/windows/tests/win32" .exe "" "${tests[@]}"
        run_test_lines run_native "$tree/build/native/tests/native" "" native "${natives[@]}"
        for index in "${!benches[@]}"; do
            [ "$mode" = rest ] || break
            b=${benches[$index]}
            program="${b%% *}" args=()
            [ "$b" != "$program" ] && read -r -a args <<<"${b#* }"
            for run in $(seq 1 "$runs"); do
                run_must_fail "$b" "$logs/$name/bench$((index + 1)).$program.$mode$run.log" \
                    run_wine "$tree/build/windows/bench/win32/$program.exe" "${args[@]}"
            done
        done
        [ "$mode" = loaded ] && stop_load
        [ "$total" -eq 0 ] && continue
        line+=$(printf '  %s %d/%d failed, slowest %d.%d s of %d' "$mode" "$failed" "$total" $((slowest / 1000)) \
            $((slowest % 1000 / 100)) "$limit")
    done
    echo "$line"
done
git -C "$tree" checkout --quiet --force --detach "$head"
exit $status
