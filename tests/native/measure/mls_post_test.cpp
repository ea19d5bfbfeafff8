// The Processing page's buffer arithmetic on buffers of the test's own: the signed sum, the
// merge, levels, delays, the copies back into the driver record, the phase difference, the
// refusals, and the diffraction's validation chain and its product with the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/diffraction.h"
#include "driverdata/driver_record.h"
#include "measure/mls_post.h"
#include "network/axes.h"
#include "platform/message_box.h"

namespace {

// Conversions between radians and degrees use this rounded pair: the second is 1 / 57.288, so
// going there and back cancels. A full turn comes out as 2 pi x 57.288 = 359.951 degrees instead
// of 360. Expected values must use the same factors, or checks over many turns drift out of
// tolerance.
constexpr double Rounded_Degrees = 57.288;
constexpr double Rounded_Radians = 0.01745566261695294;

// The fields are red, green, blue, width and style. The five numbers within one pen all differ, so
// a value stored in the wrong header field makes a check fail.
const Pen_Entry Spl_Pen{10, 20, 30, 2, 3};
const Pen_Entry Phase_Pen{40, 50, 60, 1, 2};

// The page's buffers as the program starts them, a driver record's curves on the axes of a
// 48 kHz engine with 1024-frame blocks, and the newest measured pair.
struct Post_Store {
    // The vectors own the memory and `buffers` only points into them. Resizing one would leave a
    // dangling pointer, and a copied store would still point at the original's arrays, so the
    // store is passed by reference.
    std::vector<std::vector<float>> arrays;
    float* buffers[Post_Buffer_Count];
    std::vector<float> binHz = std::vector<float>(Bin_Axis_Size);
    std::vector<float> grid = std::vector<float>(Log_Grid_Points);
    // 90 dB at phase 0 is the pressure 1 + 0i, the same value the page's buffers start with.
    std::vector<float> linSpl = std::vector<float>(Bin_Axis_Size, 90.0f);
    std::vector<float> linPhase = std::vector<float>(Bin_Axis_Size, 0.0f);
    // The log curves start at 5, a value unlike the flat 90 dB and 0 degrees beside them, so a
    // test can tell a rebuilt curve from an untouched one.
    std::vector<float> logSpl = std::vector<float>(Log_Grid_Points, 5.0f);
    std::vector<float> logPhase = std::vector<float>(Log_Grid_Points, 5.0f);
    std::vector<float> newestSpl = std::vector<float>(Curve_Floats);
    std::vector<float> newestPhase = std::vector<float>(Curve_Floats);

    Post_Store() : arrays(Post_Buffer_Count, std::vector<float>(Curve_Floats, 0.0f)) {
        for (int a = 0; a < Post_Buffer_Count; ++a) {
            buffers[a] = arrays[a].data();
            // Buffer n keeps its real part in array 2n - 2 and its imaginary part in 2n - 1, so
            // even arrays of ones make each page buffer 1 + 0i, or 90 dB. The fill also sets the
            // header fields behind the values, which is why the 255 colours are written after it.
            if (a < Post_Master_Buffers && a % 2 == 0) std::fill(arrays[a].begin(), arrays[a].end(), 1.0f);
            if (a < Post_Master_Buffers) arrays[a][Curve_Red_Field] = arrays[a][Curve_Red_Field + 1] =
                                             arrays[a][Curve_Red_Field + 2] = 255.0f;
        }
        BuildBinFrequency(binHz.data(), 1, 1024);
        BuildPlotFrequencyGrid(grid.data(), 3, 6);
    }
    // The view holds bare pointers into this store, so whatever the code under test writes through
    // it shows up in the vectors at once. The bin frequencies are not part of it and are passed
    // separately.
    Post_Driver_View View() {
        return {linSpl.data(), linPhase.data(), logSpl.data(), logPhase.data(), grid.data(), newestSpl.data(),
                newestPhase.data()};
    }
    // Only the bin values are written. The header fields behind them, with the show flag and pen,
    // keep what they had.
    void SetBuffer(int n, Complex z) {
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            buffers[PostRealArray(n)][i] = z.re;
            buffers[PostImagArray(n)][i] = z.im;
        }
    }
    Complex At(int n, int i) const { return {buffers[PostRealArray(n)][i], buffers[PostImagArray(n)][i]}; }
    // Everything a refusal must leave alone.
    std::vector<std::vector<float>> Snapshot() const {
        // These are deep copies of whole arrays, headers included, so a refusal that merely
        // changed a pen or a show flag is caught as well.
        std::vector<std::vector<float>> all = arrays;
        for (const auto* v : {&linSpl, &linPhase, &logSpl, &logPhase, &newestSpl, &newestPhase}) all.push_back(*v);
        return all;
    }
};

// The squares are summed in double, because the square of a large float would overflow. The 1e-16
// keeps the logarithm finite at zero: 10 log10(1e-16) + 90 = -70 dB.
double LevelDb(Complex z) { return 10.0 * std::log10(double(z.re) * z.re + double(z.im) * z.im + 1e-16) + 90.0; }

TEST(PostConversions, DriverValuesBecomePressureRelativeToNinetyDbAndBack) {
    const Complex unity = DriverValueToComplex(90.0f, 0.0f);
    EXPECT_FLOAT_EQ(unity.re, 1.0f);
    EXPECT_FLOAT_EQ(unity.im, 0.0f);
    // 20 log10(2) is 6.02 dB, which doubles the pressure, and the quarter turn moves it into the
    // imaginary part. The real part is about -0.0004, not 0, because 90 x Rounded_Radians misses
    // pi / 2 slightly.
    const Complex doubled = DriverValueToComplex(90.0f + 20.0f * std::log10(2.0f), 90.0f);
    // The rounded factor leaves the quarter turn a hair short of pi / 2.
    EXPECT_NEAR(doubled.re, 2.0 * std::cos(90.0 * Rounded_Radians), 1e-6);
    EXPECT_NEAR(doubled.im, 2.0, 1e-5);
    float spl = 0, phase = 0;
    ComplexToDriverValue({0.0f, 0.0f}, spl, phase);
    EXPECT_FLOAT_EQ(spl, -70.0f);   // a cleared buffer in the driver record
    EXPECT_FLOAT_EQ(phase, 0.0f);
    ComplexToDriverValue({0.0f, 1.0f}, spl, phase);
    // The expected angle takes 1e-9 for the zero real part, and with the rounded factor a quarter
    // turn reads 89.988 degrees rather than 90.
    EXPECT_NEAR(phase, std::atan2(1.0, 1e-9) * Rounded_Degrees, 1e-4);
}

