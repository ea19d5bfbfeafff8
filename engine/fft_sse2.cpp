// engine/fft_sse2.cpp — the vectorised transform on the SSE2 every x86-64 processor has; a pair
// of 128-bit registers holds four complex points.
#include <emmintrin.h>

#include "engine/fft_fast.h"
#include "engine/fft_kernels.h"

namespace {

// Supplies the four-point vector operations that FastFft is written over, each worked as two
// halves, lo and hi. Twiddles go through PrepareTw once and are then applied by MulTw, which hands
// each half to Mul2; only Transpose moves points between halves. FastFftSse2 turns the sign
// argument into a template argument, so the butterflies hold no run-time test of the direction.
struct Sse2Ops {
    struct Vec {
        __m128 lo;   // points 0 and 1
        __m128 hi;   // points 2 and 3
    };
    static inline Vec Load(const float* p) { return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4)}; }
    static inline void Store(float* p, Vec v) {
        _mm_storeu_ps(p, v.lo);
        _mm_storeu_ps(p + 4, v.hi);
    }
    static inline Vec Add(Vec a, Vec b) { return {_mm_add_ps(a.lo, b.lo), _mm_add_ps(a.hi, b.hi)}; }
    static inline Vec Sub(Vec a, Vec b) { return {_mm_sub_ps(a.lo, b.lo), _mm_sub_ps(a.hi, b.hi)}; }
    static inline Vec Scale(Vec a, float s) {
        __m128 f = _mm_set1_ps(s);
        return {_mm_mul_ps(a.lo, f), _mm_mul_ps(a.hi, f)};
    }

    static inline __m128 Swap(__m128 a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)); }

    // Four factors with their real and their imaginary parts each copied to both floats.
    struct Tw {
        Vec wr;
        Vec wi;
    };
    static inline Tw PrepareTw(const float* tw) {
        __m128 lo = _mm_loadu_ps(tw), hi = _mm_loadu_ps(tw + 4);
        // Factors 1+2i and 3+4i in lo give wr = (1, 1, 3, 3) and wi = (2, 2, 4, 4), so Mul2 needs
        // no shuffle of the factors.
        return {{_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 2, 0, 0)), _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 2, 0, 0))},
                {_mm_shuffle_ps(lo, lo, _MM_SHUFFLE(3, 3, 1, 1)), _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(3, 3, 1, 1))}};
    }

    // Plain product: (ar wr - ai wi, ai wr + ar wi); conjugate: the cross terms change sign.
    template <bool Conj>
    static inline __m128 Mul2(__m128 a, __m128 wr, __m128 wi) {
        // XOR with -0.0f flips the sign bit alone. For a = 1+2i and w = 3+4i the two products are
        // (3, 6) and (8, 4): plain gives (-5, 10), conjugate (11, 2).
        const __m128 sign = Conj ? _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f) : _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f);
        return _mm_add_ps(_mm_mul_ps(a, wr), _mm_xor_ps(_mm_mul_ps(Swap(a), wi), sign));
    }

    template <bool Conj>
    static inline Vec MulTw(Vec a, const Tw& w) {
        return {Mul2<Conj>(a.lo, w.wr.lo, w.wi.lo), Mul2<Conj>(a.hi, w.wr.hi, w.wi.hi)};
    }

    template <bool Plus>
    static inline Vec MulI(Vec a) {
        // The swap turns (1, 2) into (2, 1); negating the real float then gives +i times the
        // point, (-2, 1), and negating the imaginary one gives -i times, (2, -1).
        const __m128 sign = Plus ? _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f) : _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f);
        return {_mm_xor_ps(Swap(a.lo), sign), _mm_xor_ps(Swap(a.hi), sign)};
    }

    // A complex point is 64 bits wide, so it travels whole as one double; the casts and unpacks do
    // no arithmetic on it.
    static inline __m128 Low(__m128 x, __m128 y) {
        return _mm_castpd_ps(_mm_unpacklo_pd(_mm_castps_pd(x), _mm_castps_pd(y)));
    }
    static inline __m128 High(__m128 x, __m128 y) {
        return _mm_castpd_ps(_mm_unpackhi_pd(_mm_castps_pd(x), _mm_castps_pd(y)));
    }

    static inline void Transpose(Vec& v0, Vec& v1, Vec& v2, Vec& v3) {
        // Every result takes one point from each input, so the inputs may be overwritten only
        // after all four temporaries exist.
        Vec t0 = {Low(v0.lo, v1.lo), Low(v2.lo, v3.lo)};
        Vec t1 = {High(v0.lo, v1.lo), High(v2.lo, v3.lo)};
        Vec t2 = {Low(v0.hi, v1.hi), Low(v2.hi, v3.hi)};
        Vec t3 = {High(v0.hi, v1.hi), High(v2.hi, v3.hi)};
        v0 = t0;
        v1 = t1;
        v2 = t2;
        v3 = t3;
    }
};

}  // namespace

void FastFftSse2(int n, int isgn, float* a, const float* tables) {
    if (isgn >= 0)
        FastFft<Sse2Ops, true>::Run(a, n, tables);
    else
        FastFft<Sse2Ops, false>::Run(a, n, tables);
}
