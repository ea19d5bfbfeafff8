// measure/calibration.cpp — the five-section analogue chain of a synthesised calibration curve.
// The Butterworth and shelving forms are written out as the program has always tabled them
// (1.414, 3.4145, 6.8429, ...), so curves built here match the ones users already have.
#include "measure/calibration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>

#include "network/element_response.h"
#include "platform/float_range.h"

Calibration_Settings Cal_Settings = DefaultCalSettings();

Calibration_Settings DefaultCalSettings() {
    return Calibration_Settings{{{Cal_Butterworth, 5, 10.0f, 20.0f, -10.0f},
                                 {Cal_Butterworth, 3, 20000.0f, 20.0f, -10.0f},
                                 {Cal_Q_Parametric, 2, 15000.0f, 10.0f, 10.0f},
                                 {Cal_Q_Parametric, 1, 20000.0f, 10.0f, 14.0f},
                                 {Cal_Q_Parametric, 4, 30000.0f, 7.0f, 13.0f}},
                                0};
}

namespace {

using Wide = std::complex<double>;

constexpr double Degrees_Per_Radian_Used = 57.288;
constexpr double Radians_Per_Degree_Used = 0.01745566261695294;

Wide FromComplex(Complex_Wide h) { return {h.re, h.im}; }

Wide Bessel(double f, int slope, double cutoff) { return FromComplex(BesselSlopeResponse(slope, f, cutoff)); }

Wide ButterworthDirect(double x, int slope) {
    const double x2 = x * x, x3 = x2 * x, x4 = x2 * x2;
    const double n4 = x4 - 3.4145 * x2 + 1.0;
    const double n8 = x4 * x4 - 13.137 * x4 * x2 + 25.688 * x4 - 13.137 * x2 + 1.0;
    const double p8 = 5.126 - 21.846 * x2 + 21.846 * x4 - 5.126 * x4 * x2;
    const double d1 = 1.0 + x2;
    const double d2 = (1.0 - x2) * (1.0 - x2) + 2.0 * x2;
    const double d3 = (1.0 - 2.0 * x2) * (1.0 - 2.0 * x2) + (2.0 * x - x3) * (2.0 * x - x3);
    const double d4 = n4 * n4 + 6.8429 * x2 * (1.0 - x2) * (1.0 - x2);
    const double d8 = n8 * n8 + x2 * p8 * p8;
    switch (slope) {
    case 0: return {1.0 / d1, -x / d1};
    case 1: return {(1.0 - x2) / d2, -1.414 * x / d2};
    case 2: return {(1.0 - 2.0 * x2) / d3, -x * (2.0 - x2) / d3};
    case 3: return {n4 / d4, -2.6134 * x * (1.0 - x2) / d4};
    case 4: return {n8 / d8, -x * p8 / d8};
    case 5: return {x2 / d1, x / d1};
    case 6: return {-x2 * (1.0 - x2) / d2, 1.414 * x3 / d2};
    case 7: return {-x4 * (2.0 - x2) / d3, -x3 * (1.0 - 2.0 * x2) / d3};
    case 8: return {x4 * n4 / d4, -2.6134 * x4 * x * (1.0 - x2) / d4};
    default: return {x4 * x4 * n8 / d8, -x4 * x4 * x * p8 / d8};
    }
}

// Slope s + 5 (mod 10) is the mirror of slope s: the high-pass of the same order for a low-pass.
Wide Butterworth(double x, int slope) {
    return FromComplex(ButterworthOrItsMirror(x, [slope](double ratio, bool mirrored) {
        const Wide h = ButterworthDirect(ratio, mirrored ? (slope + 5) % Cal_Slope_Count : slope);
        return Complex_Wide{h.real(), h.imag()};
    }));
}

// The Butterworth slope a Linkwitz slope squares; -1 for the odd orders.
int LinkwitzBase(int slope) {
    constexpr int base[Cal_Slope_Count] = {-1, 0, -1, 1, 3, -1, 5, -1, 6, 8};
    return base[slope];
}

// The intermediates the sections have always rounded to single precision are rounded so unless
// that takes them out of the float's normal range (RoundedToFloatInRange); then they stay in
// double, and one beyond the largest float is worked out as a quotient that keeps it in the
// double range too.
Wide QParametric(double x, double q, double gain) {
    if (static_cast<float>(q) <= 0.001f) return 1.0;   // a typed 0.001 counts as at the limit
    const double k = ParametricGainFactor(gain);
    const double qe = gain >= 0.0 ? q / k : k * q;
    const double a = RoundedToFloatInRange(k / qe);
    const double b = RoundedToFloatInRange(1.0 / (k * qe));
    if (std::max(a, b) > FLT_MAX) return FromComplex(ParametricQuotient(x, a, b));
    const double x2 = x * x, m = 1.0 - x2;
    const double d = m * m + x2 * b * b;
    return {(m * m + x2 * a * b) / d, (a * x * m - b * x * m) / d};
}

Wide Shelving(double f, int type, double cutoff, double gain) {
    const double kp = ShelvingGainFactor(gain);
    const double k = RoundedToFloatInRange(kp);
    const double sPrime = type == Cal_Shelving_Minus_6 || type == Cal_Shelving_Plus_6 ? 1.0 : 0.0;
    const double g = RoundedToFloatInRange(std::sqrt(k) * std::sqrt((1.0 / k + k) * sPrime + 2.0));
    const bool high = type == Cal_Shelving_Minus_6 || type == Cal_Shelving_Minus_12;
    const double u = high ? f / cutoff : cutoff / f;
    const double sigma = high ? 1.0 : -1.0;
    if (std::max(k, g) > FLT_MAX) {
        const Complex_Wide h = ShelfQuotient(u, kp, k, g);
        return {h.re, sigma * h.im};
    }
    const double u2 = u * u;
    const double d = (k - u2) * (k - u2) + u2 * g * g;
    return {kp * ((k - u2) * (1.0 - k * u2) + u2 * g * g) / d, sigma * kp * g * u * ((k - u2) - (1.0 - k * u2)) / d};
}

Wide SectionWide(double f, int type, int slope, double cutoff, double q, double gain) {
    const bool slopeKnown = slope >= 0 && slope < Cal_Slope_Count;
    switch (type) {
    case Cal_Bessel: return slopeKnown ? Bessel(f, slope, cutoff) : 1.0;
    case Cal_Butterworth: return slopeKnown ? Butterworth(f / cutoff, slope) : 1.0;
    case Cal_Linkwitz: {
        if (!slopeKnown || LinkwitzBase(slope) < 0) return 1.0;
        const Wide b = Butterworth(f / cutoff, LinkwitzBase(slope));
        return {b.real() * b.real() - b.imag() * b.imag(), 2.0 * b.real() * b.imag()};
    }
    case Cal_Q_Parametric: return QParametric(f / cutoff, q, gain);
    case Cal_Shelving_Minus_6:
    case Cal_Shelving_Minus_12:
    case Cal_Shelving_Plus_6:
    case Cal_Shelving_Plus_12: return Shelving(f, type, cutoff, gain);
    default: return 1.0;
    }
}

}  // namespace