// Row n - 1 belongs to buffer n, with plus in column 0 and minus in column 1. At most one of the
// two is set: pressing the other sign moves the mark, and pressing the same sign again removes it.
TEST(PostSigns, EachBufferIsAddedSubtractedOrLeftOut) {
    int32_t signs[Post_Slot_Count][2] = {};
    TogglePostSign(signs, 2, 0);
    EXPECT_EQ(signs[1][0], 1);
    TogglePostSign(signs, 2, 1);   // minus takes over from plus
    EXPECT_EQ(signs[1][0], 0);
    EXPECT_EQ(signs[1][1], 1);
    TogglePostSign(signs, 2, 1);
    EXPECT_EQ(signs[1][1], 0);
    TogglePostSign(signs, 6, 0);   // no such buffer
    // By now both marks of buffer 2 are gone, so a nonzero row could only come from the call with
    // 6 writing where it should not.
    for (const auto& pair : signs) EXPECT_EQ(pair[0] + pair[1], 0);
}

TEST(PostBuffers, StoreClearShowAndClearScreen) {
    Post_Store s;
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        s.linSpl[i] = 96.0f;
        s.linPhase[i] = -45.0f;
    }
    // The flag starts at 1 from the store's fill, so it is hidden first. Otherwise a store that
    // wrongly showed the buffer would go unnoticed.
    s.buffers[2][Curve_Visible_Field] = 0.0f;
    StoreDriverInPostBuffer(s.buffers, 2, s.View(), Spl_Pen, Phase_Pen);
    EXPECT_NEAR(LevelDb(s.At(2, 1234)), 96.0, 1e-4);
    EXPECT_EQ(s.buffers[2][Curve_Visible_Field], 0.0f);   // the show flag stays
    // The real array's header carries the level pen and the imaginary array's header the phase
    // pen: 30 is the blue of Spl_Pen, and the style 2 below comes from Phase_Pen.
    EXPECT_EQ(s.buffers[2][Curve_Red_Field + 2], 30.0f);
    EXPECT_EQ(s.buffers[3][Curve_Style_Field], 2.0f);

    // Clearing sets the values to zero and swaps the driver's pens for default ones, which differ
    // between the two arrays: green is 255 in the level header and 0 in the phase header.
    ClearPostBuffer(s.buffers, 2);
    EXPECT_EQ(s.At(2, 7).re, 0.0f);
    EXPECT_EQ(s.buffers[2][Curve_Width_Field], 0.0f);
    EXPECT_EQ(s.buffers[2][Curve_Red_Field + 1], 255.0f);
    EXPECT_EQ(s.buffers[3][Curve_Red_Field], 192.0f);
    EXPECT_EQ(s.buffers[3][Curve_Red_Field + 1], 0.0f);

    // The return value is the new state. The buffer was hidden above and clearing did not show it,
    // so the first press shows it and the second hides it.
    EXPECT_TRUE(TogglePostShow(s.buffers, 2));
    EXPECT_FALSE(TogglePostShow(s.buffers, 2));
    s.buffers[10][Curve_Visible_Field] = 0.5f;   // anything but 1 counts as hidden
    EXPECT_TRUE(TogglePostShow(s.buffers, Post_Master_Number));

    s.buffers[14][5] = 3.0f;
    s.buffers[12][Curve_Width_Field] = 4.0f;
    ClearPostScreen(s.buffers);
    // Clearing the screen differs from clearing a buffer: buffer 2, zeroed a moment ago, comes
    // back as 1 + 0i at 90 dB. Array 14 outside the page's buffers goes to 0 instead, while array
    // 12 keeps its width header.
    EXPECT_EQ(s.At(2, 5).re, 1.0f);
    EXPECT_EQ(s.At(2, 5).im, 0.0f);
    EXPECT_EQ(s.buffers[2][Curve_Red_Field], 255.0f);
    EXPECT_EQ(s.buffers[14][5], 0.0f);
    EXPECT_EQ(s.buffers[12][Curve_Width_Field], 4.0f);
    EXPECT_EQ(s.buffers[10][Curve_Visible_Field], 1.0f);
}

TEST(PostExecute, SignedSumIsAComplexDifferenceNotOneOfLevels) {
    Post_Store s;
    s.SetBuffer(1, {1.0f, 0.0f});
    s.SetBuffer(2, {0.0f, 1.0f});
    // Buffer 3 has neither sign set. Its large values would be obvious in the master if it were
    // added by mistake.
    s.SetBuffer(3, {5.0f, 5.0f});
    int32_t signs[Post_Slot_Count][2] = {{1, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}};
    SumPostBuffers(s.buffers, signs, Spl_Pen, Phase_Pen);
    // Equal levels a quarter turn apart: 3 dB up and -45 degrees, not silence.
    const Complex m = s.At(Post_Master_Number, 999);
    EXPECT_FLOAT_EQ(m.re, 1.0f);
    EXPECT_FLOAT_EQ(m.im, -1.0f);
    EXPECT_NEAR(LevelDb(m), 93.0103, 1e-3);
    // The master takes over the pens handed to the sum, level pen in array 10 and phase pen in
    // array 11.
    EXPECT_EQ(s.buffers[10][Curve_Red_Field], 10.0f);
    EXPECT_EQ(s.buffers[11][Curve_Red_Field], 40.0f);

    // With no sign set the sum is empty and the master becomes zero. It must not keep the 1 - 1i
    // of the previous run, and the first and last bins are checked to cover the whole range.
    int32_t none[Post_Slot_Count][2] = {};
    SumPostBuffers(s.buffers, none, Spl_Pen, Phase_Pen);
    EXPECT_EQ(s.At(Post_Master_Number, 0).re, 0.0f);
    EXPECT_EQ(s.At(Post_Master_Number, Bin_Axis_Size - 1).im, 0.0f);
}

