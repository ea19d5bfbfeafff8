/*
 * Checks how one output's spectrum becomes windowed taps and then eight partition spectra. A
 * fixture owns the spectra, windows and work buffers; a test changes some of them, calls Build and
 * then reads the taps from the work buffers and the partitions from their own. Expected values
 * come from closed forms where the response is flat, and otherwise from a slow double-precision
 * computation of the same steps. Later tests cover polarity, channel delay, extreme delays and
 * magnitudes, and repeated builds. Taps are meaningful after Build and are overwritten by the next
 * one.
 */
#include "engine/kernel_builder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace {

constexpr int B = 512;
constexpr int Frames = 8 * B;
// One-sided spectrum of a real signal of 4096 frames: 4096 / 2 + 1 = 2049 bins, from DC through
// Nyquist.
constexpr int Bins = 4 * B + 1;

// Inputs and buffers for one build, set by default to a flat SPL-only design with no delay. The
// partitions array points into parts of the same object, so a copied fixture would write into the
// buffers of the one it was copied from; tests that loop over fixtures use pointers.
struct KernelFixture {
    FftWork fft;
    std::vector<Complex> transfer = std::vector<Complex>(Bins, Complex{1.0f, 0.0f});
    std::vector<Complex> reference = std::vector<Complex>(Bins, Complex{1.0f, 0.0f});
    std::vector<float> mainWindow = std::vector<float>(2 * Frames);
    std::vector<float> outputWindow = std::vector<float>(2 * Frames);
    // Frames + 2 = 4098 floats are just enough for 2049 complex bins.
    std::vector<float> scratch = std::vector<float>(Frames + 2);
    std::vector<float> shift = std::vector<float>(Frames);
    // The 7.0 is no plausible result, so a float that a build fails to write shows up in the
    // comparisons.
    std::vector<std::vector<float>> parts = std::vector<std::vector<float>>(8, std::vector<float>(4 * B, 7.0f));
    float* partitions[8];
    KernelBuildSettings settings{B, 48000.0f, 1, 0};
    int polarity = 1;
    float delayMs = 0.0f;

    KernelFixture() {
        for (int p = 0; p < 8; ++p) partitions[p] = parts[p].data();
        // Distinct values per frame, and imaginary floats that must not matter.
        for (int n = 0; n < Frames; ++n) {
            // Falls from 1 towards 0.5 across the kernel, so a tap windowed at the wrong frame
            // comes out with the wrong size.
            mainWindow[2 * n] = 1.0f - 0.5f * float(n) / Frames;
            mainWindow[2 * n + 1] = 3.0f;
            outputWindow[2 * n] = n < 64 ? 0.5f : 1.0f;
            outputWindow[2 * n + 1] = -2.0f;
        }
    }
    void Build() {
        const OutputKernelInputs in{transfer.data(), reference.data(), polarity, delayMs,
                                    outputWindow.data()};
        BuildOutputKernel(settings, in, mainWindow.data(), KernelWork{scratch.data(), shift.data()},
                          partitions, fft.arrays());
    }
    const float* Taps() { return KernelTaps(KernelWork{scratch.data(), shift.data()}); }
    // Product of the real floats of both windows at the tap's final frame: at 128 it is (1 - 0.5 *
    // 128 / 4096) * 1 = 0.984375.
    float WindowAt(int n) const { return mainWindow[2 * n] * outputWindow[2 * n]; }

