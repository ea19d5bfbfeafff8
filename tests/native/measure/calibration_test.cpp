// The filter sections of a synthesised calibration curve, the curve built from them, and the
// division of a measured point by a calibration point.
#include "measure/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

#include "network/element_response.h"
#include "network/far_corners.h"

namespace {

using Wide = std::complex<double>;

// sum c_i s^i with the coefficients lowest power first, by powers (not Horner).
Wide Polynomial(const std::vector<double>& lowestFirst, Wide s) {
    Wide sum = 0.0, power = 1.0;
    for (double c : lowestFirst) {
        sum += c * power;
        power *= s;
    }
    return sum;
}

struct Butterworth_Form {
    std::vector<double> b;          // B(s), lowest power first
    std::vector<double> bForPower;  // the B whose |B(jx)|² the program divides by
};

// The denominators the program divides by are |B(jx)|² of a polynomial whose s-coefficient is
// rounded differently: 2 instead of 1.414² for the 2nd order, 6.8429 instead of 2.6134² for the 4th.
Butterworth_Form ButterworthForm(int order) {
    switch (order) {
    case 1: return {{1, 1}, {1, 1}};
    case 2: return {{1, 1.414, 1}, {1, std::sqrt(2.0), 1}};
    case 3: return {{1, 2, 2, 1}, {1, 2, 2, 1}};
    case 4: return {{1, 2.6134, 3.4145, 2.6134, 1}, {1, std::sqrt(6.8429), 3.4145, std::sqrt(6.8429), 1}};
    default: return {{1, 5.126, 13.137, 21.846, 25.688, 21.846, 13.137, 5.126, 1},
                     {1, 5.126, 13.137, 21.846, 25.688, 21.846, 13.137, 5.126, 1}};
    }
}

constexpr int Orders[5] = {1, 2, 3, 4, 8};

// 1/B(s) or s^n/B(s) as the program writes it: numerator times conj(B), over the tabled power.
Wide ExpectedButterworth(double x, int slope) {
    const int order = Orders[slope % 5];
    const Butterworth_Form form = ButterworthForm(order);
    const Wide s(0.0, x);
    const Wide b = Polynomial(form.b, s);
    const double power = std::norm(Polynomial(form.bForPower, s));
    const Wide numerator = slope < 5 ? Wide(1.0) : std::pow(s, order);
    return numerator * std::conj(b) / power;
}

Wide ExpectedBessel(double f, int slope, double cutoff) {
    static const std::vector<double> theta[5] = {
        {1, 1}, {3, 3, 1}, {15, 15, 6, 1}, {105, 105, 45, 10, 1},
        {2027025, 2027025, 945945, 270270, 51975, 6930, 630, 36, 1}};
    static const double scale[5] = {1.0, 1.35994, 1.74993, 2.13011, 3.17002};
    const int i = slope % 5;
    const double y = slope < 5 ? scale[i] * f / cutoff : scale[i] * cutoff / f;
    const Wide h = theta[i][0] / Polynomial(theta[i], Wide(0.0, y));
    return slope < 5 ? h : std::conj(h);
}

void ExpectNear(Cal_Response got, Wide want, const char* what) {
    const double tolerance = 2e-6 * std::abs(want) + 1e-9;
    EXPECT_NEAR(got.re, want.real(), tolerance) << what;
    EXPECT_NEAR(got.im, want.imag(), tolerance) << what;
}

double LevelDb(Cal_Response r) { return 10.0 * std::log10(double(r.re) * r.re + double(r.im) * r.im); }

constexpr float Test_Frequencies[] = {10.0f, 95.0f, 500.0f, 999.0f, 1000.0f, 1001.0f, 2500.0f, 20000.0f};
constexpr float Cutoff = 1000.0f;

TEST(CalibrationSection, EveryBesselButterworthAndLinkwitzSlopeMatchesItsPolynomials) {
    for (int slope = 0; slope < Cal_Slope_Count; ++slope)
        for (float f : Test_Frequencies) {
            const double x = f / Cutoff;
            ExpectNear(FilterSectionResponse(f, Cal_Bessel, slope, Cutoff, 1, 0), ExpectedBessel(f, slope, Cutoff), "Bessel");
            const Wide b = ExpectedButterworth(x, slope);
            ExpectNear(FilterSectionResponse(f, Cal_Butterworth, slope, Cutoff, 1, 0), b, "Butterworth");
            constexpr int base[Cal_Slope_Count] = {-1, 0, -1, 1, 3, -1, 5, -1, 6, 8};
            const Wide l = base[slope] < 0 ? Wide(1.0) : std::pow(ExpectedButterworth(x, base[slope]), 2);
            ExpectNear(FilterSectionResponse(f, Cal_Linkwitz, slope, Cutoff, 1, 0), l, "Linkwitz");
        }
}

TEST(CalibrationSection, LevelsAtTheCutoff) {
    struct Case {
        int type, slope;
        float q, gain;
        double db, tolerance;
    } cases[] = {
        {Cal_Butterworth, 3, 1, 0, -3.0122, 0.0005},   // 3.4145 puts it a shade below -3.010
        {Cal_Linkwitz, 3, 1, 0, -6.02, 0.01},           // twice the 2nd-order Butterworth
        {Cal_Bessel, 1, 1, 0, -3.01, 0.02},
        {Cal_Q_Parametric, 0, 2, 12, 12.0, 1e-4},
        {Cal_Q_Parametric, 0, 2, -12, -12.0, 1e-4},
    };
    for (const Case& c : cases) {
        const Cal_Response r = FilterSectionResponse(Cutoff, c.type, c.slope, Cutoff, c.q, c.gain);
        EXPECT_NEAR(LevelDb(r), c.db, c.tolerance) << c.type << "/" << c.slope;
    }
    EXPECT_EQ(FilterSectionResponse(Cutoff, Cal_Q_Parametric, 0, Cutoff, 2, 12).im, 0.0f);
}

TEST(CalibrationSection, ShelvesReachTheirGainOnTheirSide) {
    struct Case {
        int type;
        float low, high;   // dB expected far below and far above the cut-off
    } cases[] = {{Cal_Shelving_Minus_6, 0, 6}, {Cal_Shelving_Minus_12, 0, 6},
                 {Cal_Shelving_Plus_6, 6, 0},  {Cal_Shelving_Plus_12, 6, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelDb(FilterSectionResponse(1.0f, c.type, 0, Cutoff, 1, 6)), c.low, 0.01) << c.type;
        EXPECT_NEAR(LevelDb(FilterSectionResponse(1e6f, c.type, 0, Cutoff, 1, 6)), c.high, 0.01) << c.type;
        // against K(K s² + g s + 1)/(s² + g s + K) (conjugated for the low shelves) in the middle
        const double kp = std::pow(10.0, 0.025 * 6), k = float(kp);
        const double sPrime = c.type == Cal_Shelving_Minus_6 || c.type == Cal_Shelving_Plus_6 ? 1 : 0;
        const double g = float(std::sqrt(k) * std::sqrt((1 / k + k) * sPrime + 2));
        const bool high = c.type <= Cal_Shelving_Minus_12;
        const Wide s(0.0, high ? 700.0 / Cutoff : Cutoff / 700.0);
        Wide h = kp * (k * s * s + g * s + 1.0) / (s * s + g * s + k);
        if (!high) h = std::conj(h);
        ExpectNear(FilterSectionResponse(700.0f, c.type, 0, Cutoff, 1, 6), h, "shelf");
    }
}

TEST(CalibrationSection, NeutralSectionsGiveExactlyOne) {
    struct Case {
        int type, slope;
        float cutoff, q, gain;
    } cases[] = {
        {Cal_By_Pass, 3, Cutoff, 1, 10},
        {Cal_Q_Parametric, 0, Cutoff, 3, 0},
        {Cal_Q_Parametric, 0, Cutoff, 0.001f, 12},   // Q too small: unity
        {Cal_Shelving_Minus_6, 0, Cutoff, 1, 0},
        {Cal_Shelving_Minus_12, 0, Cutoff, 1, 0},
        {Cal_Shelving_Plus_6, 0, Cutoff, 1, 0},
        {Cal_Shelving_Plus_12, 0, Cutoff, 1, 0},
        {Cal_Linkwitz, 0, Cutoff, 1, 0},   // odd orders are refused by the dialog, unity here
        {Cal_Linkwitz, 7, Cutoff, 1, 0},
        {9, 0, Cutoff, 1, 0},              // no such type
        {Cal_Butterworth, 10, Cutoff, 1, 0},
        {Cal_Butterworth, 3, 0.0f, 1, 0},  // cut-offs that cannot divide
        {Cal_Butterworth, 8, -100.0f, 1, 0},
        {Cal_Bessel, 7, std::numeric_limits<float>::quiet_NaN(), 1, 0},
        {Cal_Shelving_Plus_6, 0, std::numeric_limits<float>::infinity(), 1, 6},
    };
    for (float f : Test_Frequencies)
        for (const Case& c : cases) {
            const Cal_Response r = FilterSectionResponse(f, c.type, c.slope, c.cutoff, c.q, c.gain);
            EXPECT_EQ(r.re, 1.0f) << c.type << "/" << c.slope << " at " << f;
            EXPECT_EQ(r.im, 0.0f) << c.type << "/" << c.slope << " at " << f;
        }
}

TEST(CalibrationSection, SectionIndexChoosesWhoseQAndGain) {
    Cal_Settings = DefaultCalSettings();
    Cal_Settings.sections[2].gain = 9.0f;
    Cal_Settings.sections[2].q = 2.0f;
    const Cal_Response r = CalcFilterSectionResponse(Cutoff, Cal_Q_Parametric, 0, Cutoff, 2);
    EXPECT_NEAR(LevelDb(r), 9.0, 1e-4);
    const Cal_Response other = CalcFilterSectionResponse(Cutoff, Cal_Q_Parametric, 0, Cutoff, 4);
    EXPECT_NEAR(LevelDb(other), 13.0, 1e-4);
    Cal_Settings = DefaultCalSettings();
}

// The smallest magnitude a float carries.
constexpr float Smallest = std::numeric_limits<float>::denorm_min();

double Larger(Cal_Response r) { return std::max(std::fabs(double(r.re)), std::fabs(double(r.im))); }

// Q-Parametric and shelving sections of gains whose response leaves the single-precision range,
// up to the largest float either way: the Q-Parametric at its centre, a shelf 10^27 times beyond
// its cut-off on the side of its gain, where gains up to 800 dB show in full. A boost stops at
// the largest float, a cut reads its own level while the float carries it and then the smallest
// magnitude the float carries: never 0, nor 0 dB.
TEST(CalibrationSection, GainsBeyondTheFloatRangeKeepTheirLevel) {
    for (int type : {Cal_Q_Parametric, Cal_Shelving_Minus_6, Cal_Shelving_Minus_12, Cal_Shelving_Plus_6,
                     Cal_Shelving_Plus_12})
        for (float magnitude : {772.0f, 800.0f, 1545.0f, 1600.0f, FLT_MAX})
            for (float gain : {magnitude, -magnitude}) {
                SCOPED_TRACE(testing::Message() << "type " << type << ", " << gain << " dB");
                // A minus shelf shows its gain far above its cut-off, a plus shelf far below.
                const bool minus = type == Cal_Shelving_Minus_6 || type == Cal_Shelving_Minus_12;
                const float cutoff = type == Cal_Q_Parametric ? 1000.0f : minus ? 1e-24f : 1e30f;
                const Cal_Response r = FilterSectionResponse(1000.0f, type, 0, cutoff, 1.0f, gain);
                ExpectHugeGainKeepsItsLevel(r, magnitude, gain);
            }
}

// A huge peak, saturated or not, keeps the angle of its response: off its centre the
// Q-Parametric of a huge gain is j·a·x/(1 − x² + j·x/Q), whose angle does not depend on the gain.
TEST(CalibrationSection, HugePeaksKeepTheAngleOfTheirResponse) {
    for (float gain : {800.0f, 1600.0f, FLT_MAX})
        for (float f : {10.0f, 700.0f, 1100.0f, 90000.0f}) {
            const Cal_Response r = FilterSectionResponse(f, Cal_Q_Parametric, 0, Cutoff, 2.0f, gain);
            const double x = f / Cutoff;
            if (gain > 800.0f) {
                EXPECT_EQ(Larger(r), FLT_MAX) << gain << " dB at " << f;
            }
            EXPECT_NEAR(std::atan2(r.im, r.re), std::arg(Wide(0.0, x) / Wide(1.0 - x * x, x / 2.0)), 1e-6)
                << gain << " dB at " << f;
        }
}

// At the gains the sections are held at, every Q-Parametric and shelving response is already
// beyond the float range, at every frequency the program evaluates (0.01 Hz to 3.1 MHz) and for
// the extreme cut-offs and Qs the float holds: a larger gain could change nothing.
TEST(CalibrationSection, AtTheHeldGainsEverySectionIsSaturated) {
    for (int type = Cal_Q_Parametric; type <= Cal_Shelving_Plus_12; ++type) {
        const double held = type == Cal_Q_Parametric ? Parametric_Saturation_Db : Shelving_Saturation_Db;
        for (float q : {0.0011f, 1.0f, FLT_MAX})
            for (float cutoff : {Smallest, 1.0f, 1000.0f, FLT_MAX})
                for (float f : {0.01f, 1.0f, 1000.0f, 3.1e6f})
                    for (double gain : {held, -held}) {
                        SCOPED_TRACE(testing::Message() << "type " << type << ", Q " << q << ", cut-off " << cutoff
                                                        << ", f " << f << ", " << gain << " dB");
                        const Cal_Response r = FilterSectionResponse(f, type, 0, cutoff, q, float(gain));
                        EXPECT_EQ(Larger(r), gain > 0 ? FLT_MAX : Smallest);
                        const float largest = gain > 0 ? FLT_MAX : -FLT_MAX;
                        const Cal_Response w = FilterSectionResponse(f, type, 0, cutoff, q, largest);
                        EXPECT_EQ(std::memcmp(&r, &w, sizeof r), 0);
                    }
    }
}

// Through the float's bottom and the gains whose factor the float holds only as a subnormal, a
// deeper cut never reads higher: a Q-parametric off its centre, and each shelf far out on the side
// of its gain (its cut-off at 1e-20 or 1e20 Hz), where its slope bends into its gain.
TEST(CalibrationSection, NoDeeperCutReadsHigher) {
    const struct {
        int type;
        float cutoff, f, q;
    } cases[] = {
        {Cal_Q_Parametric, 1000.0f, 1300.0f, 1.0f},     {Cal_Q_Parametric, 1.0f, 1300.0f, 0.0011f},
        {Cal_Shelving_Minus_6, 1e-20f, 1000.0f, 1.0f},  {Cal_Shelving_Minus_12, 1e-20f, 1000.0f, 1.0f},
        {Cal_Shelving_Plus_6, 1e20f, 1000.0f, 1.0f},    {Cal_Shelving_Plus_12, 1e20f, 1000.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", cut-off " << c.cutoff << " Hz at " << c.f << " Hz");
        ExpectNoDeeperCutReadsHigher(
            [&c](float gain) { return FilterSectionResponse(c.f, c.type, 0, c.cutoff, c.q, gain); });
    }
}

// A shelf whose factor 10^(dB/40) the float holds only as a subnormal keeps its level on its slope
// and 0 dB on its flat side: the minus shelves show their gain above their cut-off.
TEST(CalibrationSection, ShelvesOfSubnormalFactorsKeepTheirLevel) {
    ExpectShelvesOfSubnormalFactorsKeepTheirLevel(
        [](int type, float cutoff, float gain) { return FilterSectionResponse(1000.0f, type, 0, cutoff, 1.0f, gain); },
        true);
}

// A crossover's stop band so deep that its polynomial or its value leaves the double range
// (corner ratios beyond some 1e19 at the 8th order) keeps the smallest magnitude the float
// carries, not 0, so that no section is 0 away from 0 Hz and an inverted chain always has a level.
TEST(CalibrationSection, StopBandsBeyondTheDoubleRangeKeepTheSmallestLevel) {
    const struct {
        int type, slope;
        float cutoff, f;
    } cases[] = {{Cal_Butterworth, 9, 1e9f, 11.71875f}, {Cal_Butterworth, 4, 1e-15f, 96000.0f},
                 {Cal_Bessel, 4, 1e-15f, 20000.0f}, {Cal_Linkwitz, 4, 1e-15f, 96000.0f}};
    for (const auto& c : cases) {
        const Cal_Response r = FilterSectionResponse(c.f, c.type, c.slope, c.cutoff, 1, 0);
        EXPECT_EQ(Larger(r), Smallest) << c.type << "/" << c.slope;
    }
}

// A crossover section whose cut-off ratio takes its polynomial's powers beyond the double range
// keeps its bands: a high-pass cut off at 1e-35 Hz passes 1 kHz at 0 dB, a low-pass there reads
// the smallest level rather than passing everything, as one cut off at 3e38 Hz passes and the
// high-pass stops.
TEST(CalibrationSection, CutoffsFarOutsideTheBinsKeepTheirPassAndStopBands) {
    ExpectFarCornersKeepTheirBands([](int type, int slope, float cutoff, float f) {
        return FilterSectionResponse(f, type, slope, cutoff, 1, 0);
    });
}

// Sections whose response the float holds are worked out bit for bit as they always were, up
// to the edges of the float range: these are the values the program gave before responses
// beyond the range kept their level.
TEST(CalibrationSection, ResponsesWithinTheFloatRangeAreUnchanged) {
    const struct {
        int type, slope;
        float cutoff, f, q, gain, re, im;
    } cases[] = {
        {Cal_Q_Parametric, 0, 1000.0f, 1000.0f, 2.0f, 12.0f, 0x1.fd93c2p+1f, 0x0p+0f},
        {Cal_Q_Parametric, 0, 1000.0f, 700.0f, 1.0f, 770.0f, 0x1.36d1a4p+127f, 0x1.c4e856p+126f},
        {Cal_Q_Parametric, 0, 1000.0f, 1300.0f, 0.5f, -758.0f, 0x1.122b7p-126f, 0x1.230aa8p-128f},
        {Cal_Q_Parametric, 0, 1000.0f, 996.0f, 1.0f, -80.0f, 0x1.a36e2ep-14f, -0x1.ae50eep-21f},
        {Cal_Shelving_Minus_6, 0, 1000.0f, 700.0f, 1.0f, 6.0f, 0x1.323c02p+0f, 0x1.95796cp-2f},
        {Cal_Shelving_Plus_12, 0, 1000.0f, 1000.0f, 1.0f, 1540.0f, -0x1.dbce82p+127f, -0x1.5d0206p+65f},
        {Cal_Shelving_Minus_12, 0, 1000.0f, 1000.0f, 1.0f, -1540.0f, -0x1.137928p-128f, -0x0p+0f},
        {Cal_Shelving_Plus_6, 0, 1000.0f, 10.0f, 1.0f, -1000.0f, 0x0p+0f, 0x1.3ce9a4p-90f},
        {Cal_Bessel, 4, 1000.0f, 2500.0f, 1.0f, 0.0f, 0x1.24f594p-6f, -0x1.1afb62p-4f},
    };
    for (const auto& c : cases) {
        const Cal_Response r = FilterSectionResponse(c.f, c.type, c.slope, c.cutoff, c.q, c.gain);
        EXPECT_EQ(r.re, c.re) << "type " << c.type << ", " << c.gain << " dB at " << c.f;
        EXPECT_EQ(r.im, c.im) << "type " << c.type << ", " << c.gain << " dB at " << c.f;
    }
}

TEST(CalibrationSection, LinkwitzRefusesOddOrdersOnly) {
    for (int slope = 0; slope < Cal_Slope_Count; ++slope) {
        const bool odd = slope == 0 || slope == 2 || slope == 5 || slope == 7;
        EXPECT_EQ(LinkwitzSlopeRefused(Cal_Linkwitz, slope), odd) << slope;
        EXPECT_FALSE(LinkwitzSlopeRefused(Cal_Butterworth, slope));
    }
}

TEST(CalibrationSettings, StartValues) {
    const Calibration_Settings s = DefaultCalSettings();
    const Cal_Section want[5] = {{1, 5, 10.0f, 20.0f, -10.0f},
                                 {1, 3, 20000.0f, 20.0f, -10.0f},
                                 {3, 2, 15000.0f, 10.0f, 10.0f},
                                 {3, 1, 20000.0f, 10.0f, 14.0f},
                                 {3, 4, 30000.0f, 7.0f, 13.0f}};
    for (int i = 0; i < Cal_Section_Count; ++i) {
        EXPECT_EQ(s.sections[i].type, want[i].type);
        EXPECT_EQ(s.sections[i].slope, want[i].slope);
        EXPECT_EQ(s.sections[i].cutoff, want[i].cutoff);
        EXPECT_EQ(s.sections[i].q, want[i].q);
        EXPECT_EQ(s.sections[i].gain, want[i].gain);
    }
    EXPECT_EQ(s.invert, 0);
}

// ---------------------------------------------------------------- the curve

struct Curve_Case {
    std::vector<float> binHz;
    std::vector<Cal_Pair> out;
    explicit Curve_Case(int n) : binHz(static_cast<size_t>(n)), out(static_cast<size_t>(n)) {
        for (int k = 0; k < n; ++k) binHz[size_t(k)] = k == 0 ? 0.01f : 11.71875f * k;
    }
};

TEST(CalibrationCurve, ProductOfTheSectionsInDouble) {
    Curve_Case c(4096);
    const Calibration_Settings s = DefaultCalSettings();
    BuildCalibrationCurve(s, c.binHz.data(), 4096, Mike_Cal_Epsilon, c.out.data());
    for (int k : {0, 1, 85, 853, 1706, 4095}) {
        Wide h = 1.0;
        for (const Cal_Section& sec : s.sections) {
            const Cal_Response r = FilterSectionResponse(c.binHz[size_t(k)], sec.type, sec.slope, sec.cutoff, sec.q, sec.gain);
            h *= Wide(r.re, r.im);
        }
        EXPECT_NEAR(c.out[size_t(k)].db, 10 * std::log10(std::norm(h) + 1e-10), 1e-4) << k;
        EXPECT_NEAR(c.out[size_t(k)].degrees, std::arg(h) * 57.288, 1e-3) << k;
    }
}

TEST(CalibrationCurve, InvertNegatesLevelAndPhase) {
    Curve_Case plain(2048), inverted(2048);
    Calibration_Settings s = DefaultCalSettings();
    BuildCalibrationCurve(s, plain.binHz.data(), 2048, Preamp_Cal_Epsilon, plain.out.data());
    s.invert = 1;
    BuildCalibrationCurve(s, inverted.binHz.data(), 2048, Preamp_Cal_Epsilon, inverted.out.data());
    for (int k = 0; k < 2048; ++k) {
        if (plain.out[size_t(k)].db < -100.0f) continue;   // where the floor 1e-13 shows
        EXPECT_NEAR(inverted.out[size_t(k)].db, -plain.out[size_t(k)].db, 1e-3) << k;
        EXPECT_NEAR(std::remainder(inverted.out[size_t(k)].degrees + plain.out[size_t(k)].degrees, 2 * M_PI * 57.288), 0.0,
                    1e-3)
            << k;
    }
}

TEST(CalibrationCurve, AllBypassGivesZeroDbAndZeroDegrees) {
    Curve_Case c(64);
    Calibration_Settings s = DefaultCalSettings();
    for (Cal_Section& sec : s.sections) sec.type = Cal_By_Pass;
    s.invert = 1;
    BuildCalibrationCurve(s, c.binHz.data(), 64, Mike_Cal_Epsilon, c.out.data());
    for (const Cal_Pair& p : c.out) {
        EXPECT_NEAR(p.db, 0.0f, 1e-8);
        EXPECT_EQ(p.degrees, 0.0f);
    }
}

TEST(CalibrationCurve, UnusableCutoffsAndDeepZerosStayFinite) {
    Curve_Case c(512);
    Calibration_Settings s = DefaultCalSettings();
    s.sections[0].cutoff = 0.0f;
    s.sections[1].cutoff = -5.0f;
    s.sections[2].cutoff = std::numeric_limits<float>::quiet_NaN();
    s.sections[3] = {Cal_Butterworth, 9, 1e9f, 1, 0};   // 8th-order high-pass far above: |H| underflows
    s.invert = 1;
    BuildCalibrationCurve(s, c.binHz.data(), 512, Mike_Cal_Epsilon, c.out.data());
    for (const Cal_Pair& p : c.out) {
        EXPECT_TRUE(std::isfinite(p.db));
        EXPECT_TRUE(std::isfinite(p.degrees));
    }
    // Sections 0..2 pass everything: the chain is what sections 3 and 4 make of it.
    Calibration_Settings only = s;
    for (int i = 0; i < 3; ++i) only.sections[i].type = Cal_By_Pass;
    Curve_Case d(512);
    BuildCalibrationCurve(only, d.binHz.data(), 512, Mike_Cal_Epsilon, d.out.data());
    for (int k = 0; k < 512; ++k) EXPECT_EQ(c.out[size_t(k)].db, d.out[size_t(k)].db) << k;
}

// 10·log10(10^(L/10) + epsilon): a chain's level L dB over the curve's floor, for any L.
double OverTheFloor(double level, double epsilon) {
    if (level > 0.0) return level + 10 * std::log10(1.0 + epsilon * std::pow(10.0, -0.1 * level));
    return 10 * std::log10(std::pow(10.0, 0.1 * level) + epsilon);
}

// Sections whose response or product leaves the float or double range, above or below, plain
// and inverted: the curve is the sum of the sections' levels and angles (their opposites,
// inverted) over its floor, finite at every bin. Peaks of 621 dB and more, one section of
// 800 dB, a +12 dB shelf of 1,545 dB and gains of the largest float read at least 700 dB at
// 1 kHz; five cuts read their depth inverted, however deep, and the floor plain. A shelf whose
// factor 10^(dB/40) the float holds only as a subnormal (-1,517 to -1,806 dB), its cut-off at the
// far end of the float range on its flat side, reads 0 dB there, plain and inverted.
TEST(CalibrationCurve, HugeSectionsGiveTheSumOfTheirLevels) {
    constexpr int N = 131072;
    Curve_Case c(N);
    const struct {
        int type, count;   // `count` sections of the type, centred on 1 kHz, the rest by-passed
        float gain;
        int invert;
        double least, most;        // the level at bin 85, 996 Hz
        bool beyondDouble;         // whether some |H|² leaves the double range
        float cutoff = 1000.0f;    // Hz
    } cases[] = {
        {Cal_Q_Parametric, 5, 621.0f, 0, 3104.95, 3105.05, true},
        {Cal_Q_Parametric, 5, 621.0f, 1, -130.05, -129.95, true},
        {Cal_Q_Parametric, 5, 700.0f, 0, 3499.95, 3500.05, true},
        {Cal_Q_Parametric, 5, 700.0f, 1, -130.05, -129.95, true},
        {Cal_Q_Parametric, 5, 760.0f, 0, 3799.95, 3800.05, true},
        {Cal_Q_Parametric, 5, 760.0f, 1, -130.05, -129.95, true},
        {Cal_Q_Parametric, 1, 800.0f, 0, 700.0, 774.0, false},
        {Cal_Q_Parametric, 1, 800.0f, 1, -130.05, -129.95, false},
        {Cal_Q_Parametric, 5, 772.0f, 0, 700.0, 3870.0, true},
        {Cal_Q_Parametric, 5, 772.0f, 1, -130.05, -129.95, true},
        {Cal_Q_Parametric, 5, 1000.0f, 0, 700.0, 3870.0, true},
        {Cal_Q_Parametric, 5, 1000.0f, 1, -130.05, -129.95, true},
        {Cal_Shelving_Plus_12, 1, 1545.0f, 0, 700.0, 774.0, false},
        {Cal_Shelving_Plus_12, 1, 1545.0f, 1, -130.05, -129.95, false},
        {Cal_Q_Parametric, 5, FLT_MAX, 0, 700.0, 3870.0, true},
        {Cal_Q_Parametric, 5, FLT_MAX, 1, -130.05, -129.95, true},
        {Cal_Q_Parametric, 5, -FLT_MAX, 0, -100.05, -99.95, true},
        {Cal_Q_Parametric, 5, -FLT_MAX, 1, 700.0, 4520.0, true},
        {Cal_Shelving_Plus_12, 1, FLT_MAX, 0, 700.0, 774.0, false},
        {Cal_Shelving_Plus_12, 1, -FLT_MAX, 1, 700.0, 904.0, false},
        {Cal_Q_Parametric, 5, -80.0f, 0, -100.05, -99.95, false},
        {Cal_Q_Parametric, 5, -80.0f, 1, 399.95, 400.05, false},
        {Cal_Q_Parametric, 5, -140.0f, 0, -100.05, -99.95, false},
        {Cal_Q_Parametric, 5, -140.0f, 1, 699.95, 700.05, false},
        {Cal_Q_Parametric, 5, -300.0f, 0, -100.05, -99.95, false},
        {Cal_Q_Parametric, 5, -300.0f, 1, 700.0, 1500.05, false},
        {Cal_Shelving_Plus_12, 1, -1520.0f, 0, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1520.0f, 1, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1700.0f, 0, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1700.0f, 1, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1790.0f, 0, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1790.0f, 1, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1806.0f, 0, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Plus_12, 1, -1806.0f, 1, -0.005, 0.005, false, 1e-40f},
        {Cal_Shelving_Minus_12, 1, -1520.0f, 0, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1520.0f, 1, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1700.0f, 0, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1700.0f, 1, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1790.0f, 0, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1790.0f, 1, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1806.0f, 0, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Minus_12, 1, -1806.0f, 1, -0.005, 0.005, false, 3.4e38f},
        {Cal_Shelving_Plus_6, 1, -1790.0f, 0, -0.005, 0.005, false, 1e-44f},
        {Cal_Shelving_Plus_6, 1, -1790.0f, 1, -0.005, 0.005, false, 1e-44f},
        {Cal_Shelving_Plus_6, 1, -1806.0f, 0, -0.005, 0.005, false, 1e-44f},
        {Cal_Shelving_Plus_6, 1, -1806.0f, 1, -0.005, 0.005, false, 1e-44f},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.count << " x type " << row.type << " of " << row.gain << " dB, invert "
                                        << row.invert);
        Calibration_Settings s = DefaultCalSettings();
        for (int i = 0; i < Cal_Section_Count; ++i)
            s.sections[i] = {i < row.count ? row.type : Cal_By_Pass, 0, row.cutoff, 1.0f, row.gain};
        s.invert = row.invert;
        const double epsilon = row.invert ? Preamp_Cal_Epsilon : Mike_Cal_Epsilon;
        BuildCalibrationCurve(s, c.binHz.data(), N, epsilon, c.out.data());
        int beyond = 0;
        for (int k = 0; k < N; ++k) {
            const Cal_Pair p = c.out[size_t(k)];
            ASSERT_TRUE(std::isfinite(p.db) && std::isfinite(p.degrees)) << k;
            if (k % 97 != 0 && k != 85) continue;   // bin 85, at 996 Hz, is on the peak
            double level = 0.0, angle = 0.0;
            for (const Cal_Section& sec : s.sections) {
                const Cal_Response r = FilterSectionResponse(c.binHz[size_t(k)], sec.type, sec.slope, sec.cutoff,
                                                             sec.q, sec.gain);
                level += 10 * std::log10(double(r.re) * r.re + double(r.im) * r.im);
                angle += std::atan2(r.im, r.re);
            }
            if (std::fabs(level) > 3076.0) ++beyond;   // |H|² beyond the double range
            const double want = OverTheFloor(row.invert ? -level : level, epsilon);
            ASSERT_NEAR(p.db, want, 2e-3 + 1e-6 * std::fabs(want)) << k;
            ASSERT_NEAR(std::remainder(p.degrees - (row.invert ? -angle : angle) * 57.288, 2 * M_PI * 57.288), 0.0,
                        1e-2)
                << k;
        }
        EXPECT_EQ(beyond > 0, row.beyondDouble);
        EXPECT_GE(c.out[85].db, row.least);
        EXPECT_LE(c.out[85].db, row.most);
    }
}

