// engine/real_transform.cpp — packing, split and merge around ComplexFft for real signals.
#include "engine/real_transform.h"

#include <cmath>
#include <cstring>

#include <emmintrin.h>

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

namespace {

// Four complex values from two loads, as real and imaginary vectors: points k..k+3 in lane
// order, or (Reversed) points k+3..k, so that lane j pairs point k+j with point M-k-j.
struct Quad {
    __m128 re, im;
};
inline Quad LoadQuad(const float* p) {
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
    return {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}
inline Quad LoadQuadReversed(const float* p) {
    const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4);
    return {_mm_shuffle_ps(b, a, _MM_SHUFFLE(0, 2, 0, 2)), _mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 3, 1, 3))};
}
inline __m128 Reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
inline void StoreQuad(float* p, Quad q) {
    _mm_storeu_ps(p, _mm_unpacklo_ps(q.re, q.im));
    _mm_storeu_ps(p + 4, _mm_unpackhi_ps(q.re, q.im));
}
inline void StoreQuadReversed(float* p, Quad q) { StoreQuad(p, Quad{Reversed(q.re), Reversed(q.im)}); }

// The two quads of one step of the split or the merge, points k.. and M-k.. of `a`, and the
// twiddles of k..k+3.
struct QuadStep {
    Quad k, m, w;
};
inline QuadStep LoadQuadStep(const float* a, int m, int k, const Complex* w) {
    return {LoadQuad(a + 2 * k), LoadQuadReversed(a + 2 * (m - k - 3)), LoadQuad(reinterpret_cast<const float*>(w + k))};
}

const __m128 Half = _mm_set1_ps(0.5f);
const __m128 MinusHalf = _mm_set1_ps(-0.5f);
const __m128 SignBit = _mm_set1_ps(-0.0f);

}  // namespace

void BlockSpectrumSplit(const float* samples, int stride, float* spectrum, int b, FftArrays fft) {
    const int m = b;
    float* z = spectrum + 2 * m;  // the packed transform of M points
    if (stride == 1) {
        std::memcpy(z, samples, sizeof(float) * b);
    } else if (stride == 2) {
        // The producers' {sample, 0} pairs: the even floats, four at a time (B is a multiple of 4).
        for (int j = 0; j < b; j += 4) {
            const __m128 lo = _mm_loadu_ps(samples + 2 * j), hi = _mm_loadu_ps(samples + 2 * j + 4);
            _mm_storeu_ps(z + j, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        }
    } else {
        for (int j = 0; j < b; ++j) z[j] = samples[size_t(j) * stride];
    }
    std::memset(z + b, 0, sizeof(float) * b);
    ComplexFft(2 * m, -1, z, fft.ip, fft.w);

    // The split of RealForwardTransform, the same arithmetic, written into the planes.
    const Complex* w = Tables().For(m);
    float* re = spectrum;
    float* im = spectrum + m;
    re[0] = z[0] + z[1];
    re[m] = z[0] - z[1];
    int k = 1;
    for (; k + 3 < m / 2; k += 4) {
        const auto [zk, zm, wk] = LoadQuadStep(z, m, k, w);
        const __m128 er = _mm_mul_ps(Half, _mm_add_ps(zk.re, zm.re));
        const __m128 ei = _mm_mul_ps(Half, _mm_sub_ps(zk.im, zm.im));
        const __m128 orr = _mm_mul_ps(Half, _mm_add_ps(zk.im, zm.im));
        const __m128 oi = _mm_mul_ps(MinusHalf, _mm_sub_ps(zk.re, zm.re));
        const __m128 tr = _mm_sub_ps(_mm_mul_ps(wk.re, orr), _mm_mul_ps(wk.im, oi));
        const __m128 ti = _mm_add_ps(_mm_mul_ps(wk.re, oi), _mm_mul_ps(wk.im, orr));
        _mm_storeu_ps(re + k, _mm_add_ps(er, tr));
        _mm_storeu_ps(im + k, _mm_add_ps(ei, ti));
        _mm_storeu_ps(re + m - k - 3, Reversed(_mm_sub_ps(er, tr)));
        _mm_storeu_ps(im + m - k - 3, Reversed(_mm_xor_ps(_mm_sub_ps(ei, ti), SignBit)));
    }
    for (; k <= m / 2; ++k) {
        const Complex zk{z[2 * k], z[2 * k + 1]};
        const Complex zm{z[2 * (m - k)], z[2 * (m - k) + 1]};
        const float er = 0.5f * (zk.re + zm.re), ei = 0.5f * (zk.im - zm.im);
        const float orr = 0.5f * (zk.im + zm.im), oi = -0.5f * (zk.re - zm.re);
        const float tr = w[k].re * orr - w[k].im * oi;
        const float ti = w[k].re * oi + w[k].im * orr;
        // At k = M/2 both halves are the same bin; the second write stands, as in place.
        re[k] = er + tr;
        im[k] = ei + ti;
        re[m - k] = er - tr;
        im[m - k] = -(ei - ti);
    }
}

void RealInverseTransform(float* a, int m, FftArrays fft) {
    Complex* x = reinterpret_cast<Complex*>(a);
    const Complex* w = Tables().For(m);
    const float r0 = x[0].re, rm = x[m].re;
    x[0] = Complex{0.5f * (r0 + rm), 0.5f * (r0 - rm)};
    int k = 1;
    // Four pairs at a time while the two quads of a step stay apart; the rest below.
    for (; k + 3 < m - k - 3; k += 4) {
        const auto [xk, xm, wk] = LoadQuadStep(a, m, k, w);
        const __m128 er = _mm_mul_ps(Half, _mm_add_ps(xk.re, xm.re));
        const __m128 ei = _mm_mul_ps(Half, _mm_sub_ps(xk.im, xm.im));
        const __m128 dr = _mm_mul_ps(Half, _mm_sub_ps(xk.re, xm.re));
        const __m128 di = _mm_mul_ps(Half, _mm_add_ps(xk.im, xm.im));
        const __m128 orr = _mm_add_ps(_mm_mul_ps(dr, wk.re), _mm_mul_ps(di, wk.im));
        const __m128 oi = _mm_sub_ps(_mm_mul_ps(di, wk.re), _mm_mul_ps(dr, wk.im));
        StoreQuad(a + 2 * k, Quad{_mm_sub_ps(er, oi), _mm_add_ps(ei, orr)});
        StoreQuadReversed(a + 2 * (m - k - 3), Quad{_mm_add_ps(er, oi), _mm_add_ps(_mm_xor_ps(ei, SignBit), orr)});
    }
    for (; k <= m / 2; ++k) {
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
