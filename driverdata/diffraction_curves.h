// driverdata/diffraction_curves.h — what the diffraction calculator's Plot leaves behind: the
// checks of the driver and enclosure sizes, the level, phase and coupling curves in the rings
// of Diffraction_Plot_Buffers with their pens, and Clear. Pure.
#pragma once

#include "driverdata/baffle.h"
#include "platform/dimensions.h"

// Diffraction_Plot_Buffers: three rings of five curve records, levels, phases, couplings.
constexpr int Diffraction_Ring_Size = 5;
constexpr int Diffraction_Level_First = 0;
constexpr int Diffraction_Phase_First = 5;
constexpr int Diffraction_Coupling_First = 10;

// Spl_Curve_Slot, Phase_Curve_Slot, Coupling_Curve_Slot: the next record of each ring, 0..4.
struct Diffraction_Curve_Slots {
    int spl, phase, coupling;
};

// A Pen Colours entry as the curve trailer stores it.
struct Diffraction_Pen {
    float red, green, blue, width, type;
};

// Plot's refusals, shown by the dialog.
extern const char* const Driver_Diameter_Error;
extern const char* const Enclosure_Geometry_Error;
extern const char* const Driver_Distance_Error;
extern const char* const Driver1_Geometry_Error;
extern const char* const Driver2_Geometry_Error;

// What Plot checks before it sweeps, in order: the diameter, the enclosure's width and height
// (5 .. 200 cm), and with two drivers (Driver_Mode above 0) their spacing, then that each
// driver lies 2.5 inside the enclosure (grid coordinates against centimetres, as they are).
struct Diffraction_Plot_Check {
    const char* message;   // null: the Plot goes on
    float spacing;         // d of two drivers, metres for a 1 cm raster
};
Diffraction_Plot_Check CheckDiffractionPlot(float diameterCm, float widthCm, float heightCm, int driverMode,
                                            const Baffle_Driver_Slot (&slots)[Baffle_Driver_Slot_Count]);

// One bin of a Plot: level 10·log10(|p|² + 1e−7) dB, phase in degrees at 57.288 per radian,
// and the coupling of two sources at `spacing` 10·log10(sin x ÷ x + 1), x = 6.284·f·d ÷ 344.
float DiffractionLevelDb(Complex pressure);
float DiffractionPhaseDegrees(Complex pressure);
float CouplingDb(float hz, float spacing);

// Called every few hundred bins and for the last one, with the bin, its frequency and level.
struct Diffraction_Progress {
    void* context;
    void (*Report)(void* context, int bin, float hz, float levelDb);
};

// Writes one Plot's curves from `pressure` (Bin_Axis_Size bins): the level record at slots.spl
// with pens[0], the phase record at slots.phase with pens[1], each made visible and its slot
// advanced; with two drivers also the coupling at slots.coupling with pens[2], advanced; with
// one the coupling record at its slot is hidden and the slot stays.
void StoreDiffractionCurves(float* const* buffers, Diffraction_Curve_Slots& slots, const Complex* pressure,
                            const float* binHz, bool twoDrivers, float spacing, const Diffraction_Pen (&pens)[3],
                            const Diffraction_Progress& progress);

// Clear: every record hidden, the three rings back at 0.
void ClearDiffractionCurves(float* const* buffers, Diffraction_Curve_Slots& slots);

// The plot window's caption while a Plot runs.
void DiffractionProgressTitle(char* text, size_t size, float hz, float levelDb);
constexpr const char* Diffraction_Window_Caption = "Enclosure Diffraction Modeling";
