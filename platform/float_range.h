// platform/float_range.h — values worked out in double and stored in the records' floats. Pure.
//
// A level turned linear, a magnitude squared, a reciprocal or a gain can leave the float range
// although every input was a finite float; stored as it is, it would become infinite and then
// NaN in whatever uses it next. Narrowed through here, it stops at the largest float instead,
// which is what a file or a curve can carry. NaN is not a magnitude and passes unchanged.
#pragma once

#include <cfloat>

inline float ClampToFloat(double value) {
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}