    // The builder's steps in double with a plain inverse DFT over the Hermitian completion.
    std::vector<double> ReferenceTaps() const {
        std::vector<std::complex<double>> t(Frames);
        // Bin spacing in Hz: 48000 / 4096 = 11.71875.
        const double df = double(settings.sampleRate / float(Frames));
        for (int k = 0; k < Bins; ++k) {
            std::complex<double> v(transfer[k].re, transfer[k].im);
            if (!settings.splOnlyEq) {
                // The linear-phase design takes out the phase of the reference. A zero real part
                // counts as phase 0, although atan2 would give a quarter turn there.
                const double phi = reference[k].re == 0.0f ? 0.0 : -std::atan2(reference[k].im, reference[k].re);
                v *= std::polar(1.0, phi + 0.001);
            }
            v *= double(polarity);
            v *= std::polar(1.0, -2.0 * M_PI * df * k * delayMs * 0.001);
            t[k] = v;
        }
        // Mirrors bins 1 to 2047 as conjugates into the upper half, which makes the inverse real.
        // Imaginary parts at DC and Nyquist have no effect, since their sine is 0 at each n.
        for (int k = 4 * B + 1; k < Frames; ++k) t[k] = std::conj(t[Frames - k]);
        std::vector<double> cosTable(Frames), h(Frames);
        for (int m = 0; m < Frames; ++m) cosTable[m] = std::cos(2.0 * M_PI * m / Frames);
        for (int n = 0; n < Frames; ++n) {
            double sum = 0.0;
            for (int k = 0; k < Frames; ++k) {
                const int m = int((int64_t(k) * n) % Frames);
                // Reads the sine from the cosine table three quarters of a period ahead, since
                // cos(x + 3 pi / 2) = sin(x).
                const double c = cosTable[m], s = cosTable[(m + 3 * Frames / 4) % Frames];
                sum += t[k].real() * c - t[k].imag() * s;
            }
            h[n] = sum / Frames;
        }
        // The shift comes from the builder's own function, so a wrong pre-delay would move both
        // sides alike. The tests with fixed frames, 128, B / 4 and 4 * B, pin its value.
        const int a = KernelPreDelayFrames(settings);
        std::vector<double> taps(Frames);
        // Frame a receives h[0], and frames before it take the end of h by wrapping round. The
        // window goes on after this shift, indexed by the final frame.
        for (int n = 0; n < Frames; ++n) taps[n] = h[(n - a + Frames) % Frames] * WindowAt(n);
        return taps;
    }
};

// The inverse transform of a flat spectrum is a single 1 at frame 0, so after the shift one tap
// remains, as large as the window at that frame. With B = 512 both methods put it at frame 128.
TEST(KernelBuilder, SplOnlyFlatResponseIsOneTapAtThePreDelay) {
    struct Case { int method; int expectedFrame; };
    for (const Case c : {Case{0, 128}, Case{1, B / 4}}) {
        KernelFixture f;
        f.settings.irOptMethod = c.method;
        f.Build();
        const float* taps = f.Taps();
        for (int n = 0; n < Frames; ++n) {
            const float expected = n == c.expectedFrame ? f.WindowAt(n) : 0.0f;
            ASSERT_NEAR(taps[n], expected, 1e-6f) << "method " << c.method << " frame " << n;
        }
        // Partition 0 is the spectrum of that single tap; the others are silent.
        for (int k = 0; k < 2 * B; ++k) {
            // A tap 128 frames into a transform of 1024 turns the phase by an eighth of a circle
            // per bin and leaves the magnitude unchanged.
            const std::complex<double> expected =
                double(f.WindowAt(c.expectedFrame)) * std::polar(1.0, -2.0 * M_PI * k * c.expectedFrame / (2 * B));
            ASSERT_NEAR(SplitBin(f.parts[0].data(), B, k).real(), expected.real(), 1e-5) << k;
            ASSERT_NEAR(SplitBin(f.parts[0].data(), B, k).imag(), expected.imag(), 1e-5) << k;
        }
        for (int p = 1; p < 8; ++p)
            for (int i = 0; i < 4 * B; ++i) ASSERT_NEAR(f.parts[p][i], 0.0f, 1e-6f) << p;
    }
}

TEST(KernelBuilder, LinearPhaseFlatResponseCentresTheTapWithItsSmallNeighbours) {
    KernelFixture f;
    f.settings.splOnlyEq = 0;
    f.Build();
    const float* taps = f.Taps();
    const auto ref = f.ReferenceTaps();
    // Turning each bin by 0.001 rad leaves cos(0.001) in the centre tap. The sine part spreads
    // over the neighbours, at most about 2 * 0.001 / pi = 6.4e-4 before windowing, which is why
    // the limit below is 1e-3 and not zero.
    EXPECT_NEAR(taps[4 * B], std::cos(0.001) * f.WindowAt(4 * B), 1e-6);
    for (int n = 0; n < Frames; ++n) {
        ASSERT_NEAR(taps[n], ref[n], 2e-6) << n;
        if (n != 4 * B) {
            ASSERT_LT(std::fabs(taps[n]), 1e-3f) << n;
        }
    }
    // Symmetric about the centre but for the odd part of the 0.001 rad offset.
    for (int n = 1; n < 64; ++n)
        EXPECT_NEAR(taps[4 * B + n] + taps[4 * B - n], ref[4 * B + n] + ref[4 * B - n], 1e-6) << n;
}

