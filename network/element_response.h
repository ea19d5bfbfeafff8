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
// for. A response beyond the float range keeps its level (NarrowKeepingLevel): above it, its
// larger part stops at the largest float and the other keeps the response's angle, a level of
// 770.6 to 773.6 dB; below it, its larger part is the smallest magnitude the float carries and
// the other 0 (-897.07 dB), never 0 and never more than a shallower cut reads. An answer that
// is not a number (a corner of 0, a parameter that is not a number) is 0 + 0j, so a damaged
// element passes nothing rather than garbage.
Complex EvaluateFilterShape(const Filter_Shape& shape, float f, float& taperLevel);

// Both steps at once: the response of an element with these parameters at f Hz.
Complex FilterResponseOfParams(float f, float* params, float& taperLevel);

// The response of filter element `slot` (0..31) of the Work_Network at f Hz, into `response`,
// with the shared Keele_Taper_Level. Returns 0, or 1 with 1 + 0j for a slot outside 0..31.
int FilterElementResponse(float f, int slot, Complex& response);

// The Bessel low-pass (slopes 0..4, orders 1, 2, 3, 4, 8) or high-pass (slopes 5..9) at f Hz
// for the corner fc, as the filter element works it out; the calibration sections use it too.
Complex_Wide BesselSlopeResponse(int slope, double f, double fc);

// Whether a crossover value worked out directly at the frequency ratio g lost itself where its
// powers of g left the double range: not finite, or exactly 0, at a ratio 1 < |g| < infinity
// (beyond some 1e19 for the 8th order, 1e38 for the 4th). Such a value is worked out again in
// powers of 1/g, which stay below 1; a ratio that is not finite (a corner of 0) is left alone.
bool CrossoverLeftTheDoubleRange(Complex_Wide value, double g);

// A Butterworth value at the frequency ratio g. `direct(ratio, mirrored)` works out the form
// itself (mirrored false) or its mirror, the high-pass of the same order for a low-pass and the
// other way round (mirrored true). With the coefficients the program tables, every denominator
// reads the same from either end (1, 2.6134, 3.4145, 2.6134, 1 and its 6.8429 in the 4th order;
// 1, 5.126, 13.137, ... in the 8th), so the form at g is exactly the conjugate of its mirror at
// 1/g: where the direct form's powers of g leave the double range, the mirror's stay below 1.
template <typename Direct>
Complex_Wide ButterworthOrItsMirror(double g, Direct direct) {
    const Complex_Wide value = direct(g, false);
    if (!CrossoverLeftTheDoubleRange(value, g)) return value;
    const Complex_Wide mirrored = direct(1.0 / g, true);
    return {mirrored.re, -mirrored.im};
}

// A crossover has no zero above 0 Hz: a value of exactly 0 there is a stop band that underflowed
// in double (a corner ratio beyond some 1e40 at the 8th order), and keeps the smallest level like
// any other, at 0°, since its angle went with it. The smallest double narrows to the smallest
// float (NarrowKeepingLevel). Every other value passes unchanged.
Complex_Wide ZeroKeptAtTheSmallestLevel(Complex_Wide value);

// Gains in dB beyond which a parametric or a shelving response is the same in single precision
// for any larger gain; the gain is held there, since 10^(dB/20) of a float gain can leave even
// the double range. The program evaluates frequencies from 0.01 Hz (bin 0) to 3.1 MHz (the last
// bin at 96 kHz and B = 512), and a corner the float holds lies between 1.4e-45 and 3.4e38 Hz,
// so the frequency ratio g = f/Fc (or Fc/f) lies between 4.6e-52 and 2.2e51. For a boost of
// K = 10^(dB/20) and any Q from 0.001 to the largest float, the parametric is at least
// K/Q·min(g, 1/g)/1000: above 1e57 at 3,000 dB. A shelf rises as √K·g (6 dB) or √K·g² (12 dB)
// from its 0 dB side: above 2e47 at 6,000 dB. A cut is the reciprocal of the boost of the
// opposite gain. So at these gains every response lies beyond the largest float (3.4e38) or
// below the smallest (1.4e-45) at every such frequency, and every intermediate of the quotient
// forms below still fits a double (10^300 at most).
constexpr double Parametric_Saturation_Db = 3000.0;
constexpr double Shelving_Saturation_Db = 6000.0;

// 10^(dB/40) of a gain held at those bounds: the factor the parametric and shelving forms are
// built from.
double ParametricGainFactor(double gainDb);
double ShelvingGainFactor(double gainDb);

// The parametric (u + j·a·g)/(u + j·c·g) with u = 1 − g², and the shelf
// level·(1 − k·g² + j·b·g)/(k − g² + j·b·g), as quotients that never form a square or product of
// their parts: for parameters beyond the float range, where the expanded forms that ordinary
// parameters are worked out with would leave the double range.
Complex_Wide ParametricQuotient(double g, double a, double c);
Complex_Wide ShelfQuotient(double g, double level, double k, double b);
