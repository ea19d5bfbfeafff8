// measure/calibration.h — microphone and preamplifier calibration curves: the chain of five
// analogue filter sections a curve can be synthesised from, the curve built from it, and how
// a measured point is divided by a calibration point. Pure: no <windows.h>.
#pragma once

#include <cstdint>

#include "driverdata/driver_record.h"   // Cal_Pair

constexpr int Cal_Section_Count = 5;    // section 0 "High-Pass Section", 1..4 "Low-Pass Section n"
constexpr int Cal_Type_Count = 9;
constexpr int Cal_Slope_Count = 10;

// Filter types, by their index in the type list.
enum Cal_Filter_Type : int32_t {
    Cal_Bessel = 0,
    Cal_Butterworth = 1,
    Cal_Linkwitz = 2,
    Cal_Q_Parametric = 3,
    Cal_Shelving_Minus_6 = 4,
    Cal_Shelving_Minus_12 = 5,
    Cal_Shelving_Plus_6 = 6,
    Cal_Shelving_Plus_12 = 7,
    Cal_By_Pass = 8,
};

// Slopes 0..4 are low-passes of order 1, 2, 3, 4, 8; slopes 5..9 the high-passes of the same orders.
struct Cal_Section {
    int32_t type;     // 0..8
    int32_t slope;    // 0..9
    float cutoff;     // Hz
    float q;          // Q-Parametric
    float gain;       // dB, Q-Parametric and shelving
};

struct Calibration_Settings {
    Cal_Section sections[Cal_Section_Count];
    int32_t invert;   // 1: "Invert Response"
};
static_assert(sizeof(Cal_Section) == 20);
static_assert(sizeof(Calibration_Settings) == 104);

// What the calibration dialog edits; lives as long as the program, never saved.
extern Calibration_Settings Cal_Settings;
// The values the program starts with.
Calibration_Settings DefaultCalSettings();

struct Cal_Response {
    float re;
    float im;
};

// One section at f Hz with an explicit Q and gain, as a single-precision pair. A type and
// slope no rule covers, By-Pass, and a cut-off that is not a positive finite number give
// (1, 0). A response beyond the float range keeps its level (NarrowKeepingLevel): above it,
// its larger part stops at the largest float and the other keeps the response's angle, a level
// of 770.6 to 773.6 dB; below it, its larger part is the smallest magnitude the float carries
// and the other 0 (-897.07 dB), never 0 (at any f but 0 Hz) and never more than a shallower cut
// reads. Gains beyond Parametric_Saturation_Db and Shelving_Saturation_Db
// (network/element_response.h) count as those, which already saturate.
Cal_Response FilterSectionResponse(float f, int type, int slope, float cutoff, float q, float gain);
// The same with the Q and gain of `section` (0..4) of Cal_Settings.
Cal_Response CalcFilterSectionResponse(float f, int type, int slope, float cutoff, int section);

// Whether the dialog refuses a Linkwitz section of this slope (an odd order).
bool LinkwitzSlopeRefused(int type, int slope);

// The level floor of a synthesised curve.
constexpr double Mike_Cal_Epsilon = 1e-10;
constexpr double Preamp_Cal_Epsilon = 1e-13;

// The chain's {dB, degrees} at every frequency of binHz[0 .. count-1] into out: the product of
// the five sections (each rounded to single precision, the product in double), inverted when
// the settings say so, level 10·log10(|H|² + epsilon), phase by 57.288. The inverse has no
// floor of its own: a chain of -700 dB inverts to +700 dB. Where |H|² leaves the double range,
// above or below, the level comes from the exponent of H. A chain of exactly 0 (only a
// high-pass at 0 Hz, which no bin holds) reads the floor, inverted or not.
void BuildCalibrationCurve(const Calibration_Settings& settings, const float* binHz, int count, double epsilon,
                           Cal_Pair* out);

// A measured point (db, degrees) divided by a calibration point: both become the quotient's
// level 10·log10(|q|² + 1e-16) and phase.
void DivideByCalibration(float& db, float& degrees, Cal_Pair calibration);

// The calibration value at f Hz from a curve given per bin of binHz (ascending, `count`
// entries): linear between the two neighbouring bins, the end values beyond them.
Cal_Pair CalibrationAtFrequency(const Cal_Pair* curve, const float* binHz, int count, float f);
