// measure/mls_spl.cpp — the SPL and phase of a measurement, step by step as the page runs it.
#include "measure/mls_spl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "engine/fft.h"
#include "measure/calibration.h"
#include "platform/float_range.h"
#include "shell/preferences.h"

namespace {

constexpr double Level_Epsilon = 1e-16;
constexpr float Level_Raise = 0.0001f;
constexpr int Time_Zero = 50;                  // sample of time zero in an impulse response
constexpr double Ref_Advance_Samples = 9.86;   // the two-sided Ref moves this much earlier
constexpr double Two_Pi = 2.0 * Pi;
// No bin of a transform whose input magnitudes sum to this or less leaves the float range,
// whatever the butterflies add up on the way.
constexpr double Fft_Input_Limit = FLT_MAX / 64.0;

// The level of a bin of a transform that was scaled down by 2^exponent (0 for every capture).
double Level(double re, double im, int exponent = 0, double epsilon = Level_Epsilon) {
    return 10.0 * std::log10(std::ldexp(re * re + im * im, 2 * exponent) + epsilon);
}

// atan2 with an exact zero real part replaced, as the system does before every angle.
double Angle(double re, double im, double zeroRe) { return std::atan2(im, re == 0.0 ? zeroRe : re); }

float SampleAt(const float* x, int length, long index) {
    return index >= 0 && index < length ? x[index] : 0.0f;
}

double SampleSum(const float* source, int n, long from, long to) {
    double sum = 0.0;
    for (long j = from; j <= to; ++j) sum += SampleAt(source, n, j);
    return sum;
}

void Fill(float* a, long count, float value) { std::fill(a, a + count, value); }

void ClearSpectrumWork(const Mls_Spl_Work& work, bool keepRefPhase) {
    Fill(work.fft, Mls_Fft_Span, 0.0f);
    Fill(work.re, Mls_Spectrum_Span, 0.0f);
    Fill(work.im, Mls_Spectrum_Span, 0.0f);
    Fill(work.source, Mls_Spectrum_Span, 0.0f);
    if (!keepRefPhase) Fill(work.refPhase, Mls_Spectrum_Span, 0.0f);
}

// Both components of the interleaved transform through the complex smoothing.
void SmoothSpectrum(const float* interleaved, const Mls_Spl_Work& work, int n, int level, bool fillTop) {
    for (int k = 0; k < n; ++k) work.source[k] = interleaved[2 * k];
    SmoothComplexComponent(work.source, work.re, n, level, fillTop);
    for (int k = 0; k < n; ++k) work.source[k] = interleaved[2 * k + 1];
    SmoothComplexComponent(work.source, work.im, n, level, fillTop);
}

// Each bin times e^(j·radiansPerBin·k), in place on interleaved pairs.
void RotateBins(float* interleaved, int n, double radiansPerBin) {
    for (int k = 0; k < n; ++k) {
        const double a = radiansPerBin * k;
        const double c = std::cos(a), s = std::sin(a);
        const double re = interleaved[2 * k], im = interleaved[2 * k + 1];
        interleaved[2 * k] = static_cast<float>(re * c - im * s);
        interleaved[2 * k + 1] = static_cast<float>(re * s + im * c);
    }
}

// The windowed samples x[start + i]·window[i] transformed. An impulse whose magnitudes sum
// beyond what the float transform can hold (a text of 24-bit counts, samples near the float
// limits) is scaled down by a power of two first, which is exact; the exponent taken off is
// returned for the levels to add back, 0 for every capture.
int Transform(float* fft, int n, const float* x, int length, long start, const float* window, FftArrays arrays) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        fft[2 * i] = ClampToFloat(static_cast<double>(SampleAt(x, length, start + i)) * window[i]);
        fft[2 * i + 1] = 0.0f;
        sum += std::fabs(fft[2 * i]);
    }
    const int exponent = ExponentToFit(sum, Fft_Input_Limit);
    if (exponent > 0)
        for (int i = 0; i < n; ++i) fft[2 * i] = std::ldexp(fft[2 * i], -exponent);
    ComplexFft(2 * n, -1, fft, arrays.ip, arrays.w);
    return exponent;
}