TEST(KernelBuilder, GeneralDesignMatchesAnIndependentComputation) {
    for (int splOnly : {0, 1}) {
        KernelFixture f;
        f.settings.splOnlyEq = splOnly;
        f.delayMs = 0.37f;
        f.polarity = -1;
        // A smooth low-pass-like transfer and a reference with its own phase; one bin whose
        // reference has a zero real part.
        for (int k = 0; k < Bins; ++k) {
            const double x = double(k) / Bins;
            f.transfer[k] = Complex{float(1.0 / (1.0 + 40.0 * x * x)), float(-0.3 * x)};
            f.reference[k] = Complex{float(std::cos(5.0 * x)), float(std::sin(5.0 * x))};
        }
        // The imaginary part stays at about 0.04, so a phase taken with atan2 would be a quarter
        // turn; the rule for a zero real part gives 0 instead.
        f.reference[17].re = 0.0f;
        f.Build();
        const auto ref = f.ReferenceTaps();
        const float* taps = f.Taps();
        for (int n = 0; n < Frames; ++n) ASSERT_NEAR(taps[n], ref[n], 2e-6) << "splOnly " << splOnly << " n " << n;
        // Every partition is the spectrum of its B taps, zero-extended to 2B.
        for (int p = 0; p < 8; ++p) {
            // Partition p covers taps p * B to p * B + B - 1. The upper half stays zero, which
            // gives block convolution the room it needs to avoid wrap-around.
            std::vector<std::complex<double>> x(2 * B, 0.0);
            for (int k = 0; k < B; ++k) x[k] = taps[p * B + k];
            const auto spectrum = NaiveDft(x);
            for (int k = 0; k < 2 * B; ++k) {
                ASSERT_NEAR(SplitBin(f.parts[p].data(), B, k).real(), spectrum[k].real(), 1e-5) << p << " " << k;
                ASSERT_NEAR(SplitBin(f.parts[p].data(), B, k).imag(), spectrum[k].imag(), 1e-5) << p << " " << k;
            }
        }
    }
}

// Changing the sign of the input flips signs but no rounding, so the negated kernel is compared
// exactly and without a tolerance.
TEST(KernelBuilder, PolarityZeroSilencesAndMinusOneNegates) {
    KernelFixture plus, minus, zero;
    for (KernelFixture* f : {&plus, &minus, &zero}) {
        f->settings.splOnlyEq = 0;
        for (int k = 0; k < Bins; ++k) f->transfer[k] = Complex{1.0f / (1.0f + 0.01f * k), 0.2f};
    }
    minus.polarity = -1;
    zero.polarity = 0;
    plus.Build();
    minus.Build();
    zero.Build();
    for (int p = 0; p < 8; ++p)
        for (int i = 0; i < 4 * B; ++i) {
            ASSERT_EQ(zero.parts[p][i], 0.0f);
            ASSERT_EQ(minus.parts[p][i], -plus.parts[p][i]);
        }
}

TEST(KernelBuilder, ChannelDelayMovesTheTap) {
    struct Case { float fs; float delayMs; int frame; };
    // The delays are whole numbers of frames, e.g. 2 ms at 96 kHz is 192, so the impulse stays on
    // one tap after the 128 frames of pre-delay and is not spread between two.
    for (const Case c : {Case{48000.0f, 1.0f, 128 + 48}, Case{96000.0f, 2.0f, 128 + 192},
                         Case{48000.0f, 10.0f, 128 + 480}}) {
        KernelFixture f;
        f.settings.sampleRate = c.fs;
        f.delayMs = c.delayMs;
        f.Build();
        const float* taps = f.Taps();
        int peak = 0;
        for (int n = 0; n < Frames; ++n)
            if (std::fabs(taps[n]) > std::fabs(taps[peak])) peak = n;
        EXPECT_EQ(peak, c.frame);
        EXPECT_NEAR(taps[peak], f.WindowAt(peak), 1e-3f);
    }
}

// The network check passes any delay; the phase of a 3e38 ms one overflows a float.
TEST(KernelBuilder, DelayBeyondTheFloatPhaseRangeStillGivesASoundingKernel) {
    // At 3e38 ms the phase is 2 pi * 11.72 * k * 3e35, which passes the largest float from k = 16
    // on. Sine and cosine of infinity are NaN, and the inverse transform would spread that to all
    // taps. The 1e20 case stays finite but is still huge.
    for (float delay : {3e38f, -3e38f, 1e20f}) {
        SCOPED_TRACE(delay);
        KernelFixture f;
        f.delayMs = delay;
        f.Build();
        double energy = 0.0;
        for (const auto& part : f.parts)
            for (float v : part) {
                ASSERT_TRUE(std::isfinite(v));
                energy += double(v) * v;
            }
        // Finite values alone would also be met by silence, so the kernel must carry some energy.
        EXPECT_GT(energy, 0.0);
    }
}

