// Filter and voicing element responses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

#include "network/element_response.h"
#include "network/far_corners.h"
#include "network/network.h"

namespace {

struct Params {
    float p[16] = {};
    Params(float family, float slope, float fc, float gain = 0.0f, float qr = 0.0f) {
        p[4] = family;
        p[5] = slope;
        p[6] = fc;
        p[9] = qr;
        p[10] = gain;
    }
};

struct Case {
    int family, slope;
    float fc, f, gain, qr;
    double re, im;
};

// Expected values were worked out in double precision with a short Python script that uses
// its complex type on the transfer functions written as polynomials in s = j·g: K/θ(s) for
// Bessel (conjugated, at g = k·Fc/f, for the high-pass), conj(D(s))/M and s^n·conj(D(s))/M for
// Butterworth with the stated divisors M, the square of the Butterworth value rounded to single
// for Linkwitz, (u + j·a·g)/(u + j·c·g) for the parametric, and A·(A·s² + B·s + 1)/(s² + B·s + A)
// (conjugated at g = Fc/f for the cuts) for shelving, with the single-precision roundings of
// A, l, a, c, Q and B. The program computes them from split real/imaginary formulas instead.
const Case Cases[] = {
    {0, 0, 1000.0f, 500.0f, 0.0f, 0.0f, 0.8, -0.4},
    {0, 1, 1000.0f, 1000.0f, 0.0f, 0.0f, 0.192094276, -0.681153432},
    {0, 2, 1000.0f, 1000.0f, 0.0f, 0.0f, -0.113008026, -0.699789919},
    {0, 3, 1000.0f, 1000.0f, 0.0f, 0.0f, -0.369916666, -0.597799017},
    {0, 4, 1000.0f, 1000.0f, 0.0f, 0.0f, -0.708344095, 0.0201399552},
    {0, 3, 1000.0f, 2500.0f, 0.0f, 0.0f, -0.0370787347, 0.0961021606},
    {0, 6, 1000.0f, 700.0f, 0.0f, 0.0f, -0.0672015504, 0.505800066},
    {0, 9, 1000.0f, 0.01f, 0.0f, 0.0f, 1.9877557e-38, -2.25737389e-42},
    {0, 9, 250.0f, 400.0f, 0.0f, 0.0f, -0.349619642, 0.80338063},
    {0, 7, 2000.0f, 2000.0f, 0.0f, 0.0f, -0.113008026, 0.699789919},
    {1, 0, 1000.0f, 300.0f, 0.0f, 0.0f, 0.917431193, -0.275229358},
    {1, 1, 1000.0f, 1000.0f, 0.0f, 0.0f, 0, -0.707},
    {1, 2, 1000.0f, 1800.0f, 0.0f, 0.0f, -0.156516764, 0.0637491637},
    {1, 3, 1000.0f, 1000.0f, 0.0f, 0.0f, -0.706963591, 0},
    {1, 4, 1000.0f, 1000.0f, 0.0f, 0.0f, 0.707213579, -4.44223365e-16},
    {1, 4, 1000.0f, 1300.0f, 0.0f, 0.0f, -0.0457066784, -0.112780328},
    {1, 5, 500.0f, 200.0f, 0.0f, 0.0f, 0.137931034, 0.344827586},
    {1, 6, 500.0f, 900.0f, 0.0f, 0.0f, 0.631227387, 0.717232118},
    {1, 7, 500.0f, 350.0f, 0.0f, 0.0f, -0.324387173, -0.00613788408},
    {1, 8, 2000.0f, 2600.0f, 0.0f, 0.0f, -0.596210678, 0.730069591},
    {1, 9, 2000.0f, 1500.0f, 0.0f, 0.0f, -0.0495393195, 0.0864330471},
    {2, 1, 1000.0f, 1000.0f, 0.0f, 0.0f, 0, -0.5},
    {2, 3, 1000.0f, 700.0f, 0.0f, 0.0f, -0.467929254, -0.6564992},
    {2, 4, 1000.0f, 1400.0f, 0.0f, 0.0f, -0.0357601947, -0.0521733859},
    {2, 6, 1000.0f, 1000.0f, 0.0f, 0.0f, 0, 0.5},
    {2, 8, 3000.0f, 2200.0f, 0.0f, 0.0f, -0.14991948, -0.16679899},
    {2, 9, 3000.0f, 3000.0f, 0.0f, 0.0f, 0.49979753, -0},
    {3, 0, 100.0f, 100.0f, 6.0f, 2.0f, 1.99526238, 0},
    {3, 0, 100.0f, 140.0f, 6.0f, 2.0f, 1.34547929, -0.473800172},
    {3, 0, 100.0f, 60.0f, -9.0f, 1.5f, 0.512066879, -0.27700034},
    {3, 0, 100.0f, 100.0f, -9.0f, 1.5f, 0.354813385, 0},
    {3, 0, 1000.0f, 3000.0f, 3.0f, 0.7f, 1.09199303, -0.171720327},
    {4, 0, 200.0f, 50.0f, 6.0f, 0.0f, 1.8849106, -0.312492367},
    {4, 0, 200.0f, 200.0f, 6.0f, 0.0f, 1.33227887, -0.469356387},
    {5, 0, 200.0f, 130.0f, -4.0f, 0.0f, 0.655555678, 0.171121523},
    {6, 0, 200.0f, 800.0f, 6.0f, 0.0f, 1.8849106, 0.312492367},
    {6, 0, 200.0f, 200.0f, 6.0f, 0.0f, 1.33227887, 0.469356387},
    {7, 0, 3000.0f, 2000.0f, -5.0f, 0.0f, 0.858793188, -0.291076933},
    {7, 0, 3000.0f, 20000.0f, 9.0f, 0.0f, 2.79841212, 0.319812036},
};

TEST(FilterElementResponse, FamiliesSlopesAndFrequenciesMatchWorkedValues) {
    for (const Case& c : Cases) {
        Params e(static_cast<float>(c.family), static_cast<float>(c.slope), c.fc, c.gain, c.qr);
        float taper = 0.0f;
        Complex v = FilterResponseOfParams(c.f, e.p, taper);
        double tol = 2e-6 + 2e-6 * std::hypot(c.re, c.im);
        if (std::hypot(c.re, c.im) < 1e-30) tol = 1e-43;
        EXPECT_NEAR(v.re, c.re, tol) << "family " << c.family << " slope " << c.slope << " f " << c.f;
        EXPECT_NEAR(v.im, c.im, tol) << "family " << c.family << " slope " << c.slope << " f " << c.f;
    }
}

double LevelDb(Complex v) { return 10.0 * std::log10(double(v.re) * v.re + double(v.im) * v.im); }

TEST(FilterElementResponse, BesselLowPassAtCornerIsNearMinusThreeDb) {
    const float slopes[] = {1, 2, 3, 4};
    const double db[] = {-3.0027, -2.9888, -3.0610, -2.9916};
    for (int i = 0; i < 4; ++i) {
        Params e(0, slopes[i], 1000.0f);
        float taper = 0.0f;
        EXPECT_NEAR(LevelDb(FilterResponseOfParams(1000.0f, e.p, taper)), db[i], 1e-3) << i;
    }
}

TEST(FilterElementResponse, BypassAndUnmatchedValuesAreNeutral) {
    Params bypassed(1, 3, 1000.0f);
    bypassed.p[8] = 1.0f;
    Params unknownFamily(12, 1, 1000.0f);
    Params halfFamily(1.5f, 1, 1000.0f);
    Params badSlope(0, 10, 1000.0f);
    Params linkwitzOdd(2, 2, 1000.0f);   // 18 dB/oct has no Linkwitz form
    Params linkwitzFirst(2, 5, 1000.0f);
    Params flatQ(3, 0, 100.0f, 0.0f, 2.0f);   // gain 0
    Params tinyQ(3, 0, 100.0f, 6.0f, 0.0009f);
    for (Params* e : {&bypassed, &unknownFamily, &halfFamily, &badSlope, &linkwitzOdd, &linkwitzFirst, &tinyQ}) {
        for (float f : {0.01f, 300.0f, 1000.0f, 20000.0f}) {
            float taper = 0.0f;
            Complex v = FilterResponseOfParams(f, e->p, taper);
            EXPECT_EQ(v.re, 1.0f);
            EXPECT_EQ(v.im, 0.0f);
        }
    }
    for (float f : {10.0f, 100.0f, 700.0f}) {
        float taper = 0.0f;
        Complex v = FilterResponseOfParams(f, flatQ.p, taper);
        EXPECT_NEAR(v.re, 1.0, 1e-6);
        EXPECT_NEAR(v.im, 0.0, 1e-6);
    }
}

TEST(FilterElementResponse, ShelvingReachesItsGainOnTheRightSide) {
    Params boost(6, 0, 1000.0f, 6.0f);
    Params cut(4, 0, 1000.0f, 6.0f);
    float taper = 0.0f;
    double gain = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(FilterResponseOfParams(1.0f, boost.p, taper).re, 1.0, 1e-3);
    EXPECT_NEAR(FilterResponseOfParams(90000.0f, boost.p, taper).re, gain, 2e-3);
    EXPECT_NEAR(FilterResponseOfParams(1.0f, cut.p, taper).re, gain, 2e-3);
    EXPECT_NEAR(FilterResponseOfParams(90000.0f, cut.p, taper).re, 1.0, 1e-3);
}

TEST(FilterElementResponse, WideTaperClampsRatioAndFallsToFloor) {
    Params lp(8, 0, 1000.0f, 0.0f, 1.5f);
    float taper = 0.0f;
    EXPECT_EQ(FilterResponseOfParams(900.0f, lp.p, taper).re, 1.0f);
    EXPECT_EQ(lp.p[9], 2.0f);   // R clamped into 2..4 and stored back
    // W(1.5) with R = 2: 0.5·|(2cos(π/4) - 1)/(cos(π/2) - cos(π/4))| = 1 - 1/√2.
    EXPECT_NEAR(FilterResponseOfParams(1500.0f, lp.p, taper).re, 0.29289322, 1e-6);
    EXPECT_NEAR(FilterResponseOfParams(1999.0f, lp.p, taper).re, 0.00045358712, 1e-7);
    EXPECT_EQ(FilterResponseOfParams(2100.0f, lp.p, taper).re, 1e-9f);
    EXPECT_EQ(FilterResponseOfParams(2100.0f, lp.p, taper).im, 0.0f);

    Params hp(9, 0, 1000.0f, 0.0f, 9.0f);
    EXPECT_NEAR(FilterResponseOfParams(500.0f, hp.p, taper).re, 0.0001, 1e-9);
    EXPECT_EQ(hp.p[9], 4.0f);
    EXPECT_NEAR(FilterResponseOfParams(50000.0f, hp.p, taper).re, 1.000099, 1e-6);
    EXPECT_EQ(taper, 0.0f);   // the wide kinds leave the shared taper level alone
}

TEST(FilterElementResponse, NarrowTaperCarriesItsLevelAboveRatio) {
    Params lp(10, 0, 1000.0f, 0.0f, 2.5f);
    Params tweeter(11, 0, 1000.0f, 0.0f, 2.5f);
    float taper = 0.0f;
    EXPECT_NEAR(FilterResponseOfParams(1500.0f, lp.p, taper).re, 0.5, 1e-6);   // N(1.5) = 0.5/(1 - cos(π/2))
    EXPECT_NEAR(taper, 0.5f, 1e-7);
    // N(2.5) = 0.5/(1 - cos(150°)) = 0.26794919, kept for the taper above R·Fc.
    EXPECT_NEAR(FilterResponseOfParams(2500.0f, lp.p, taper).re, 0.26794919, 1e-6);
    EXPECT_NEAR(taper, 0.26794919f, 1e-7);
    EXPECT_NEAR(FilterResponseOfParams(3750.0f, lp.p, taper).re, 0.26794919 * 0.5, 1e-6);
    EXPECT_NEAR(FilterResponseOfParams(3750.0f, tweeter.p, taper).re, 1.0 - 0.26794919 * 0.5 + 0.0001, 1e-6);
    EXPECT_EQ(FilterResponseOfParams(5001.0f, lp.p, taper).re, 1e-9f);
    EXPECT_NEAR(FilterResponseOfParams(500.0f, tweeter.p, taper).re, 0.0001, 1e-9);
    EXPECT_NEAR(FilterResponseOfParams(90000.0f, tweeter.p, taper).re, 1.0001 - 1e-9, 1e-7);

    // R = 1 leaves (Fc, R·Fc] empty: the taper starts from whatever an earlier evaluation left.
    Params flat(10, 0, 1000.0f, 0.0f, 0.5f);
    taper = 0.125f;
    EXPECT_NEAR(FilterResponseOfParams(1500.0f, flat.p, taper).re, 0.125 * 0.5, 1e-7);
    EXPECT_EQ(flat.p[9], 1.0f);
}

TEST(FilterElementResponse, NeverReturnsNonFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int family = 0; family <= 11; ++family) {
        for (int slope = 0; slope <= 9; ++slope) {
            for (float fc : {0.0f, -50.0f, 1e-30f, 1000.0f, 1e30f, nan, inf}) {
                for (float gain : {0.0f, 6.0f, 1e30f, nan}) {
                    for (float f : {0.0f, -1.0f, 0.01f, 1000.0f, 96000.0f, nan, inf}) {
                        Params e(float(family), float(slope), fc, gain, family == 3 ? 2.0f : nan);
                        float taper = nan;
                        Complex v = FilterResponseOfParams(f, e.p, taper);
                        ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im))
                            << family << " " << slope << " fc " << fc << " gain " << gain << " f " << f;
                    }
                }
            }
        }
    }
}

