// measure/room_eq_compute.cpp — the room equaliser's arithmetic.
//
// The minimum phase is the element model of the Hilbert-Bode transform (driverdata/
// hilbert_bode.h): the same trapezoids with the node at ω_j moved by 0.1508 of a bin and
// 2 % of the level step, the same straight-line tails, and its fast in-band sum, which
// equals the plain double sum over all n - 1 intervals within rounding.
#include "measure/room_eq_compute.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "driverdata/hilbert_bode.h"
#include "network/network.h"
#include "platform/float_range.h"
#include "shell/preferences.h"

namespace {

// Rounded constants of the recalculation, as the equaliser has always used them.
constexpr double Tail_Step = 6.355;              // dB per Hz of the projected slope, per unit s'
constexpr double Tail_Block_Scale = 0.375;       // s' = slope / (0.375 · 2^SX_Buffer_Size)
constexpr double Projection_Edge_Hz = 12.0;
constexpr double Flat_Above_Hz = 498.0;
constexpr float Eq_Edge_Low = 1.02f;
constexpr float Eq_Edge_High = 49000.0f;
// Added to the power before the logarithm so that a silent bin stays finite: 10·log10(1e-13) =
// -130 dB, stored as -220 after the 90 dB reference is taken off.
constexpr double Average_Floor = 1e-13;
constexpr double Zero_Real = 1e-9;               // stands in for a real part of exactly 0
constexpr double Unwrap_Limit = 270.0;
// One degree of step across 1 Hz therefore shows as 9/π, about 2.86.
constexpr double Group_Delay_Factor = 9.0;       // over π: milliseconds of a degree per Hz, as shown
constexpr int Threshold_Origin = 70;

// Curve_Pens entries the results are drawn with.
constexpr int Pen_Filter_Spl = 1;
constexpr int Pen_Driver_Spl = 2;
constexpr int Pen_Equalised_Room = 12;
constexpr int Pen_Eq_Spl = 13;
constexpr int Pen_Eq_Phase = 14;
constexpr int Pen_Group_Delay = 16;

// 10^exponent, the largest float at most: levels from location files may be any float, and a
// magnitude beyond the float range would overflow the sums and squares made of it.
double Magnitude(double exponent) { return std::min(std::pow(10.0, exponent), static_cast<double>(FLT_MAX)); }

// Uses the full-circle arctangent, so the result wraps. With the rounded factor a half turn reads
// about 179.98 degrees, not 180.
double AngleDegrees(double im, double re) {
    return std::atan2(im, re == 0.0 ? Zero_Real : re) * Room_Eq_Degrees_Per_Radian;
}

// The visible flag is set even without a pen table; colour, width and style then keep what the
// entry held. The pen index is not checked, so it must be a valid entry of the table.
void WriteTrailer(float* curve, const Pen_Entry* pens, int pen) {
    curve[Curve_Visible_Field] = 1.0f;
    if (!pens) return;
    const Pen_Entry& p = pens[pen];
    curve[Curve_Red_Field] = static_cast<float>(p.red);
    curve[Curve_Red_Field + 1] = static_cast<float>(p.green);
    curve[Curve_Red_Field + 2] = static_cast<float>(p.blue);
    curve[Curve_Width_Field] = static_cast<float>(p.thickness);
    curve[Curve_Style_Field] = static_cast<float>(p.type);
}

// Each integral result: 10^(W/20)·e^(jφ) on bins 0..n - 1.
void StoreModel(const float* work, const float* phases, int n, Complex* scratch) {
    for (int k = 0; k < n; ++k) {
        // The factor 0.05 is 1/20, turning dB into amplitude: -20 dB gives 0.1. Magnitude caps the
        // result so the float casts below cannot overflow.
        const double magnitude = Magnitude(0.05 * work[k]);
        scratch[k] = {static_cast<float>(magnitude * std::cos(static_cast<double>(phases[k]))),
                      static_cast<float>(magnitude * std::sin(static_cast<double>(phases[k])))};
    }
}

void RunIntegral(const float* work, const Room_Eq_Axis& axis, float lowSlopeDb, Complex* scratch) {
    const int n = 16 * axis.blockFrames;
    // The phases are needed only until StoreModel has combined them with the same level curve, so
    // they live in a local array. Scratch entries from n up are not touched.
    std::vector<float> phases(n);
    RoomEqMinimumPhase(work, axis.binHz, n, lowSlopeDb, phases.data());
    StoreModel(work, phases.data(), n, scratch);
}

}  // namespace

