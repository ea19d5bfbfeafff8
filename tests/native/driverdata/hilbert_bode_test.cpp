// The Hilbert-Bode transforms: tails, the fast in-band sum against the plain trapezoid sum,
// the phase of known minimum-phase curves, the magnitude rule, the distance options and the
// input-power refusal.
#include "driverdata/hilbert_bode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <complex>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "driverdata/cauchy_sums.h"
#include "driverdata/driverdata.h"
#include "driverdata/hbt_plot.h"
#include "network/axes.h"
#include "platform/message_box.h"
#include "record_test_support.h"

namespace {

constexpr int Element_Bins_For_Test = 65536;

std::vector<float> BinAxis(int sxSampling, int blockFrames) {
    std::vector<float> hz(Bin_Axis_Size);
    EXPECT_EQ(BuildBinFrequency(hz.data(), sxSampling, blockFrames), 0);
    return hz;
}

std::vector<float> PlotGrid(int startIndex, int stopIndex) {
    std::vector<float> grid(Log_Grid_Points);
    EXPECT_EQ(BuildPlotFrequencyGrid(grid.data(), startIndex, stopIndex), 0);
    return grid;
}

std::unique_ptr<Driver_Record, Free_Deleter> DefaultDriver() {
    auto record = PatternRecord<Driver_Record>();
    InitDriverRecord(record.get());
    return record;
}

void SetText(char* field, const char* text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
}

// Level in dB of a second-order high-pass at f0 with quality q, and its phase in radians.
double HighPassDb(double f, double f0, double q) {
    const std::complex<double> s(0.0, f / f0);
    return 20.0 * std::log10(std::abs(s * s / (s * s + s / q + 1.0)));
}
double HighPassPhase(double f, double f0, double q) {
    const std::complex<double> s(0.0, f / f0);
    return std::arg(s * s / (s * s + s / q + 1.0));
}

// A smooth curve with some structure: two resonances and a roll-off, in dB.
std::vector<float> WavyLevels(const float* hz, int n) {
    std::vector<float> level(n);
    for (int i = 0; i < n; ++i) {
        const double lf = std::log10(std::max(hz[i], 0.01f));
        level[i] = static_cast<float>(88.0 + 6.0 * std::sin(3.1 * lf) + 3.0 * std::cos(7.3 * lf) -
                                      2.0 * lf * (lf > 3.5 ? lf - 3.5 : 0.0));
    }
    return level;
}

// The points a sum is checked at: both ends, their neighbours, the given edges with theirs,
// and a few hundred spread over the axis.
std::vector<int> CheckPoints(int n, std::initializer_list<int> edges) {
    std::set<int> points{0, 1, 2, n - 3, n - 2, n - 1};
    for (int e : edges)
        for (int d = -2; d <= 2; ++d)
            if (e + d >= 0 && e + d < n) points.insert(e + d);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int i = 0; i < 300; ++i) points.insert(pick(random));
    return {points.begin(), points.end()};
}

struct Sum_Deviation {
    double fast = 0.0;   // largest |fast - double sum|
    double plain = 0.0;  // largest |plain float sum - double sum|
};

Sum_Deviation CompareSums(Hbt_Variant variant, const float* hz, const float* level, int n,
                          const std::vector<int>& points) {
    std::vector<float> omega(n);
    HbtOmegaOf(hz, n, omega.data());
    std::vector<double> fast(n);
    ComputeHbtInBandSums(variant, hz, omega.data(), level, n, fast.data());
    Sum_Deviation worst;
    for (int k : points) {
        const double exact = HbtInBandSumDouble(variant, hz, omega.data(), level, n, k);
        const double plain = HbtInBandSumPlain(variant, hz, omega.data(), level, n, k);
        worst.fast = std::max(worst.fast, std::abs(fast[k] - exact));
        worst.plain = std::max(worst.plain, std::abs(plain - exact));
    }
    return worst;
}

}  // namespace