// The smallest magnitude a float carries.
constexpr float Smallest = std::numeric_limits<float>::denorm_min();

double Larger(Complex v) { return std::max(std::fabs(double(v.re)), std::fabs(double(v.im))); }

// Parametric and shelving elements of gains whose response leaves the single-precision range,
// up to the largest float either way: the parametric at its centre, a shelf 10^33 times beyond
// its corner on the side of its gain, where gains up to 800 dB show in full (the larger ones
// rise on beyond). A boost stops at the largest float, a cut reads its own level while the
// float carries it and then the smallest magnitude the float carries; neither is ever 0, nor
// 0 dB.
TEST(FilterElementResponse, GainsBeyondTheFloatRangeKeepTheirLevel) {
    for (int family : {3, 4, 5, 6, 7})
        for (float magnitude : {771.0f, 800.0f, 1541.0f, 1600.0f, FLT_MAX})
            for (float gain : {magnitude, -magnitude}) {
                SCOPED_TRACE(testing::Message() << "family " << family << ", " << gain << " dB");
                // A plus shelf (6, 7) shows its gain far above its corner, a minus shelf far below.
                const float fc = family == 3 ? 1000.0f : family >= 6 ? 1e-30f : 1e30f;
                Params e(float(family), 0, fc, gain, 1.0f);
                float taper = 0.0f;
                const Complex v = FilterResponseOfParams(1000.0f, e.p, taper);
                ExpectHugeGainKeepsItsLevel(v, magnitude, gain);
            }
}

