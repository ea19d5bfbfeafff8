// measure/room_eq_measure.cpp — the room equaliser's grid, pointer mapping, spectrum on the
// bin axis and location file names.
#include "measure/room_eq_measure.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/fft.h"
#include "measure/mls_capture.h"
#include "network/network.h"
#include "platform/float_range.h"

namespace {

constexpr double Radians_To_Degrees = 57.288;   // the measurement's own factor
constexpr double Two_Pi = 6.283185307179586;
constexpr float Fill_Level_Db = -160.0f;

bool Inside(float value, float low, float high) { return value > low && value < high; }

// The added 1e-16 keeps the logarithm finite and sets the lowest level at -160 dB, the same as
// Fill_Level_Db.
double Level(double re, double im) { return 10.0 * std::log10(re * re + im * im + 1e-16); }

// The complex points of x[i] = response[i] x window[i], i < n, transformed; lines into re, im.
void SpectrumOf(const float* response, const float* window, int n, const Room_Eq_Spectrum_Arrays& a) {
    std::memset(a.re, 0, sizeof(float) * Mls_Channel_Span);
    std::memset(a.im, 0, sizeof(float) * Mls_Channel_Span);
    // Clearing matters for the imaginary parts: the loop below writes only the even entries, and
    // the transform then replaces the array in place.
    std::memset(a.fft, 0, sizeof(float) * Mls_Shift_Span);
    for (int i = 0; i < n; ++i) a.fft[2 * i] = response[i] * window[i];
    ComplexFft(2 * n, -1, a.fft, a.ip, a.w);
    for (int i = 0; i < n; ++i) {
        a.re[i] = a.fft[2 * i];
        a.im[i] = a.fft[2 * i + 1];
    }
}

}  // namespace

// The exponent uses i + 1, so the last point lands on stopHz and the first lies one step above
// startHz: from 10 Hz to 50 kHz, point 0 is about 10.04 Hz.
void BuildRoomEqFrequencyGrid(float* grid, double startHz, double stopHz) {
    for (int i = 0; i < Room_Eq_Grid_Points; ++i)
        grid[i] = static_cast<float>(startHz * std::pow(stopHz / startHz, (i + 1) / 2000.0));
}

int RoomEqGridPointAt(int x) {
    // The plot starts at x = 60 and 1,840 units span 2,000 points: x = 980 gives 920 · 2000 / 1840
    // = 1000. At x = 59 the result is -1 and is rejected.
    const int i = static_cast<int>(std::trunc((x - 60) * 2000.0 / 1840.0));
    return i >= 0 && i <= Room_Eq_Last_Pointer_Point ? i : -1;
}

int RoomEqBinAtOrAbove(const float* binHz, int blockFrames, float gridHz) {
    const int last = 8 * blockFrames;
    for (int k = 0; k <= last; ++k)
        if (binHz[k] >= gridHz) return k;
    // One past the last searched bin means that none reached gridHz; for 512 frames that is 4097.
    return last + 1;
}

Room_Eq_Pane_Row RoomEqPaneRowAt(int y) {
    if (y >= Room_Eq_Spl_Rows_Top && y <= Room_Eq_Spl_Rows_Bottom) return Room_Eq_Pane_Row::Spl;
    if (y >= Room_Eq_Delay_Rows_Top && y <= Room_Eq_Delay_Rows_Bottom) return Room_Eq_Pane_Row::Delay;
    return Room_Eq_Pane_Row::Outside;
}

// The step is the number of spectral lines per bin, looked up by ranges so that rounded spacings
// still match: 11.72 Hz bins over 0.183 Hz lines give 64. The range ends are excluded, and a pair
// outside the table gives 0.
int RoomEqLineStep(float binSpacing, float lineSpacing) {
    static const struct {
        float low, high;
        int steps[4];
    } rows[] = {{11.5f, 12.0f, {64, 32, 16, 8}},
                {5.8f, 5.9f, {32, 16, 8, 4}},
                {2.9f, 2.95f, {16, 8, 4, 2}},
                {1.4f, 1.5f, {8, 4, 2, 1}}};
    static const float columns[4][2] = {{0.17f, 0.19f}, {0.34f, 0.38f}, {0.72f, 0.75f}, {1.4f, 1.5f}};
    for (const auto& row : rows) {
        if (!Inside(binSpacing, row.low, row.high)) continue;
        for (int c = 0; c < 4; ++c)
            if (Inside(lineSpacing, columns[c][0], columns[c][1])) return row.steps[c];
    }
    return 0;
}

bool RoomEqLocationFilePath(const char* programDir, int channel, int location, char* out, size_t size) {
    static const char* const Names[6] = {"Front_Left", "Centre", "Front_Right", "Rear_Left", "Subwoofer", "Rear_Right"};
    if (size == 0) return false;
    int written;
    // Channels count from 1 and locations from 0, while the file name counts both from 1: channel
    // 2, location 0 ends in Centre_L1.res. Other values yield the directory alone.
    if (channel >= 1 && channel <= 6 && location >= 0 && location < Room_Eq_Locations)
        written = std::snprintf(out, size, "%s%s_L%d.res", programDir, Names[channel - 1], location + 1);
    else
        written = std::snprintf(out, size, "%s", programDir);
    // A path that does not fit is emptied, so a shortened name cannot be opened by mistake.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void RoomEqReferenceCorrection(const float* re, const float* im, float* correctionDb, float* phaseRad) {
    float largest = 0.0001f;
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        float d = static_cast<float>(Level(re[k], im[k]));
        // Lines below this floor count as the floor, which limits the correction to the largest
        // level found.
        if (d < 0.0001f) d = 0.0001f;
        correctionDb[k] = d;
        if (d > largest) largest = d;
        phaseRad[k] = static_cast<float>(std::atan2(im[k], re[k] == 0.0f ? 1e-10f : re[k]));
    }
    // Needs the maximum over the whole first pass. With a largest level of 40 dB, a line at 30
    // gets +10 and the strongest line gets 0.
    for (int k = 0; k < Bin_Axis_Size; ++k) correctionDb[k] = largest - correctionDb[k];
}