TEST(CauchySums, EqualDirectSumsOnUnevenPoints) {
    const int n = 3000;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(0.1, 5.0), charge(-1.0, 1.0);
    std::vector<double> x(n), a(n), b(n);
    double position = 1.0;
    for (int i = 0; i < n; ++i) {
        position += step(random) * (1.0 + i * 0.01);
        x[i] = position * position;  // points crowd at one end, thin out at the other
        a[i] = charge(random);
        b[i] = charge(random);
    }
    for (int window : {0, 3}) {
        std::vector<double> sumA(n), sumB(n);
        ComputeCauchySums(x.data(), a.data(), b.data(), n, window, sumA.data(), sumB.data());
        for (int k = 0; k < n; k += 7) {
            double directA = 0.0, directB = 0.0, scale = 0.0;
            for (int i = 0; i < n; ++i) {
                if (std::abs(i - k) <= window) continue;
                directA += a[i] / (x[i] - x[k]);
                directB += b[i] / (x[i] - x[k]);
                scale += 1.0 / std::abs(x[i] - x[k]);
            }
            ASSERT_NEAR(sumA[k], directA, 1e-11 * scale) << "k " << k << " window " << window;
            ASSERT_NEAR(sumB[k], directB, 1e-11 * scale) << "k " << k << " window " << window;
        }
    }
}

