// Bessel, Butterworth and Linkwitz crossovers whose corner lies far outside the bins, and peaks
// and shelves whose gain leaves the float range, read the same way for the filter element and
// for the calibration section, which share the family codes (0, 1, 2) and the slopes (0..4
// low-pass of orders 1, 2, 3, 4, 8; 5..9 high-pass).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

// The level in dB of a crossover far into its stop band, c_0/(c_n·y^n) of its polynomial for
// the corner ratio y (k·f/Fc or k·Fc/f for Bessel, f/Fc or Fc/f otherwise): exact to about 1/y.
// A Linkwitz slope squares the Butterworth of half its order, so it falls as its order too.
inline double FarStopBandDb(int family, int slope, double ratio) {
    constexpr int orders[5] = {1, 2, 3, 4, 8};
    constexpr double besselGain[5] = {1, 3, 15, 105, 2027025};
    constexpr double besselScale[5] = {1.0, 1.35994, 1.74993, 2.13011, 3.17002};
    const int i = slope % 5;
    if (family != 0) return -20.0 * orders[i] * std::log10(ratio);
    return 20.0 * std::log10(besselGain[i]) - 20.0 * orders[i] * std::log10(besselScale[i] * ratio);
}

// Every slope of the three families at corners of 1e-35 and 1e-44 Hz, where the powers of the
// corner ratio leave the double range, and of 3e38 Hz, where they do not, at the lowest bin,
// 1 kHz and 3.1 MHz. `read(family, slope, fc, f)` gives the response as a pair of floats. A
// pass band reads 0 dB; a stop band reads its own level while the float carries it (to the
// float's step there), and the smallest magnitude the float carries below that: never 0.
template <typename Read>
void ExpectFarCornersKeepTheirBands(Read read) {
    constexpr float smallest = std::numeric_limits<float>::denorm_min();
    for (int family : {0, 1, 2})
        for (int slope = 0; slope < 10; ++slope) {
            if (family == 2 && (slope % 5 == 0 || slope % 5 == 2)) continue;   // no odd-order Linkwitz
            for (float fc : {1e-35f, 1e-44f, 3e38f})
                for (float f : {0.01f, 1000.0f, 3.1e6f}) {
                    SCOPED_TRACE(testing::Message() << "family " << family << ", slope " << slope << ", Fc " << fc
                                                    << " Hz at " << f << " Hz");
                    const auto v = read(family, slope, fc, f);
                    ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
                    const double power = double(v.re) * v.re + double(v.im) * v.im;
                    const double larger = std::max(std::fabs(double(v.re)), std::fabs(double(v.im)));
                    const bool highPass = slope >= 5;
                    if (highPass == (fc < f)) {
                        EXPECT_NEAR(10.0 * std::log10(power), 0.0, 0.01) << "pass band";
                        continue;
                    }
                    const double want = FarStopBandDb(family, slope, highPass ? double(fc) / f : f / double(fc));
                    const double wantLinear = std::pow(10.0, 0.05 * want);
                    if (wantLinear < 0.5 * smallest) {
                        EXPECT_EQ(larger, smallest) << "stop band of " << want << " dB";
                    } else {
                        // One step of the float near the level, in dB, beside the rounding of the sum.
                        const double step = 8.686 * smallest / wantLinear;
                        EXPECT_NEAR(10.0 * std::log10(power), want, 0.01 + step) << "stop band";
                    }
                }
        }
}

// A peak or shelf response `v` of `gain` dB (|gain| = `magnitude`), read where its gain shows in
// full. Up to 800 dB it keeps the angle of its gain side, 0. A boost stops at the largest float,
// a cut reads its own level while the float carries it and then the smallest magnitude the float
// carries: never 0, nor 0 dB.
template <typename Response>
void ExpectHugeGainKeepsItsLevel(Response v, float magnitude, float gain) {
    ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
    if (magnitude <= 800.0f) {
        EXPECT_NEAR(std::atan2(v.im, v.re), 0.0, 1e-3) << "the gain side's angle";
    }
    const double larger = std::max(std::fabs(double(v.re)), std::fabs(double(v.im)));
    if (gain > 0.0f) {
        EXPECT_EQ(larger, FLT_MAX);
    } else if (gain > -903.0f) {
        // a denormal float, coarse down here
        EXPECT_NEAR(10.0 * std::log10(double(v.re) * v.re + double(v.im) * v.im), gain, 0.2);
    } else {
        EXPECT_EQ(larger, std::numeric_limits<float>::denorm_min());
    }
}
