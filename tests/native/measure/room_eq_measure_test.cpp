// The room equaliser's arithmetic: the pane grid and the pointer, the line step onto the bins,
// the location file names, the window texts, the element fields from a project file, and the
// spectrum of a synthetic reference and microphone pair.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "measure/mls_capture.h"
#include "measure/room_eq_measure.h"
#include "network/axes.h"
#include "network/network.h"

namespace {

// The points are spaced evenly in the logarithm, and point i lies i + 1 steps of 1/2000 along the
// way, so point 0 is already one step above 10 Hz and point 1999 lands on 50 kHz itself. Point 782
// works out as 10 * 5000^(783/2000), about 280.6 Hz.
TEST(RoomEqGrid, RunsFromTenHertzPastTheLastPointerPointToFiftyKilohertz) {
    std::vector<float> grid(Room_Eq_Grid_Points);
    BuildRoomEqFrequencyGrid(grid.data(), 10.0, 50000.0);
    EXPECT_NEAR(grid[0], 10.04, 0.005);
    EXPECT_NEAR(grid[782], 280.6, 0.05);
    EXPECT_FLOAT_EQ(grid[1999], 50000.0f);
    for (int i = 1; i < Room_Eq_Grid_Points; ++i) ASSERT_GT(grid[i], grid[i - 1]);
}

// A point is 0.92 pixels wide and the division is cut to a whole number: column 152 gives 92 /
// 0.92 = 100, and column 780 gives 720 / 0.92 = 782.6, so 782. Columns on either side of 60 to 780
// give -1, which must not be used as an index.
TEST(RoomEqPointer, ColumnsMapToGridPointsOnlyInsideThePlottedPart) {
    const struct {
        int x, point;
    } cases[] = {{0, -1}, {59, -1}, {60, 0}, {61, 1}, {152, 100}, {780, 782}, {781, -1}, {2000, -1}};
    for (const auto& c : cases) EXPECT_EQ(RoomEqGridPointAt(c.x), c.point) << "x = " << c.x;
}

TEST(RoomEqPointer, PaneRowsIncludeBothEdges) {
    const struct {
        int y;
        Room_Eq_Pane_Row row;
    } cases[] = {{215, Room_Eq_Pane_Row::Outside}, {216, Room_Eq_Pane_Row::Spl},   {534, Room_Eq_Pane_Row::Spl},
                 {535, Room_Eq_Pane_Row::Outside}, {570, Room_Eq_Pane_Row::Outside}, {571, Room_Eq_Pane_Row::Delay},
                 {729, Room_Eq_Pane_Row::Delay},   {730, Room_Eq_Pane_Row::Outside}, {-5, Room_Eq_Pane_Row::Outside}};
    for (const auto& c : cases) EXPECT_EQ(RoomEqPaneRowAt(c.y), c.row) << "y = " << c.y;
}

TEST(RoomEqPointer, BinIsTheFirstAtOrAboveTheGridFrequencyWithinEightBlocks) {
    // Bin 1 at 11.72 Hz is the first one not below 10.04 Hz. The search covers bins 0 to 8 * 512 =
    // 4096, and a frequency above bin 4096 gives 4097, one past that range, rather than a negative
    // value.
    std::vector<float> bins(Bin_Axis_Size);
    ASSERT_EQ(BuildBinFrequency(bins.data(), 1, 512), 0);   // 11.71875 Hz apart
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, 10.04f), 1);
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, bins[5]), 5);            // an exact hit counts
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, bins[5] + 0.01f), 6);
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, 0.0f), 0);
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, bins[4096]), 4096);     // the last bin looked at
    EXPECT_EQ(RoomEqBinAtOrAbove(bins.data(), 512, bins[4096] + 1.0f), 4097);
}