// The fast sum against the trapezoid sums evaluated in double: it must deviate no more than
// the plain float summation does, at the ends, around the tail edges
// and at a few hundred other points, for each variant, with tails and without.
TEST(HbtInBandSum, FastSumIsAtLeastAsCloseAsThePlainSum) {
    struct Case {
        const char* name;
        Hbt_Variant variant;
        bool tails;
    };
    const Case cases[] = {
        {"log", Hbt_Variant::Log, false},         {"log tails", Hbt_Variant::Log, true},
        {"linear", Hbt_Variant::Linear, false},   {"linear tails", Hbt_Variant::Linear, true},
        {"element", Hbt_Variant::Element, false}, {"element tails", Hbt_Variant::Element, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> hz;
        int n = 0;
        if (c.variant == Hbt_Variant::Log) {
            hz = PlotGrid(3, 6);
            n = Log_Grid_Points;
        } else {
            hz = BinAxis(1, 512);
            n = c.variant == Hbt_Variant::Linear ? 32 * 512 : 16 * 512;
        }
        std::vector<float> level = WavyLevels(hz.data(), n);
        int lower = 0, upper = n - 1;
        if (c.tails) {
            switch (c.variant) {
            case Hbt_Variant::Log:
                ApplyLogGridTails(level.data(), n, hz.data(), 10.0f, 50000.0f, 40.0f, 24.0f, 2650.0f, 48.0f);
                lower = HbtEdgeIndex(hz.data(), n, 40.0f, 10.2f, 49000.0f);
                upper = HbtEdgeIndex(hz.data(), n, 2650.0f, 10.2f, 49000.0f);
                break;
            case Hbt_Variant::Linear:
                ApplyBinAxisTails(level.data(), n, hz.data(), 40.0f, 24.0f, 2650.0f, 48.0f, 0, 1);
                lower = HbtEdgeIndex(hz.data(), n, 40.0f, 1.02f, 49000.0f);
                upper = HbtEdgeIndex(hz.data(), n, 2650.0f, 1.02f, 49000.0f);
                break;
            case Hbt_Variant::Element:
                ApplyFlatTails(level.data(), n, hz.data(), 300.0f, 3000.0f);
                lower = HbtEdgeIndex(hz.data(), n, 300.0f, 1.02f, 49000.0f);
                upper = HbtEdgeIndex(hz.data(), n, 3000.0f, 1.02f, 49000.0f);
                break;
            }
        }
        const Sum_Deviation worst = CompareSums(c.variant, hz.data(), level.data(), n, CheckPoints(n, {lower, upper}));
        EXPECT_LE(worst.fast, worst.plain);
        EXPECT_GT(worst.plain, 0.0);
        char deviations[64];
        std::snprintf(deviations, sizeof deviations, "%.3g vs %.3g", worst.fast, worst.plain);
        RecordProperty(c.name, deviations);
    }
}

namespace {

struct Hbt_Record_Fixture {
    std::unique_ptr<Driver_Record, Free_Deleter> record = DefaultDriver();
    Driver_Record& r = *record;
    Hbt_Record_Fixture() {
        SetText(r.Hp_Slope_Text, "0");
        SetText(r.Lp_Slope_Text, "0");
    }
};

double PhaseOf(float re, float im) { return std::atan2(static_cast<double>(im), static_cast<double>(re)); }
double MagnitudeOf(float re, float im) { return std::hypot(static_cast<double>(re), static_cast<double>(im)); }

}  // namespace

// A flat curve with flat tails has nothing to integrate: every F term is 0 and the end fits
// cancel the level, so the phase is 0 up to the float rounding of the fit constants.
TEST(HbtTransforms, FlatCurveHasZeroPhaseAndTheMagnitudeOfItsLevel) {
    const std::vector<float> grid = PlotGrid(3, 6);
    const std::vector<float> bins = BinAxis(1, 512);
    {
        Hbt_Record_Fixture f;
        std::fill(std::begin(f.r.Log_Spl), std::end(f.r.Log_Spl), 80.0f);
        ASSERT_EQ(RunLogFrequencyHbt(f.r, grid.data(), 10.0f, 50000.0f, nullptr), 0);
        for (int k = 0; k < Log_Grid_Points; ++k) {
            ASSERT_NEAR(PhaseOf(f.r.Log_Hbt_Re[k], f.r.Log_Hbt_Im[k]), 0.0, 1e-5) << k;
            ASSERT_NEAR(MagnitudeOf(f.r.Log_Hbt_Re[k], f.r.Log_Hbt_Im[k]), std::pow(10.0, -0.5), 1e-6) << k;
        }
        EXPECT_EQ(f.r.dr.Hbt_Done, 1);
    }
    {
        Hbt_Record_Fixture f;
        std::fill(std::begin(f.r.Lin_Spl), std::end(f.r.Lin_Spl), 96.0f);
        ASSERT_EQ(RunLinearFrequencyHbt(f.r, bins.data(), 512, 0, 1, nullptr, nullptr, nullptr), 0);
        for (int k = 0; k < 32 * 512; ++k) {
            ASSERT_NEAR(PhaseOf(f.r.Lin_Hbt_Re[k], f.r.Lin_Hbt_Im[k]), 0.0, 1e-5) << k;
            ASSERT_NEAR(MagnitudeOf(f.r.Lin_Hbt_Re[k], f.r.Lin_Hbt_Im[k]), std::pow(10.0, 0.3), 1e-5) << k;
        }
        EXPECT_EQ(f.r.Lin_Hbt_Re[32 * 512], 1.0f);  // beyond N the default model stays
    }
    {
        // Element model: flat between F1 and F2 is enough, the flat tails do the rest.
        std::vector<float> re(Element_Bins_For_Test), im(Element_Bins_For_Test, 0.0f);
        for (int i = 0; i < Element_Bins_For_Test; ++i) {
            const double f = bins[i];
            re[i] = static_cast<float>(f >= 200.0 && f <= 5000.0 ? 2.0 : 0.5 + f * 1e-4);
        }
        std::vector<Complex> scratch(Element_Bins_For_Test, Complex{1.0f, 0.0f});
        ASSERT_EQ(RunHbtResponse(re.data(), im.data(), 200.0f, 5000.0f, bins.data(), 512, scratch.data()), 0);
        for (int k = 0; k < 16 * 512; ++k) {
            ASSERT_NEAR(PhaseOf(scratch[k].re, scratch[k].im), 0.0, 1e-5) << k;
            ASSERT_NEAR(MagnitudeOf(scratch[k].re, scratch[k].im), 2.0, 1e-5) << k;
        }
    }
}

// Known minimum-phase curves must get their analytic phase in band: a second-order high-pass
// at 1 kHz (Q 0.707) on the log grid and the bins, continued by the tails (12 dB/oct below
// 100 Hz, where it is already asymptotic, flat at the top). What remains is discretisation:
// the trapezoid rule on the axis, the moved node and the straight end fits. It is largest
// where the 11.7 Hz bins of the linear run are coarsest against the curve (about 0.46 degree
// at 200 Hz); 0.75 degree from 200 Hz to 10 kHz leaves room for rounding, while a wrong sign,
// factor or missing term is off by degrees.
TEST(HbtTransforms, MinimumPhaseCurvesGetTheirAnalyticPhaseInBand) {
    constexpr double F0 = 1000.0, Q = 0.7071;
    constexpr double Tolerance = 0.75 * Pi / 180.0;
    const std::vector<float> grid = PlotGrid(3, 6);
    const std::vector<float> bins = BinAxis(1, 512);
    auto inBand = [](double f) { return f >= 200.0 && f <= 10000.0; };
    double worstLog = 0, worstLin = 0, worstElement = 0;
    {
        Hbt_Record_Fixture f;
        SetText(f.r.Hp_Stop_Text, "100");
        SetText(f.r.Hp_Slope_Text, "12");
        SetText(f.r.Lp_Start_Text, "60000");
        for (int i = 0; i < Log_Grid_Points; ++i) f.r.Log_Spl[i] = static_cast<float>(90.0 + HighPassDb(grid[i], F0, Q));
        ASSERT_EQ(RunLogFrequencyHbt(f.r, grid.data(), 10.0f, 50000.0f, nullptr), 0);
        for (int k = 0; k < Log_Grid_Points; ++k) {
            if (!inBand(grid[k])) continue;
            const double error = std::abs(PhaseOf(f.r.Log_Hbt_Re[k], f.r.Log_Hbt_Im[k]) - HighPassPhase(grid[k], F0, Q));
            worstLog = std::max(worstLog, error);
            ASSERT_NEAR(MagnitudeOf(f.r.Log_Hbt_Re[k], f.r.Log_Hbt_Im[k]), std::pow(10.0, HighPassDb(grid[k], F0, Q) / 20), 1e-5);
        }
    }
    {
        Hbt_Record_Fixture f;
        SetText(f.r.Hp_Stop_Text, "100");
        SetText(f.r.Hp_Slope_Text, "12");
        SetText(f.r.Lp_Start_Text, "60000");
        for (int i = 0; i < Bin_Axis_Size; ++i) f.r.Lin_Spl[i] = static_cast<float>(90.0 + HighPassDb(bins[i], F0, Q));
        ASSERT_EQ(RunLinearFrequencyHbt(f.r, bins.data(), 512, 0, 1, nullptr, nullptr, nullptr), 0);
        for (int k = 0; k < 32 * 512; ++k) {
            if (!inBand(bins[k])) continue;
            const double error = std::abs(PhaseOf(f.r.Lin_Hbt_Re[k], f.r.Lin_Hbt_Im[k]) - HighPassPhase(bins[k], F0, Q));
            worstLin = std::max(worstLin, error);
        }
    }
    {
        // The element model holds its curve flat outside F1..F2 and fits no slope beyond the
        // axis, so its curve must level off at both ends: a first-order shelf (zero at 300 Hz,
        // pole at 1.5 kHz) does, and is minimum phase.
        std::vector<float> re(Element_Bins_For_Test), im(Element_Bins_For_Test);
        auto shelf = [](double f) {
            const std::complex<double> s(0.0, f);
            return (s + 300.0) / (s + 1500.0);
        };
        for (int i = 0; i < Element_Bins_For_Test; ++i) {
            re[i] = static_cast<float>(shelf(bins[i]).real());
            im[i] = static_cast<float>(shelf(bins[i]).imag());
        }
        std::vector<Complex> scratch(Element_Bins_For_Test, Complex{1.0f, 0.0f});
        ASSERT_EQ(RunHbtResponse(re.data(), im.data(), 1.02f, 49000.0f, bins.data(), 512, scratch.data()), 0);
        for (int k = 0; k < 16 * 512; ++k) {
            if (!inBand(bins[k])) continue;
            const double error = std::abs(PhaseOf(scratch[k].re, scratch[k].im) - std::arg(shelf(bins[k])));
            worstElement = std::max(worstElement, error);
            ASSERT_NEAR(MagnitudeOf(scratch[k].re, scratch[k].im), std::abs(shelf(bins[k])), 1e-5);
        }
    }
    EXPECT_LT(worstLog, Tolerance);
    EXPECT_LT(worstLin, Tolerance);
    EXPECT_LT(worstElement, Tolerance);
}

TEST(HbtTransforms, InputPowerThatIsNotPositiveIsRefusedAndWritesNothing) {
    const std::vector<float> grid = PlotGrid(3, 6);
    const std::vector<float> bins = BinAxis(1, 512);
    InstallMessageBoxRecorder(Sx_Id_Ok);
    for (const char* power : {"0", "-1", "abc", "nan", "inf", "", "-0.0"}) {
        SCOPED_TRACE(power);
        for (int run = 0; run < 2; ++run) {
            auto record = PatternRecord<Driver_Record>();  // every result byte holds the pattern
            SetText(record->Pin_Text, power);
            SetText(record->Hp_Stop_Text, "10");
            SetText(record->Lp_Start_Text, "2650");
            record->dr.Hbt_Done = 7;
            ClearRecordedMessageBoxes();
            int owner = 0;
            const int result = run == 0 ? RunLogFrequencyHbt(*record, grid.data(), 10.0f, 50000.0f, &owner)
                                        : RunLinearFrequencyHbt(*record, bins.data(), 512, 0, 1, nullptr, nullptr, &owner);
            EXPECT_EQ(result, 1);
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, "Input Power Error");
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX MEssage");
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
            EXPECT_EQ(record->dr.Hbt_Done, 7);
            const auto* bytes = reinterpret_cast<const unsigned char*>(record.get());
            for (size_t b = offsetof(Driver_Record, Log_Hbt_Re); b < offsetof(Driver_Record, Lin_Spl); ++b)
                ASSERT_EQ(bytes[b], Pattern) << b;
            for (size_t b = offsetof(Driver_Record, Lin_Hbt_Re); b < offsetof(Driver_Record, dr); ++b)
                ASSERT_EQ(bytes[b], Pattern) << b;
        }
    }
}