// The In value of bin k with the Ref phase taken off, in degrees.
double ReferredDegrees(double re, double im, double refRadians) {
    const double c = std::cos(refRadians), s = std::sin(refRadians);
    return Angle(re * c + im * s, im * c - re * s, 1e-12) * Mls_Radians_To_Degrees;
}

void CalibrateGrid(const Mls_Spl_Inputs& in, const Mls_Spl_Outputs& out) {
    const Cal_Pair* curves[2] = {in.settings.useMike ? in.mike : nullptr, in.settings.usePreamp ? in.preamp : nullptr};
    for (const Cal_Pair* curve : curves) {
        if (!curve) continue;
        for (int i = 0; i < Log_Grid_Points; ++i)
            DivideByCalibration(out.logSpl[i], out.logPhase[i],
                                CalibrationAtFrequency(curve, in.binHz, Bin_Axis_Size, in.grid[i]));
    }
}

void CalibrateLinear(const Mls_Spl_Inputs& in, const Mls_Spl_Outputs& out) {
    const Cal_Pair* curves[2] = {in.settings.useMike ? in.mike : nullptr, in.settings.usePreamp ? in.preamp : nullptr};
    for (const Cal_Pair* curve : curves) {
        if (!curve) continue;
        for (int k = 0; k < Bin_Axis_Size; ++k) DivideByCalibration(out.linSpl[k], out.linPhase[k], curve[k]);
    }
}

void ResetResults(const Mls_Spl_Outputs& out) {
    Fill(out.logSpl, Log_Grid_Points, Mls_Db_Floor);
    Fill(out.logPhase, Log_Grid_Points, 0.0f);
    for (int i = 0; i < Log_Grid_Points; ++i) {
        out.refGrid[2 * i] = out.inGrid[2 * i] = Mls_Db_Floor;
        out.refGrid[2 * i + 1] = out.inGrid[2 * i + 1] = 0.0f;
    }
    Fill(out.refGridCorrection, Log_Grid_Points, 0.0f);
    Fill(out.linSpl, Bin_Axis_Size, Mls_Db_Floor);
    Fill(out.linPhase, Bin_Axis_Size, 0.0f);
    Fill(out.refCorrection, Bin_Axis_Size, 0.0f);
    Fill(out.refPhaseRad, Bin_Axis_Size, 0.0f);
}

// The measurement rate by its index; 0 outside the list.
double RateOfIndex(int index) {
    constexpr double rates[3] = {44100.0, 48000.0, 96000.0};
    return index >= 0 && index < 3 ? rates[index] : 0.0;
}

}  // namespace

// ---------------------------------------------------------------- the pieces

int ComplexSmoothingHalfWidth(int level, int k) {
    if (level <= 0 || level >= Complex_Smoothing_Levels) return 0;
    const double l = std::log10(1.0 + 0.025 * k);
    const double l4 = l * l * l * l;
    switch (level) {
    case 1: return static_cast<int>(l * l * l);
    case 2: return static_cast<int>(l4);
    case 3: return static_cast<int>(2.0 * l4);
    case 4: return static_cast<int>(3.0 * l4);
    case 5: return static_cast<int>(4.0 * l4);
    case 6: return static_cast<int>(5.0 * l4);
    case 7: return static_cast<int>(5.0 * l4 * l);
    default: return static_cast<int>(8.0 * l4 * l);
    }
}

