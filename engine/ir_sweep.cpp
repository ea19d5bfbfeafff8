// engine/ir_sweep.cpp — candidates, texts and the candidate analysis of the export dialog.
#include "engine/ir_sweep.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/fft.h"
#include "engine/ir_plot.h"
#include "platform/decimal_text.h"

namespace {

// Turns a candidate's taps into level and phase curves on the logarithmic grid, and supplies the
// lengths, texts and record fields that go with them. TransformIrTaps leaves a spectrum in the
// caller's work array, PlaceIrSpectrum reads it from there, and FillIrPhaseGaps can then bridge
// the phase points still at 0. Grid points that no bin reaches are not written, so the phase array
// must hold 0 there beforehand for the gaps to be recognised. No state is kept here between calls;
// the caller owns every array.
constexpr double Two_Pi = 2.0 * Pi;
constexpr double Degrees_Per_Radian_Rounded = 57.288;   // the plots' own rounding

// Level and phase of bin value (re, im) at frequency f, with the bulk delay taken out.
void ComputePoint(Complex x, float f, double bulkDelay, float& level, float& phase) {
    const double re = x.re, im = x.im;
    // The 1e-16 keeps the logarithm finite: a zero bin gives -160 dB, the level
    // ClearIrCandidateCurves also writes.
    level = float(10.0 * std::log10(re * re + im * im + 1e-16));
    // A delay of d seconds turns the bin by -2 pi f d; the two lines below turn it back by the
    // same angle.
    const double theta = -Two_Pi * bulkDelay * f;
    double re2 = re * std::cos(theta) + im * std::sin(theta);
    const double im2 = -re * std::sin(theta) + im * std::cos(theta);
    // Negative zero compares equal as well, so a silent bin gets phase 0 where atan2 could
    // otherwise return 180 degrees.
    if (re2 == 0.0) re2 = 1e-12;
    phase = float(Degrees_Per_Radian_Rounded * std::atan2(im2, re2));
}

float BinSpacing(const Ir_Analysis& a) { return a.sampleRate / float(a.points); }

}  // namespace

// With B = 1024, Method 2 starts at 512 and steps by 32, so candidate 48 has length 2048; Method 1
// ends at 256 + 48 x 16 = 1024.
int IrOptStartOf(int irOptMethod, int blockFrames) { return irOptMethod == 0 ? 256 : blockFrames / 2; }

int IrOptStepOf(int irOptMethod, int blockFrames) { return irOptMethod == 0 ? 16 : blockFrames / 32; }

void IrCandidateText(int optStart, int optStep, int m, char* text, size_t size) {
    std::snprintf(text, size, "Opt = %d", optStart + m * optStep);
}

void IrSummaryText(int output, int splOnlyEq, int irOptMethod, int windowLength, int windowType,
                   int lpWideWindow, char* text, size_t size) {
    if (splOnlyEq)
        std::snprintf(text, size, "Out%d, Met%d, %d,  %s", output + 1, irOptMethod + 1, windowLength,
                      IrWindowTypeName(windowType));
    else
        std::snprintf(text, size, "Out%d, %s", output + 1, IrLinearPhaseWindowName(lpWideWindow));
}

int IrAnalysisPoints(int longerFft) { return longerFft ? 262144 : 131072; }

// Uses the same frame counts as KernelPreDelayFrames, and the two must stay in step or the phase
// curve tilts with frequency. Linear-phase mode with B = 1024 at 48 kHz gives 4096 frames, about
// 85.3 ms.
double IrBulkDelay(int splOnlyEq, int irOptMethod, int blockFrames, float sampleRate) {
    const double frames = !splOnlyEq ? 4.0 * blockFrames : irOptMethod == 0 ? 128.0 : blockFrames / 4.0;
    return frames / sampleRate;
}

void TransformIrTaps(const float* taps, int tapFrames, int points, float* work, FftArrays fft) {
    // Clears the imaginary floats too; the loop below copies only real ones.
    std::memset(work, 0, sizeof(float) * 2 * points);
    for (int n = 0; n < tapFrames && n < points; ++n) work[2 * n] = taps[2 * n];
    ComplexFft(2 * points, -1, work, fft.ip, fft.w);
}