struct Split_Case {
    const char* name;
    float hz;
    int split;
};

TEST(PostMerge, SplitBinRules) {
    Post_Store s;
    const float step = s.binHz[1];   // 5.859375 Hz
    // The split is the last bin at or below the frequency: 500 / 5.859375 = 85.33 gives 85, and a
    // frequency exactly on bin 85 gives 85 too. Past the end of the axis it stops at Bin_Axis_Size
    // - 2.
    const Split_Case cases[] = {
        {"below one hertz counts as one", 0.3f, 0},
        {"one hertz", 1.0f, 0},
        {"between bins 85 and 86", 85.5f * step, 85},
        {"exactly on bin 85", 85.0f * step, 85},
        {"500 Hz", 500.0f, static_cast<int>(500.0f / step)},
        {"above every bin", 2e6f, Bin_Axis_Size - 2},
    };
    for (const Split_Case& c : cases) EXPECT_EQ(MergeSplitBin(c.hz, s.binHz.data()), c.split) << c.name;
    // bin 0 stands for 0.01 Hz, below even 1 Hz
    EXPECT_LT(s.binHz[0], 1.0f);
}

TEST(PostMerge, TakesTheFirstBufferBelowTheSplitAndTheSecondFromIt) {
    Post_Store s;
    // Real and imaginary parts have opposite signs, so a merge that mixed up the two arrays would
    // show.
    s.SetBuffer(4, {4.0f, -4.0f});
    s.SetBuffer(5, {5.0f, -5.0f});
    const int split = MergeSplitBin(500.0f, s.binHz.data());
    // A null pointer means the merge was done, while a text names the reason it was refused. After
    // a refusal the master is unchanged and the checks below would mean nothing, hence the assert.
    ASSERT_EQ(MergePostBuffers(s.buffers, 4, 5, 500.0f, s.binHz.data()), nullptr);
    // The two checks sit on either side of the join: with a split of 85, bin 84 still comes from
    // buffer 4 and bin 85 is the first from buffer 5.
    EXPECT_EQ(s.At(6, split - 1).re, 4.0f);
    EXPECT_EQ(s.At(6, split).im, -5.0f);
    EXPECT_EQ(s.buffers[10][Curve_Red_Field], 255.0f);   // the master's headers stay

    ASSERT_EQ(MergePostBuffers(s.buffers, 4, 5, 1e9f, s.binHz.data()), nullptr);
    EXPECT_EQ(s.At(6, Bin_Axis_Size - 3).re, 4.0f);   // buffer 5 only for the last two bins
    EXPECT_EQ(s.At(6, Bin_Axis_Size - 2).re, 5.0f);
}

TEST(PostLevels, AddDbRaisesTheDriverExactlyAndScalesBuffers) {
    Post_Store s;
    for (int i = 0; i < Bin_Axis_Size; ++i) s.linSpl[i] = 80.0f + 0.001f * i;
    const std::vector<float> before = s.linSpl;
    const std::vector<float> logBefore = s.logSpl;
    // Target 0 is the driver record. Its curve is already in dB, so the gain is a plain float
    // addition and equality can be exact. The newest measured curve follows, stored relative to 90
    // dB.
    ASSERT_EQ(AddPostDb(s.buffers, 0, 3.25f, s.View()), nullptr);
    for (int i : {0, 77, Bin_Axis_Size - 1}) {
        EXPECT_EQ(s.linSpl[i], before[i] + 3.25f);
        EXPECT_EQ(s.newestSpl[i], s.linSpl[i] - 90.0f);
    }
    EXPECT_EQ(s.logSpl, logBefore);   // the log curve is not touched

    ASSERT_EQ(AddPostDb(s.buffers, 6, 6.0f, s.View()), nullptr);
    // A buffer holds pressure, so the gain becomes a factor: 6 dB is 10^(6 / 20) = 10^0.3, about
    // 1.995, applied to a buffer that started at 1.
    EXPECT_NEAR(s.At(6, 100).re, std::pow(10.0, 0.3), 1e-6);
    EXPECT_EQ(s.At(5, 100).re, 1.0f);
}