Room_Eq_Params RoomEqParamsOf(const float* row) {
    Room_Eq_Params p{};
    p.from = row[Param_F1];
    p.to = row[Param_F2];
    const float choice = row[Param_Eq_Driver];
    // The range test comes before the cast because converting an out-of-range float to int is
    // undefined. NaN fails the comparisons too, so it ends as no driver, as does 2.5.
    const bool whole = choice >= 0.0f && choice <= 16.0f && choice == std::floor(choice);
    p.driverChoice = whole ? static_cast<int>(choice) : Room_Eq_No_Driver;
    p.lowSlopeDb = row[Param_Eq_Low_Slope];
    p.amplitudeOnly = row[Param_Eq_Amplitude_Only] == 1.0f;
    p.scalarAverage = row[Param_Eq_Scalar_Average] == 1.0f;
    return p;
}

bool RoomEqAxisUsable(const Room_Eq_Axis& axis) {
    // The null test must stay first, since the later terms read the axis. A positive, rising start
    // also keeps the logarithms and the divisions by frequency in the integrals defined.
    return axis.binHz && IsEngineBlockSize(axis.blockFrames) && axis.binHz[0] > 0.0f &&
           axis.binHz[1] > axis.binHz[0];
}

int RoomEqLastBinAtOrBelow(const float* binHz, int n, double hz) {
    // The binary search needs ascending frequencies. It finds the first bin strictly above hz, so
    // the wanted bin is the one before: with bins at 5, 10 and 15 Hz, 12 Hz finds index 2 and
    // returns 1.
    const int first = static_cast<int>(std::upper_bound(binHz, binHz + n, hz,
                                                        [](double x, float f) { return x < f; }) -
                                       binHz);
    if (first >= n) return n - 1;
    return first == 0 ? 0 : first - 1;
}

int AverageRoomEqLocations(const float* const* buffers, bool scalar, float* level, float* phase) {
    std::vector<double> sumRe(Bin_Axis_Size, 0.0), sumIm(Bin_Axis_Size, 0.0);
    int measured = 0;
    for (int l = 0; l < Room_Eq_Locations; ++l) {
        if (!RoomEqLocationMeasured(buffers, l)) continue;
        const float* locationLevel = buffers[Room_Eq_Level + l];
        const float* locationPhase = buffers[Room_Eq_Phase + l];
        ++measured;
        for (int k = 0; k < Bin_Axis_Size; ++k) {
            // Levels are stored 90 dB down, so the offset goes back on before averaging: a stored
            // 0 is 90 dB, an amplitude of about 31,623.
            const double m = Magnitude((locationLevel[k] + 90.0) * 0.05);
            // The scalar average sums magnitudes only; sumIm stays 0 and the averaged phase comes
            // out as 0. The vector average keeps phase, so two equal levels half a turn apart
            // nearly cancel, where the scalar one would keep their level.
            if (scalar) {
                sumRe[k] += m;
            } else {
                const double phi = locationPhase[k] * Room_Eq_Radians_Per_Degree;
                sumRe[k] += m * std::cos(phi);
                sumIm[k] += m * std::sin(phi);
            }
        }
    }
    // Leaving here avoids a division by zero and keeps whatever the caller put in the curves.
    if (measured == 0) return 0;
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        const double re = sumRe[k] / measured, im = sumIm[k] / measured;
        level[k] = static_cast<float>(10.0 * std::log10(re * re + im * im + Average_Floor) - 90.0);
        phase[k] = static_cast<float>(AngleDegrees(im, re));
    }
    return measured;
}

