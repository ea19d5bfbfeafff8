// shell/complex.h — the system's complex value: a pair of single-precision floats stored
// next to each other, so an array of them is the interleaved layout the FFT works on.
#pragma once

struct Complex {
    float re;
    float im;
};
static_assert(sizeof(Complex) == 8, "Complex is two packed floats");