// Levels of a thousand dB and more, gains and delays typed as 8700 or "1e39" (the largest
// float): every value the page stores is finite, one beyond the float range at its largest.
TEST(PostLevels, HugeLevelsGainsAndDelaysStoreFiniteValues) {
    Post_Store s;
    // An ASSERT inside a lambda leaves only the lambda, so the test goes on after a failure and
    // the step name tells which operation produced the value. For the page's buffers only the bins
    // are examined, not the headers.
    auto finiteEverywhere = [&s](const char* step) {
        for (int a = 0; a < Post_Master_Buffers; ++a)
            for (int i = 0; i < Bin_Axis_Size; ++i) ASSERT_TRUE(std::isfinite(s.buffers[a][i])) << step << " " << a;
        for (const auto* v : {&s.linSpl, &s.linPhase, &s.logSpl, &s.logPhase, &s.newestSpl, &s.newestPhase})
            for (float x : *v) ASSERT_TRUE(std::isfinite(x)) << step;
    };
    // 1000 dB is 10^((1000 - 90) / 20) = 10^45.5, which fits a double but not a float, so the
    // stored value is held at FLT_MAX.
    std::fill(s.linSpl.begin(), s.linSpl.end(), 1000.0f);
    StoreDriverInPostBuffer(s.buffers, 1, s.View(), Spl_Pen, Phase_Pen);
    // Here the power overflows even a double. Computed plainly, infinity times the sine of phase 0
    // would not be a number, so the imaginary part is at risk as well as the real one.
    std::fill(s.linSpl.begin(), s.linSpl.end(), FLT_MAX);
    StoreDriverInPostBuffer(s.buffers, 2, s.View(), Spl_Pen, Phase_Pen);
    finiteEverywhere("stored");
    EXPECT_EQ(s.At(1, 100).re, FLT_MAX);
    EXPECT_EQ(s.At(2, 100).re, FLT_MAX);

    // Two buffers already at the largest float are added, so the sum itself has to be limited.
    const int32_t both[Post_Slot_Count][2] = {{1, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}};
    SumPostBuffers(s.buffers, both, Spl_Pen, Phase_Pen);
    finiteEverywhere("summed");
    EXPECT_EQ(s.At(6, 100).re, FLT_MAX);

    ASSERT_EQ(AddPostDb(s.buffers, 0, FLT_MAX, s.View()), nullptr);
    finiteEverywhere("1e39 dB added to the driver");
    EXPECT_EQ(s.linSpl[100], FLT_MAX);
    s.SetBuffer(3, {0.5f, 0.0f});
    // A zero sample is planted because 8700 dB is the factor 10^435, infinite in a double, and
    // zero times infinity is not a number. The sample must stay 0 through all the gains.
    s.buffers[PostRealArray(3)][7] = 0.0f;
    // The gains act one after another on the same buffer. 1001 dB is 10^50.05, finite in a double
    // yet beyond a float, and the negative values cover the same limits downwards.
    for (float db : {8700.0f, 1001.0f, FLT_MAX, -1001.0f, -FLT_MAX}) {
        ASSERT_EQ(AddPostDb(s.buffers, 3, db, s.View()), nullptr);
        finiteEverywhere("gain");
    }
    EXPECT_EQ(s.At(3, 7).re, 0.0f);
    ASSERT_EQ(AddPostDb(s.buffers, 1, 8700.0f, s.View()), nullptr);
    EXPECT_EQ(s.At(1, 100).re, FLT_MAX);

    // One target of each kind: the driver record, an ordinary buffer and the master. The delay
    // makes the phase angle enormous, and it must still yield a finite sine and cosine.
    for (int target : {0, 1, 6}) {
        ASSERT_EQ(AddPostDelay(s.buffers, target, FLT_MAX, s.binHz.data(), s.View()), nullptr);
        finiteEverywhere("delay");
    }
    ASSERT_EQ(CopyMasterBuffer(s.buffers, 0, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()), nullptr);
    finiteEverywhere("master into the driver");
    // Two components at the largest float: 3 dB above its level, 90 dB above that.
    float spl = 0, phase = 0;
    ComplexToDriverValue({FLT_MAX, FLT_MAX}, spl, phase);
    // In numbers this is 770.6 + 3.0 + 90, about 863.6 dB. The squares of the components overflow
    // a float but not a double.
    EXPECT_NEAR(spl, 20.0 * std::log10(double{FLT_MAX}) + 10.0 * std::log10(2.0) + 90.0, 1e-3);
}

TEST(PostDelay, ZeroIsTheIdentityAndTheDriverKeepsItsLevel) {
    Post_Store s;
    s.SetBuffer(3, {0.3f, -0.7f});
    // A delay of 0 multiplies by exactly 1 + 0i, so both parts can be compared without a
    // tolerance.
    ASSERT_EQ(AddPostDelay(s.buffers, 3, 0.0f, s.binHz.data(), s.View()), nullptr);
    EXPECT_EQ(s.At(3, 4000).re, 0.3f);
    EXPECT_EQ(s.At(3, 4000).im, -0.7f);

    for (int i = 0; i < Bin_Axis_Size; ++i) s.linSpl[i] = 70.0f + (i % 50);
    const std::vector<float> level = s.linSpl;
    // The delay is in milliseconds. For the driver the level goes to pressure and back, so it
    // returns within a tolerance and not bit for bit.
    ASSERT_EQ(AddPostDelay(s.buffers, 0, 0.1f, s.binHz.data(), s.View()), nullptr);
    for (int i : {1, 10, 100, 1000, 20000}) {
        EXPECT_NEAR(s.linSpl[i], level[i], 2e-3) << i;
        // -360 f T degrees, wrapped into one turn
        const double turns = -s.binHz[i] * 1e-4;
        // Rounding to the nearest whole turn leaves between -0.5 and 0.5 of a turn. Bin 1000 at
        // 5859.375 Hz gives -0.586 turns, which wraps to +0.414 and reads 149.04 degrees.
        double expected = (turns - std::round(turns)) * 2.0 * Pi * Rounded_Degrees;
        EXPECT_NEAR(s.linPhase[i], expected, 0.05) << i;
        // The newest phase is a straight copy; only the level is stored with 90 subtracted.
        EXPECT_EQ(s.newestPhase[i], s.linPhase[i]);
    }
}

