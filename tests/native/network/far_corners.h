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

// The level in dB of a response given as a pair of floats.
template <typename Response>
double PairLevelDb(Response v) {
    return 10.0 * std::log10(double(v.re) * v.re + double(v.im) * v.im);
}

// Cuts from -880 dB to -3,000 dB in quarter-dB steps, through the float's bottom (-897.07 dB, the
// smallest magnitude it carries) and the gains whose factor 10^(dB/40) the float holds only as a
// subnormal (-1,517 to -1,806 dB). `read(gain)` gives a response as a pair of floats: none may
// read higher than the shallower cut before it (a thousandth of a dB aside for rounding).
template <typename Read>
void ExpectNoDeeperCutReadsHigher(Read read) {
    double shallower = std::numeric_limits<double>::infinity();
    for (int step = 0; step <= 8480; ++step) {
        const float gain = -880.0f - 0.25f * float(step);
        const double level = PairLevelDb(read(gain));
        ASSERT_LE(level, shallower + 1e-3) << "a cut of " << gain << " dB against one a quarter dB shallower";
        shallower = level;
    }
}

// Shelves of cuts whose factor K = 10^(dB/40) the float holds only as a subnormal, and of one
// beyond (-2,000 dB), read at 1 kHz. `read(type, corner, gain)` gives a shelf of type 4..7 (minus
// and plus, 6 and 12 dB) as a pair of floats; `minusCutsAbove` says whether the minus types show
// their gain above their corner (the calibration's) or below it (the element's). Such a shelf
// falls over 19 decades and more either side of its corner: 10^10 times from the corner towards
// its flat side it is K/(j·u) (6 dB) or -K/u² (12 dB) with u = 10^-10, G/2 + 200 dB or
// G/2 + 400 dB for G dB. A 12 dB shelf reads 0 dB on its flat side, with its corner at the far end
// of the float range (1e-40 or 3.4e38 Hz); a 6 dB shelf's flat side lies further out still.
template <typename Read>
void ExpectShelvesOfSubnormalFactorsKeepTheirLevel(Read read, bool minusCutsAbove) {
    for (int type = 4; type <= 7; ++type)
        for (float gain : {-1520.0f, -1600.0f, -1700.0f, -1790.0f, -1806.0f, -2000.0f}) {
            SCOPED_TRACE(testing::Message() << "shelf type " << type << " of " << gain << " dB");
            const bool twelve = type == 5 || type == 7;
            const bool cutsAbove = (type <= 5) == minusCutsAbove;
            const double slope = gain / 2.0 + (twelve ? 400.0 : 200.0);
            EXPECT_NEAR(PairLevelDb(read(type, cutsAbove ? 1e13f : 1e-7f, gain)), slope, 1e-3) << "on the slope";
            if (twelve) {
                EXPECT_NEAR(PairLevelDb(read(type, cutsAbove ? 3.4e38f : 1e-40f, gain)), 0.0, 1e-3) << "flat side";
            }
        }
}
