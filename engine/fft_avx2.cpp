// engine/fft_avx2.cpp — the vectorised transform for processors with AVX2 and FMA, chosen at
// run time; one 256-bit register holds four complex points.
#pragma GCC target("avx2,fma")

#include <immintrin.h>

#include "engine/fft_fast.h"
#include "engine/fft_kernels.h"

namespace {

struct Avx2Ops {
    using Vec = __m256;
    static inline Vec Load(const float* p) { return _mm256_loadu_ps(p); }
    static inline void Store(float* p, Vec v) { _mm256_storeu_ps(p, v); }
    static inline Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
    static inline Vec Sub(Vec a, Vec b) { return _mm256_sub_ps(a, b); }
    static inline Vec Scale(Vec a, float s) { return _mm256_mul_ps(a, _mm256_set1_ps(s)); }

    // Four factors with their real and their imaginary parts each copied to both floats.
    struct Tw {
        Vec wr;
        Vec wi;
    };
    static inline Tw PrepareTw(const float* tw) {
        Vec w = _mm256_loadu_ps(tw);
        return {_mm256_moveldup_ps(w), _mm256_movehdup_ps(w)};
    }

    // a times the factors, or times their conjugates.
    template <bool Conj>
    static inline Vec MulTw(Vec a, const Tw& w) {
        Vec cross = _mm256_mul_ps(_mm256_permute_ps(a, 0xB1), w.wi);
        return Conj ? _mm256_fmsubadd_ps(a, w.wr, cross) : _mm256_fmaddsub_ps(a, w.wr, cross);
    }

    // a times +i (Plus) or -i.
    template <bool Plus>
    static inline Vec MulI(Vec a) {
        Vec swapped = _mm256_permute_ps(a, 0xB1);
        const Vec sign = Plus ? _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f)
                              : _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
        return _mm256_xor_ps(swapped, sign);
    }

    // Rows of four complex points become columns.
    static inline void Transpose(Vec& v0, Vec& v1, Vec& v2, Vec& v3) {
        __m256d a0 = _mm256_unpacklo_pd(_mm256_castps_pd(v0), _mm256_castps_pd(v1));
        __m256d a1 = _mm256_unpackhi_pd(_mm256_castps_pd(v0), _mm256_castps_pd(v1));
        __m256d a2 = _mm256_unpacklo_pd(_mm256_castps_pd(v2), _mm256_castps_pd(v3));
        __m256d a3 = _mm256_unpackhi_pd(_mm256_castps_pd(v2), _mm256_castps_pd(v3));
        v0 = _mm256_castpd_ps(_mm256_permute2f128_pd(a0, a2, 0x20));
        v1 = _mm256_castpd_ps(_mm256_permute2f128_pd(a1, a3, 0x20));
        v2 = _mm256_castpd_ps(_mm256_permute2f128_pd(a0, a2, 0x31));
        v3 = _mm256_castpd_ps(_mm256_permute2f128_pd(a1, a3, 0x31));
    }
};

}  // namespace

void FastFftAvx2(int n, int isgn, float* a, const float* tables) {
    if (isgn >= 0)
        FastFft<Avx2Ops, true>::Run(a, n, tables);
    else
        FastFft<Avx2Ops, false>::Run(a, n, tables);
}