// A huge peak, saturated or not, keeps the angle of its response: off its centre the parametric
// of a huge gain is j·a·g/(u + j·g/Q), whose angle does not depend on the gain.
TEST(FilterElementResponse, HugePeaksKeepTheAngleOfTheirResponse) {
    for (float gain : {800.0f, 1600.0f, FLT_MAX})
        for (float f : {10.0f, 700.0f, 1100.0f, 90000.0f}) {
            Params e(3, 0, 1000.0f, gain, 2.0f);
            float taper = 0.0f;
            const Complex v = FilterResponseOfParams(f, e.p, taper);
            const double g = f / 1000.0;
            const double want = std::arg(std::complex<double>(0.0, g) / std::complex<double>(1.0 - g * g, g / 2.0));
            if (gain > 800.0f) {
                EXPECT_EQ(Larger(v), FLT_MAX) << gain << " dB at " << f;
            }
            EXPECT_NEAR(std::atan2(v.im, v.re), want, 1e-6) << gain << " dB at " << f;
        }
}

// At the gains the responses are held at, every parametric and shelving response is already
// beyond the float range, at every frequency the program evaluates (0.01 Hz to 3.1 MHz) and for
// the extreme corners and Qs the float holds: a larger gain could change nothing.
TEST(FilterElementResponse, AtTheHeldGainsEveryResponseIsSaturated) {
    for (int family : {3, 4, 5, 6, 7}) {
        const double held = family == 3 ? Parametric_Saturation_Db : Shelving_Saturation_Db;
        for (float q : {0.0011f, 1.0f, FLT_MAX})
            for (float fc : {Smallest, 1.0f, 1000.0f, FLT_MAX})
                for (float f : {0.01f, 1.0f, 1000.0f, 3.1e6f})
                    for (double gain : {held, -held}) {
                        SCOPED_TRACE(testing::Message() << "family " << family << ", Q " << q << ", Fc " << fc
                                                        << ", f " << f << ", " << gain << " dB");
                        Params e(float(family), 0, fc, float(gain), q);
                        Params largest(float(family), 0, fc, gain > 0 ? FLT_MAX : -FLT_MAX, q);
                        float taper = 0.0f;
                        const Complex v = FilterResponseOfParams(f, e.p, taper);
                        EXPECT_EQ(Larger(v), gain > 0 ? FLT_MAX : Smallest);
                        const Complex w = FilterResponseOfParams(f, largest.p, taper);
                        EXPECT_EQ(std::memcmp(&v, &w, sizeof v), 0);
                    }
    }
}

