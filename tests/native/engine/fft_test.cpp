#include "engine/fft.h"
#include "engine/fft_fast.h"
#include "engine/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Cd = std::complex<double>;
const double Two_Pi = 6.283185307179586476925286766559;

// The shared work arrays, zero-filled as the store allocates them.
struct FftArrays {
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);
    void Run(std::vector<float>& a, int isgn) {
        ComplexFft(static_cast<int>(a.size()), isgn, a.data(), ip.data(), w.data());
    }
};

// Double-precision reference: iterative radix-2 transform of the same sign convention,
// checked against a direct sum at small sizes below.
std::vector<Cd> ReferenceDft(const std::vector<float>& a, int isgn) {
    size_t points = a.size() / 2;
    std::vector<Cd> x(points);
    for (size_t j = 0; j < points; ++j) x[j] = Cd(a[2 * j], a[2 * j + 1]);
    for (size_t i = 1, r = 0; i < points; ++i) {
        size_t bit = points >> 1;
        for (; r & bit; bit >>= 1) r ^= bit;
        r ^= bit;
        if (i < r) std::swap(x[i], x[r]);
    }
    double sign = isgn >= 0 ? 1.0 : -1.0;
    for (size_t len = 2; len <= points; len <<= 1) {
        for (size_t j = 0; j < len / 2; ++j) {
            Cd t = std::polar(1.0, sign * Two_Pi * static_cast<double>(j) / static_cast<double>(len));
            for (size_t b = 0; b < points; b += len) {
                Cd u = x[b + j], v = x[b + j + len / 2] * t;
                x[b + j] = u + v;
                x[b + j + len / 2] = u - v;
            }
        }
    }
    if (isgn >= 0)
        for (auto& v : x) v /= static_cast<double>(points);
    return x;
}

std::vector<Cd> DirectDft(const std::vector<float>& a, int isgn) {
    size_t points = a.size() / 2;
    std::vector<Cd> out(points);
    double sign = isgn >= 0 ? 1.0 : -1.0;
    for (size_t k = 0; k < points; ++k) {
        Cd sum = 0;
        for (size_t j = 0; j < points; ++j)
            sum += Cd(a[2 * j], a[2 * j + 1]) *
                   std::polar(1.0, sign * Two_Pi * static_cast<double>((j * k) % points) / static_cast<double>(points));
        out[k] = isgn >= 0 ? sum / static_cast<double>(points) : sum;
    }
    return out;
}

double RelativeRms(const std::vector<float>& got, const std::vector<Cd>& want) {
    double err = 0, ref = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        err += std::norm(Cd(got[2 * k], got[2 * k + 1]) - want[k]);
        ref += std::norm(want[k]);
    }
    return std::sqrt(err / ref);
}

TEST(ComplexFft, TwoPointsInBothDirections) {
    FftArrays arrays;
    std::vector<float> a = {3.0f, 1.0f, 1.0f, -2.0f};
    arrays.Run(a, -1);
    EXPECT_EQ(a, (std::vector<float>{4.0f, -1.0f, 2.0f, 3.0f}));
    arrays.Run(a, +1);
    EXPECT_EQ(a, (std::vector<float>{3.0f, 1.0f, 1.0f, -2.0f}));
    std::vector<float> b = {3.0f, 1.0f, 1.0f, -2.0f};
    arrays.Run(b, +1);   // (x0 + x1)/2, (x0 - x1)/2
    EXPECT_EQ(b, (std::vector<float>{2.0f, -0.5f, 1.0f, 1.5f}));
}

TEST(ComplexFft, OnePointIsLeftAsItIs) {
    FftArrays arrays;
    for (int isgn : {-1, 1}) {
        std::vector<float> a = {0.5f, -0.25f};
        arrays.Run(a, isgn);
        EXPECT_EQ(a, (std::vector<float>{0.5f, -0.25f}));
    }
}

// A unit impulse at point 1 gives e^(-2 pi i k/N) forward and e^(+2 pi i k/N)/N inverse.
TEST(ComplexFft, ImpulseAtPointOneGivesTheTwiddleSeries) {
    for (int points : {4, 8, 16, 64, 1024, 8192}) {
        FftArrays arrays;
        for (int isgn : {-1, 1}) {
            std::vector<float> a(2 * points, 0.0f);
            a[2] = 1.0f;
            arrays.Run(a, isgn);
            double scale = isgn >= 0 ? 1.0 / points : 1.0;
            double maxErr = 0;
            for (int k = 0; k < points; ++k) {
                Cd want = scale * std::polar(1.0, (isgn >= 0 ? 1 : -1) * Two_Pi * k / points);
                maxErr = std::max(maxErr, std::abs(Cd(a[2 * k], a[2 * k + 1]) - want) / scale);
            }
            EXPECT_LT(maxErr, 2e-6) << "points " << points << " isgn " << isgn;
        }
    }
}