void PlaceIrSpectrum(const float* spectrum, const Ir_Analysis& analysis, float* level, float* phase) {
    const Complex* x = reinterpret_cast<const Complex*>(spectrum);
    const float df = BinSpacing(analysis), nyquist = analysis.sampleRate / 2;
    // Bins and grid rise together, so one walk finds every bin's grid point; only the last bin
    // of each point survives, so only that one is worth a logarithm and an arc tangent.
    int keptBin[Log_Grid_Points];
    for (int& bin : keptBin) bin = -1;
    int i = 0;
    for (int c = 0; c < analysis.points; ++c) {
        const float f = float(c) * df;
        while (i < Log_Grid_Points && !(f < analysis.grid[i])) ++i;
        // The end-of-grid test must come first, as it guards the read of grid[i]. Stopping is
        // final because later bins can only land on the same or a higher point.
        if (i == Log_Grid_Points || !(analysis.grid[i] < nyquist)) break;
        keptBin[i] = c;
    }
    for (int j = 0; j < Log_Grid_Points; ++j) {
        const int c = keptBin[j];
        if (c >= 0) ComputePoint(x[c], float(c) * df, analysis.bulkDelay, level[j], phase[j]);
    }
}

void PlaceIrSpectrumBinByBin(const float* spectrum, const Ir_Analysis& analysis, float* level, float* phase) {
    const Complex* x = reinterpret_cast<const Complex*>(spectrum);
    const float df = BinSpacing(analysis), nyquist = analysis.sampleRate / 2;
    for (int c = 0; c < analysis.points; ++c) {
        const float f = float(c) * df;
        for (int i = 0; i < Log_Grid_Points; ++i) {
            // Without the break, a bin would also overwrite every higher grid point below fs/2.
            if (f < analysis.grid[i] && analysis.grid[i] < nyquist) {
                ComputePoint(x[c], f, analysis.bulkDelay, level[i], phase[i]);
                break;
            }
        }
    }
}

// Traced: 10, 0, 0, 40 has two unknown points, so each step adds 30 / 2 and the result is 10, 25,
// 40, 40.
void FillIrPhaseGaps(float* values, int count) {
    int p = 0, steps = 0;
    float u = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (values[i] == 0.0f) {
            ++steps;
            continue;
        }
        // For neighbouring known points the loop rewrites values[p] with u; a divisor of 0 would
        // turn that into NaN.
        if (steps == 0) steps = 1;
        const float v = values[i];
        for (int q = p; q < i; ++q) values[q] = u + float(q - p) * (v - u) / float(steps);
        p = i;
        u = v;
        steps = 0;
    }
}

// The record must reach at least index 3105, beyond its 3,100 grid values.
void SetIrCurveLook(float* record, int red, int green, int blue, int width, int style) {
    record[Ir_Curve_Visible_Field] = 1.0f;
    record[Ir_Curve_Red_Field] = float(red);
    record[Ir_Curve_Red_Field + 1] = float(green);
    record[Ir_Curve_Red_Field + 2] = float(blue);
    record[Ir_Curve_Width_Field] = float(width);
    record[Ir_Curve_Style_Field] = float(style);
}

// Candidates 0 and 18 share entry 1, candidate 17 gets 18, and entry 0 is not used.
int IrCandidatePenEntry(int m) { return 1 + m % 18; }

int IrSweepCandidateCount(int splOnlyEq) { return splOnlyEq ? 49 : 1; }

void ClearIrCandidateCurves(float* const* curves) {
    for (int curve = 0; curve <= 135; ++curve) {
        for (int i = 0; i < Log_Grid_Points; ++i) curves[curve][i] = -160.0f;
        // Only visibility is reset; colour, width and style stay in the record.
        curves[curve][Ir_Curve_Visible_Field] = 0.0f;
    }
}

bool ReadIrOffset(const char* text, long long& offset) {
    const double value = ReadDecimal(text, Ir_Offset_Text_Chars);
    if (value < 0) return false;
    // Converting a double beyond the range of long long is undefined, hence the cap, which also
    // catches NaN. It leaves room for SumAdvancedTaps to add a frame number without overflow.
    offset = value < 9e18 ? (long long)value : (long long)9e18;
    return true;
}

void SumAdvancedTaps(const float* first, const float* second, int frames, long long offset, float* sum) {
    const long long tableFrames = Fir_Floats / 2;
    for (int n = 0; n < frames; ++n) {
        const long long at = n + offset;
        // The offset must not be negative, since only the upper end of the second table is
        // checked; ReadIrOffset refuses such values. The first table must hold all the requested
        // frames.
        sum[n] = first[2 * n] + (at < tableFrames ? second[2 * at] : 0.0f);
    }
}
