// driverdata/hilbert_bode.cpp — the Hilbert-Bode transforms.
//
// Precision follows the system: the level curve, the ω values, the fit constants and each
// stored intermediate are floats, every expression is evaluated in double before it is stored.
// The in-band integral is the exception that makes the transforms usable: the trapezoid sum
// over all N - 1 segments for each of N points (10^9 terms at the default block) is computed
// by ComputeHbtInBandSums in O(N), in double, and rounded once.
#include "driverdata/hilbert_bode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "driverdata/cauchy_sums.h"
#include "platform/decimal_text.h"
#include "platform/float_range.h"
#include "platform/message_box.h"

namespace {

// Rounded constants of the transforms: 6.284 for 2π, 3.142 for π, 344 m/s.
constexpr double Two_Pi_Rounded = 6.284;
constexpr double Pi_Rounded = 3.142;
constexpr double Sound_Speed = 344.0;
// Beyond 2^24 radians a float no longer holds a delay phase to the radian: such a phase is
// reduced by whole turns in double before it narrows.
constexpr double Delay_Phase_Resolved = 16777216.0;

// Segments on each side of point k that are summed as the trapezoid rule has them; they
// hold the two segments with the moved node. Everything farther is a Cauchy sum.
constexpr int Near_Segments = 4;

constexpr Hbt_Constants Constants[3] = {
    // L, H1 = N - x, H1 fixed, a_L, a_R, b
    {164, 0, 2935, 0.08, 0.08, 0.02},     // log grid
    {20, 4096, 0, 0.06, 0.12, 0.01},      // linear bins
    {10, 4096, 0, 0.1508, 0.1508, 0.02},  // element model
};

// K of the per-bin tail step by sampling index: lower tail, upper tail.
constexpr double Tail_K_Lower[3] = {0.411, 0.375, 0.1875};
constexpr double Tail_K_Upper[3] = {0.413, 0.375, 0.1875};
constexpr double Tail_Step = 6.355;

// Bin-axis and element ranges for the edges: 1 Hz to 50 kHz, edges within 2 % of them.
constexpr float Bin_Edge_Low = static_cast<float>(1.02 * 1.0);
constexpr float Bin_Edge_High = static_cast<float>(0.98 * 50000.0);
constexpr float Element_Edge_High = 49000.0f;

struct Sum_Inputs {
    const Hbt_Constants& c;
    const float* hz;
    const float* omega;
    const float* level;
    int n;
};

// One trapezoid segment j of the sum at point k, with node k moved off its singularity.
double Segment(const Sum_Inputs& in, int j, int k) {
    const double stepHz = static_cast<double>(in.hz[j + 1]) - in.hz[j];
    const double stepLevel = static_cast<double>(in.level[j + 1]) - in.level[j];
    float omegaLeft = in.omega[j], levelLeft = in.level[j];
    float omegaRight = in.omega[j + 1], levelRight = in.level[j + 1];
    if (j == k) {
        omegaLeft = static_cast<float>(in.omega[j] + in.c.shiftLeft * stepHz);
        levelLeft = static_cast<float>(in.level[j] + in.c.levelShift * stepLevel);
    }
    if (j == k - 1) {
        omegaRight = static_cast<float>(in.omega[j + 1] + in.c.shiftRight * stepHz);
        levelRight = static_cast<float>(in.level[j + 1] + in.c.levelShift * stepLevel);
    }
    const double omegaK2 = static_cast<double>(in.omega[k]) * in.omega[k];
    const double levelK = in.level[k];
    const double left = (levelLeft - levelK) / (static_cast<double>(omegaLeft) * omegaLeft - omegaK2);
    const double right = (levelRight - levelK) / (static_cast<double>(omegaRight) * omegaRight - omegaK2);
    return Hbt_Trapezoid_Factor * (left + right) * (static_cast<double>(omegaRight) - omegaLeft);
}

// F at an unmoved node i for point k, times the trapezoid factor.
double NodeTerm(const Sum_Inputs& in, int i, int k) {
    const double omegaK2 = static_cast<double>(in.omega[k]) * in.omega[k];
    return Hbt_Trapezoid_Factor * (static_cast<double>(in.level[i]) - in.level[k]) /
           (static_cast<double>(in.omega[i]) * in.omega[i] - omegaK2);
}

bool UsableBlock(int blockFrames) {
    return blockFrames == 512 || blockFrames == 1024 || blockFrames == 2048 || blockFrames == 4096;
}

void ShowInputPowerError(void* owner) {
    SxMessageBox(owner, "Input Power Error", "SX MEssage", Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// Steps 3 to 5 on a level curve with its tails: the phase at every point, then the stored
// value by `store(k, level, phase)`.
template <typename Store>
void TransformLevels(Hbt_Variant variant, const float* hz, const float* level, int n, float slopeLow,
                     float slopeHigh, Store store) {
    std::vector<float> omega(n);
    HbtOmegaOf(hz, n, omega.data());
    const Hbt_End_Fits fits = ComputeHbtEndFits(variant, omega.data(), level, n, slopeLow, slopeHigh);
    std::vector<double> sums(n);
    ComputeHbtInBandSums(variant, hz, omega.data(), level, n, sums.data());
    for (int k = 0; k < n; ++k) {
        const float phase = HbtPhaseAt(fits, hz, omega.data(), level, k, ClampToFloat(sums[k]));
        store(k, level[k], phase);
    }
}

}  // namespace

const Hbt_Constants& HbtConstantsOf(Hbt_Variant variant) { return Constants[static_cast<int>(variant)]; }

int HbtEdgeIndex(const float* hz, int n, float edge, float low, float high) {
    float e = edge;
    if (!(e >= low)) e = low;
    if (e > high) e = high;
    const int first = static_cast<int>(std::upper_bound(hz, hz + n, e) - hz);
    if (first >= n) return n - 1;
    if (first == 0) return 0;
    return first - 1;
}

void ApplyLogGridTails(float* level, int n, const float* hz, float start, float stop, float lowerEdge,
                       float hpSlope, float upperEdge, float lpSlope) {
    // Grid points per octave: whole octaves of the plot range plus the linear share of the last.
    float e = start;
    int octaves = 0;
    while (2.0f * e <= stop) {
        e *= 2.0f;
        ++octaves;
    }
    const float length = static_cast<float>(octaves + (static_cast<double>(stop) - e) / e);
    const float perOctave = static_cast<float>(2000.0 / length);
    const float low = static_cast<float>(1.02 * start);
    const float high = static_cast<float>(0.98 * stop);

    // A rising tail (a negative slope) or a steep one may climb past the float range over the
    // points it replaces; each level stops at the largest float.
    const float lowerStep = ClampToFloat(hpSlope / static_cast<double>(perOctave));
    const int lower = std::min(HbtEdgeIndex(hz, n, lowerEdge, low, high), n - 2);
    for (int i = lower; i >= 0; --i) level[i] = ClampToFloat(static_cast<double>(level[i + 1]) - lowerStep);

    const float upperStep = ClampToFloat(lpSlope / static_cast<double>(perOctave));
    const int upper = std::max(HbtEdgeIndex(hz, n, upperEdge, low, high), 1);
    for (int i = upper; i < n; ++i) level[i] = ClampToFloat(static_cast<double>(level[i - 1]) - upperStep);
}

void ApplyBinAxisTails(float* level, int n, const float* hz, float lowerEdge, float hpSlope, float upperEdge,
                       float lpSlope, int sxBufferSize, int sxSampling) {
    if (sxSampling < 0 || sxSampling > 2 || sxBufferSize < 0 || sxBufferSize > 3 || n < 2) return;
    const double blocks = static_cast<double>(1 << sxBufferSize);

    // A rising tail (a negative slope) climbs over thousands of bins; each level stops at the
    // largest float.
    const float lowerS = ClampToFloat(hpSlope / (blocks * Tail_K_Lower[sxSampling]));
    const int lower = std::min(HbtEdgeIndex(hz, n, lowerEdge, Bin_Edge_Low, Bin_Edge_High), n - 2);
    for (int i = lower; i >= 0; --i) {
        const double middle = (static_cast<double>(hz[i]) + hz[i + 1]) / 2.0;
        level[i] = ClampToFloat(level[i + 1] - Tail_Step * lowerS / middle);
    }

    // An upper tail from bin 0 has no bin before it; bin 0 stands in for it.
    const float upperS = ClampToFloat(lpSlope / (blocks * Tail_K_Upper[sxSampling]));
    const int upper = HbtEdgeIndex(hz, n, upperEdge, Bin_Edge_Low, Bin_Edge_High);
    for (int i = upper; i <= n - 2; ++i) {
        const double before = i > 0 ? hz[i - 1] : hz[0];
        const double middle = (before + hz[i]) / 2.0;
        level[i + 1] = ClampToFloat(level[i] - Tail_Step * upperS / middle);
    }
}

void ApplyFlatTails(float* level, int n, const float* hz, float f1, float f2) {
    if (n < 2) return;
    const int lower = std::min(HbtEdgeIndex(hz, n, f1, Bin_Edge_Low, Element_Edge_High), n - 2);
    for (int i = 0; i <= lower; ++i) level[i] = level[lower + 1];
    const int upper = HbtEdgeIndex(hz, n, f2, Bin_Edge_Low, Element_Edge_High);
    for (int i = upper + 1; i < n; ++i) level[i] = level[upper];
}

void HbtOmegaOf(const float* hz, int n, float* omega) {
    for (int i = 0; i < n; ++i) omega[i] = static_cast<float>(Two_Pi_Rounded * hz[i]);
}

Hbt_End_Fits ComputeHbtEndFits(Hbt_Variant variant, const float* omega, const float* level, int n, float slopeLow,
                               float slopeHigh) {
    const Hbt_Constants& c = HbtConstantsOf(variant);
    const float nepersLow = static_cast<float>(slopeLow / 6.0);
    const float nepersHigh = static_cast<float>(slopeHigh / 6.0);
    Hbt_End_Fits fits{};

    const int l = std::min(c.fitLow, n - 1);
    const double ln0 = std::log(static_cast<double>(omega[0]));
    const double lnL = std::log(static_cast<double>(omega[l]));
    // Levels near the float limits give intercepts beyond them: each constant stops there.
    const float aLow = ClampToFloat(Hbt_Neper_Per_Db * (level[0] * lnL - level[l] * ln0) / (lnL - ln0));
    fits.cLow = ClampToFloat(aLow + nepersLow * (ln0 - 1.0));
    fits.kLow = static_cast<float>(2.0 * omega[0] / Pi_Rounded);

    const int h2 = n - 1;
    const int h1 = std::clamp(c.fitHighFromEnd ? n - c.fitHighFromEnd : c.fitHighFixed, 0, h2);
    const double ln1 = std::log(static_cast<double>(omega[h1]));
    const double ln2 = std::log(static_cast<double>(omega[h2]));
    const float aHigh = ClampToFloat(Hbt_Neper_Per_Db * (level[h1] * ln2 - level[h2] * ln1) / (ln2 - ln1));
    fits.cHigh = ClampToFloat(aHigh - nepersHigh * (ln2 + 1.0));
    fits.kHigh = static_cast<float>(2.0 / (Pi_Rounded * omega[h2]));
    return fits;
}

float HbtInBandSumPlain(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n, int k) {
    const Sum_Inputs in{HbtConstantsOf(variant), hz, omega, level, n};
    float sum = 0.0f;
    for (int j = 0; j <= n - 2; ++j) sum = static_cast<float>(sum + static_cast<float>(Segment(in, j, k)));
    return sum;
}

double HbtInBandSumDouble(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n,
                          int k) {
    const Sum_Inputs in{HbtConstantsOf(variant), hz, omega, level, n};
    double sum = 0.0;
    for (int j = 0; j <= n - 2; ++j) sum += Segment(in, j, k);
    return sum;
}

// The trapezoid sum at k regrouped by nodes: a far node i carries the weight of both its
// segments, (ω_i+1 - ω_i-1), so the far part is (c/2)·Σ w_i·(W_i - W_k)/(ω_i² - ω_k²)
// = (c/2)·(Σ w_i·W_i/(x_i - x_k) - W_k·Σ w_i/(x_i - x_k)) with x = ω²: two Cauchy sums over
// all k at once. The near segments, the moved node among them, are summed as they are; the
// first far node on each side contributes the half of its weight that lies outside them.
void ComputeHbtInBandSums(Hbt_Variant variant, const float* hz, const float* omega, const float* level, int n,
                          double* sums) {
    if (n < 2) {
        std::fill(sums, sums + std::max(n, 0), 0.0);
        return;
    }
    const Sum_Inputs in{HbtConstantsOf(variant), hz, omega, level, n};
    std::vector<double> x(n), weighted(n), weight(n), farWeighted(n), farWeight(n);
    for (int i = 0; i < n; ++i) {
        x[i] = static_cast<double>(omega[i]) * omega[i];
        const double before = i > 0 ? static_cast<double>(omega[i]) - omega[i - 1] : 0.0;
        const double after = i < n - 1 ? static_cast<double>(omega[i + 1]) - omega[i] : 0.0;
        weight[i] = before + after;
        weighted[i] = weight[i] * level[i];
    }
    ComputeCauchySums(x.data(), weighted.data(), weight.data(), n, Near_Segments, farWeighted.data(),
                      farWeight.data());

    for (int k = 0; k < n; ++k) {
        double near = 0.0;
        const int firstSegment = std::max(0, k - Near_Segments);
        const int lastSegment = std::min(n - 2, k + Near_Segments - 1);
        for (int j = firstSegment; j <= lastSegment; ++j) near += Segment(in, j, k);
        const int leftNode = k - Near_Segments;
        if (leftNode - 1 >= 0)
            near += NodeTerm(in, leftNode, k) * (static_cast<double>(omega[leftNode]) - omega[leftNode - 1]);
        const int rightNode = k + Near_Segments;
        if (rightNode <= n - 2)
            near += NodeTerm(in, rightNode, k) * (static_cast<double>(omega[rightNode + 1]) - omega[rightNode]);
        const double far = Hbt_Trapezoid_Factor * (farWeighted[k] - static_cast<double>(level[k]) * farWeight[k]);
        sums[k] = near + far;
    }
}

float HbtPhaseAt(const Hbt_End_Fits& fits, const float* hz, const float* omega, const float* level, int k,
                 float sum) {
    const double levelNepers = Hbt_Neper_Per_Db * level[k];
    // Levels near the float limits make terms beyond it; the phase stops at the largest float,
    // which cos and sin still take.
    const float low = ClampToFloat(-(fits.kLow / static_cast<double>(omega[k])) * (fits.cLow - levelNepers));
    const float high = ClampToFloat(fits.kHigh * static_cast<double>(omega[k]) * (fits.cHigh - levelNepers));
    return ClampToFloat(low + 4.0 * hz[k] * static_cast<double>(sum) + high);
}

// A distance from a file may be anything: non-finite counts as the default 1 m, zero or
// less as the dialog's smallest distance, so that √P/d and the delay stay finite.
float HbtUsableDistance(float metres) {
    if (!std::isfinite(metres)) return 1.0f;
    if (metres <= 0.0f) return 0.000001f;
    return metres;
}

Hbt_Settings HbtSettingsOf(const Driver_Record& record) {
    Hbt_Settings s{};
    s.hpStop = ReadDecimalFloat(record.Hp_Stop_Text, sizeof record.Hp_Stop_Text);
    s.hpSlope = ReadDecimalFloat(record.Hp_Slope_Text, sizeof record.Hp_Slope_Text);
    s.lpStart = ReadDecimalFloat(record.Lp_Start_Text, sizeof record.Lp_Start_Text);
    s.lpSlope = ReadDecimalFloat(record.Lp_Slope_Text, sizeof record.Lp_Slope_Text);
    s.inputPower = ReadDecimalFloat(record.Pin_Text, sizeof record.Pin_Text);
    s.distance = HbtUsableDistance(record.dr.Hbt_Distance);
    s.phaseDistance = record.dr.Phase_Distance_Flag == 1;
    s.amplitudeDistance = record.dr.Amplitude_Distance_Flag == 1;
    return s;
}

namespace {

// θ = 6.284·d·f/344 of the delay over d at 344 m/s, as a float.
float DelayPhase(float distance, float hz) {
    const double theta = Two_Pi_Rounded * distance * hz / Sound_Speed;
    if (std::fabs(theta) <= Delay_Phase_Resolved) return static_cast<float>(theta);
    return static_cast<float>(std::fmod(theta, 2.0 * Pi));
}

}  // namespace

Complex HbtRecordValue(const Hbt_Settings& settings, float level, float phase, float hz) {
    // The options' gain: √P/d with the amplitude option, none with the phase option alone, else √P.
    const double root = std::sqrt(static_cast<double>(settings.inputPower));
    const double gain = settings.amplitudeDistance ? root / settings.distance : settings.phaseDistance ? 1.0 : root;
    const float theta = settings.phaseDistance ? DelayPhase(settings.distance, hz) : 0.0f;
    const double wide = std::pow(10.0, (level - 90.0) * 0.05);
    if (!(wide <= FLT_MAX)) {
        // A level whose magnitude a float cannot hold: the gain joins it as a level, and the
        // value, rotated as one angle, stops at the largest float.
        const double magnitude = std::min(std::pow(10.0, (level - 90.0) * 0.05 + std::log10(gain)), double{FLT_MAX});
        const double angle = static_cast<double>(phase) - theta;
        return Complex{ClampToFloat(magnitude * std::cos(angle)), ClampToFloat(magnitude * std::sin(angle))};
    }
    const float magnitude = static_cast<float>(wide);
    const float re = static_cast<float>(magnitude * std::cos(static_cast<double>(phase)));
    const float im = static_cast<float>(magnitude * std::sin(static_cast<double>(phase)));
    double outRe = re, outIm = im;
    if (settings.phaseDistance) {
        const double c = std::cos(static_cast<double>(theta)), s = std::sin(static_cast<double>(theta));
        outRe = re * c + im * s;
        outIm = im * c - re * s;
    }
    outRe *= gain;
    outIm *= gain;
    return Complex{ClampToFloat(outRe), ClampToFloat(outIm)};
}

int RunLogFrequencyHbt(Driver_Record& record, const float* grid, float start, float stop, void* messageOwner) {
    const Hbt_Settings settings = HbtSettingsOf(record);
    if (!(settings.inputPower > 0.0f)) {
        ShowInputPowerError(messageOwner);
        return 1;
    }
    // The plot range comes from the preferences, which keep its indexes in range; a range
    // that is none would leave the octave count without an end.
    if (!(start > 0.0f && stop > start)) return 1;
    constexpr int n = Log_Grid_Points;
    std::vector<float> Hbt_Work(record.Log_Spl, record.Log_Spl + n);  // the level curve with its tails
    ApplyLogGridTails(Hbt_Work.data(), n, grid, start, stop, settings.hpStop, settings.hpSlope, settings.lpStart,
                      settings.lpSlope);
    TransformLevels(Hbt_Variant::Log, grid, Hbt_Work.data(), n, settings.hpSlope, settings.lpSlope,
                    [&](int k, float level, float phase) {
                        const Complex value = HbtRecordValue(settings, level, phase, grid[k]);
                        record.Log_Hbt_Re[k] = value.re;
                        record.Log_Hbt_Im[k] = value.im;
                    });
    record.dr.Hbt_Done = 1;
    return 0;
}

int RunLinearFrequencyHbt(Driver_Record& record, const float* binHz, int blockFrames, int sxBufferSize,
                          int sxSampling, Hbt_Progress progress, void* progressContext, void* messageOwner) {
    const Hbt_Settings settings = HbtSettingsOf(record);
    if (!(settings.inputPower > 0.0f)) {
        ShowInputPowerError(messageOwner);
        return 1;
    }
    if (!UsableBlock(blockFrames) || sxSampling < 0 || sxSampling > 2 || sxBufferSize < 0 || sxBufferSize > 3)
        return 1;
    const int n = 32 * blockFrames;
    std::vector<float> Hbt_Work(record.Lin_Spl, record.Lin_Spl + n);
    ApplyBinAxisTails(Hbt_Work.data(), n, binHz, settings.hpStop, settings.hpSlope, settings.lpStart, settings.lpSlope,
                      sxBufferSize, sxSampling);
    // The transform itself takes a moment; the progress text follows the stores, spaced so
    // that painting it costs nothing.
    TransformLevels(Hbt_Variant::Linear, binHz, Hbt_Work.data(), n, settings.hpSlope, settings.lpSlope,
                    [&](int k, float level, float phase) {
                        const Complex value = HbtRecordValue(settings, level, phase, binHz[k]);
                        record.Lin_Hbt_Re[k] = value.re;
                        record.Lin_Hbt_Im[k] = value.im;
                        if (progress && ((k & 4095) == 4095 || k == n - 1)) progress(progressContext, k, n);
                    });
    record.dr.Hbt_Done = 1;
    return 0;
}

int RunHbtResponse(const float* responseRe, const float* responseIm, float f1, float f2, const float* binHz,
                   int blockFrames, Complex* scratch) {
    if (!UsableBlock(blockFrames)) return 0;
    const int n = 16 * blockFrames;
    std::vector<float> Hbt_Work(n);
    for (int i = 0; i < n; ++i) {
        const double re = responseRe[i], im = responseIm[i];
        Hbt_Work[i] = static_cast<float>(10.0 * std::log10(re * re + im * im + 1e-16));
    }
    ApplyFlatTails(Hbt_Work.data(), n, binHz, f1, f2);
    TransformLevels(Hbt_Variant::Element, binHz, Hbt_Work.data(), n, 0.0f, 0.0f, [&](int k, float level, float phase) {
        // A driver bin near the largest float has a level whose magnitude is beyond it: that
        // magnitude stays wide, and only its parts are narrowed, stopping at the largest float.
        const double wide = std::pow(10.0, level * 0.05);
        const double magnitude = wide > FLT_MAX ? wide : static_cast<double>(static_cast<float>(wide));
        scratch[k].re = ClampToFloat(magnitude * std::cos(static_cast<double>(phase)));
        scratch[k].im = ClampToFloat(magnitude * std::sin(static_cast<double>(phase)));
    });
    return 0;
}