// A pure tone at bin 5 lands in bin 5 alone (forward) and comes back as the tone (inverse).
TEST(ComplexFft, PureToneLandsInItsBin) {
    const int points = 2048, bin = 5;
    FftArrays arrays;
    std::vector<float> a(2 * points);
    for (int j = 0; j < points; ++j) {
        a[2 * j] = static_cast<float>(std::cos(Two_Pi * bin * j / points));
        a[2 * j + 1] = static_cast<float>(std::sin(Two_Pi * bin * j / points));
    }
    std::vector<float> tone = a;
    arrays.Run(a, -1);
    for (int k = 0; k < points; ++k) {
        double expected = k == bin ? points : 0.0;
        EXPECT_NEAR(a[2 * k], expected, 2e-3) << k;
        EXPECT_NEAR(a[2 * k + 1], 0.0, 2e-3) << k;
    }
    arrays.Run(a, +1);
    for (int i = 0; i < 2 * points; ++i) EXPECT_NEAR(a[i], tone[i], 1e-5) << i;
}

TEST(ComplexFft, ReferenceMatchesDirectSum) {
    for (int n : {2, 4, 8, 32, 128}) {
        std::vector<float> a = RandomSignal(n, 7);
        for (int isgn : {-1, 1}) {
            auto fast = ReferenceDft(a, isgn), direct = DirectDft(a, isgn);
            for (size_t k = 0; k < fast.size(); ++k) EXPECT_LT(std::abs(fast[k] - direct[k]), 1e-12);
        }
    }
}

// Runs a test body once per code path this processor has: scalar passes, SSE2, AVX2.
struct LevelLimit {
    explicit LevelLimit(int level) { LimitFastFftLevel(level); }
    ~LevelLimit() { LimitFastFftLevel(Fast_Fft_Avx2); }
};

TEST(ComplexFft, EveryCodePathIsAvailableOnX86) {
    EXPECT_GE(FastFftLevel(), Fast_Fft_Sse2);
}

// Random data at every size from 2 to 2^19 points, both directions, in rising or in falling
// order of size (the second order exercises the table built once for the largest size).
void CheckEverySize(bool rising, int level) {
    FftArrays arrays;
    for (int i = 0; i < 19; ++i) {
        int bits = rising ? i + 1 : 19 - i;
        int points = 1 << bits;
        std::vector<float> input = RandomSignal(2 * points, static_cast<unsigned>(bits));
        for (int isgn : {-1, 1}) {
            std::vector<float> a = input;
            arrays.Run(a, isgn);
            double limit = 1e-6 * std::max(1, bits);
            EXPECT_LT(RelativeRms(a, ReferenceDft(input, isgn)), limit)
                << "points " << points << " isgn " << isgn << " level " << level;
        }
    }
}

TEST(ComplexFft, RandomDataMatchesDoubleReferenceAtEverySizeOnEveryCodePath) {
    int available = FastFftLevel();
    for (int level = Fast_Fft_Off; level <= available; ++level) {
        LevelLimit limit(level);
        ASSERT_EQ(FastFftLevel(), level);
        CheckEverySize(true, level);
        CheckEverySize(false, level);
    }
}

TEST(ComplexFft, ForwardThenInverseReturnsTheBlockAtEngineSizes) {
    FftArrays arrays;
    for (int block : {512, 1024, 2048, 4096}) {
        std::vector<float> input = RandomSignal(4 * block, static_cast<unsigned>(block));
        std::vector<float> a = input;
        arrays.Run(a, -1);
        arrays.Run(a, +1);
        double err = 0, ref = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            err += (a[i] - input[i]) * (a[i] - input[i]);
            ref += input[i] * input[i];
        }
        EXPECT_LT(std::sqrt(err / ref), 2e-6) << block;
    }
}

TEST(ComplexFft, TableBuiltForLargeSizeServesSmallerOnesUnchanged) {
    FftArrays arrays;
    std::vector<float> big = RandomSignal(1 << 17, 1);
    arrays.Run(big, -1);
    EXPECT_EQ(arrays.ip[0], (1 << 17) / 4);
    EXPECT_EQ(arrays.ip[1], 1);
    const std::vector<float> table = arrays.w;

    for (int n : {2, 4, 64, 4096, 1 << 16, 1 << 17}) {
        std::vector<float> input = RandomSignal(n, static_cast<unsigned>(n));
        std::vector<float> a = input;
        arrays.Run(a, +1);
        EXPECT_EQ(arrays.ip[0], (1 << 17) / 4) << n;
        EXPECT_TRUE(arrays.w == table) << n;
        EXPECT_LT(RelativeRms(a, ReferenceDft(input, +1)), 2e-5) << n;
    }

    std::vector<float> bigger = RandomSignal(1 << 18, 2);
    arrays.Run(bigger, -1);
    EXPECT_EQ(arrays.ip[0], (1 << 18) / 4);
}