// The window k - h .. k + h only moves up while h grows by at most one per bin, so a running
// sum in double replaces the 2h + 1 additions of every bin. Samples beyond n read as 0, as the
// cleared tail of the work array does when the half-width steps up on the last bin.
int SmoothComplexComponent(const float* source, float* out, int n, int level, bool fillTop) {
    if (n <= 0) return 0;
    double sum = 0.0;
    long left = 0, right = -1;   // the window summed: source[left .. right]
    int k = 0;
    for (;; ++k) {
        const int h = ComplexSmoothingHalfWidth(level, k);
        const long from = k - h, to = static_cast<long>(k) + h;
        if (from < left || to < right) {   // never for the tabled widths; kept exact all the same
            sum = SampleSum(source, n, from, to);
        } else {
            while (right < to) sum += SampleAt(source, n, ++right);
            while (left < from) sum -= SampleAt(source, n, left++);
        }
        left = from;
        right = to;
        out[k] = static_cast<float>(sum / static_cast<double>(2 * h + 1));
        if (k + 1 >= n - h) break;
    }
    const int written = k + 1;
    if (fillTop)
        for (int j = written; j < n; ++j) out[j] = out[j - 1];
    return written;
}

namespace {

// One pass of half-width h over the points from .. to-1 of `values`, from the previous
// result in `work`, as a running sum in double that starts from the whole first window.
void RunningMean(const float* work, float* values, int from, int to, int h) {
    const double count = 2.0 * h + 1.0;
    double sum = 0.0;
    for (int j = from - h; j <= from + h; ++j) sum += work[j];
    values[from] = static_cast<float>(sum / count);
    for (int j = from + 1; j < to; ++j) {
        sum += static_cast<double>(work[j + h]) - static_cast<double>(work[j - h - 1]);
        values[j] = static_cast<float>(sum / count);
    }
}

// The four segment sums of a pass, two to a register.
constexpr int Pass_Segments = 4;

// Pass h over points h .. n-1-h in four segments of `length` points, each with a running sum
// of its own that starts from its whole first window, advanced side by side: one running sum
// makes every point wait for the addition before it, four fill the adder and the divider.
// The last segment also takes the points left over.
void SegmentedMean(const float* work, float* values, int n, int h, int length) {
    const double count = 2.0 * h + 1.0;
    int start[Pass_Segments];
    double first[Pass_Segments];
    for (int s = 0; s < Pass_Segments; ++s) {
        start[s] = h + s * length;
        double sum = 0.0;
        for (int j = start[s] - h; j <= start[s] + h; ++j) sum += work[j];
        first[s] = sum;
        values[start[s]] = static_cast<float>(sum / count);
    }
    __m128d low = _mm_set_pd(first[1], first[0]);    // segments 0 and 1
    __m128d high = _mm_set_pd(first[3], first[2]);   // segments 2 and 3
    const __m128d divisor = _mm_set1_pd(count);
    // Per segment: the point its window takes in at step 0, the one it lets go, its means.
    // Named one by one, so that they stay in registers.
    const float *enter0 = work + start[0] + h, *enter1 = work + start[1] + h;
    const float *enter2 = work + start[2] + h, *enter3 = work + start[3] + h;
    const float *leave0 = work + start[0] - h - 1, *leave1 = work + start[1] - h - 1;
    const float *leave2 = work + start[2] - h - 1, *leave3 = work + start[3] - h - 1;
    float *out0 = values + start[0], *out1 = values + start[1], *out2 = values + start[2], *out3 = values + start[3];
    for (int i = 1; i < length; ++i) {
        low = _mm_add_pd(low, _mm_sub_pd(_mm_set_pd(enter1[i], enter0[i]), _mm_set_pd(leave1[i], leave0[i])));
        high = _mm_add_pd(high, _mm_sub_pd(_mm_set_pd(enter3[i], enter2[i]), _mm_set_pd(leave3[i], leave2[i])));
        const __m128 meanLow = _mm_cvtpd_ps(_mm_div_pd(low, divisor));
        const __m128 meanHigh = _mm_cvtpd_ps(_mm_div_pd(high, divisor));
        out0[i] = _mm_cvtss_f32(meanLow);
        out1[i] = _mm_cvtss_f32(_mm_shuffle_ps(meanLow, meanLow, 1));
        out2[i] = _mm_cvtss_f32(meanHigh);
        out3[i] = _mm_cvtss_f32(_mm_shuffle_ps(meanHigh, meanHigh, 1));
    }
    double sum = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    for (int j = start[Pass_Segments - 1] + length; j < n - h; ++j) {
        sum += static_cast<double>(work[j + h]) - static_cast<double>(work[j - h - 1]);
        values[j] = static_cast<float>(sum / count);
    }
}

}  // namespace