// Through the float's bottom and the gains whose factor the float holds only as a subnormal, a
// deeper cut never reads higher: a parametric off its centre, and each shelf far out on the side
// of its gain (its corner at 1e-20 or 1e20 Hz), where its slope bends into its gain.
TEST(FilterElementResponse, NoDeeperCutReadsHigher) {
    const struct {
        int family;
        float fc, f, q;
    } cases[] = {
        {3, 1000.0f, 1300.0f, 1.0f}, {3, 1.0f, 1300.0f, 0.0011f}, {4, 1e20f, 1000.0f, 0.0f},
        {5, 1e20f, 1000.0f, 0.0f},   {6, 1e-20f, 1000.0f, 0.0f},  {7, 1e-20f, 1000.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << ", Fc " << c.fc << " Hz at " << c.f << " Hz");
        ExpectNoDeeperCutReadsHigher([&c](float gain) {
            Params e(float(c.family), 0, c.fc, gain, c.q);
            float taper = 0.0f;
            return FilterResponseOfParams(c.f, e.p, taper);
        });
    }
}

// A shelf whose factor 10^(dB/40) the float holds only as a subnormal keeps its level on its slope
// and 0 dB on its flat side: the plus shelves show their gain above their corner.
TEST(FilterElementResponse, ShelvesOfSubnormalFactorsKeepTheirLevel) {
    ExpectShelvesOfSubnormalFactorsKeepTheirLevel(
        [](int family, float fc, float gain) {
            Params e(float(family), 0, fc, gain);
            float taper = 0.0f;
            return FilterResponseOfParams(1000.0f, e.p, taper);
        },
        false);
}