void DelayRoomEqSpectrum(float* re, float* im, int lines, float lineSpacing, float delayMs) {
    for (int i = 0; i < lines; ++i) {
        // Each line turns back by 2π times frequency times delay: 1 ms at 250 Hz is a quarter
        // turn. The old re and im are copied first because both results need both.
        const double theta = Two_Pi * 0.001 * delayMs * i * lineSpacing;
        const double c = std::cos(theta), s = std::sin(theta), r = re[i], m = im[i];
        re[i] = static_cast<float>(r * c + m * s);
        im[i] = static_cast<float>(-r * s + m * c);
    }
}

void MapRoomEqMeasurement(const float* re, const float* im, const float* correctionDb, const float* phaseRad,
                          int step, float addDb, float* measurement) {
    // A step of 0 means the spacings did not match; the measurement then keeps its earlier
    // contents.
    if (step <= 0) return;
    for (int k = 0; k < Bin_Axis_Size; k += step) {
        const double rho = phaseRad[k], r = re[k], m = im[k];
        // Turning by minus rho subtracts the reference's phase. It does not change the magnitude,
        // so the level below uses the unrotated values.
        double rotatedRe = r * std::cos(rho) + m * std::sin(rho);
        const double rotatedIm = -r * std::sin(rho) + m * std::cos(rho);
        if (rotatedRe == 0.0) rotatedRe = 1e-12;
        float* pair = measurement + 2 * (k / step);
        pair[0] = ClampToFloat(Level(r, m) + correctionDb[k] + addDb);   // any Add dB a project holds
        pair[1] = static_cast<float>(std::atan2(rotatedIm, rotatedRe) * Radians_To_Degrees);
    }
}

void ResetRoomEqMeasurement(float* measurement) {
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        measurement[2 * k] = Fill_Level_Db;
        measurement[2 * k + 1] = 0.0f;
    }
}

int RoomEqSpectrumOnBins(const Room_Eq_Spectrum_Settings& s, const Room_Eq_Spectrum_Arrays& a) {
    if (s.order < 2 || s.order > 18) return 0;
    const int n = 1 << s.order;
    const float lineSpacing = static_cast<float>(s.rateHz) / static_cast<float>(n);
    int marker = s.markerBin;
    // The transform reads n samples from the marker, so a marker that would run past the impulse
    // falls back to the start.
    if (marker < 0 || marker > Impulse_Floats - n) marker = 0;

    // The reference goes first: its correction and phase must be taken out of re and im before the
    // second transform overwrites them.
    SpectrumOf(a.ref + Mls_Response_Origin, a.window, n, a);
    RoomEqReferenceCorrection(a.re, a.im, a.correctionDb, a.phaseRad);

    SpectrumOf(a.meas + marker, a.window, n, a);
    DelayRoomEqSpectrum(a.re, a.im, n, lineSpacing, s.delayMs);

    const int step = RoomEqLineStep(s.binSpacing, lineSpacing);
    MapRoomEqMeasurement(a.re, a.im, a.correctionDb, a.phaseRad, step, s.addDb, a.measurement);
    return step;
}

void CutFloatText(double value, size_t chars, char* out) {
    char whole[512];
    std::snprintf(whole, sizeof whole, "%f", value);
    // Cuts characters without rounding: 12.345678 with 7 characters becomes 12.3456. The buffer
    // must hold chars + 1 bytes, as strncpy adds no terminator to a cut text.
    std::strncpy(out, whole, chars);
    out[chars] = '\0';
}

void RoomEqWindowTimeText(double widthSamples, int rateHz, char out[11]) {
    CutFloatText(widthSamples * 1000.0 / rateHz, 7, out);
}

void RoomEqWindowWidthText(double timeMs, int rateHz, char out[11]) { CutFloatText(timeMs * rateHz * 0.001, 8, out); }

// The window starts at the marker, with zeros before it and on sample 0. The window array must
// reach index 1999 - markerBin.
void FillRoomEqWindowCurve(float* curve, const float* window, int markerBin) {
    for (int i = 0; i < Room_Eq_Window_Samples; ++i)
        curve[i] = i == 0 || i < markerBin || markerBin < 0 ? 0.0f : Room_Eq_Window_Display_Scale * window[i - markerBin];
    curve[Room_Eq_Window_Samples] = 1.0f;
}

void SanitiseRoomEqElement(float* params) {
    const float driver = params[Param_Eq_Driver];
    // Fractions, NaN and values outside the range all become no correction, so 2.5 does not
    // silently pick a neighbouring port.
    if (!std::isfinite(driver) || driver < 0.0f || driver > No_Driver_Correction || driver != std::trunc(driver))
        params[Param_Eq_Driver] = No_Driver_Correction;
    for (int field : {Param_F1, Param_F2, Param_Eq_Low_Slope, Param_Delay, Param_Eq_Spl_Offset})
        if (!std::isfinite(params[field])) params[field] = 0.0f;
}
