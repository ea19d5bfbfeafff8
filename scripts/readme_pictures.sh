#!/usr/bin/env bash
# Makes the README's pictures in docs/ from the Win32 tests' own screenshots: each test below
# runs alone under Wine on the virtual sound card, writes its BMP into a scratch folder when
# SORVANTI_SCREENSHOT_DIR names one, and the BMP becomes a PNG. Builds what it needs; run it
# from anywhere, after ./test or on a fresh clone.
set -u
source "$(dirname "$0")/common.sh"
cd "$repo_root"

ensure_packages "${windows_packages[@]}" || exit 1
shots="$build_root/readme-shots"
rm -rf "$shots"
mkdir -p "$shots" docs

# picture in docs/ | test program | gtest filter | screenshot it writes | part kept (the
# pictures leave out the empty parts of the 1600x1000 display)
pictures=(
    "design-view.png|system_design|*FrontLeftComputesPortsOneAndTwo*|design_front_left.bmp|900x860+0+0"
    "mls-page.png|mls_acquire_page|*RunMeasuresTheDriverThroughTheLoopBack|mls_run.bmp|1010x830+0+0"
    "room-equalizer.png|room_eq_dialog|*ThreeLocationsMeasuredLive*|room_eq_three_locations.bmp|"
    "wav-player.png|wav_player|*HoldsThePlayingDialogOnTheDisplay|wav_player_playlist.bmp|1256x464+0+398"
)

programs=()
for entry in "${pictures[@]}"; do
    IFS='|' read -r _ program _ _ _ <<<"$entry"
    programs+=("win32_$program")
done

cmake --preset windows >"$shots/configure.log" 2>&1 || { cat "$shots/configure.log"; exit 1; }
cmake --build --preset windows -j "$(jobs_count)" --target "${programs[@]}" || exit 1
ensure_wine_prefix || exit 1

# The programs see the folder as Wine's drive Z:.
export SORVANTI_SCREENSHOT_DIR=$(wine_path "$shots")
status=0
for entry in "${pictures[@]}"; do
    IFS='|' read -r picture program filter shot crop <<<"$entry"
    echo "$picture: $program $filter"
    tests/win32/wine-run.sh "build/windows/tests/win32/win32_$program.exe" --gtest_also_run_disabled_tests \
        "--gtest_filter=$filter" >"$shots/$program.log" 2>&1
    if [ ! -f "$shots/$shot" ]; then
        echo "  no $shot: see $shots/$program.log" >&2
        status=1
        continue
    fi
    # The captures are flat window colours: a PNG of a few tens of KB.
    convert "$shots/$shot" ${crop:+-crop "$crop" +repage} -strip "docs/$picture" || status=1
    echo "  docs/$picture $(du -k "docs/$picture" | cut -f1) KB"
done
exit $status