// ---------------------------------------------------------------- dividing by a curve

TEST(CalibrationDivision, SubtractsLevelAndPhase) {
    struct Case {
        float db, degrees, calDb, calDegrees, wantDb, wantDegrees;
    } cases[] = {
        {80, 30, 3, 10, 77, 20},
        {80, 30, 0, 0, 80, 30},
        {60, -170, -5, 20, 65, 169.9f},   // wraps past -180
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        float db = c.db, deg = c.degrees;
        DivideByCalibration(db, deg, {c.calDb, c.calDegrees});
        EXPECT_NEAR(db, c.wantDb, 1e-4);
        EXPECT_NEAR(deg, c.wantDegrees, 0.1);
    }
}

// pow(10, 0.05 dB) leaves the double range beyond about ±6,100 dB; the quotient must not.
TEST(CalibrationDivision, StaysFiniteForLevelsBeyondTheDoubleRange) {
    struct Case {
        float db, degrees, calDb, calDegrees, wantDb;
    } cases[] = {
        {80, 30, 7000, 10, -160},
        {80, 30, -7000, 10, 7080},
        {-7000, 0, 0, 0, -160},
        {3.0e38f, 0, -3.0e38f, 0, 3.0e38f},
        {-3.0e38f, 0, 3.0e38f, 0, -160},
        {FLT_MAX, 0, -FLT_MAX, 0, 3.0e38f},
        {-FLT_MAX, 0, FLT_MAX, 0, -160},
        {FLT_MAX, 10, FLT_MAX, 10, 0},
        {-FLT_MAX, -20, -FLT_MAX, 0, 0},
        {FLT_MAX, 0, 0, 0, 3.0e38f},
        {900, 0, -900, 0, 1800},
        {3000, 0, -3000, 0, 6000},
        {3100, 0, -100, 0, 3200},
        {-3100, 0, 100, 0, -160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calDb);
        float db = c.db, deg = c.degrees;
        DivideByCalibration(db, deg, {c.calDb, c.calDegrees});
        ASSERT_TRUE(std::isfinite(db) && std::isfinite(deg));
        EXPECT_NEAR(db, c.wantDb, std::fabs(c.wantDb) * 1e-5);
        EXPECT_NEAR(deg, c.degrees - c.calDegrees, 0.1);
    }
}

