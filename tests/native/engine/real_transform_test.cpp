/*
 * Compares the real transforms with a plain DFT, with each other and with a split-plane variant. A
 * transform of 2m real samples works in place and yields bins 0 to m, so its array needs 2m + 2
 * floats. The remaining bins are conjugates, which the mirror test rebuilds separately.
 */
#include "engine/real_transform.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

TEST(RealTransform, ForwardMatchesPlainDftAndInverseReturnsTheSignal) {
    // One work area serves both sizes, so the second size also runs on tables the first has used.
    FftWork fft;
    for (int m : {512, 2048}) {
        const auto x = RandomSignal(2 * m, 7u + m);
        std::vector<float> a(2 * m + 2);
        std::copy(x.begin(), x.end(), a.begin());
        RealForwardTransform(a.data(), m, fft.arrays());

        std::vector<std::complex<double>> xd(x.begin(), x.end());
        const auto ref = NaiveDft(xd);
        double worst = 0.0;
        for (int k = 0; k <= m; ++k) {
            worst = std::max(worst, std::abs(std::complex<double>(a[2 * k], a[2 * k + 1]) - ref[k]));
        }
        // The allowed error grows with the square root of m: about 0.023 for 512 and 0.045 for
        // 2048.
        EXPECT_LT(worst, 1e-3 * std::sqrt(double(m))) << "m = " << m;
        // Bins 0 and m of a real signal are purely real, and here their imaginary parts must be
        // exactly zero.
        EXPECT_EQ(a[1], 0.0f);
        EXPECT_EQ(a[2 * m + 1], 0.0f);

        // No scaling follows, so the inverse itself must undo the gain of the forward transform.
        RealInverseTransform(a.data(), m, fft.arrays());
        for (int j = 0; j < 2 * m; ++j) ASSERT_NEAR(a[j], x[j], 2e-5f) << "m = " << m << " j = " << j;
    }
}

TEST(RealTransform, BlockSpectrumInSplitPlanesIsTheInterleavedOneBitForBit) {
    FftWork fft;
    for (int b : {512, 1024, 4096}) {
        for (int stride : {1, 2}) {
            const auto x = RandomSignal(size_t(stride) * b, 11u + b + stride, 3000.0f);
            // The block fills the lower half and zeros the upper, giving the zero-padded spectrum
            // that the split version must reproduce from b strided samples.
            std::vector<float> interleaved(2 * b + 2, 0.0f);
            for (int j = 0; j < b; ++j) interleaved[j] = x[size_t(j) * stride];
            RealForwardTransform(interleaved.data(), b, fft.arrays());

            std::vector<float> split(4 * b, 1e9f);   // whatever the array held before
            BlockSpectrumSplit(x.data(), stride, split.data(), b, fft.arrays());
            for (int k = 0; k <= b; ++k) {
                ASSERT_EQ(SplitRe(split.data(), k), interleaved[2 * k]) << b << " " << stride << " " << k;
                ASSERT_EQ(SplitIm(split.data(), b, k), interleaved[2 * k + 1]) << b << " " << stride << " " << k;
            }
        }
    }
}

TEST(RealTransform, MirrorFillsTheUpperHalfWithConjugates) {
    const int m = 8;
    std::vector<Complex> s(2 * m);
    // Imaginary parts are nonzero so that a missing sign change shows: bin 15 must become (1, -11)
    // from bin 1.
    for (int k = 0; k <= m; ++k) s[k] = Complex{float(k), float(10 + k)};
    MirrorHalfSpectrum(s.data(), m);
    for (int k = 1; k < m; ++k) {
        EXPECT_EQ(s[2 * m - k].re, float(k));
        EXPECT_EQ(s[2 * m - k].im, -float(10 + k));
    }
    EXPECT_EQ(s[m].re, float(m));
}

}  // namespace