// A segment's sum differs from one running sum carried through the whole pass only by the
// rounding of the additions, and the floats of a curve, of like magnitude, summed in double
// over a window of at most 31 points round nowhere: each mean is then the plain window's.
void OctaveSmoothing(float* values, int n, int passes, float* work) {
    for (int h = 1; h < passes; ++h) {
        if (n < 2 * h + 1) return;
        std::memcpy(work, values, sizeof(float) * static_cast<size_t>(n));
        const int length = (n - 2 * h) / Pass_Segments;
        if (length > 1)
            SegmentedMean(work, values, n, h, length);
        else
            RunningMean(work, values, h, n - h, h);
    }
}

namespace {

template <typename Valid>
void FillGaps(float* v, int points, int stride, Valid valid) {
    int anchor = 0;
    for (int i = 1; i < points; ++i) {
        if (!valid(v[static_cast<long>(i) * stride])) continue;
        const double a = v[static_cast<long>(anchor) * stride], b = v[static_cast<long>(i) * stride];
        for (int j = anchor + 1; j < i; ++j)
            v[static_cast<long>(j) * stride] = static_cast<float>(a + (b - a) * (j - anchor) / (i - anchor));
        anchor = i;
    }
}

}  // namespace

void FillGridGapsDb(float* values, int points, int stride) {
    FillGaps(values, points, stride, [](float v) { return v > Mls_Db_Floor; });
}

void FillGridGapsDegrees(float* values, int points, int stride) {
    FillGaps(values, points, stride, [](float v) { return v != 0.0f; });
}

Lin_Bin_Mapping LinearBinMapping(double axisBinHz, double mlsBinHz) {
    struct Row {
        double bLow, bHigh, wLow, wHigh;
        int step;
        double epsilon;
    };
    static constexpr Row rows[] = {
        {10.5, 11.0, 0.155, 0.171, 64, 1e-16}, {5.3, 5.4, 0.155, 0.171, 32, 1e-19},
        {2.6, 2.75, 0.155, 0.171, 16, 1e-16}, {1.3, 1.4, 0.155, 0.171, 8, 1e-16},
        {23.0, 23.6, 0.34, 0.38, 64, 1e-16},  {11.5, 12.0, 0.17, 0.19, 64, 1e-16},
        {11.5, 12.0, 0.34, 0.38, 32, 1e-16},  {5.8, 5.9, 0.17, 0.19, 32, 1e-16},
        {5.8, 5.9, 0.34, 0.38, 16, 1e-16},    {2.9, 2.95, 0.17, 0.19, 16, 1e-16},
        {2.9, 2.95, 0.34, 0.38, 8, 1e-16},    {1.4, 1.5, 0.17, 0.19, 8, 1e-16},
    };
    for (const Row& r : rows)
        if (axisBinHz > r.bLow && axisBinHz < r.bHigh && mlsBinHz > r.wLow && mlsBinHz < r.wHigh)
            return {r.step, r.epsilon};
    return {0, Level_Epsilon};
}

void LevelCorrection(float* levels, int n) {
    float largest = 0.0f;
    for (int k = 0; k < n; ++k) {
        levels[k] = std::max(levels[k], Level_Raise);
        largest = std::max(largest, std::fabs(levels[k]));
    }
    for (int k = 0; k < n; ++k) levels[k] = largest - levels[k];
}

// ---------------------------------------------------------------- the whole calculation