TEST(PostPhaseDifference, OfABufferWithItselfIsZero) {
    Post_Store s;
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        // Arrays 4 and 5 are buffer 3. Its phase turns by 0.001 radian per bin and wraps many
        // times, so the zero result shows that both sides are unwrapped alike.
        s.buffers[4][i] = std::cos(0.001f * i);
        s.buffers[5][i] = std::sin(0.001f * i);
    }
    ASSERT_EQ(ShowPostPhaseDifference(s.buffers, 3, 3, Phase_Pen), nullptr);
    for (int i = 0; i < Bin_Axis_Size; i += 97) ASSERT_EQ(s.buffers[13][i], 0.0f) << i;
    EXPECT_EQ(s.buffers[12][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(s.buffers[13][Curve_Visible_Field], 1.0f);
    // The difference is written to array 13 in the phase pen, whose green is 50. Arrays 12 and 13
    // are both switched to visible, although the curve checked here is in 13.
    EXPECT_EQ(s.buffers[13][Curve_Red_Field + 1], 50.0f);
}

TEST(PostPhaseDifference, OfAKnownDelayIsTheUnwrappedRamp) {
    Post_Store s;
    const float ms = 0.25f;
    // Buffer 2 starts as 1 + 0i, so after this call it holds the delay alone. The delayed phase
    // falls, and buffer 1 minus buffer 2 therefore rises.
    ASSERT_EQ(AddPostDelay(s.buffers, 2, ms, s.binHz.data(), s.View()), nullptr);
    ASSERT_EQ(ShowPostPhaseDifference(s.buffers, 1, 2, Phase_Pen), nullptr);
    // Buffer 1 is flat, so the difference is the delay's 360 f T degrees, measured in the
    // rounded degrees and set back a whole turn of 360 at each wrap (2 pi x 57.288 is a
    // little less), and reduced by 360 while above 360, ten times at most.
    for (int i = 1; i < 20000; i += 37) {
        const double radians = 2.0 * Pi * s.binHz[i] * ms * 0.001;
        // The angle wraps at each odd multiple of pi. Bin 1000 at 5859.375 Hz is 1.465 turns, so
        // one wrap: 527.27 + 0.05 = 527.32 degrees, and one reduction by 360 leaves 167.32.
        const int wraps = static_cast<int>(std::floor((radians + Pi) / (2.0 * Pi)));
        double expected = radians * Rounded_Degrees + wraps * (360.0 - 2.0 * Pi * Rounded_Degrees);
        for (int n = 0; n < 10 && expected > 360.0; ++n) expected -= 360.0;
        ASSERT_NEAR(s.buffers[13][i], expected, 0.05) << i;
    }
    // Far up, ten reductions are not enough, and nothing is ever raised.
    const double top = 2.0 * Pi * s.binHz[100000] * ms * 0.001 * Rounded_Degrees;
    // 3960 is 360 plus ten reductions of 360, so a phase above it must still exceed 360
    // afterwards. At this bin the delay amounts to about 146 turns.
    EXPECT_GT(top, 3960.0);
    EXPECT_GT(s.buffers[13][100000], 360.0f);
}

TEST(PostPhaseDifference, UnwrapsJumpsOfMoreThanThreeHundredDegrees) {
    // Forty degrees per bin puts a wrap every ninth bin: from -160 the next value reads +160
    // instead of -200, a jump of 320 degrees that has to be taken back as a whole turn.
    std::vector<float> re(Bin_Axis_Size, 1.0f), im(Bin_Axis_Size, 0.0f), out(Bin_Axis_Size);
    // A phase that steps by 40 degrees each bin, downwards.
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        const double a = -40.0 * i * Rounded_Radians;
        re[i] = static_cast<float>(std::cos(a));
        im[i] = static_cast<float>(std::sin(a));
    }
    // Called directly, the unwrapping applies no reduction by 360, so the curve runs on down to
    // -7960 degrees at bin 199.
    UnwrapPostPhase(re.data(), im.data(), out.data());
    for (int i = 0; i < 200; ++i) ASSERT_NEAR(out[i], -40.0 * i, 0.05 * (40.0 * i / 360.0 + 1.0)) << i;   // 0.05 per turn: 2 pi x 57.288 < 360
}

TEST(PostCopyMaster, IntoABufferWithTheMastersPensAndShown) {
    Post_Store s;
    s.SetBuffer(6, {0.5f, 0.25f});
    // Copying the master shows the target even if it was hidden, unlike storing the driver, which
    // leaves the show flag alone.
    s.buffers[4][Curve_Visible_Field] = 0.0f;
    ASSERT_EQ(CopyMasterBuffer(s.buffers, 3, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()), nullptr);
    EXPECT_EQ(s.At(3, 321).im, 0.25f);
    EXPECT_EQ(s.buffers[4][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(s.buffers[4][Curve_Width_Field], 2.0f);
    EXPECT_EQ(s.buffers[5][Curve_Style_Field], 2.0f);
}

TEST(PostCopyMaster, IntoTheDriverRebuildsTheLogCurvesWithGapsFilled) {
    Post_Store s;
    // Levels rise with the bin; the phase is 0 (a positive real value) from bin 3000 on.
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        // The level climbs by 0.02 dB per bin and starts again every 1000 bins, so neighbouring
        // bins can be told apart. Bin 500 is 10^0.5, or 10 dB above 90.
        const double magnitude = std::pow(10.0, (i % 1000) * 0.001);
        const double angle = i < 3000 ? 0.5 : 0.0;
        s.buffers[10][i] = static_cast<float>(magnitude * std::cos(angle));
        s.buffers[11][i] = static_cast<float>(magnitude * std::sin(angle));
    }
    ASSERT_EQ(CopyMasterBuffer(s.buffers, 0, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()), nullptr);
    EXPECT_NEAR(s.linSpl[500], 100.0, 1e-3);
    EXPECT_EQ(s.newestSpl[500], s.linSpl[500] - 90.0f);

    // Which bin each grid point took last, found by search.
    std::vector<int> landed(Log_Grid_Points, -1);
    // Each bin goes to the first grid point strictly above its frequency. Bins come in rising
    // order and later ones overwrite earlier ones, so the last bin to reach a point wins; bins
    // past the end of the grid go nowhere.
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        const auto above = std::upper_bound(s.grid.begin(), s.grid.end(), s.binHz[i]);
        if (above != s.grid.end()) landed[above - s.grid.begin()] = i;
    }
    int previous = -1, gaps = 0, lastPhase = -1;
    for (int j = 0; j < Log_Grid_Points; ++j) {
        if (landed[j] < 0) continue;
        // A grid point that received bins holds the last one's value unchanged, not an average, so
        // equality is exact.
        ASSERT_EQ(s.logSpl[j], s.linSpl[landed[j]]) << j;
        if (s.linPhase[landed[j]] != 0.0f) lastPhase = j;
        // Points that no bin reached are filled on a straight line over the grid index. With
        // neighbours at 10 and 14, the middle point 12 has t = 0.5 and lies halfway between their
        // levels.
        if (previous >= 0 && j - previous > 1) {
            ++gaps;
            const int m = (previous + j) / 2;
            const double t = double(m - previous) / (j - previous);
            ASSERT_NEAR(s.logSpl[m], s.logSpl[previous] + t * (s.logSpl[j] - s.logSpl[previous]), 1e-3) << m;
        }
        previous = j;
    }
    EXPECT_GT(gaps, 100);   // the grid is finer than the bins at low frequencies
    ASSERT_GT(lastPhase, 0);
    // A phase of exactly 0 is a real value and not the mark of an empty point. If it were taken
    // for a gap, these points would be filled from neighbours instead of staying 0.
    for (int j = lastPhase + 1; j < Log_Grid_Points; ++j) ASSERT_EQ(s.logPhase[j], 0.0f) << j;
    EXPECT_NEAR(s.logPhase[lastPhase - 1], 0.5 * Rounded_Degrees, 1e-3);
}

