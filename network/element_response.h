// network/element_response.h — the complex response of a filter or voicing element
// (crossover low/high-pass, parametric, shelving and the zero-phase taper kinds).
// Pure: the element's parameters come in as arguments.
#pragma once

#include "platform/dimensions.h"

// The level a narrow taper element reached at its last evaluation inside (Fc, R·Fc]; its
// straight taper above R·Fc starts from here. One value for the whole system, kept between
// calls and compiles.
extern float Keele_Taper_Level;

// Family codes of Element_Params [4].
constexpr int Family_Bessel = 0;
constexpr int Family_Butterworth = 1;
constexpr int Family_Linkwitz = 2;
constexpr int Family_Q_Parametric = 3;
constexpr int Family_Shelving_Minus_6 = 4;
constexpr int Family_Shelving_Minus_12 = 5;
constexpr int Family_Shelving_Plus_6 = 6;
constexpr int Family_Shelving_Plus_12 = 7;
constexpr int Family_Keele_Lp_Wide = 8;
constexpr int Family_Keele_Hp_Narrow = 9;
constexpr int Family_Keele_Lp_Narrow = 10;
constexpr int Family_Keele_Tweeter = 11;

// What an element's parameters reduce to, worked out once so that a solve evaluates only the
// frequency-dependent part at each bin.
struct Filter_Shape {
    int form;        // Filter_Form_* (element_response.cpp)
    int order;       // polynomial order of the crossover forms
    double fc;       // corner, centre or shelf frequency in Hz
    double scale;    // Bessel frequency scale k
    double a, c;     // parametric numerator and denominator bandwidths
    double level;    // A of the parametric and shelving forms
    double b;        // shelving B
    double r;        // taper ratio R (clamped)
    double floor;    // taper floor
};

// Reduces Element_Params (16 floats) to a shape. The taper kinds clamp R and store the clamped
// value back into params[9], as the element's own parameter.
Filter_Shape PrepareFilterShape(float* params);

// The response at f Hz. The narrow taper kinds read and write taperLevel. Always finite: a
// frequency of 0 or less (or not a number) is evaluated at 0.01 Hz, the frequency bin 0 stands
// for, and an answer that still comes out non-finite (a corner of 0, an absurd gain) is 0 + 0j,
// so a damaged element passes nothing rather than garbage.
Complex EvaluateFilterShape(const Filter_Shape& shape, float f, float& taperLevel);

// Both steps at once: the response of an element with these parameters at f Hz.
Complex FilterResponseOfParams(float f, float* params, float& taperLevel);

// The response of filter element `slot` (0..31) of the Work_Network at f Hz, into `response`,
// with the shared Keele_Taper_Level. Returns 0, or 1 with 1 + 0j for a slot outside 0..31.
int FilterElementResponse(float f, int slot, Complex& response);

// The Bessel low-pass (slopes 0..4, orders 1, 2, 3, 4, 8) or high-pass (slopes 5..9) at f Hz
// for the corner fc, as the filter element works it out; the calibration sections use it too.
Complex_Wide BesselSlopeResponse(int slope, double f, double fc);