Mls_Spl_Status CalculateMlsSpl(const Mls_Spl_Inputs& in, const Mls_Spl_Work& work, const Mls_Spl_Outputs& out) {
    const Mls_Spl_Settings& s = in.settings;
    ResetResults(out);
    const double fs = RateOfIndex(s.rateIndex);
    if (s.order < 2 || s.order > 18 || fs == 0.0) return Mls_Spl_Status::Bad_Settings;
    const int n = 1 << s.order;
    if (!(s.windowWidth <= static_cast<float>(n - 1))) return Mls_Spl_Status::Window_Too_Long;

    const double w = fs / n;          // MLS bin spacing
    const double nyquist = fs / 2.0;
    const bool twoSided = s.windowType >= 5;
    const int level = s.complexLevel;

    // The Ref spectrum, smoothed; a two-sided window's Ref moves 9.86 samples earlier.
    ClearSpectrumWork(work, false);
    const int refScale = Transform(work.fft, n, in.refImpulse, in.impulseLength, Time_Zero, in.refWindow, in.fft);
    if (twoSided) RotateBins(work.fft, n, Two_Pi * Ref_Advance_Samples / n);
    SmoothSpectrum(work.fft, work, n, level, false);

    // The Ref on the grid and its correction.
    BinsToGrid(n, w, in.grid, Log_Grid_Points, nyquist, out.refGrid, 2,
               [&](int k) { return static_cast<float>(Level(work.re[k], work.im[k], refScale)); });
    FillGridGapsDb(out.refGrid, Log_Grid_Points, 2);
    for (int i = 0; i < Log_Grid_Points; ++i) out.refGridCorrection[i] = out.refGrid[2 * i];
    LevelCorrection(out.refGridCorrection, Log_Grid_Points);
    for (int i = 0; i < Log_Grid_Points; ++i)
        if (in.grid[i] >= nyquist) out.refGridCorrection[i] = 0.0f;

    for (int k = 0; k < n; ++k) work.refPhase[k] = static_cast<float>(Angle(work.re[k], work.im[k], 1e-10));
    BinsToGrid(n, w, in.grid, Log_Grid_Points, nyquist, out.refGrid + 1, 2,
               [&](int k) { return work.refPhase[k] * Mls_Radians_To_Degrees; });
    FillGridGapsDegrees(out.refGrid + 1, Log_Grid_Points, 2);

    // The Ref per bin of the linear axis; bins at or above N hold zeros.
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        out.refCorrection[k] = static_cast<float>(Level(work.re[k], work.im[k], refScale));
        out.refPhaseRad[k] = static_cast<float>(Angle(work.re[k], work.im[k], 1e-10));
    }
    LevelCorrection(out.refCorrection, Bin_Axis_Size);

    // The In spectrum. The Ref phase per MLS bin stays: the grid phase is referred to it below.
    ClearSpectrumWork(work, true);
    long start = s.marker;
    if (twoSided) {
        start = static_cast<long>(s.marker) - (static_cast<long>(s.twoSidedWidth) + 1);
        if (start < 0) return Mls_Spl_Status::Window_Off_Marker;
    }
    const int inScale = Transform(work.fft, n, in.measImpulse, in.impulseLength, start, in.measWindow, in.fft);
    const double delayMs = std::isfinite(s.pulseDelayMs) ? s.pulseDelayMs : 0.0;
    RotateBins(work.fft, n, -Two_Pi * w * delayMs / 1000.0);
    SmoothSpectrum(work.fft, work, n, level, true);

    // The linear result.
    const float addDb = std::isfinite(s.addDb) ? s.addDb : 0.0f;
    const Lin_Bin_Mapping mapping = LinearBinMapping(in.binHz[1], w);
    if (mapping.step > 0)
        for (int k = 0; k < Bin_Axis_Size && k < n; k += mapping.step) {
            const int bin = k / mapping.step;
            out.linSpl[bin] =
                ClampToFloat(Level(work.re[k], work.im[k], inScale, mapping.epsilon) + out.refCorrection[k] + addDb);
            out.linPhase[bin] = static_cast<float>(ReferredDegrees(work.re[k], work.im[k], out.refPhaseRad[k]));
        }

    // The In on the grid.
    BinsToGrid(n, w, in.grid, Log_Grid_Points, nyquist, out.inGrid, 2,
               [&](int k) { return static_cast<float>(Level(work.re[k], work.im[k], inScale)); });
    FillGridGapsDb(out.inGrid, Log_Grid_Points, 2);
    // Both grid levels lie within a few thousand dB, so with any Add dB the float sum rounds to
    // the largest float at most.
    for (int i = 0; i < Log_Grid_Points; ++i) out.logSpl[i] = out.inGrid[2 * i] + out.refGridCorrection[i] + addDb;
    BinsToGrid(n, w, in.grid, Log_Grid_Points, nyquist, out.inGrid + 1, 2, [&](int k) {
        return static_cast<float>(ReferredDegrees(work.re[k], work.im[k], work.refPhase[k]));
    });
    FillGridGapsDegrees(out.inGrid + 1, Log_Grid_Points, 2);
    for (int i = 0; i < Log_Grid_Points; ++i) out.logPhase[i] = out.inGrid[2 * i + 1];

    // Calibration and smoothing. The grid phase is kept unsmoothed.
    CalibrateGrid(in, out);
    OctaveSmoothing(out.logSpl, Log_Grid_Points, s.octavePasses, work.linear);
    for (int i = 0; i < Log_Grid_Points; ++i) out.inGrid[2 * i] = out.logSpl[i];
    CalibrateLinear(in, out);
    OctaveSmoothing(out.linSpl, Bin_Axis_Size, s.octavePasses, work.linear);
    OctaveSmoothing(out.linPhase, Bin_Axis_Size, s.octavePasses, work.linear);
    return mapping.step > 0 ? Mls_Spl_Status::Done : Mls_Spl_Status::No_Linear_Mapping;
}