// The distance options by flag and distance. A flag counts only when it is exactly 1; a
// distance that is not finite counts as 1 m, one of 0 or below as 0.000001 m.
TEST(HbtTransforms, DistanceOptionsScaleAndDelayTheValue) {
    struct Case {
        int phaseFlag, amplitudeFlag;
        float distance;
        bool rotated;
        double scale;        // of √P
        double delayMetres;  // of the rotation
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Case cases[] = {
        {1, 1, 2.0f, true, 1.0 / 2.0, 2.0},   {0, 1, 2.0f, false, 1.0 / 2.0, 0.0},
        {1, 0, 2.0f, true, 0.0, 2.0},         {0, 0, 2.0f, false, 1.0, 0.0},
        {2, 1, 2.0f, false, 1.0 / 2.0, 0.0},  {1, -1, 2.0f, true, 0.0, 2.0},
        {0, 1, nan, false, 1.0, 0.0},         {1, 1, nan, true, 1.0, 1.0},
        {0, 1, inf, false, 1.0, 0.0},         {0, 1, 0.0f, false, 1e6, 0.0},
        {0, 1, -3.0f, false, 1e6, 0.0},       {1, 0, 0.0f, true, 0.0, 0.000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phaseFlag << " " << c.amplitudeFlag << " " << c.distance);
        auto record = DefaultDriver();
        SetText(record->Pin_Text, "4");
        record->dr.Phase_Distance_Flag = c.phaseFlag;
        record->dr.Amplitude_Distance_Flag = c.amplitudeFlag;
        record->dr.Hbt_Distance = c.distance;
        const Hbt_Settings settings = HbtSettingsOf(*record);
        ASSERT_TRUE(std::isfinite(settings.distance));
        const float level = 96.0f, phase = 0.3f, hz = 1234.0f;
        const Complex value = HbtRecordValue(settings, level, phase, hz);
        const double magnitude = std::pow(10.0, 0.3);
        // The √P factor is left out when only the phase option is set.
        const double scale = c.rotated && c.scale == 0.0 ? 1.0 : 2.0 * c.scale;
        const double theta = c.rotated ? 6.284 * c.delayMetres * hz / 344.0 : 0.0;
        const std::complex<double> expected = std::polar(magnitude * scale, phase - theta);
        EXPECT_NEAR(value.re, expected.real(), 2e-6 * std::abs(expected) + 1e-30);
        EXPECT_NEAR(value.im, expected.imag(), 2e-6 * std::abs(expected) + 1e-30);
    }
    // With 1 m and 1 W the amplitude option changes nothing.
    auto record = DefaultDriver();
    const Hbt_Settings plain = HbtSettingsOf(*record);
    record->dr.Amplitude_Distance_Flag = 1;
    const Hbt_Settings amplitude = HbtSettingsOf(*record);
    const Complex a = HbtRecordValue(plain, 87.0f, -1.1f, 500.0f);
    const Complex b = HbtRecordValue(amplitude, 87.0f, -1.1f, 500.0f);
    EXPECT_EQ(a.re, b.re);
    EXPECT_EQ(a.im, b.im);
}

// Settings the editor takes and levels a driver file may hold, however far from a loudspeaker:
// rising tails, levels whose magnitude no float holds, slopes and distances at the ends of the
// float range. Both runs store a finite value at every point, and so does the calibration
// made from the linear run.
TEST(HbtTransforms, AcceptedSettingsAndLevelsStoreFiniteModels) {
    const std::vector<float> grid = PlotGrid(3, 6);
    const std::vector<float> bins = BinAxis(1, 512);
    constexpr int N = 32 * 512;
    struct Case {
        const char* name;
        void (*set)(Driver_Record&);
    };
    const Case cases[] = {
        {"LP slope -130 dB/oct", [](Driver_Record& r) { SetText(r.Lp_Slope_Text, "-130"); }},
        {"LP slope -200 dB/oct", [](Driver_Record& r) { SetText(r.Lp_Slope_Text, "-200"); }},
        {"HP slope -300 dB/oct", [](Driver_Record& r) { SetText(r.Hp_Slope_Text, "-300"); }},
        {"slopes of the largest float either way",
         [](Driver_Record& r) {
             SetText(r.Hp_Slope_Text, "3.4e38");
             SetText(r.Lp_Slope_Text, "-3.4e38");
         }},
        {"one SPL point of 861 dB",
         [](Driver_Record& r) {
             r.Log_Spl[1500] = 861.0f;
             r.Lin_Spl[100] = 861.0f;
         }},
        {"all points at 1,000 dB",
         [](Driver_Record& r) {
             std::fill(std::begin(r.Log_Spl), std::end(r.Log_Spl), 1000.0f);
             std::fill(std::begin(r.Lin_Spl), std::end(r.Lin_Spl), 1000.0f);
         }},
        {"levels at both float limits",
         [](Driver_Record& r) {
             for (int i = 0; i < Log_Grid_Points; ++i) r.Log_Spl[i] = i % 3 ? FLT_MAX : -FLT_MAX;
             for (int i = 0; i < Bin_Axis_Size; ++i) r.Lin_Spl[i] = i % 3 ? -FLT_MAX : FLT_MAX;
         }},
        {"1e35 m with the phase option",
         [](Driver_Record& r) {
             r.dr.Hbt_Distance = 1e35f;
             r.dr.Phase_Distance_Flag = 1;
         }},
        {"1e-39 m with the amplitude option",
         [](Driver_Record& r) {
             r.dr.Hbt_Distance = 1e-39f;
             r.dr.Amplitude_Distance_Flag = 1;
             SetText(r.Pin_Text, "3e38");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = DefaultDriver();
        Driver_Record& r = *record;
        c.set(r);
        ASSERT_EQ(RunLogFrequencyHbt(r, grid.data(), 10.0f, 50000.0f, nullptr), 0);
        ASSERT_EQ(RunLinearFrequencyHbt(r, bins.data(), 512, 0, 1, nullptr, nullptr, nullptr), 0);
        std::vector<Cal_Pair> working(Bin_Axis_Size);
        UseLinearHbtAsCalibration(r, Hbt_Cal_Target::Mike, working.data(), nullptr);
        auto notFinite = [](const float* a, const float* b, int n, int stride) {
            int count = 0;
            for (int k = 0; k < n; ++k) count += !std::isfinite(a[k * stride]) || !std::isfinite(b[k * stride]);
            return count;
        };
        EXPECT_EQ(notFinite(r.Log_Hbt_Re, r.Log_Hbt_Im, Log_Grid_Points, 1), 0);
        EXPECT_EQ(notFinite(r.Lin_Hbt_Re, r.Lin_Hbt_Im, N, 1), 0);
        EXPECT_EQ(notFinite(&working[0].db, &working[0].degrees, Bin_Axis_Size, 2), 0);
    }

    // Beyond the float range a magnitude stops at the largest float; a delay far longer than any
    // room only turns the value, whose magnitude stays that of the level.
    auto record = DefaultDriver();
    Driver_Record& r = *record;
    SetText(r.Hp_Slope_Text, "0");
    SetText(r.Lp_Slope_Text, "0");
    r.Lin_Spl[100] = 861.0f;   // 1,172 Hz: below the upper tail
    r.dr.Hbt_Distance = 1e35f;
    r.dr.Phase_Distance_Flag = 1;
    ASSERT_EQ(RunLinearFrequencyHbt(r, bins.data(), 512, 0, 1, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(MagnitudeOf(r.Lin_Hbt_Re[100], r.Lin_Hbt_Im[100]), FLT_MAX, 1e-6 * FLT_MAX);
    for (int k : {1, 50, 5000, N - 1})
        EXPECT_NEAR(MagnitudeOf(r.Lin_Hbt_Re[k], r.Lin_Hbt_Im[k]), 1.0, 1e-3) << k;
    const Hbt_Settings settings = HbtSettingsOf(r);
    std::set<float> phases;
    for (float hz : {1000.0f, 1001.0f, 1002.0f, 20000.0f}) {
        const Complex value = HbtRecordValue(settings, 90.0f, 0.0f, hz);
        EXPECT_NEAR(MagnitudeOf(value.re, value.im), 1.0, 1e-6) << hz;
        phases.insert(static_cast<float>(PhaseOf(value.re, value.im)));
    }
    EXPECT_EQ(phases.size(), 4u);
}

TEST(HbtTransforms, LinearRunReportsProgressUpToTheLastPoint) {
    const std::vector<float> bins = BinAxis(0, 1024);
    auto record = DefaultDriver();
    std::vector<std::pair<int, int>> calls;
    auto note = [](void* context, int k, int n) {
        static_cast<std::vector<std::pair<int, int>>*>(context)->push_back({k, n});
    };
    ASSERT_EQ(RunLinearFrequencyHbt(*record, bins.data(), 1024, 1, 0, note, &calls, nullptr), 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(32767, 32768));
    for (size_t i = 1; i < calls.size(); ++i) EXPECT_LT(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(record->dr.Hbt_Done, 1);
}

TEST(HbtTransforms, ElementModelLeavesScratchBeyondItsBinsAsTheCallerSetIt) {
    for (int block : {512, 1024, 2048, 4096}) {
        SCOPED_TRACE(block);
        const std::vector<float> bins = BinAxis(2, block);
        std::vector<float> re(Element_Bins_For_Test), im(Element_Bins_For_Test, 0.0f);
        for (int i = 0; i < Element_Bins_For_Test; ++i) re[i] = static_cast<float>(1.0 + 0.5 * std::sin(i * 0.001));
        std::vector<Complex> scratch(Element_Bins_For_Test + 8, Complex{1.0f, 0.0f});
        for (int i = 16 * block; i < Element_Bins_For_Test + 8; ++i) scratch[i] = Complex{-3.5f, 2.25f};
        scratch[0] = Complex{-3.5f, 2.25f};
        ASSERT_EQ(RunHbtResponse(re.data(), im.data(), 100.0f, 8000.0f, bins.data(), block, scratch.data()), 0);
        EXPECT_NE(scratch[0].re, -3.5f);
        for (int i = 16 * block; i < Element_Bins_For_Test + 8; ++i) {
            ASSERT_EQ(scratch[i].re, -3.5f) << i;
            ASSERT_EQ(scratch[i].im, 2.25f) << i;
        }
    }
    // A block length the engine does not know writes nothing.
    std::vector<float> re(Element_Bins_For_Test, 1.0f), im(Element_Bins_For_Test, 0.0f), bins = BinAxis(1, 512);
    std::vector<Complex> scratch(Element_Bins_For_Test, Complex{5.0f, 5.0f});
    EXPECT_EQ(RunHbtResponse(re.data(), im.data(), 100.0f, 8000.0f, bins.data(), 700, scratch.data()), 0);
    EXPECT_EQ(scratch[0].re, 5.0f);
}

TEST(HbtTails, EdgesAreClampedAndEachTailStepsFromItsEdge) {
    // Log grid 10 Hz .. 50 kHz: 12 octaves and a fraction, 2000 points over them.
    const std::vector<float> grid = PlotGrid(3, 6);
    std::vector<float> level(Log_Grid_Points, 90.0f);
    ApplyLogGridTails(level.data(), Log_Grid_Points, grid.data(), 10.0f, 50000.0f, 0.0f, 24.0f, 1e9f, 48.0f);
    const int lower = HbtEdgeIndex(grid.data(), Log_Grid_Points, 0.0f, 10.2f, 49000.0f);
    const int upper = HbtEdgeIndex(grid.data(), Log_Grid_Points, 1e9f, 10.2f, 49000.0f);
    EXPECT_LE(grid[lower], 10.2f);
    EXPECT_GT(grid[lower + 1], 10.2f);
    EXPECT_LE(grid[upper], 49000.0f);
    EXPECT_GT(grid[upper + 1], 49000.0f);
    const double perOctave = 2000.0 / (12 + (50000.0 - 40960.0) / 40960.0);
    EXPECT_EQ(level[lower + 1], 90.0f);
    EXPECT_NEAR(level[lower], 90.0 - 24.0 / perOctave, 1e-4);
    EXPECT_NEAR(level[0], 90.0 - (lower + 1) * 24.0 / perOctave, 1e-2);
    EXPECT_EQ(level[upper - 1], 90.0f);
    EXPECT_NEAR(level[upper], 90.0 - 48.0 / perOctave, 1e-4);

    // The edge index: the last point at or below the edge, 0 below the axis, n - 1 above it.
    const float axis[] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(HbtEdgeIndex(axis, 4, 2.0f, 0.0f, 10.0f), 1);
    EXPECT_EQ(HbtEdgeIndex(axis, 4, 2.5f, 0.0f, 10.0f), 1);
    EXPECT_EQ(HbtEdgeIndex(axis, 4, 0.5f, 0.0f, 10.0f), 0);
    EXPECT_EQ(HbtEdgeIndex(axis, 4, 9.0f, 0.0f, 10.0f), 3);
    EXPECT_EQ(HbtEdgeIndex(axis, 4, 9.0f, 0.0f, 2.2f), 1);
    EXPECT_EQ(HbtEdgeIndex(axis, 4, std::nanf(""), 3.5f, 10.0f), 2);

    // Bin axis, 44.1 kHz and 4096 frames: bin 1 lies at 1.35 Hz, so an upper edge of 1.1 Hz
    // starts the upper tail at bin 0, whose missing neighbour below is bin 0 itself.
    const std::vector<float> bins = BinAxis(0, 4096);
    const int n = 32 * 4096;
    std::vector<float> flat(n, 90.0f);
    ApplyBinAxisTails(flat.data(), n, bins.data(), 0.0f, 0.0f, 1.1f, 6.0f, 3, 0);
    const double s = 6.0 / (8 * 0.413);
    EXPECT_EQ(flat[0], 90.0f);
    EXPECT_NEAR(flat[1], 90.0 - 6.355 * s / 0.01, 1e-2);
    EXPECT_NEAR(flat[2], flat[1] - 6.355 * s / ((0.01 + bins[1]) / 2), 1e-2);
    for (float v : flat) ASSERT_TRUE(std::isfinite(v));

    // A lower edge above the upper edge: the upper tail, written second, wins where they meet.
    std::vector<float> crossed(n, 90.0f);
    ApplyBinAxisTails(crossed.data(), n, bins.data(), 5000.0f, 12.0f, 1000.0f, 12.0f, 3, 0);
    const int upperBin = HbtEdgeIndex(bins.data(), n, 1000.0f, 1.02f, 49000.0f);
    const int lowerBin = HbtEdgeIndex(bins.data(), n, 5000.0f, 1.02f, 49000.0f);
    EXPECT_LT(crossed[lowerBin + 1], 90.0f);  // above the lower edge, so only the upper tail made it fall
    EXPECT_LT(crossed[lowerBin], crossed[upperBin]);
    EXPECT_LT(crossed[lowerBin + 1], crossed[lowerBin]);
}