// A crossover's stop band so deep that its polynomial or its value leaves the double range
// (corner ratios beyond some 1e19 at the 8th order) keeps the smallest magnitude the float
// carries, not 0.
TEST(FilterElementResponse, StopBandsBeyondTheDoubleRangeKeepTheSmallestLevel) {
    const struct {
        int family, slope;
        float fc, f;
    } cases[] = {{1, 4, 1e-15f, 96000.0f}, {1, 9, 1e30f, 0.01f}, {0, 4, 1e-15f, 20000.0f}, {2, 4, 1e-15f, 96000.0f}};
    for (const auto& c : cases) {
        Params e(float(c.family), float(c.slope), c.fc);
        float taper = 0.0f;
        EXPECT_EQ(Larger(FilterResponseOfParams(c.f, e.p, taper)), Smallest) << c.family << "/" << c.slope;
    }
}

// A crossover whose corner ratio takes its polynomial's powers beyond the double range keeps its
// bands: a high-pass with a corner of 1e-35 Hz passes 1 kHz at 0 dB, a low-pass there reads the
// smallest level, as one with a corner of 3e38 Hz passes and the high-pass stops.
TEST(FilterElementResponse, CornersFarOutsideTheBinsKeepTheirPassAndStopBands) {
    ExpectFarCornersKeepTheirBands([](int family, int slope, float fc, float f) {
        Params e(float(family), float(slope), fc);
        float taper = 0.0f;
        return FilterResponseOfParams(f, e.p, taper);
    });
}