// Every project rate and block size against every measurement rate and length: the table
// knows the 48 and 96 kHz projects down to 11.7 Hz bins and lines up to 1.46 Hz apart.
TEST(RoomEqLineStep, OneLinePerBinWhereTheTableHasARowAndNoneElsewhere) {
    // The order of the rates matters, because the loop index is also the rate selector handed to
    // BuildBinFrequency: 0 is 44.1 kHz, 1 is 48 kHz and 2 is 96 kHz.
    const int rates[3] = {44100, 48000, 96000};
    for (int project = 0; project < 3; ++project)
        for (int blocks = 512; blocks <= 4096; blocks *= 2) {
            std::vector<float> bins(Bin_Axis_Size);
            ASSERT_EQ(BuildBinFrequency(bins.data(), project, blocks), 0);
            for (int rate : rates)
                for (int order = 13; order <= 18; ++order) {
                    // Distance between two spectrum lines of a transform of 2^order samples. At 48
                    // kHz it first drops below 1.5 Hz at order 15 (1.46 Hz), at 96 kHz only at
                    // order 16.
                    const float w = static_cast<float>(rate) / static_cast<float>(1 << order);
                    const int step = RoomEqLineStep(bins[1], w);
                    // Bin 1 stands for the bin spacing, so the ratio counts the lines from one bin
                    // to the next. A 48 kHz project with 512 frames measured at 48 kHz with order
                    // 18 gives 11.71875 / 0.18311 = 64.
                    const double ratio = bins[1] / w;
                    // A 96 kHz project with 512 frames has bins 23.4 Hz apart, wider than the
                    // table goes, so it is left out although both of its rates may be known. Such
                    // pairs must give step 0, which callers can take as "nothing mapped".
                    const bool tableRow = rates[project] != 44100 && rate != 44100 &&
                                          !(rates[project] == 96000 && blocks == 512) && w < 1.5f;
                    // The loops make 3 * 4 * 3 * 6 = 216 combinations, and without this trace a
                    // failure would not tell which of them it came from.
                    SCOPED_TRACE(testing::Message() << rates[project] << " Hz x " << blocks << " frames, measured at "
                                                    << rate << " Hz order " << order);
                    if (tableRow)
                        EXPECT_EQ(step, static_cast<int>(std::lround(ratio)));
                    else
                        EXPECT_EQ(step, 0);
                }
        }
}

TEST(RoomEqLocationFile, NamesChannelsOneToSixAndLeavesTheOthersTheDirectory) {
    // Entry 0 is only a filler, so that the channel number can be used as the index.
    const char* const expected[10] = {nullptr,
                                      "C:\\sx\\Front_Left_L1.res",
                                      "C:\\sx\\Centre_L2.res",
                                      "C:\\sx\\Front_Right_L3.res",
                                      "C:\\sx\\Rear_Left_L4.res",
                                      "C:\\sx\\Subwoofer_L5.res",
                                      "C:\\sx\\Rear_Right_L6.res",
                                      "C:\\sx\\",
                                      "C:\\sx\\",
                                      "C:\\sx\\"};
    for (int channel = 1; channel <= 9; ++channel) {
        char path[64];
        // Channels 7 to 9 get the locations 0 to 2, which are good for a file name with a lower
        // channel. The bare directory therefore depends on the channel alone, and it still counts
        // as success.
        EXPECT_TRUE(RoomEqLocationFilePath("C:\\sx\\", channel, (channel - 1) % 6, path, sizeof path));
        EXPECT_STREQ(path, expected[channel]) << "channel " << channel;
    }
}

TEST(RoomEqLocationFile, APathThatDoesNotFitIsRefusedAndLeftEmpty) {
    // The buffer is not initialised, so the empty string expected after the refusal must have been
    // written by the call itself.
    char path[20];
    EXPECT_FALSE(RoomEqLocationFilePath("C:\\sx\\", 3, 0, path, sizeof path));   // 23 characters
    EXPECT_STREQ(path, "");
    // Channel and location differ here to show which part each decides: channel 2 gives "Centre",
    // and the location counted from zero, 5, gives "L6". The 16 characters and their terminator
    // fit into the 20 bytes.
    EXPECT_TRUE(RoomEqLocationFilePath("C:\\", 2, 5, path, sizeof path));
    EXPECT_STREQ(path, "C:\\Centre_L6.res");
}

TEST(RoomEqTexts, WindowTextsAreCutAfterTheWholeNumberWasWritten) {
    // The uncut text of the huge values below has about 300 digits and could not be held here, so
    // it has to be formed elsewhere before the cut.
    char out[11];
    // 2400 samples at 48 kHz are 50 ms, cut to seven characters. The width text goes the other
    // way, from 50 ms to 2400 samples, and keeps eight. The decimal point counts as a character in
    // both.
    RoomEqWindowTimeText(2400.0, 48000, out);
    EXPECT_STREQ(out, "50.0000");
    RoomEqWindowWidthText(50.0, 48000, out);
    EXPECT_STREQ(out, "2400.000");
    RoomEqWindowTimeText(1e300, 48000, out);   // far longer than the text before the cut
    EXPECT_STREQ(out, "2083333");
    // The minus sign takes one of the seven places, which leaves six digits.
    CutFloatText(-std::numeric_limits<double>::max(), 7, out);
    EXPECT_STREQ(out, "-179769");
}

