#!/usr/bin/env bash
# Builds the loaders' fuzz programs (preset "fuzz") and runs them side by side, each for the
# given seconds, from the committed seeds in fuzz/corpus/<program>. What they find, and the
# inputs they add, stay under build/fuzz/runs/<program>. Exits 1 when any program found
# something (a sanitizer report, a broken invariant, a leak, a crash or a time-out).
#   fuzz/run.sh [seconds, default 10] [program ...]   (programs: impulse_text trg_calibration
#                                                      import_text res_image wav playlist
#                                                      preferences driver_file pane_record project_file)
set -u
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift $(( $# > 0 ? 1 : 0 ))
programs=("$@")
[ ${#programs[@]} -eq 0 ] && programs=(impulse_text trg_calibration import_text res_image wav playlist preferences driver_file pane_record project_file)

mkdir -p build
cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; exit 1; }
cmake --build --preset fuzz -j "${FUZZ_JOBS:-4}" >/dev/null || { cmake --build --preset fuzz -j 1; exit 1; }

# The time one input may take before it counts as a finding: well above each program's
# slowest input on a machine whose eight cores run four times the work they can (two sets of
# these programs side by side, eight busy loops and a test run): the three programs that
# read a 303 MB project took up to 33 s an input there (1 to 2.5 s alone), every other
# program less than 2 s. Their one-time work is done in LLVMFuzzerInitialize, which this
# limit does not cover.
input_seconds() {
    case $1 in
    project_file | pane_record | preferences) echo 300 ;;
    *) echo 30 ;;
    esac
}

runs=build/fuzz/runs
pids=()
for p in "${programs[@]}"; do
    rm -rf "$runs/$p"
    mkdir -p "$runs/$p/corpus"
    build/fuzz/fuzz/${p}_fuzz -max_total_time="$seconds" -timeout="$(input_seconds "$p")" -rss_limit_mb=4096 \
        -artifact_prefix="$runs/$p/" -print_final_stats=1 "$runs/$p/corpus" "fuzz/corpus/$p" \
        >"$runs/$p/log" 2>&1 &
    pids+=($!)
done

found=()
for i in "${!programs[@]}"; do
    wait "${pids[$i]}" || found+=("${programs[$i]}")
    # What a program that stopped on a finding left of its scratch files (fuzz_checks.h).
    rm -f /dev/shm/sorvanti_"${pids[$i]}"_* /tmp/sorvanti_"${pids[$i]}"_*
done

if [ ${#found[@]} -eq 0 ]; then
    echo "fuzz: ${#programs[@]} programs, ${seconds} s each: nothing found"
    exit 0
fi
for p in "${found[@]}"; do
    echo "fuzz: $p found something; the input is in $runs/$p/, its report:"
    grep -v "^#\|^INFO\|^Done\|^stat::" "$runs/$p/log" | tail -40
done
echo "fuzz: findings in ${found[*]}"
exit 1