TEST(PostCopyMaster, AClearedMasterGivesMinusSeventyDb) {
    Post_Store s;
    s.SetBuffer(6, {0.0f, 0.0f});
    ASSERT_EQ(CopyMasterBuffer(s.buffers, 0, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()), nullptr);
    EXPECT_FLOAT_EQ(s.linSpl[42], -70.0f);
    // The log curve started at 5, so -70 here shows that it was rebuilt from the cleared master
    // and that the level floor carries through to it.
    EXPECT_FLOAT_EQ(s.logSpl[1500], -70.0f);
}

struct Refusal_Case {
    const char* name;
    const char* (*run)(Post_Store&);
    const char* message;
};

// The rows try numbers just outside what each operation accepts. The master cannot be saved onto
// itself, so 6 is refused there, while gain and delay accept 6 and refuse 7. Merge and phase
// sources are refused at both 0 and 6.
const Refusal_Case Refusals[] = {
    {"copy master to 6",
     [](Post_Store& s) { return CopyMasterBuffer(s.buffers, 6, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()); },
     "Incorrect SAVE Destination"},
    {"copy master to -1",
     [](Post_Store& s) { return CopyMasterBuffer(s.buffers, -1, Spl_Pen, Phase_Pen, s.binHz.data(), s.View()); },
     "Incorrect SAVE Destination"},
    {"add dB to 7", [](Post_Store& s) { return AddPostDb(s.buffers, 7, 3.0f, s.View()); },
     "Incorrect SAVE Destination"},
    {"add delay to -1", [](Post_Store& s) { return AddPostDelay(s.buffers, -1, 1.0f, s.binHz.data(), s.View()); },
     "Incorrect SAVE Destination"},
    {"merge from 0", [](Post_Store& s) { return MergePostBuffers(s.buffers, 0, 5, 500.0f, s.binHz.data()); },
     "Incorrect MERGE 1 Source"},
    {"merge into 6", [](Post_Store& s) { return MergePostBuffers(s.buffers, 4, 6, 500.0f, s.binHz.data()); },
     "Incorrect MERGE 2 Source"},
    {"both merge sources wrong: the first is named",
     [](Post_Store& s) { return MergePostBuffers(s.buffers, 9, 9, 500.0f, s.binHz.data()); },
     "Incorrect MERGE 1 Source"},
    {"phase of 0", [](Post_Store& s) { return ShowPostPhaseDifference(s.buffers, 0, 2, Phase_Pen); },
     "Incorrect PHASE 1 Source"},
    {"phase against 6", [](Post_Store& s) { return ShowPostPhaseDifference(s.buffers, 1, 6, Phase_Pen); },
     "Incorrect PHASE 2 Source"},
    {"diffraction to 7", [](Post_Store&) { return CheckPostDiffractionTarget(7); }, "Incorrect ADD Destination"},
};

TEST(PostRefusals, EachSaysWhyAndChangesNothing) {
    for (const Refusal_Case& c : Refusals) {
        Post_Store s;
        // Buffer 4 is made different from the master. A merge that copied its lower part before
        // noticing the bad second source would then alter the snapshot.
        s.SetBuffer(4, {0.1f, 0.2f});
        const auto before = s.Snapshot();
        const char* message = c.run(s);
        // Building a string from a null pointer is undefined, so a missing refusal has to stop the
        // test here.
        ASSERT_NE(message, nullptr) << c.name;
        EXPECT_EQ(std::string(message), c.message) << c.name;
        EXPECT_TRUE(s.Snapshot() == before) << c.name;
    }
}

TEST(PostNewestPair, FollowsTheRingSlots) {
    // Slots count from 1 and indexes from 0, with the phase ten places after the level: slot 3
    // gives 2 and 12, slot 10 gives 19 for the phase. Slot 0 reads as the first pair.
    EXPECT_EQ(NewestMeasuredPair(0, 0).spl, 0);
    EXPECT_EQ(NewestMeasuredPair(0, 0).phase, 10);
    EXPECT_EQ(NewestMeasuredPair(3, 3).spl, 2);
    EXPECT_EQ(NewestMeasuredPair(3, 3).phase, 12);
    EXPECT_EQ(NewestMeasuredPair(10, 10).phase, 19);
    // A slot outside the ring falls back to the first entry and is not capped at the nearest end:
    // 99 gives phase index 10, not 19.
    EXPECT_EQ(NewestMeasuredPair(-4, 99).spl, 0);   // a slot of unknown health stays in the ring
    EXPECT_EQ(NewestMeasuredPair(-4, 99).phase, 10);
}

// --- Add Diffraction To ------------------------------------------------------------------------

