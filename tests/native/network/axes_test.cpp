// The linear bin axis and the logarithmic screen-column axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "network/axes.h"
#include "player/player.h"
#include "shell/preferences.h"

namespace {

// Checks the linear bin axis, the logarithmic screen columns and the wider logarithmic plot grid
// against values worked out in double precision. The tests expect 0 from a builder that filled its
// buffer and 1 from one given an index outside its tables. BuildPlotGrids takes its indexes from
// the global plot range instead of arguments and fills the two global grids, so its test saves
// that range first and puts it back at the end.
TEST(BinFrequency, SpacingByRateAndBlockWithBinZeroAtCentihertz) {
    // Spacing is the sampling rate over 8 times the block: 44100 / 4096 = 10.77 Hz for index 0
    // with 512 frames.
    struct { int sampling, frames; double spacing; } cases[] = {
        {0, 512, 44100.0 / 4096}, {1, 1024, 48000.0 / 8192}, {2, 4096, 96000.0 / 32768}, {0, 2048, 44100.0 / 16384}};
    std::vector<float> axis(Bin_Axis_Size);
    for (auto& c : cases) {
        ASSERT_EQ(BuildBinFrequency(axis.data(), c.sampling, c.frames), 0);
        EXPECT_EQ(axis[0], 0.01f);
        EXPECT_EQ(axis[1], static_cast<float>(c.spacing));
        EXPECT_EQ(axis[8 * c.frames], static_cast<float>(8 * c.frames * c.spacing));   // fs
        // The comparison is exact, so the bin must be a single product rounded once to float; a
        // running sum would gather error over 131071 steps.
        EXPECT_EQ(axis[131071], static_cast<float>(131071 * c.spacing));
        for (int k = 1; k < Bin_Axis_Size; ++k) ASSERT_LT(axis[k - 1], axis[k]);
    }
}

TEST(BinFrequency, RefusesIndexesOutsideTheTables) {
    // The 7.0 marks the buffer: it must survive all four refusals.
    std::vector<float> axis(Bin_Axis_Size, 7.0f);
    EXPECT_EQ(BuildBinFrequency(axis.data(), 3, 1024), 1);
    EXPECT_EQ(BuildBinFrequency(axis.data(), -1, 1024), 1);
    EXPECT_EQ(BuildBinFrequency(axis.data(), 0, 1000), 1);
    EXPECT_EQ(BuildBinFrequency(axis.data(), 0, 0), 1);
    EXPECT_EQ(axis[0], 7.0f);
    EXPECT_EQ(BlockFramesOf(0), 512);
    EXPECT_EQ(BlockFramesOf(3), 4096);
    EXPECT_EQ(BlockFramesOf(4), 0);
    EXPECT_EQ(BlockFramesOf(-1), 0);
}

TEST(ScreenFrequencyGrid, SpansStartToJustBelowStop) {
    const double starts[] = {1, 2, 5, 10, 20, 50, 100, 200};
    const double stops[] = {500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
    std::vector<float> grid(Screen_Grid_Size);
    for (int s = 0; s < 8; ++s) {
        for (int e = 0; e < 8; ++e) {
            ASSERT_EQ(BuildScreenFrequencyGrid(grid.data(), s, e), 0);
            EXPECT_EQ(grid[0], static_cast<float>(starts[s]));
            // Column 1000 is the geometric middle; column 1999 one step short of the stop.
            EXPECT_NEAR(grid[1000], std::sqrt(starts[s] * stops[e]), 1e-5 * grid[1000]);
            // One step below the stop is start · (stop / start)^(1999/2000); for 20 Hz to 20 kHz
            // that is about 19931 Hz.
            EXPECT_NEAR(grid[1999], stops[e] * std::pow(starts[s] / stops[e], 1.0 / 2000), 1e-5 * grid[1999]);
            for (int i = 1; i < Screen_Grid_Size; ++i) ASSERT_LT(grid[i - 1], grid[i]);
        }
    }
    EXPECT_EQ(BuildScreenFrequencyGrid(grid.data(), 8, 0), 1);
    EXPECT_EQ(BuildScreenFrequencyGrid(grid.data(), 0, -1), 1);
}

// Point 699 is the plot start and point 2699 the plot stop, 2000 steps apart, for every range;
// a and c are single precision, so the points carry their rounding (a few parts in 10^6).
TEST(PlotFrequencyGrid, PlacesTheRangeAtPoints699And2699) {
    const double starts[8] = {1, 2, 5, 10, 20, 50, 100, 200};
    const double stops[8] = {500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
    std::vector<float> grid(Log_Grid_Points);
    for (int s = 0; s < 8; ++s) {
        for (int e = 0; e < 8; ++e) {
            ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), s, e), 0);
            EXPECT_NEAR(grid[699], starts[s], starts[s] * 2e-5);
            EXPECT_NEAR(grid[2699], stops[e], stops[e] * 2e-5);
            const double ratio = std::pow(stops[e] / starts[s], 1.0 / 2000);
            // Both ends lie outside the range: for 20 Hz to 20 kHz the ratio is 1.00346, so point
            // 0 is near 1.79 Hz and point 3099 near 79.6 kHz.
            EXPECT_NEAR(grid[0], starts[s] * std::pow(ratio, -699), starts[s] * 1e-4);
            EXPECT_NEAR(grid[3099], stops[e] * std::pow(ratio, 400), stops[e] * std::pow(ratio, 400) * 1e-4);
            for (int i = 1; i < Log_Grid_Points; ++i) ASSERT_LT(grid[i - 1], grid[i]);
            EXPECT_EQ(PlotStartFrequency(s), static_cast<float>(starts[s]));
            EXPECT_EQ(PlotStopFrequency(e), static_cast<float>(stops[e]));
        }
    }
    std::vector<float> kept(Log_Grid_Points, 3.0f);
    EXPECT_EQ(BuildPlotFrequencyGrid(kept.data(), 8, 0), 1);
    EXPECT_EQ(BuildPlotFrequencyGrid(kept.data(), 0, -1), 1);
    EXPECT_EQ(kept[0], 3.0f);
}

TEST(PlotFrequencyGrid, BuildPlotGridsBuildsBothAxesOrLeavesBothAlone) {
    const int savedStart = Plot_Start_Freq_Index, savedStop = Plot_Stop_Freq_Index;
    // Start index 4 is 20 Hz and stop index 5 is 20 kHz.
    Plot_Start_Freq_Index = 4;
    Plot_Stop_Freq_Index = 5;
    ASSERT_EQ(BuildPlotGrids(), 0);
    EXPECT_NEAR(Screen_Frequency_Grid[0], 20.0f, 1e-4);
    EXPECT_NEAR(Plot_Frequency_Grid[699], 20.0f, 1e-3);
    EXPECT_NEAR(Plot_Frequency_Grid[2699], 20000.0f, 1.0);
    const float screen = Screen_Frequency_Grid[100], plot = Plot_Frequency_Grid[100];
    // A bad start, a bad stop and both bad: in each case the values from the valid build above
    // must still stand in both grids.
    for (auto [start, stop] : {std::pair{8, 5}, std::pair{4, -1}, std::pair{-1, 9}}) {
        Plot_Start_Freq_Index = start;
        Plot_Stop_Freq_Index = stop;
        EXPECT_EQ(BuildPlotGrids(), 1);
        EXPECT_EQ(Screen_Frequency_Grid[100], screen);
        EXPECT_EQ(Plot_Frequency_Grid[100], plot);
    }
    Plot_Start_Freq_Index = savedStart;
    Plot_Stop_Freq_Index = savedStop;
}

}  // namespace