TEST(RoomEqElement, FieldsFromAProjectFileAreMadeUsable) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A driver that is not a whole number in range becomes 16. 3.5 lies within the range and is
    // still replaced, so a range check alone would not do.
    const struct {
        float driver, expected;
    } drivers[] = {{0.0f, 0.0f}, {15.0f, 15.0f}, {16.0f, 16.0f}, {3.5f, 16.0f}, {-1.0f, 16.0f}, {17.0f, 16.0f},
                   {nan, 16.0f}, {inf, 16.0f}};
    for (const auto& d : drivers) {
        float p[Element_Param_Count] = {};
        p[Param_Eq_Driver] = d.driver;
        SanitiseRoomEqElement(p);
        EXPECT_EQ(p[Param_Eq_Driver], d.expected) << d.driver;
    }
    float p[Element_Param_Count] = {};
    // Other fields that are not finite become 0, whether NaN or an infinity of either sign, while
    // finite ones such as the 2.5 and the 1 below pass through unchanged.
    p[Param_F1] = nan;
    p[Param_F2] = inf;
    p[Param_Eq_Low_Slope] = -inf;
    p[Param_Delay] = nan;
    p[Param_Eq_Spl_Offset] = 2.5f;
    p[Param_Bypass] = 1.0f;
    SanitiseRoomEqElement(p);
    EXPECT_EQ(p[Param_F1], 0.0f);
    EXPECT_EQ(p[Param_F2], 0.0f);
    EXPECT_EQ(p[Param_Eq_Low_Slope], 0.0f);
    EXPECT_EQ(p[Param_Delay], 0.0f);
    EXPECT_EQ(p[Param_Eq_Spl_Offset], 2.5f);
    EXPECT_EQ(p[Param_Bypass], 1.0f);
}

TEST(RoomEqWindowCurve, StartsAtTheMarkerScaledForTheImpulsePane) {
    // The curve starts out as 7 everywhere, which proves that the zeros before the marker are
    // really written. It needs one float more than the window samples, because entry 2000 behind
    // them is set to 1.
    std::vector<float> window(Impulse_Floats, 0.5f), curve(Room_Eq_Window_Samples + 1, 7.0f);
    FillRoomEqWindowCurve(curve.data(), window.data(), 50);
    EXPECT_EQ(curve[0], 0.0f);
    EXPECT_EQ(curve[49], 0.0f);
    // The window value 0.5 times 145 is 72.5.
    EXPECT_EQ(curve[50], 72.5f);
    EXPECT_EQ(curve[1999], 72.5f);
    EXPECT_EQ(curve[2000], 1.0f);
    FillRoomEqWindowCurve(curve.data(), window.data(), 0);
    EXPECT_EQ(curve[0], 0.0f);   // sample 0 is never drawn
    EXPECT_EQ(curve[1], 72.5f);
}

// A 48 kHz project with 512-frame blocks measured at 48 kHz with 262,143 points: every 64th
// line lands on a bin.
class RoomEqSpectrum : public testing::Test {
protected:
    static constexpr int Order = 18, Rate = 48000;
    // The vectors are built with parentheses because braces would take the size as an element.
    // GoogleTest makes a new fixture for each test, so no impulse or work array carries over.
    std::vector<float> ref = std::vector<float>(Impulse_Floats), meas = std::vector<float>(Impulse_Floats);
    std::vector<float> window = std::vector<float>(Impulse_Floats, 1.0f);
    std::vector<float> fft = std::vector<float>(Mls_Shift_Span);
    std::vector<float> re = std::vector<float>(Mls_Channel_Span), im = std::vector<float>(Mls_Channel_Span);
    std::vector<float> correction = std::vector<float>(Bin_Axis_Size), phase = std::vector<float>(Bin_Axis_Size);
    // Two floats per bin, the level in dB first and the phase in degrees second, as Level and
    // Phase read them.
    std::vector<float> measurement = std::vector<float>(2 * Bin_Axis_Size);
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats);
    std::vector<float> bins = std::vector<float>(Bin_Axis_Size);

    // A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(BuildBinFrequency(bins.data(), 1, 512), 0);
        ResetRoomEqMeasurement(measurement.data());
    }
    // Returns the line step, 0 when nothing was mapped. The 50 is the sample at which the tests
    // place their impulses, and bins[1] is read on every call, so a test can change the project by
    // rebuilding the bins first.
    int Run(float delayMs, float addDb) {
        const Room_Eq_Spectrum_Settings s{Order, Rate, 50, delayMs, addDb, bins[1]};
        const Room_Eq_Spectrum_Arrays a{ref.data(),  meas.data(),       window.data(), fft.data(),
                                        re.data(),   im.data(),         correction.data(), phase.data(),
                                        measurement.data(), ip.data(), w.data()};
        return RoomEqSpectrumOnBins(s, a);
    }
    float Level(int bin) const { return measurement[2 * bin]; }
    float Phase(int bin) const { return measurement[2 * bin + 1]; }
};

