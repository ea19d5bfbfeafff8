// platform/float_range.h — values worked out in double and stored in the records' floats. Pure.
//
// A level turned linear, a magnitude squared, a reciprocal or a gain can leave the float range
// although every input was a finite float; stored as it is, it would become infinite and then
// NaN in whatever uses it next. Narrowed through here, it stops at the largest float instead,
// which is what a file or a curve can carry. NaN is not a magnitude and passes unchanged.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/dimensions.h"

inline float ClampToFloat(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

inline Complex ClampToFloat(Complex_Wide value) { return {ClampToFloat(value.re), ClampToFloat(value.im)}; }

// An intermediate that a definition rounds to single precision, rounded so, unless the rounding
// would leave the float's normal range: a value beyond the largest float, or a non-zero one that
// would round below the smallest normal float (to a subnormal, which keeps fewer digits the
// smaller it is, down to none at 0), is kept in double, so that what follows works with it
// rather than with infinity, nothing, or a factor off by up to a half. Every value the rounding
// keeps finite and normal is rounded as before.
inline double RoundedToFloatInRange(double value) {
    const float rounded = static_cast<float>(value);
    if (!std::isfinite(rounded) || (std::fabs(rounded) < FLT_MIN && value != 0.0)) return value;
    return rounded;
}

// A complex value worked out in double, narrowed to single precision without losing its level. One
// beyond the float range keeps its angle, its larger part stopping at the largest float, so that
// it reads 770.6 to 773.6 dB (where double itself ran out, each infinite part stops there and a
// finite one becomes 0); a non-zero one whose parts would both round to 0 keeps the smallest
// magnitude the float carries as its larger part, the other part 0 (with their signs): the lowest
// level a non-zero pair of floats has, so that a value too small for the float never reads more
// than one the float still carries (both parts at the smallest would read 3 dB more, as a
// shallower value's own rounding may). Every other value, not-a-number included, narrows as a cast
// does.
inline Complex NarrowKeepingLevel(Complex_Wide value) {
    const Complex narrowed{static_cast<float>(value.re), static_cast<float>(value.im)};
    if (std::isnan(value.re) || std::isnan(value.im)) return narrowed;
    const double larger = std::max(std::fabs(value.re), std::fabs(value.im));
    if (std::isinf(larger)) {
        const auto part = [](double v) { return std::isinf(v) ? std::copysign(double(FLT_MAX), v) : 0.0; };
        return {ClampToFloat(part(value.re)), ClampToFloat(part(value.im))};
    }
    if (!std::isfinite(narrowed.re) || !std::isfinite(narrowed.im)) {
        const double scale = FLT_MAX / larger;
        return {ClampToFloat(value.re * scale), ClampToFloat(value.im * scale)};
    }
    if (narrowed.re == 0.0f && narrowed.im == 0.0f && larger > 0.0) {
        const float smallest = std::numeric_limits<float>::denorm_min();
        if (std::fabs(value.re) >= std::fabs(value.im)) return {std::copysign(smallest, narrowed.re), narrowed.im};
        return {narrowed.re, std::copysign(smallest, narrowed.im)};
    }
    return narrowed;
}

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