// A cut-off of 0 or less (or not a number) would divide by zero for every frequency, and the
// infinity would reach every SPL calculated afterwards: such a section passes everything.
Cal_Response FilterSectionResponse(float f, int type, int slope, float cutoff, float q, float gain) {
    if (!(cutoff > 0.0f) || !std::isfinite(cutoff)) return {1.0f, 0.0f};
    const Wide h = SectionWide(f, type, slope, cutoff, std::isfinite(q) ? q : 0.0f, std::isfinite(gain) ? gain : 0.0f);
    // Every form is a number at any f above 0 Hz; at 0 Hz, which no bin holds, a ratio of
    // cut-off to f is infinite and some are not: such a section passes everything.
    if (std::isnan(h.real()) || std::isnan(h.imag())) return {1.0f, 0.0f};
    // An exact 0 away from 0 Hz (bin 0 stands for 0.01 Hz) is a crossover's stop band that
    // underflowed; at 0 Hz itself a high-pass is truly 0.
    const Complex_Wide wide{h.real(), h.imag()};
    const Complex r = NarrowKeepingLevel(f != 0.0f ? ZeroKeptAtTheSmallestLevel(wide) : wide);
    return {r.re, r.im};
}

Cal_Response CalcFilterSectionResponse(float f, int type, int slope, float cutoff, int section) {
    const Cal_Section& s = Cal_Settings.sections[std::clamp(section, 0, Cal_Section_Count - 1)];
    return FilterSectionResponse(f, type, slope, cutoff, s.q, s.gain);
}

bool LinkwitzSlopeRefused(int type, int slope) {
    return type == Cal_Linkwitz && (slope == 0 || slope == 2 || slope == 5 || slope == 7);
}

