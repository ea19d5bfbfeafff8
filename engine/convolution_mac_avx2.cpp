// engine/convolution_mac_avx2.cpp — the banks' multiply-accumulate with AVX2 and FMA, two bins
// per register; chosen at run time when the processor has both (engine/convolution_bank.cpp).
#pragma GCC target("avx2,fma")

#include <immintrin.h>

#include "engine/convolution_mac.h"

namespace {

// Two bins {re0, im0, re1, im1} in double: acc += {xr hr, xr hi}, then acc re -= xi hi and
// acc im += xi hr (addsub). The float products are exact in double, so the fused form gives
// the plain sum term for term, in the same order.
inline __m256d AddProducts(__m256d acc, const float* x, const float* h) {
    const __m256d xv = _mm256_cvtps_pd(_mm_loadu_ps(x));
    const __m256d hv = _mm256_cvtps_pd(_mm_loadu_ps(h));
    const __m256d xr = _mm256_movedup_pd(xv);                 // {xr0, xr0, xr1, xr1}
    const __m256d xi = _mm256_permute_pd(xv, 0xF);            // {xi0, xi0, xi1, xi1}
    const __m256d hSwapped = _mm256_permute_pd(hv, 0x5);      // {hi0, hr0, hi1, hr1}
    acc = _mm256_fmadd_pd(xr, hv, acc);
    return _mm256_addsub_pd(acc, _mm256_mul_pd(xi, hSwapped));
}

}  // namespace

int MultiplyAccumulateAvx2(const float* const x[8], const float* const h[8], float* y, int bins) {
    int k = 0;
    for (; k + 8 <= bins; k += 8) {
        __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
        for (int p = 0; p < 8; ++p) {
            const float* xp = x[p] + 2 * k;
            const float* hp = h[p] + 2 * k;
            a0 = AddProducts(a0, xp, hp);
            a1 = AddProducts(a1, xp + 4, hp + 4);
            a2 = AddProducts(a2, xp + 8, hp + 8);
            a3 = AddProducts(a3, xp + 12, hp + 12);
        }
        _mm_storeu_ps(y + 2 * k, _mm256_cvtpd_ps(a0));
        _mm_storeu_ps(y + 2 * k + 4, _mm256_cvtpd_ps(a1));
        _mm_storeu_ps(y + 2 * k + 8, _mm256_cvtpd_ps(a2));
        _mm_storeu_ps(y + 2 * k + 12, _mm256_cvtpd_ps(a3));
    }
    return k;
}
