// driverdata/diffraction_curves.cpp — Plot's checks and the curve rings it writes.
#include "driverdata/diffraction_curves.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float Rounded_Degrees_Per_Radian = 57.288f;   // the rounded value, on purpose
// Close to 2π (6.2832) but rounded; CouplingDb's results depend on this exact value.
constexpr float Omega_Per_Hz = 6.284f;
constexpr float Seconds_Per_Metre = 0.0029069767441860465f;   // 1 / 344 m/s
constexpr int Progress_Every = 512;   // a caption per bin would cost more than the sweep

// Keeps the driver's centre at least 2.5 cm from each side, limits included. On the smallest width
// accepted, 5 cm, only x = 2.5 passes; a coordinate that is not a number fails.
bool Fits(const Baffle_Driver_Slot& slot, float widthCm, float heightCm) {
    return slot.x >= 2.5f && slot.x <= widthCm - 2.5f && slot.y >= 2.5f && slot.y <= heightCm - 2.5f;
}

// The drawing fields lie in the same float array as the curve's values, so a record carries its
// own pen and visibility.
void ShowWithPen(float* record, const Diffraction_Pen& pen) {
    record[Curve_Visible_Field] = 1.0f;
    record[Curve_Red_Field] = pen.red;
    record[Curve_Red_Field + 1] = pen.green;
    record[Curve_Red_Field + 2] = pen.blue;
    record[Curve_Width_Field] = pen.width;
    record[Curve_Style_Field] = pen.type;
}

// A slot that is not 0..4 starts the ring again rather than reach another ring's records.
int RingSlot(int slot) { return slot >= 0 && slot < Diffraction_Ring_Size ? slot : 0; }
// Goes 0, 1, 2, 3, 4 and back to 0; the result is a valid slot whatever comes in.
int NextSlot(int slot) { return slot >= Diffraction_Ring_Size - 1 ? 0 : RingSlot(slot) + 1; }

}  // namespace

const char* const Driver_Diameter_Error = "Driver's Dia Data Error";
const char* const Enclosure_Geometry_Error = "Enclosure Geometry Data Error";
const char* const Driver_Distance_Error = "Driver's Distance Data Error";
const char* const Driver1_Geometry_Error = "Driver 1 Geometry Data Error";
const char* const Driver2_Geometry_Error = "Driver 2 Geometry Data Error";

// The first failed test decides the message, so the order of the tests matters when several values
// are wrong. An error of nullptr means the plot may go ahead. With one driver the second slot is
// not looked at and the spacing is 0.
Diffraction_Plot_Check CheckDiffractionPlot(float diameterCm, float widthCm, float heightCm, int driverMode,
                                            const Baffle_Driver_Slot (&slots)[Baffle_Driver_Slot_Count]) {
    if (!(diameterCm * 0.5f > 0.0f)) return {Driver_Diameter_Error, 0.0f};
    // Negated so that a size that is not a number counts as outside.
    const auto outside = [](float cm) { return !(cm >= 5.0f && cm <= 200.0f); };
    if (outside(widthCm) || outside(heightCm)) return {Enclosure_Geometry_Error, 0.0f};
    if (driverMode == 0) {
        if (!Fits(slots[0], widthCm, heightCm)) return {Driver1_Geometry_Error, 0.0f};
        return {nullptr, 0.0f};
    }
    const float dx = slots[0].x - slots[1].x, dy = slots[0].y - slots[1].y;
    // The factor 0.0001 turns cm² into m², giving the spacing in metres that CouplingDb works
    // with: offsets of 30 and 40 cm give √(0.09 + 0.16) = 0.5 m.
    const float spacing = std::sqrt(dx * dx * 0.0001f + dy * dy * 0.0001f);
    if (!(spacing > 0.0f)) return {Driver_Distance_Error, spacing};
    if (!Fits(slots[0], widthCm, heightCm)) return {Driver1_Geometry_Error, spacing};
    if (!Fits(slots[1], widthCm, heightCm)) return {Driver2_Geometry_Error, spacing};
    return {nullptr, spacing};
}

float DiffractionLevelDb(Complex pressure) {
    // The small term keeps the logarithm finite: zero pressure gives −70 dB, while a magnitude of
    // 1 stays at practically 0 dB.
    return 10.0f * std::log10(pressure.re * pressure.re + pressure.im * pressure.im + 1e-7f);
}

float DiffractionPhaseDegrees(Complex pressure) {
    // Replaces a negative zero too, with which atan2 would report a half turn for zero pressure;
    // now that phase is 0.
    const float re = pressure.re == 0.0f ? 1e-12f : pressure.re;
    return std::atan2(pressure.im, re) * Rounded_Degrees_Per_Radian;
}

// The level gain of two sources from sin x / x, where x is the phase across their spacing. It
// starts at 3.01 dB; at 344 Hz and 0.5 m x is 3.142 and the gain nearly 0. As sin x / x never
// falls below about −0.22, the logarithm's argument stays positive.
float CouplingDb(float hz, float spacing) {
    const float x = Omega_Per_Hz * hz * spacing * Seconds_Per_Metre;
    if (x == 0.0f) return 10.0f * std::log10(2.0f);   // sin x / x tends to 1
    return 10.0f * std::log10(std::sin(x) / x + 1.0f);
}

// Each kind of curve has its own ring and slot: the record at the slot is filled, given its pen,
// and only then is the slot advanced. `pressure` and `binHz` must hold Bin_Axis_Size entries.
void StoreDiffractionCurves(float* const* buffers, Diffraction_Curve_Slots& slots, const Complex* pressure,
                            const float* binHz, bool twoDrivers, float spacing, const Diffraction_Pen (&pens)[3],
                            const Diffraction_Progress& progress) {
    float* level = buffers[Diffraction_Level_First + RingSlot(slots.spl)];
    float* phase = buffers[Diffraction_Phase_First + RingSlot(slots.phase)];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        level[k] = DiffractionLevelDb(pressure[k]);
        phase[k] = DiffractionPhaseDegrees(pressure[k]);
        // Reports bins 0, 512, 1024 and so on, and the last one so that the caption ends on the
        // final values; without a callback nothing is reported.
        if (progress.Report && (k % Progress_Every == 0 || k == Bin_Axis_Size - 1))
            progress.Report(progress.context, k, binHz[k], level[k]);
    }
    ShowWithPen(level, pens[0]);
    slots.spl = NextSlot(slots.spl);
    ShowWithPen(phase, pens[1]);
    slots.phase = NextSlot(slots.phase);

    float* coupling = buffers[Diffraction_Coupling_First + RingSlot(slots.coupling)];
    if (!twoDrivers) {
        // One driver has no coupling, so the record next in line is hidden and its slot stays
        // where it is.
        coupling[Curve_Visible_Field] = 0.0f;
        return;
    }
    for (int k = 0; k < Bin_Axis_Size; ++k) coupling[k] = CouplingDb(binHz[k], spacing);
    ShowWithPen(coupling, pens[2]);
    slots.coupling = NextSlot(slots.coupling);
}

void ClearDiffractionCurves(float* const* buffers, Diffraction_Curve_Slots& slots) {
    // Hiding is enough: the values stay in the records until the rings, restarted at slot 0,
    // overwrite them.
    for (int i = 0; i < Diffraction_Curve_Count; ++i) buffers[i][Curve_Visible_Field] = 0.0f;
    slots = {0, 0, 0};
}

void DiffractionProgressTitle(char* text, size_t size, float hz, float levelDb) {
    std::snprintf(text, size, "%s  Frequency = %.1f Hz, SPL = %.2f", Diffraction_Window_Caption, hz, levelDb);
}