namespace {

// The level and phase of a chain h, not 0, whose |h|² leaves the double range, above or below.
// Five sections within the float range keep h itself well within it, so h is taken apart as
// m·2^e, exactly, with |m| about 1: the level is that of m plus e octaves of 6.02 dB, and m has
// the angle of h. The inverse is conj(m)/|m|²·2^-e: the opposite level and angle. A level so far
// below 0 dB shows as the floor epsilon.
Cal_Pair LevelOfChainBeyondDouble(Wide h, bool invert, double epsilon) {
    const int e = std::ilogb(std::max(std::fabs(h.real()), std::fabs(h.imag())));
    Wide m(std::ldexp(h.real(), -e), std::ldexp(h.imag(), -e));
    double db = 10.0 * std::log10(std::norm(m)) + 20.0 * std::log10(2.0) * e;
    if (invert) {
        m = Wide(m.real() / std::norm(m), -m.imag() / std::norm(m));
        db = -db;
    }
    if (db < 0.0) db = 10.0 * std::log10(std::pow(10.0, 0.1 * db) + epsilon);
    const double re = m.real() == 0.0 ? 1e-6 : m.real();
    return {static_cast<float>(db), static_cast<float>(std::atan2(m.imag(), re) * Degrees_Per_Radian_Used)};
}

}  // namespace

void BuildCalibrationCurve(const Calibration_Settings& settings, const float* binHz, int count, double epsilon,
                           Cal_Pair* out) {
    for (int k = 0; k < count; ++k) {
        Wide h = 1.0;
        for (const Cal_Section& s : settings.sections) {
            const Cal_Response r = FilterSectionResponse(binHz[k], s.type, s.slope, s.cutoff, s.q, s.gain);
            h *= Wide(r.re, r.im);
        }
        const double power = std::norm(h);
        if (!std::isfinite(power) || (power < DBL_MIN && h != 0.0)) {
            out[k] = LevelOfChainBeyondDouble(h, settings.invert == 1, epsilon);
            continue;
        }
        // A chain of exactly 0 has no inverse; it reads the floor either way. Every section is
        // non-zero away from 0 Hz, so the program's bins never meet one.
        if (settings.invert == 1 && power > 0.0) h = Wide(h.real() / power, -h.imag() / power);
        const double re = h.real() == 0.0 ? 1e-6 : h.real();
        out[k].db = static_cast<float>(10.0 * std::log10(std::norm(h) + epsilon));
        out[k].degrees = static_cast<float>(std::atan2(h.imag(), re) * Degrees_Per_Radian_Used);
    }
}

void DivideByCalibration(float& db, float& degrees, Cal_Pair calibration) {
    const Wide inverse = std::polar(std::pow(10.0, -0.05 * calibration.db), -calibration.degrees * Radians_Per_Degree_Used);
    const Wide measured = std::polar(std::pow(10.0, 0.05 * db), degrees * Radians_Per_Degree_Used);
    Wide q = inverse * measured;
    const double power = std::norm(q);
    if (!std::isfinite(power) || std::abs(inverse) == 0.0 || std::abs(measured) == 0.0) {
        // A level far outside the double range as a magnitude, or a quotient whose square is:
        // the quotient's level is the difference of the two, its angle the difference of the
        // angles.
        const double level = static_cast<double>(db) - calibration.db;
        const double angle = (static_cast<double>(degrees) - calibration.degrees) * Radians_Per_Degree_Used;
        const double clamped = std::clamp(level, -300.0, 300.0);
        const double held = 10.0 * std::log10(std::pow(10.0, 0.1 * clamped) + 1e-16);
        db = static_cast<float>(level > 300.0 ? std::min(level, 3.0e38) : held);
        q = std::polar(1.0, angle);
    } else {
        db = static_cast<float>(10.0 * std::log10(power + 1e-16));
    }
    const double re = q.real() == 0.0 ? 1e-12 : q.real();
    degrees = static_cast<float>(std::atan2(q.imag(), re) * Degrees_Per_Radian_Used);
}

namespace {

// a + t·(b - a) for t in [0, 1]: the step of two values near the float limits of opposite sign
// leaves the float range, and is then taken in double.
float Between(float a, float b, double t) {
    const float step = b - a;
    return static_cast<float>(a + t * (std::isfinite(step) ? step : static_cast<double>(b) - a));
}

}  // namespace

Cal_Pair CalibrationAtFrequency(const Cal_Pair* curve, const float* binHz, int count, float f) {
    if (count <= 0) return {0.0f, 0.0f};
    if (!(f > binHz[0])) return curve[0];
    if (f >= binHz[count - 1]) return curve[count - 1];
    const int hi = static_cast<int>(std::upper_bound(binHz, binHz + count, f) - binHz);   // binHz[hi-1] <= f < binHz[hi]
    const int lo = hi - 1;
    const double t = (static_cast<double>(f) - binHz[lo]) / (static_cast<double>(binHz[hi]) - binHz[lo]);
    return {Between(curve[lo].db, curve[hi].db, t), Between(curve[lo].degrees, curve[hi].degrees, t)};
}