// ---------------------------------------------------------------- the rings

const int Mls_Spl_Ring_Pens[Mls_Ring_Slots] = {1, 6, 3, 4, 5, 2, 7, 8, 9, 10};
const int Mls_Phase_Ring_Pens[Mls_Ring_Slots] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 1};

void SetCurvePen(float* curve, const Pen_Entry& pen) {
    curve[Curve_Visible_Field] = 1.0f;
    curve[Curve_Red_Field] = static_cast<float>(pen.red);
    curve[Curve_Red_Field + 1] = static_cast<float>(pen.green);
    curve[Curve_Red_Field + 2] = static_cast<float>(pen.blue);
    curve[Curve_Width_Field] = static_cast<float>(pen.thickness);
    curve[Curve_Style_Field] = static_cast<float>(pen.type);
}

void WriteMeasuredRings(float* const* curves, const float* linSpl, const float* linPhase, float efficiency,
                        const Pen_Entry* pens, int& splSlot, int& phaseSlot) {
    if (splSlot < 0 || splSlot >= Mls_Ring_Slots) splSlot = 0;
    if (phaseSlot < 0 || phaseSlot >= Mls_Ring_Slots) phaseSlot = 0;
    if (!std::isfinite(efficiency)) efficiency = 0.0f;
    float* spl = curves[splSlot];
    float* phase = curves[Mls_Ring_Slots + phaseSlot];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        spl[k] = ClampToFloat(static_cast<double>(linSpl[k]) - efficiency);
        phase[k] = linPhase[k];
    }
    SetCurvePen(spl, pens[Mls_Spl_Ring_Pens[splSlot]]);
    SetCurvePen(phase, pens[Mls_Phase_Ring_Pens[phaseSlot]]);
    splSlot = (splSlot + 1) % Mls_Ring_Slots;
    phaseSlot = (phaseSlot + 1) % Mls_Ring_Slots;
}