// However far the table grows (up to the 2^22 floats the arrays hold), the vectorised stage
// tables behind it still cover every engine size, and transforms stay right.
TEST(ComplexFft, EngineSizesStayCoveredWhenTheTableGrowsToItsLimit) {
    EXPECT_GE(FastFftSpanLimit((1 << 19) / 4), (1 << 18) / 4);   // up to 2^19 floats: every size
    EXPECT_GE(FastFftSpanLimit(Fft_Max_Floats / 4), 65536 / 4);   // 16B floats at B = 4096
    for (int nw = 8; nw <= Fft_Max_Floats / 4; nw *= 2)
        EXPECT_LE(nw + 6 * (2 * FastFftSpanLimit(nw) - 4), Fft_W_Table_Floats) << nw;
    FftArrays arrays;
    MakeFftTable(Fft_Max_Floats / 4, arrays.ip.data(), arrays.w.data());
    for (int n : {4096, 16384, 65536}) {
        std::vector<float> input = RandomSignal(n, static_cast<unsigned>(n)), a = input;
        arrays.Run(a, -1);
        EXPECT_LT(RelativeRms(a, ReferenceDft(input, -1)), 2e-6) << n;
    }
}

TEST(ComplexFft, LargestTransformTheArraysHold) {
    FftArrays arrays;
    std::vector<float> input = RandomSignal(Fft_Max_Floats, 5), a = input;
    arrays.Run(a, +1);
    EXPECT_EQ(arrays.ip[0], Fft_Max_Floats / 4);
    EXPECT_LT(RelativeRms(a, ReferenceDft(input, +1)), 1e-6 * 21);
}

// The first call builds the table for its own size: nw = n/4 floats.
TEST(ComplexFft, FirstCallBuildsTheTable) {
    FftArrays arrays;
    std::vector<float> a = RandomSignal(64, 3);
    arrays.Run(a, -1);
    EXPECT_EQ(arrays.ip[0], 16);
    EXPECT_EQ(arrays.ip[1], 1);
    EXPECT_EQ(arrays.w[0], 1.0f);
    EXPECT_EQ(arrays.w[1], 0.0f);
}

TEST(ComplexFft, LengthsItCannotTransformLeaveTheDataAlone) {
    FftArrays arrays;
    for (int n : {0, 1, 6, 24, -8}) {
        std::vector<float> a(32, 1.5f);
        ComplexFft(n, -1, a.data(), arrays.ip.data(), arrays.w.data());
        EXPECT_EQ(a, std::vector<float>(32, 1.5f)) << n;
        EXPECT_EQ(arrays.ip[0], 0) << n;
    }
}

// Workers and the UI thread transform at once, each its own data and size, after the table was
// built: every thread gets exactly what a lone call gives.
TEST(ComplexFft, ConcurrentCallersDoNotDisturbEachOther) {
    FftArrays arrays;
    std::vector<float> warm(1 << 16, 0.0f);
    arrays.Run(warm, +1);
    const int sizes[5] = {4096, 4096, 8192, 16384, 1 << 16};
    std::vector<std::vector<float>> expected(5);
    for (int t = 0; t < 5; ++t) {
        expected[t] = RandomSignal(sizes[t], static_cast<unsigned>(100 + t));
        arrays.Run(expected[t], t % 2 ? 1 : -1);
    }
    std::vector<std::vector<float>> got(5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 5; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                got[t] = RandomSignal(sizes[t], static_cast<unsigned>(100 + t));
                ComplexFft(sizes[t], t % 2 ? 1 : -1, got[t].data(), arrays.ip.data(), arrays.w.data());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 5; ++t) EXPECT_TRUE(got[t] == expected[t]) << t;
}

TEST(MakeFftTable, HoldsTheQuarterCircleInBitReversedPairs) {
    // Complex entry 2s is e^(2 pi i r/N) with r = s reversed in log2(N/8) bits, entry 2s + 1 its
    // square (entry 1: the eighth turn), for a table of nw floats built for N = 2 nw points.
    const int nw = 256, points = 2 * nw;
    FftArrays arrays;
    MakeFftTable(nw, arrays.ip.data(), arrays.w.data());
    EXPECT_EQ(arrays.ip[0], nw);
    int bits = 0;
    while ((1 << bits) < points / 8) ++bits;
    for (int s = 0; s < points / 8; ++s) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (s & (1 << b)) r |= 1 << (bits - 1 - b);
        Cd u = std::polar(1.0, Two_Pi * r / points);
        Cd u2 = s == 0 ? std::polar(1.0, Two_Pi / 8) : u * u;
        EXPECT_NEAR(arrays.w[4 * s], u.real(), 1e-6) << s;
        EXPECT_NEAR(arrays.w[4 * s + 1], u.imag(), 1e-6) << s;
        EXPECT_NEAR(arrays.w[4 * s + 2], u2.real(), 1e-6) << s;
        EXPECT_NEAR(arrays.w[4 * s + 3], u2.imag(), 1e-6) << s;
    }
}

}  // namespace