// Spectra beyond any real design (bins up to the largest float, polarities far from ±1) give
// the kernel of their ordinary shape scaled by a power of two, below the tap limit: finite,
// sounding and exact in shape. An ordinary spectrum is left exactly as it is. Polarity 0 gives
// silence, also when the phase turns ahead of it would take those bins past the largest float.
TEST(KernelBuilder, HugeSpectraGiveTheKernelOfTheirShapeBelowTheTapLimit) {
    struct Case {
        int exponent;   // the bins are the ordinary ones times 2^exponent
        int polarity;
    };
    // The polarities other than 0 are powers of two, so they change the exponent of a float and
    // not its digits. That is what allows an exact comparison below.
    const Case cases[] = {{0, 1},  {0, -1}, {100, 1}, {127, 1}, {127, -(1 << 30)}, {60, 1 << 30},
                          {127, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "2^" << c.exponent << ", polarity " << c.polarity);
        KernelFixture ordinary, huge;
        for (KernelFixture* f : {&ordinary, &huge}) {
            f->settings.splOnlyEq = 0;
            f->delayMs = 1.5f;
            for (int k = 0; k < Bins; ++k) {
                // Times 2^127 each component still fits a float, but the magnitude reaches about
                // 2.37 * 2^127. A phase turn can move that into one component, past the largest
                // float of just under 2 * 2^127, so the scaling has to come before the turns.
                f->transfer[k] = Complex{1.9f * std::cos(0.01f * k), 1.9f * std::sin(0.02f * k)};
                f->reference[k] = Complex{std::cos(0.03f * k), std::sin(0.05f * k)};
            }
        }
        // The ordinary build takes just the sign; the size of the polarity enters through the
        // scale below.
        ordinary.polarity = c.polarity < 0 ? -1 : 1;
        huge.polarity = c.polarity;
        for (Complex& t : huge.transfer) t = Complex{std::ldexp(t.re, c.exponent), std::ldexp(t.im, c.exponent)};
        // Fits a copy to learn the shift, so that huge.transfer reaches Build unscaled.
        std::vector<Complex> fitted = huge.transfer;
        const int shift = FitSpectrumToKernelRange(fitted.data(), Bins, c.polarity);
        EXPECT_EQ(shift > 0, c.exponent > 0);
        ordinary.Build();
        huge.Build();
        // Leaves before the scale is computed, because log2(0) is minus infinity and has no int
        // value.
        if (c.polarity == 0) {
            for (const auto& part : huge.parts)
                for (int i = 0; i < 2 * B; ++i) ASSERT_EQ(part[i], 0.0f) << i;
            continue;
        }
        // Net power of two between the kernels: bins and polarity raise it, the fit takes shift
        // away. For 2^60 and polarity 2^30 that is 90 - shift.
        const int scale = c.exponent + int(std::log2(std::abs(double(c.polarity)))) - shift;
        for (int n = 0; n < Frames; ++n) {
            ASSERT_EQ(huge.Taps()[n], std::ldexp(ordinary.Taps()[n], scale)) << n;
            ASSERT_LE(std::fabs(huge.Taps()[n]), Kernel_Tap_Limit) << n;
        }
        double energy = 0.0;
        for (const auto& part : huge.parts)
            for (int i = 0; i < 2 * B; ++i) {
                ASSERT_TRUE(std::isfinite(part[i]));
                energy += double(part[i]) * part[i];
            }
        EXPECT_GT(energy, 0.0);
    }
}

// The second build starts with the work buffers full of the first one's results, so equal
// partitions show that nothing old leaks in. The transfer has to survive because it is the input
// of the next build; turned or scaled in place, it would change with each one.
TEST(KernelBuilder, RepeatedBuildsAreIdenticalAndLeaveTheTransferAlone) {
    KernelFixture f;
    f.settings.splOnlyEq = 0;
    f.delayMs = 1.5f;
    for (int k = 0; k < Bins; ++k) f.transfer[k] = Complex{std::cos(0.01f * k), std::sin(0.02f * k)};
    const auto transferBefore = f.transfer;
    f.Build();
    const auto first = f.parts;
    f.Build();
    EXPECT_EQ(first, f.parts);
    for (int k = 0; k < Bins; ++k) {
        ASSERT_EQ(f.transfer[k].re, transferBefore[k].re);
        ASSERT_EQ(f.transfer[k].im, transferBefore[k].im);
    }
}

}  // namespace
