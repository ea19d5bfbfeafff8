// The ten analysis windows at the positions that define them.
#include "measure/impulse_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/dimensions.h"

namespace {

// Checks the weights written for the reference and the microphone against formulas restated here
// in double. A width text and a sequence order become a one-sided and a two-sided width, and these
// decide, with a type number from 0 to 9, how far each buffer is filled. Both buffers start at -5,
// a value no window produces, so cleared samples and untouched ones can be told apart. Types 0 to
// 4 are expected to shape both channels alike, while 5 to 9 keep a one-sided reference and give
// the microphone a two-sided window.
struct Windows {
    std::vector<float> main = std::vector<float>(1072000, -5.0f);
    std::vector<float> meas = std::vector<float>(1072000, -5.0f);
    void Fill(int type, const char* width, int order) {
        FillImpulseWindows(main.data(), meas.data(), type, ImpulseWindowWidths(width, 11, order), order);
    }
};

// The shift by Pi puts the peak at t = 0: 0.64125 + 0.48829 - 0.14128 + 0.01168 = 0.99994. At t =
// Pi the terms cancel to 0.
double B(double t) {
    return 0.64125 - 0.48829 * std::cos(t + Pi) + 0.14128 * std::cos(2 * t + Pi) - 0.01168 * std::cos(3 * t + Pi);
}
double H(double t) { return 0.5 * (1 - std::cos(t + Pi)); }
// The peak is above one, 0.5 * (1 + 1.24 + 0.244) = 1.242, and at t = Pi 0.002 is left.
double K(double t) { return 0.5 * (1 - 1.24 * std::cos(t + Pi) - 0.244 * std::cos(2 * t + Pi)); }

TEST(ImpulseWindows, WidthsAreCappedByTheOrder) {
    struct Case {
        const char* text;
        int order;
        float w;
        int wi;
    };
    // The one-sided cap is 2^order - 1 and the two-sided cap a quarter of it, cut to an integer:
    // order 13 gives 8191 and 2047. The two widths are read separately, so "1e9" is capped as a
    // float but counts as 1 where the integer stops at the 'e'. Negative widths pass through.
    const Case cases[] = {
        {"30000", 18, 30000.0f, 30000}, {"30000", 13, 8191.0f, 2047},     {"100000", 16, 65535.0f, 16383},
        {"10.5", 18, 10.5f, 10},        {"99999999999", 18, 262143.0f, 65535}, {"-20", 18, -20.0f, -20},
        {"0", 18, 0.0f, 0},             {"nan", 18, 0.0f, 0},             {"1e9", 18, 262143.0f, 1},
    };
    for (const Case& c : cases) {
        const Impulse_Window_Widths w = ImpulseWindowWidths(c.text, 11, c.order);
        EXPECT_EQ(w.oneSided, c.w) << c.text << " order " << c.order;
        EXPECT_EQ(w.twoSided, c.wi) << c.text << " order " << c.order;
    }
}

TEST(ImpulseWindows, OneSidedTypesFollowTheirShapeUpToTheWidth) {
    struct Case {
        int type;
        double (*shape)(double);
        float first;
    };
    const Case cases[] = {{0, B, 0.99994f}, {1, H, 1.0f}, {3, K, 1.242f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Windows w;
        w.Fill(c.type, "30000", 18);
        EXPECT_NEAR(w.main[0], c.first, 1e-6f);
        // With this step the last sample inside the width, 29999, lies at Pi * 59998 / 59999, just
        // short of the shape's low end.
        const double a = 2 * Pi / (2 * 30000.0 - 1);
        for (int i = 0; i < 30000; i += 1499) ASSERT_NEAR(w.main[static_cast<size_t>(i)], c.shape(a * i), 2e-5) << i;
        for (int i = 30000; i < Impulse_Window_Span; ++i) ASSERT_EQ(w.main[static_cast<size_t>(i)], 0.0f) << i;
        EXPECT_EQ(w.main[Impulse_Window_Span], -5.0f) << "nothing beyond the cleared span";
        for (int i = 0; i < Impulse_Window_Span; ++i) ASSERT_EQ(w.meas[static_cast<size_t>(i)], w.main[static_cast<size_t>(i)]) << i;
    }
    Windows r;
    r.Fill(2, "100", 13);
    EXPECT_EQ(r.main[99], 1.0f);
    EXPECT_EQ(r.main[100], 0.0f);
    EXPECT_EQ(r.meas[99], 1.0f);
}

TEST(ImpulseWindows, SemiRectangularTapersOverTheLastEighth) {
    Windows w;
    w.Fill(4, "800", 18);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(w.main[static_cast<size_t>(i)], 1.0f) << i;
    // The step runs eight times as fast as a full-width taper, so sample 700 lies near 7 Pi, where
    // the weight is 1, and sample 799 near 8 Pi, where it is almost 0.
    const double step = 16 * Pi / (2 * 800.0 - 1);
    for (int i = 700; i < 800; ++i) ASSERT_NEAR(w.main[static_cast<size_t>(i)], 0.5 * (1 - std::cos(step * i)), 2e-5) << i;
    EXPECT_GT(w.main[700], 0.999f);
    EXPECT_LT(w.main[799], 1e-3f);
    EXPECT_EQ(w.main[800], 0.0f);
    EXPECT_EQ(w.meas[750], w.main[750]);
}

TEST(ImpulseWindows, SymmTypesPeakOneWidthIn) {
    struct Case {
        int type;
        double (*shape)(double);
        int mainType;
    };
    const Case cases[] = {{5, B, 0}, {6, H, 1}, {7, K, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Windows w, one;
        w.Fill(c.type, "30000", 18);
        one.Fill(c.mainType, "30000", 18);
        EXPECT_EQ(w.main, one.main) << "the reference keeps the one-sided shape";
        const double b = 4 * Pi / (4 * 30000.0 - 1);
        EXPECT_NEAR(w.meas[30000], c.shape(0), 1e-6);
        for (int i = 0; i < 60000; i += 997) {
            // The formula peaks at both ends of its 60000 samples, so its halves are swapped to
            // bring the peak to the middle: i = 0 lands at 30000 and i = 59999 at 29999.
            const int at = i < 30000 ? i + 30000 : i - 30000;
            ASSERT_NEAR(w.meas[static_cast<size_t>(at)], c.shape(b * i), 2e-5) << i;
        }
        EXPECT_GT(w.meas[29999], w.meas[20000]) << "rising towards the peak";
        for (int i = 60000; i < Impulse_Window_Span; ++i) ASSERT_EQ(w.meas[static_cast<size_t>(i)], 0.0f) << i;
    }
    // At order 13 the cap makes the two-sided window 2 x 2047 wide.
    Windows small;
    small.Fill(5, "30000", 13);
    EXPECT_NEAR(small.meas[2047], 0.99994f, 1e-6f);
    EXPECT_EQ(small.meas[4094], 0.0f);
}

TEST(ImpulseWindows, FlatTopAndRectangularSymm) {
    Windows w;
    w.Fill(8, "100", 18);
    // Two widths of 100 make 200 samples, an eighth of which is 25, split into a rise of 12 and a
    // fall of 13.
    const double step = 16 * Pi / 199.0;
    EXPECT_EQ(w.meas[0], 0.0f);
    for (int i = 0; i < 12; ++i) ASSERT_NEAR(w.meas[static_cast<size_t>(i)], 0.5 * (1 - std::cos(step * i)), 2e-6) << i;
    for (int i = 12; i < 175; ++i) ASSERT_EQ(w.meas[static_cast<size_t>(i)], 1.0f) << i;
    // The fall is read 12 samples further along the cosine, so i = 187 uses 199 and reaches 16 Pi,
    // a weight of 0. The window therefore ends at 188, not at 200.
    for (int i = 175; i < 188; ++i)
        ASSERT_NEAR(w.meas[static_cast<size_t>(i)], 0.5 * (1 - std::cos(step * (i + 12))), 2e-5) << i;
    EXPECT_LT(w.meas[187], 0.02f);
    for (int i = 188; i < 400; ++i) ASSERT_EQ(w.meas[static_cast<size_t>(i)], 0.0f) << i;
    Windows semi;
    semi.Fill(4, "100", 18);
    EXPECT_EQ(w.main, semi.main);

    Windows r;
    r.Fill(9, "100", 18);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(r.meas[static_cast<size_t>(i)], 1.0f) << i;
    EXPECT_EQ(r.meas[200], 0.0f);
    EXPECT_EQ(r.main[99], 1.0f);
    EXPECT_EQ(r.main[100], 0.0f);
}

TEST(ImpulseWindows, FractionalZeroAndHostileWidthsAndUnknownTypes) {
    Windows w;
    // One-sided windows compare against the fractional width, so index 10 is still below 10.5.
    // Two-sided ones use the integer 10 and end at 20.
    w.Fill(2, "10.5", 18);
    EXPECT_EQ(w.main[10], 1.0f);
    EXPECT_EQ(w.main[11], 0.0f);
    w.Fill(9, "10.5", 18);
    EXPECT_EQ(w.meas[19], 1.0f);
    EXPECT_EQ(w.meas[20], 0.0f);

    // A width of exactly one half: the first sample is still the peak, never NaN.
    for (int type = 0; type < 10; ++type) {
        // At one half the divisor 2 * width - 1 is zero, and an infinite step times index 0 would
        // be NaN.
        w.Fill(type, "0.5", 18);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(w.main[static_cast<size_t>(i)])) << type;
    }
    w.Fill(0, "0.5", 18);
    EXPECT_NEAR(w.main[0], 0.99994f, 1e-6f);

    for (const char* width : {"0", "-30000", "abc", ""})
        for (int type = 0; type < 10; ++type) {
            w.Fill(type, width, 18);
            // 70000 reaches past the 60000 samples that -30000 would fill if its sign were lost.
            for (int i = 0; i < 70000; ++i) {
                ASSERT_EQ(w.main[static_cast<size_t>(i)], 0.0f) << width << " type " << type;
                ASSERT_EQ(w.meas[static_cast<size_t>(i)], 0.0f) << width << " type " << type;
            }
        }
    for (int type : {-1, 10, 1000}) {
        w.Fill(type, "30000", 18);
        for (int i = 0; i < Impulse_Window_Span; i += 101) ASSERT_EQ(w.main[static_cast<size_t>(i)], 0.0f) << type;
        for (int i = 0; i < Impulse_Window_Span; i += 101) ASSERT_EQ(w.meas[static_cast<size_t>(i)], 0.0f) << type;
    }
    // An order the sequence cannot have leaves both cleared instead of writing past them.
    w.Fill(2, "99999999999", 22);
    EXPECT_EQ(w.main[0], 0.0f);
    EXPECT_EQ(w.main[Impulse_Window_Span], -5.0f);
}

}  // namespace