std::unique_ptr<Baffle_Record> Square(int closed = Baffle_Outline_Closed) {
    auto b = std::make_unique<Baffle_Record>();
    std::memset(b.get(), 0, sizeof *b);
    const Baffle_Node nodes[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    for (int i = 0; i < 4; ++i) b->Baffle_Nodes[i] = nodes[i];
    // The outline ends by repeating its first corner, but the node count of 4 leaves that closing
    // node out.
    b->Baffle_Nodes[4] = nodes[0];
    b->Baffle_Node_Count = 4;
    b->Baffle_Closed_Flag = closed;
    std::strcpy(b->Baffle_Raster_Text, "1.0");
    b->Baffle_Mic_Position = {20.0f, 20.0f};
    b->Baffle_Driver_Slots[0] = {20.0f, 20.0f, 1};
    // The second driver stands 10 cm from both the first one and the top edge, so the plain square
    // also passes the distance and edge tests in the two-driver modes.
    b->Baffle_Driver_Slots[1] = {20.0f, 30.0f, 1};
    return b;
}

// Each test changes the baffle or driver record, runs Add() and compares the result with
// Pressure(), which needs the edge table that a successful Add() leaves in `tables`. Message boxes
// go to a recorder that answers OK, so refusals can be read as texts.
class PostDiffraction : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
        driver = std::make_unique<Driver_Record>();
        std::memset(driver.get(), 0, sizeof *driver);
        std::strcpy(driver->Diameter_Text, "10");
        std::strcpy(driver->Enclosure_Width_Text, "40");
        std::strcpy(driver->Enclosure_Height_Text, "40");
        driver->Diffraction_Mic_Distance = 100.0f;
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            // Levels and phases vary from bin to bin with periods of 7 and 360, so a result
            // written to the wrong bin does not match by chance.
            s.linSpl[i] = 85.0f + (i % 7);
            s.linPhase[i] = static_cast<float>((i % 360) - 180);
            s.buffers[4][i] = 0.5f;   // buffer 3
            s.buffers[5][i] = -0.25f;
        }
    }
    void TearDown() override { SetMessageBoxFunction(nullptr); }

    bool Add(int target) {
        // The inputs are gathered at the moment of the call, so a test may replace the records
        // beforehand. Busy-on counts 1 and busy-off counts 10, which makes 11 stand for one of
        // each.
        Post_Diffraction_Inputs in{baffle.get(), driver.get(), tables.View(), settings, s.binHz.data(), positions,
                                   &width, &height, nullptr, [](bool on) { busyCalls += on ? 1 : 10; }};
        return AddPostDiffraction(in, s.buffers, target, s.View());
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& box : RecordedMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    // The sweep the page must apply, for the driver count it must use.
    std::vector<Complex> Pressure(int driverCount) {
        Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
        // The driver count is set by the caller and not taken from the record, so the expected
        // value does not depend on how a mode is turned into a count.
        model.driverCount = driverCount;
        std::vector<Complex> p(Bin_Axis_Size);
        SweepBaffleDiffraction(model, settings, s.binHz.data(), Bin_Axis_Size, p.data());
        return p;
    }

    struct Tables {
        Baffle_Point outline[Baffle_Node_Slots];
        Baffle_Point points[Edge_Table_Capacity];
        Edge_Element elements[Edge_Table_Capacity];
        int elementCount = 0;
        int segmentCount = 0;
        // The two counts are passed by address, so the table's size is written back here together
        // with its elements.
        Edge_Table_View View() { return {outline, points, elements, &elementCount, &segmentCount}; }
    } tables;
    Post_Store s;
    std::unique_ptr<Baffle_Record> baffle = Square();
    std::unique_ptr<Driver_Record> driver;
    Diffraction_Settings settings{Edge_Square, 0.0f, 0.0f, 0.0f, 0, 0, 0};
    float positions[8] = {};
    float width = 0, height = 0;
    static inline int busyCalls = 0;
};

struct Diffraction_Refusal {
    const char* name;
    void (*setUp)(Baffle_Record&, Driver_Record&);
    int target;
    std::vector<std::string> messages;
};

// Several rows break two things at once to fix the order of the tests: target, outline, diameter,
// enclosure, the distance between two drivers, then each driver's edges. The outline is the one
// case with two boxes, because the cut reports its own failure first.
const Diffraction_Refusal Diffraction_Refusals[] = {
    {"target 7 before anything else",
     [](Baffle_Record& b, Driver_Record&) { b.Baffle_Closed_Flag = Baffle_Outline_Open; }, 7,
     {"Incorrect ADD Destination"}},
    {"an open outline: the cut's own box, then the setup error",
     [](Baffle_Record& b, Driver_Record& d) {
         b.Baffle_Closed_Flag = Baffle_Outline_Open;
         std::strcpy(d.Diameter_Text, "0");
     },
     0, {"Unable To Find Closed SPLG (Baffle)", "Front Baffle Setup Error"}},
    {"diameter 0 before a bad enclosure",
     [](Baffle_Record&, Driver_Record& d) {
         std::strcpy(d.Diameter_Text, "0");
         std::strcpy(d.Enclosure_Width_Text, "1");
     },
     3, {"Driver's Dia Data Error"}},
    {"diameter not a number", [](Baffle_Record&, Driver_Record& d) { std::strcpy(d.Diameter_Text, "abc"); }, 3,
     {"Driver's Dia Data Error"}},
    {"enclosure 4.9 cm wide", [](Baffle_Record&, Driver_Record& d) { std::strcpy(d.Enclosure_Width_Text, "4.9"); },
     6, {"Enclosure Geometry Data Error"}},
    {"enclosure 201 cm high", [](Baffle_Record&, Driver_Record& d) { std::strcpy(d.Enclosure_Height_Text, "201"); },
     6, {"Enclosure Geometry Data Error"}},
    {"one driver 2.4 cm from the edge",
     [](Baffle_Record& b, Driver_Record&) { b.Baffle_Driver_Slots[0].x = 2.4f; }, 0,
     {"Driver 1 Geometry Data Error"}},
    {"two drivers at one place before the edges",
     [](Baffle_Record& b, Driver_Record& d) {
         d.Driver_Mode = 1;
         b.Baffle_Driver_Slots[0] = {1.0f, 1.0f, 1};
         b.Baffle_Driver_Slots[1] = {1.0f, 1.0f, 1};
     },
     0, {"Driver's Distance Data Error"}},
    {"second driver off the baffle",
     [](Baffle_Record& b, Driver_Record& d) {
         d.Driver_Mode = 2;
         b.Baffle_Driver_Slots[1].y = 39.0f;
     },
     5, {"Driver 2 Geometry Data Error"}},
};

