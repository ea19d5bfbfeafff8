// engine/convolution_mac_avx2.cpp — the banks' multiply-accumulate with AVX2 and FMA, four
// bins per register; chosen at run time when the processor has both (engine/convolution_bank.cpp).
#pragma GCC target("avx2,fma")

#include <immintrin.h>

#include "engine/convolution_mac.h"

namespace {

// Four bins' running sums, real and imaginary parts apart.
struct Sums {
    __m256d re, im;
};

// The float products are exact in double, so each fused step is the plain addition (or
// subtraction) of one product, in the order the sum is defined.
inline Sums AddProducts(Sums s, const SpectrumPlanes& x, const SpectrumPlanes& h, int k) {
    const __m256d xr = _mm256_cvtps_pd(_mm_loadu_ps(x.re + k));
    const __m256d xi = _mm256_cvtps_pd(_mm_loadu_ps(x.im + k));
    const __m256d hr = _mm256_cvtps_pd(_mm_loadu_ps(h.re + k));
    const __m256d hi = _mm256_cvtps_pd(_mm_loadu_ps(h.im + k));
    s.re = _mm256_fnmadd_pd(xi, hi, _mm256_fmadd_pd(xr, hr, s.re));
    s.im = _mm256_fmadd_pd(xi, hr, _mm256_fmadd_pd(xr, hi, s.im));
    return s;
}

// Rounds four bins once and stores them interleaved.
inline void StoreBins(float* y, Sums s) {
    const __m128 re = _mm256_cvtpd_ps(s.re), im = _mm256_cvtpd_ps(s.im);
    _mm_storeu_ps(y, _mm_unpacklo_ps(re, im));
    _mm_storeu_ps(y + 4, _mm_unpackhi_ps(re, im));
}

}  // namespace

int MultiplyAccumulateAvx2(const SpectrumPlanes x[8], const SpectrumPlanes h[8], float* y, int bins) {
    // Sixteen bins at a time: eight independent sums keep the FMA units busy while each sum
    // waits for its own previous step.
    int k = 0;
    for (; k + 16 <= bins; k += 16) {
        const __m256d zero = _mm256_setzero_pd();
        Sums a0{zero, zero}, a1 = a0, a2 = a0, a3 = a0;
        for (int p = 0; p < 8; ++p) {
            a0 = AddProducts(a0, x[p], h[p], k);
            a1 = AddProducts(a1, x[p], h[p], k + 4);
            a2 = AddProducts(a2, x[p], h[p], k + 8);
            a3 = AddProducts(a3, x[p], h[p], k + 12);
        }
        StoreBins(y + 2 * k, a0);
        StoreBins(y + 2 * k + 8, a1);
        StoreBins(y + 2 * k + 16, a2);
        StoreBins(y + 2 * k + 24, a3);
    }
    return k;
}