int FindRoomEqDriverSlot(const int32_t (*layout)[Layout_Columns], const float (*params)[Element_Param_Count],
                         int driverChoice) {
    // Room_Eq_No_Driver is itself outside the searchable range, so "no correction" and an invalid
    // choice both end as -1.
    if (driverChoice < 0 || driverChoice >= Room_Eq_No_Driver) return -1;
    for (int slot = 0; slot < Max_Elements && layout[slot][Layout_Kind] > 0; ++slot) {
        if (layout[slot][Layout_Kind] != Kind_Output) continue;
        const float port = params[slot][Param_Output_Port];
        // The port is checked for being finite and of moderate size before the cast to int. Ports
        // count from 1 and choices from 0, so port 3 answers choice 2.
        if (std::isfinite(port) && std::fabs(port) < 1e6f && static_cast<int>(port) - 1 == driverChoice) return slot;
    }
    return -1;
}

void ApplyRoomEqDriverCorrection(const Complex* correction, float* level, float* phase) {
    for (int k = 0; k < Room_Eq_Corrected_Bins; ++k) {
        const double m = Magnitude((level[k] + 90.0) / 20.0);
        const double phi = phase[k] * Room_Eq_Radians_Per_Degree;
        // The complex product adds the correction's dB to the level and its angle to the phase: a
        // correction of 0.5 + 0j lowers the level by 6.02 dB and leaves the phase. Bins past
        // Room_Eq_Corrected_Bins keep the plain average.
        const Complex_Wide z = Complex_Wide{m * std::cos(phi), m * std::sin(phi)} * Widen(correction[k]);
        level[k] = static_cast<float>(10.0 * std::log10(Norm(z) + Average_Floor) - 90.0);
        phase[k] = static_cast<float>(AngleDegrees(z.im, z.re));
    }
}

void CutRoomEqPeaks(const float* level, const float* binHz, int threshold, float from, float to, float* eq,
                    float* equalised) {
    const float t = static_cast<float>(threshold);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // The lower band edge is excluded and the upper one included, and a level exactly on the
        // threshold is not cut. With a threshold of -10 and a level of -4, eq is -6 and the
        // equalised value -10; eq is thus never positive.
        const bool cut = level[k] > t && from < binHz[k] && binHz[k] <= to;
        eq[k] = cut ? t - level[k] : 0.0f;
        equalised[k] = level[k] + eq[k];
    }
}

void RoomEqMinimumPhase(const float* level, const float* binHz, int n, float lowSlopeDb, float* phases) {
    std::vector<float> omega(n);
    HbtOmegaOf(binHz, n, omega.data());
    // The fits supply the tails outside the bins and the sums the part between them; HbtPhaseAt
    // joins both per bin. Both read the same omega array, so it has to be filled first. The last
    // argument leaves the high end without an added slope.
    const Hbt_End_Fits fits = ComputeHbtEndFits(Hbt_Variant::Element, omega.data(), level, n, lowSlopeDb, 0.0f);
    std::vector<double> sums(n);
    ComputeHbtInBandSums(Hbt_Variant::Element, binHz, omega.data(), level, n, sums.data());
    for (int k = 0; k < n; ++k)
        phases[k] = HbtPhaseAt(fits, binHz, omega.data(), level, k, ClampToFloat(sums[k]));
}

int MeasuredMinimumPhase(const float* average, const Room_Eq_Axis& axis, float lowSlopeDb, float* work,
                         Complex* scratch) {
    // The return value is 0 here as well, so it does not tell whether the scratch was written. The
    // caller's pre-filled entries stand in that case.
    if (!RoomEqAxisUsable(axis)) return 0;
    const int n = 16 * axis.blockFrames;
    const float* hz = axis.binHz;
    std::copy(average, average + Bin_Axis_Size, work);

    // The level at the first bin above 12 Hz anchors the projection toward 0 Hz.
    const double s = lowSlopeDb / (Tail_Block_Scale * std::ldexp(1.0, std::clamp(axis.sxBufferSize, 0, 3)));
    // Runs downward because each bin is built from the one above it. With s = 16, a step whose
    // mean frequency is 10 Hz lowers the level by 6.355 · 16 / 10 = 10.17 dB, so a positive slope
    // falls toward 0 Hz.
    for (int j = RoomEqLastBinAtOrBelow(hz, n, Projection_Edge_Hz); j >= 0; --j)
        work[j] = ClampToFloat(work[j + 1] - Tail_Step * s / ((static_cast<double>(hz[j]) + hz[j + 1]) / 2.0));

    // Runs upward so that one value is carried to the end: the level of the bin just before the
    // start index. The minimum of 1 keeps k - 1 inside the array.
    for (int k = std::max(RoomEqLastBinAtOrBelow(hz, n, Flat_Above_Hz), 1); k < Bin_Axis_Size; ++k)
        work[k] = work[k - 1];

    RunIntegral(work, axis, lowSlopeDb, scratch);
    return 0;
}