TEST(CalibrationDivision, GridValueInterpolatesBetweenNeighbouringBins) {
    const float binHz[4] = {0.01f, 10.0f, 20.0f, 30.0f};
    const Cal_Pair curve[4] = {{1, -10}, {2, 0}, {4, 10}, {8, 30}};
    struct Case {
        float f, db, degrees;
    } cases[] = {{0.0f, 1, -10}, {0.01f, 1, -10}, {10.0f, 2, 0},  {15.0f, 3, 5},
                 {17.5f, 3.5f, 7.5f}, {29.0f, 7.6f, 28}, {30.0f, 8, 30}, {1e6f, 8, 30}};
    for (const Case& c : cases) {
        const Cal_Pair p = CalibrationAtFrequency(curve, binHz, 4, c.f);
        EXPECT_NEAR(p.db, c.db, 1e-5) << c.f;
        EXPECT_NEAR(p.degrees, c.degrees, 1e-4) << c.f;
    }
    // Neighbours at the float limits of opposite sign: the line between them stays finite.
    const Cal_Pair limits[4] = {{FLT_MAX, -FLT_MAX}, {-FLT_MAX, FLT_MAX}, {FLT_MAX, 0}, {0, 0}};
    const Cal_Pair middle = CalibrationAtFrequency(limits, binHz, 4, 15.0f);
    EXPECT_EQ(middle.db, 0.0f);
    EXPECT_EQ(middle.degrees, FLT_MAX / 2);
    const Cal_Pair near = CalibrationAtFrequency(limits, binHz, 4, 5.005f);
    EXPECT_NEAR(near.db, 0.0, 1e-6 * FLT_MAX);
    EXPECT_NEAR(near.degrees, 0.0, 1e-6 * FLT_MAX);
}

}  // namespace
