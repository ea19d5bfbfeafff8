// platform/float_range.h — values worked out in double and stored in the records' floats. Pure.
//
// A level turned linear, a magnitude squared, a reciprocal or a gain can leave the float range
// although every input was a finite float; stored as it is, it would become infinite and then
// NaN in whatever uses it next. Narrowed through here, it stops at the largest float instead,
// which is what a file or a curve can carry. NaN is not a magnitude and passes unchanged.
#pragma once

#include <cfloat>
#include <cmath>

#include "platform/dimensions.h"

inline float ClampToFloat(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

inline Complex ClampToFloat(Complex_Wide value) { return {ClampToFloat(value.re), ClampToFloat(value.im)}; }

// a·b as single precision has it. Where that overflows although both factors are finite (a
// huge gain, correction or driver), the product is worked out wide and stops at the largest
// float: a huge value stays huge instead of becoming infinite.
inline Complex ProductInFloatRange(Complex a, Complex b) {
    const Complex p = a * b;
    if (std::isfinite(p.re) && std::isfinite(p.im)) return p;
    return ClampToFloat(Widen(a) * Widen(b));
}

// The smallest e ≥ 0 for which bound / 2^e ≤ limit: values scaled down by 2^e, which is exact,
// keep a sum that `bound` bounds within `limit`.
inline int ExponentToFit(double bound, double limit) {
    int exponent = 0;
    while (bound > std::ldexp(limit, exponent)) ++exponent;
    return exponent;
}