int EqMinimumPhase(const float* eq, const Room_Eq_Axis& axis, float from, float to, float* work, Complex* scratch) {
    // An empty or reversed band leaves both work and scratch alone; with the caller's fill of 1
    // the EQ phase then comes out as 0.
    if (from >= to) return 1;
    if (!RoomEqAxisUsable(axis)) return 0;
    const int n = 16 * axis.blockFrames;
    std::copy(eq, eq + Bin_Axis_Size, work);
    const int low = HbtEdgeIndex(axis.binHz, n, from, Eq_Edge_Low, Eq_Edge_High);
    const int high = HbtEdgeIndex(axis.binHz, n, to, Eq_Edge_Low, Eq_Edge_High);
    // Copies the level of bin low + 1 down to bin 0, so the order must be descending. The EQ curve
    // needs no projected slope, which is why the integral below gets 0.
    for (int j = low; j >= 0; --j) work[j] = work[j + 1];
    // A band edge on bin 0 has no bin below it to hold; bin 0 keeps its own value then.
    for (int k = std::max(high, 1); k < Bin_Axis_Size; ++k) work[k] = work[k - 1];
    RunIntegral(work, axis, 0.0f, scratch);
    return 0;
}

void ReciprocalAngles(const Complex* c, int count, float* degrees) {
    for (int k = 0; k < count; ++k) {
        const double re = c[k].re, im = c[k].im;
        // The squares are formed in double: a float near FLT_MAX squared is about 1e77, beyond
        // float but well inside double. The reciprocal is the conjugate over this norm, so c = j
        // gives about -90 degrees.
        const double norm = re * re + im * im;
        // A model of exactly 0 (a level far below any measurement) has no reciprocal: its angle is
        // taken as that of the conjugate.
        const double angle = norm > 0.0 ? std::atan2(-im / norm, re / norm) : std::atan2(-im, re);
        degrees[k] = static_cast<float>(angle * Room_Eq_Degrees_Per_Radian);
    }
}

void UnwrapExcessPhase(const float* x, int count, float* u) {
    if (count <= 0) return;
    u[0] = x[0];
    float offset = 0.0f;
    for (int k = 1; k < count; ++k) {
        // The turns added so far apply to each later sample. For 170, -175, -160 the second step
        // is -345, so 360 is added and kept: the result is 170, 185, 200.
        float v = x[k] + offset;
        if (std::fabs(static_cast<double>(u[k - 1]) - v) > Unwrap_Limit) {
            const float turn = v < u[k - 1] ? 360.0f : -360.0f;
            v += turn;
            offset += turn;
        }
        u[k] = v;
    }
}

void ExcessGroupDelay(const float* u, const float* binHz, int count, float* delay) {
    for (int k = 0; k + 1 < count; ++k) {
        const double step = static_cast<double>(u[k + 1]) - u[k];
        const double hz = static_cast<double>(binHz[k + 1]) - binHz[k];
        // The absolute value drops the sign, so the curve shows the size of the delay and not
        // whether the phase rises or falls.
        delay[k] = static_cast<float>(std::fabs(Group_Delay_Factor * step / (Pi * hz)));
    }
}