// Gains whose response the float holds are worked out bit for bit as they always were, up to
// the edges of the float range: these are the values the program gave before responses beyond
// the range kept their level.
TEST(FilterElementResponse, ResponsesWithinTheFloatRangeAreUnchanged) {
    const struct {
        int family, slope;
        float fc, f, gain, q, re, im;
    } cases[] = {
        {3, 0, 100.0f, 140.0f, 6.0f, 2.0f, 0x1.587154p+0f, -0x1.e52bep-2f},
        {3, 0, 1000.0f, 1000.0f, 770.0f, 1.0f, 0x1.dbce82p+127f, 0x0p+0f},
        {3, 0, 1000.0f, 1100.0f, -758.0f, 0.5f, 0x1.122b7p-126f, 0x1.a2bb6p-130f},
        {5, 0, 200.0f, 130.0f, -4.0f, 0.0f, 0x1.4fa4fep-1f, 0x1.5e74f6p-3f},
        {7, 0, 3000.0f, 20000.0f, 9.0f, 0.0f, 0x1.66325ep+1f, 0x1.477ccep-2f},
        {6, 0, 1000.0f, 1000.0f, 1540.0f, 0.0f, 0x1.fffffep+103f, 0x1.dbce82p+127f},
        {4, 0, 1000.0f, 1000.0f, -1540.0f, 0.0f, 0x0p+0f, 0x1.137928p-128f},
        {5, 0, 1000.0f, 1e6f, -1000.0f, 0.0f, -0x1.d83c96p-64f, 0x1.c58768p-95f},
        {1, 9, 1000.0f, 0.01f, 0.0f, 0.0f, 0x1.16c2p-133f, -0x1p-147f},
        {2, 8, 3000.0f, 2200.0f, 0.0f, 0.0f, -0x1.3308fcp-3f, -0x1.559ab6p-3f},
    };
    for (const auto& c : cases) {
        Params e(float(c.family), float(c.slope), c.fc, c.gain, c.q);
        float taper = 0.0f;
        const Complex v = FilterResponseOfParams(c.f, e.p, taper);
        EXPECT_EQ(v.re, c.re) << "family " << c.family << ", " << c.gain << " dB at " << c.f;
        EXPECT_EQ(v.im, c.im) << "family " << c.family << ", " << c.gain << " dB at " << c.f;
    }
}

TEST(FilterElementResponse, FrequencyOfZeroIsTakenAsBinZero) {
    Params highPass(0, 9, 1000.0f);
    Params cut(4, 0, 200.0f, 6.0f);
    float taper = 0.0f;
    Complex atZero = FilterResponseOfParams(0.0f, highPass.p, taper);
    Complex atBinZero = FilterResponseOfParams(0.01f, highPass.p, taper);
    EXPECT_EQ(atZero.re, atBinZero.re);
    EXPECT_EQ(atZero.im, atBinZero.im);
    EXPECT_NEAR(FilterResponseOfParams(-5.0f, cut.p, taper).re, std::pow(10.0, 0.3), 1e-3);
}

TEST(FilterElementResponse, WorkNetworkSlotWithTheSharedTaperLevel) {
    float* p = Work_Element_Table[5];
    std::fill_n(p, 16, 0.0f);
    p[4] = 11;    // Keele TWE
    p[6] = 1000;
    p[9] = 7.0f;  // clamped to 3 and stored back
    Keele_Taper_Level = 0.0f;
    Complex v{};
    EXPECT_EQ(FilterElementResponse(1500.0f, 5, v), 0);
    EXPECT_NEAR(v.re, 1.0 - 0.5 + 0.0001, 1e-6);
    EXPECT_EQ(Work_Element_Table[5][9], 3.0f);
    EXPECT_NEAR(Keele_Taper_Level, 0.5f, 1e-7);
    EXPECT_EQ(FilterElementResponse(1500.0f, 32, v), 1);
    EXPECT_EQ(v.re, 1.0f);
    EXPECT_EQ(FilterElementResponse(1500.0f, -1, v), 1);
}

}  // namespace