// A microphone heard through the same path as the (loud) reference measures flat at the
// reference's largest level, with no phase; added dB lifts every mapped bin.
TEST_F(RoomEqSpectrum, TheReferencePathCancelsAndAddedDbLiftsEveryMappedBin) {
    for (std::vector<float>* r : {&ref, &meas}) {
        (*r)[50] = 100.0f;
        (*r)[51] = 50.0f;
    }
    ASSERT_EQ(Run(0.0f, 3.0f), 64);
    const float largest = 10.0f * std::log10(22500.0f);   // |100 + 50| at 0 Hz
    for (int k : {0, 1, 100, 1000, 2047}) {
        EXPECT_NEAR(Level(k), largest + 3.0f, 1e-3) << k;
        EXPECT_NEAR(Phase(k), 0.0f, 1e-3) << k;
    }
    // Bin 2048 lies at 24 kHz, half the measurement rate, and is the first one not mapped.
    EXPECT_EQ(Level(2048), -160.0f);
    EXPECT_EQ(Phase(2048), 0.0f);
}

// "Add Delay" 1 ms turns the phase by -360 degrees per kHz (degrees by the factor 57.288).
TEST_F(RoomEqSpectrum, OneMillisecondOfAddedDelayTurnsThePhaseByAFullTurnPerKilohertz) {
    ref[50] = 1.0f;
    meas[50] = 1.0f;
    ASSERT_EQ(Run(1.0f, 0.0f), 64);
    for (int k : {1, 10, 43, 85, 200, 1000}) {
        const double f = bins[k] == 0.01f ? 0.0 : bins[k];
        // The phase is kept within half a turn either way. Bin 43 at 503.9 Hz turns by -0.504 of a
        // circle and so reads +0.496, about 178.6 degrees.
        const double turned = std::remainder(-2.0 * M_PI * f * 0.001, 2.0 * M_PI);
        EXPECT_NEAR(Phase(k), turned * 57.288, 0.05) << "bin " << k << " at " << f << " Hz";
        EXPECT_NEAR(Level(k), 0.0f, 1e-3);
    }
}

// An element's Add dB and Add Delay may hold any float: the measured levels stop at the float
// limits and every phase stays finite.
TEST_F(RoomEqSpectrum, AddedDbAndDelayOfAnySizeMeasureFinite) {
    ref[50] = meas[50] = 1.0f;
    for (float addDb : {FLT_MAX, -FLT_MAX}) {
        ASSERT_EQ(Run(FLT_MAX, addDb), 64);
        // The pair measures 0 dB by itself, so the result is exactly the added value, the largest
        // float of either sign.
        EXPECT_EQ(Level(100), addDb);
        for (int k = 0; k < 2 * Bin_Axis_Size; ++k) ASSERT_TRUE(std::isfinite(measurement[k])) << k;
    }
}

TEST_F(RoomEqSpectrum, APairWithoutATableRowMapsNothing) {
    // This must come before Run, which takes the bin spacing from here: 44100 / 4096 = 10.77 Hz
    // has no row in the table.
    ASSERT_EQ(BuildBinFrequency(bins.data(), 0, 512), 0);   // a 44.1 kHz project
    ref[50] = meas[50] = 1.0f;
    EXPECT_EQ(Run(0.0f, 0.0f), 0);
    for (int k : {0, 1, 2047, 131071}) EXPECT_EQ(Level(k), -160.0f);
}

}  // namespace