void RoomEqCorrectionOf(const float* eqDb, const float* eqPhaseDegrees, bool amplitudeOnly, Complex* correction) {
    for (int k = 0; k < Room_Eq_Corrected_Bins; ++k) {
        const double m = Magnitude(0.05 * eqDb[k]);
        if (amplitudeOnly) {
            // A zero imaginary part makes the correction change levels only. A cut of -6 dB gives
            // about 0.501.
            correction[k] = {static_cast<float>(m), 0.0f};
            continue;
        }
        const double phi = eqPhaseDegrees[k] * Room_Eq_Radians_Per_Degree;
        correction[k] = {static_cast<float>(m * std::cos(phi)), static_cast<float>(m * std::sin(phi))};
    }
}

void RecalculateRoomEqCurves(const Room_Eq_Recalculation& r) {
    float* const* b = r.buffers;
    float* level = b[Room_Eq_Average_Level];
    float* phase = b[Room_Eq_Average_Phase];
    // Clears the samples and the trailer fields behind them. If no location is measured, the steps
    // below then work on a flat curve of 0, which stands for 90 dB.
    std::fill(level, level + Curve_Floats, 0.0f);
    std::fill(phase, phase + Curve_Floats, 0.0f);

    AverageRoomEqLocations(b, r.params.scalarAverage, level, phase);
    const int slot = FindRoomEqDriverSlot(r.network.layout, r.network.params, r.params.driverChoice);
    // Comes before the cut, so that peaks are judged on the room with the driver's correction
    // included.
    if (slot >= 0) ApplyRoomEqDriverCorrection(r.network.correction[slot], level, phase);
    WriteTrailer(level, r.pens, Pen_Filter_Spl);
    WriteTrailer(phase, r.pens, Pen_Driver_Spl);

    // A position of 80 gives -10, which is 80 dB absolute. Stored levels share the 90 dB
    // reference, so the two compare directly.
    const int threshold = Threshold_Origin - r.thresholdPos;
    CutRoomEqPeaks(level, r.axis.binHz, threshold, r.params.from, r.params.to, b[Room_Eq_Eq_Level],
                   b[Room_Eq_Equalized]);
    WriteTrailer(b[Room_Eq_Eq_Level], r.pens, Pen_Eq_Spl);
    WriteTrailer(b[Room_Eq_Equalized], r.pens, Pen_Equalised_Room);

    // The stored EQ phase is that of 1/c: the negated minimum phase of the cut.
    std::fill(r.scratch, r.scratch + Bin_Axis_Size, Complex{1.0f, 0.0f});
    EqMinimumPhase(b[Room_Eq_Eq_Level], r.axis, r.params.from, r.params.to, r.levelWork, r.scratch);
    ReciprocalAngles(r.scratch, Bin_Axis_Size, b[Room_Eq_Eq_Phase]);
    WriteTrailer(b[Room_Eq_Eq_Phase], r.pens, Pen_Eq_Phase);

    std::fill(r.scratch, r.scratch + Bin_Axis_Size, Complex{1.0f, 0.0f});
    MeasuredMinimumPhase(level, r.axis, r.params.lowSlopeDb, r.levelWork, r.scratch);
    float* model = b[Room_Eq_Min_Phase];
    float* excess = b[Room_Eq_Excess_Phase];
    ReciprocalAngles(r.scratch, Bin_Axis_Size, model);
    // The model curve already holds the negated minimum phase, so adding the measured phase leaves
    // the excess. A scalar average carries no measured phase, so its phase curve is taken as it
    // is.
    for (int k = 0; k < Bin_Axis_Size; ++k) excess[k] = r.params.scalarAverage ? phase[k] : model[k] + phase[k];

    UnwrapExcessPhase(excess, Bin_Axis_Size, b[Room_Eq_Unwrapped]);
    std::copy(b[Room_Eq_Unwrapped], b[Room_Eq_Unwrapped] + Bin_Axis_Size, b[Room_Eq_Unwrapped_Copy]);
    b[Room_Eq_Unwrapped][Curve_Visible_Field] = 1.0f;
    // Needs the unwrapped phase: a 360 degree jump left in the curve would show as a false spike
    // of delay.
    ExcessGroupDelay(b[Room_Eq_Unwrapped_Copy], r.axis.binHz, Bin_Axis_Size, b[Room_Eq_Group_Delay]);
    WriteTrailer(b[Room_Eq_Group_Delay], r.pens, Pen_Group_Delay);
}