TEST_F(PostDiffraction, RefusalsShowTheFirstFailingTestOnlyAndChangeNothing) {
    // Every case edits its own copy of this good record, so one case's damage cannot cause the
    // refusal seen in the next.
    const auto valid = std::make_unique<Driver_Record>(*driver);
    for (const Diffraction_Refusal& c : Diffraction_Refusals) {
        auto b = Square();
        auto d = std::make_unique<Driver_Record>(*valid);
        c.setUp(*b, *d);
        baffle = std::move(b);
        driver = std::move(d);
        ClearRecordedMessageBoxes();
        busyCalls = 0;
        const auto before = s.Snapshot();
        EXPECT_FALSE(Add(c.target)) << c.name;
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_TRUE(s.Snapshot() == before) << c.name;
        // The refusal must come before the busy signal is switched on at all, not merely switch it
        // off again.
        EXPECT_EQ(busyCalls, 0) << c.name;
        for (const auto& box : RecordedMessageBoxes()) {
            EXPECT_EQ(box.caption, "SX Message");
            EXPECT_EQ(box.flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        }
    }
}

TEST_F(PostDiffraction, OneDriverMultipliesABufferByThePressurePerBin) {
    ASSERT_TRUE(Add(3));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(busyCalls, 11);
    EXPECT_FLOAT_EQ(width, 40.0f);
    // Positions are stored as x and y in turn, so index 3 is the second driver's y. It is filled
    // in even though this run uses one driver.
    EXPECT_FLOAT_EQ(positions[3], 30.0f);
    const std::vector<Complex> p = Pressure(1);
    for (int i : {0, 1, 500, 4096, Bin_Axis_Size - 1}) {
        // The buffer value has an imaginary part, so the check needs the full complex product: for
        // p = a + bi the real part is 0.5a + 0.25b. Scaling the levels alone would fail.
        const Complex expected = p[i] * Complex{0.5f, -0.25f};
        EXPECT_FLOAT_EQ(s.At(3, i).re, expected.re) << i;
        EXPECT_FLOAT_EQ(s.At(3, i).im, expected.im) << i;
    }
    // and the sweep is the per-bin evaluation of the same model
    Diffraction_Model model = DiffractionModelOf(*baffle, *driver, tables.elements, tables.elementCount);
    std::vector<Complex> single(2);
    // Only the two listed bins are evaluated, and results follow the list, so single[1] is bin
    // 4096. The full sweep has to agree with this direct evaluation within 1e-3.
    SweepBaffleDiffractionPerBin(model, settings, s.binHz.data(), Bin_Axis_Size, single.data(), {0, 4096});
    EXPECT_NEAR(p[4096].re, single[1].re, 1e-3);
    EXPECT_NEAR(p[4096].im, single[1].im, 1e-3);
    EXPECT_EQ(s.At(2, 100).re, 1.0f);   // other buffers untouched
}

TEST_F(PostDiffraction, TwoDriversOnTheDriverRecordWithoutTheNinetyDbOffset) {
    driver->Driver_Mode = 1;
    // The driver curves are overwritten in place, so their old values are kept for working out the
    // expected ones.
    const std::vector<float> spl = s.linSpl, phase = s.linPhase;
    ASSERT_TRUE(Add(0));
    const std::vector<Complex> p = Pressure(2);
    for (int i : {0, 3, 700, 65000}) {
        // The level is divided by 20 without first taking off 90, so 85 dB becomes 10^4.25, about
        // 17783. The way back below adds no 90 either, while the newest curve still subtracts it.
        const double magnitude = std::pow(10.0, spl[i] * 0.05);
        const double angle = phase[i] * Rounded_Radians;
        const double re = p[i].re * magnitude * std::cos(angle) - p[i].im * magnitude * std::sin(angle);
        const double im = p[i].re * magnitude * std::sin(angle) + p[i].im * magnitude * std::cos(angle);
        EXPECT_NEAR(s.linSpl[i], 10.0 * std::log10(re * re + im * im + 1e-16), 1e-3) << i;
        EXPECT_NEAR(s.linPhase[i], std::atan2(im, re) * Rounded_Degrees, 2e-3) << i;
        EXPECT_EQ(s.newestSpl[i], s.linSpl[i] - 90.0f);
    }
}

TEST_F(PostDiffraction, DriverLevelsBeyondTheFloatRangeStayFinite) {
    std::fill(s.linSpl.begin(), s.linSpl.end(), FLT_MAX);
    // With both components at the largest float, each part of the product adds two huge terms, so
    // a pressure near 1 is already enough to pass the float range.
    s.SetBuffer(3, {FLT_MAX, -FLT_MAX});
    ASSERT_TRUE(Add(0));
    ASSERT_TRUE(Add(3));
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        ASSERT_TRUE(std::isfinite(s.linSpl[i]) && std::isfinite(s.linPhase[i])) << i;
        ASSERT_TRUE(std::isfinite(s.At(3, i).re) && std::isfinite(s.At(3, i).im)) << i;
    }
}

TEST_F(PostDiffraction, ADriverModeOutsideItsRangeCountsAsOneDriver) {
    driver->Driver_Mode = 7;
    // Both slots share one place, which would bring the distance refusal if mode 7 were treated as
    // two drivers.
    baffle->Baffle_Driver_Slots[1] = baffle->Baffle_Driver_Slots[0];   // no distance to refuse
    ASSERT_TRUE(Add(6));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    const std::vector<Complex> p = Pressure(1);
    // The master starts as 1 + 0i, so after the product it holds the pressure itself.
    EXPECT_FLOAT_EQ(s.At(6, 321).re, p[321].re);
    EXPECT_FLOAT_EQ(s.At(6, 321).im, p[321].im);
}

TEST(PostDiffractionChecks, SizesThatAreNotNumbersFailTheirOwnTest) {
    const Baffle_Driver_Slot slots[Baffle_Driver_Slot_Count] = {{20, 20, 1}, {20, 30, 1}, {}, {}};
    // Comparisons with NAN are false, so a check written only as "too small or too large" would
    // let it through. Each size must be refused under its own message.
    EXPECT_STREQ(CheckPostDiffraction(NAN, 40, 40, 0, slots), "Driver's Dia Data Error");
    EXPECT_STREQ(CheckPostDiffraction(INFINITY, 40, 40, 0, slots), "Driver's Dia Data Error");
    EXPECT_STREQ(CheckPostDiffraction(10, NAN, 40, 0, slots), "Enclosure Geometry Data Error");
    EXPECT_STREQ(CheckPostDiffraction(10, 40, INFINITY, 0, slots), "Enclosure Geometry Data Error");
    EXPECT_EQ(CheckPostDiffraction(10, 40, 40, 2, slots), nullptr);
}

}  // namespace
