// engine/real_transform.cpp — packing, split and merge around ComplexFft for real signals.
#include "engine/real_transform.h"

#include <cmath>

#include "engine/fft.h"

namespace {

// Split twiddles e^(-i*pi*k/M) for k = 0..M/2, one table per M = 512..16384, built once, by
// BuildTransformTables at start-up (a first use elsewhere builds them just the same).
struct SplitTables {
    Complex storage[2 * Real_Split_Max_Points];  // sum over M of (M/2 + 1) < 2 * max
    const Complex* byM[16] = {};
    SplitTables() {
        int used = 0;
        for (int m = Real_Split_Min_Points; m <= Real_Split_Max_Points; m *= 2) {
            Complex* table = storage + used;
            for (int k = 0; k <= m / 2; ++k) {
                const double angle = -Pi * k / m;
                table[k] = Complex{float(std::cos(angle)), float(std::sin(angle))};
            }
            byM[Log2(m)] = table;
            used += m / 2 + 1;
        }
    }
    static int Log2(int m) {
        int l = 0;
        while ((1 << l) < m) ++l;
        return l;
    }
    const Complex* For(int m) const { return byM[Log2(m)]; }
};

const SplitTables& Tables() {
    static const SplitTables tables;
    return tables;
}

}  // namespace

void RealForwardTransform(float* a, int m, FftArrays fft) {
    ComplexFft(2 * m, -1, a, fft.ip, fft.w);
    Complex* x = reinterpret_cast<Complex*>(a);
    const Complex* w = Tables().For(m);
    const Complex z0 = x[0];
    x[0] = Complex{z0.re + z0.im, 0.0f};
    x[m] = Complex{z0.re - z0.im, 0.0f};
    for (int k = 1; k <= m / 2; ++k) {
        const Complex zk = x[k];
        const Complex zm = x[m - k];
        // even part (zk + conj zm)/2 and odd part -i(zk - conj zm)/2
        const float er = 0.5f * (zk.re + zm.re), ei = 0.5f * (zk.im - zm.im);
        const float orr = 0.5f * (zk.im + zm.im), oi = -0.5f * (zk.re - zm.re);
        const float tr = w[k].re * orr - w[k].im * oi;
        const float ti = w[k].re * oi + w[k].im * orr;
        x[k] = Complex{er + tr, ei + ti};
        x[m - k] = Complex{er - tr, -(ei - ti)};
    }
}

void RealInverseTransform(float* a, int m, FftArrays fft) {
    Complex* x = reinterpret_cast<Complex*>(a);
    const Complex* w = Tables().For(m);
    const float r0 = x[0].re, rm = x[m].re;
    x[0] = Complex{0.5f * (r0 + rm), 0.5f * (r0 - rm)};
    for (int k = 1; k <= m / 2; ++k) {
        const Complex xk = x[k];
        const Complex xm = x[m - k];
        // even part (xk + conj xm)/2, odd part (xk - conj xm)/2 * conj(w^k)
        const float er = 0.5f * (xk.re + xm.re), ei = 0.5f * (xk.im - xm.im);
        const float dr = 0.5f * (xk.re - xm.re), di = 0.5f * (xk.im + xm.im);
        const float orr = dr * w[k].re + di * w[k].im;
        const float oi = di * w[k].re - dr * w[k].im;
        // z[k] = even + i*odd, z[m-k] = conj(even) + i*conj(odd)
        x[k] = Complex{er - oi, ei + orr};
        x[m - k] = Complex{er + oi, -ei + orr};
    }
    ComplexFft(2 * m, +1, a, fft.ip, fft.w);
}

void MirrorHalfSpectrum(Complex* spectrum, int m) {
    for (int k = 1; k < m; ++k)
        spectrum[2 * m - k] = Complex{spectrum[k].re, -spectrum[k].im};
}

void BuildTransformTables(FftArrays fft) {
    if (4 * fft.ip[0] < Largest_Transform_Floats) MakeFftTable(Largest_Transform_Floats / 4, fft.ip, fft.w);
    Tables();
}
