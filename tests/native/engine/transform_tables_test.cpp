// The transform tables built once at start-up serve every transform the program makes
// without being written again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/fft.h"
#include "engine/real_transform.h"
#include "engine_fixture.h"

namespace {

TEST(TransformTables, BuiltAtStartUpForTheLargestTransformAndNeverWrittenAgain) {
    FftWork fft;
    BuildTransformTables(fft.arrays());
    // The first entry of ip records the size the table was built for. It is checked again after
    // the transforms, since a rebuild for another size would change it.
    EXPECT_EQ(fft.ip[0], Largest_Transform_Floats / 4);
    const std::vector<float> table = fft.w;
    // n counts floats, two per complex point, so the loop starts at a two-point transform and
    // doubles up to the largest.
    for (int n = 4; n <= Largest_Transform_Floats; n *= 2) {
        std::vector<float> a = RandomSignal(size_t(n), unsigned(n));
        // The forward and inverse directions both run, as either could touch the shared table.
        ComplexFft(n, -1, a.data(), fft.ip.data(), fft.w.data());
        ComplexFft(n, +1, a.data(), fft.ip.data(), fft.w.data());
    }
    for (int m = Real_Split_Min_Points; m <= Real_Split_Max_Points; m *= 2) {
        std::vector<float> a = RandomSignal(size_t(2 * m + 2), unsigned(m));
        RealForwardTransform(a.data(), m, fft.arrays());
        RealInverseTransform(a.data(), m, fft.arrays());
    }
    EXPECT_EQ(fft.ip[0], Largest_Transform_Floats / 4);
    // A byte comparison also catches changes that float equality would hide, such as 0 becoming
    // -0.
    EXPECT_TRUE(std::memcmp(table.data(), fft.w.data(), sizeof(float) * table.size()) == 0)
        << "a transform wrote the shared table";
}

TEST(TransformTables, TheLargestTransformIsRightWithTheStartUpTable) {
    FftWork fft;
    BuildTransformTables(fft.arrays());
    // A unit impulse at point 1: forward bin k is e^(-2 pi i k / N).
    std::vector<float> a(size_t(Largest_Transform_Floats), 0.0f);
    // Points are interleaved, so the real part of point 1 is float 2.
    a[2] = 1.0f;
    ComplexFft(Largest_Transform_Floats, -1, a.data(), fft.ip.data(), fft.w.data());
    const int points = Largest_Transform_Floats / 2;
    // The bins include both ends and a quarter turn: k = points / 4 gives an angle of -pi/2, so
    // the expected value is (0, -1).
    for (int k : {0, 1, 3, 1000, points / 4, points / 2 + 7, points - 1}) {
        const double angle = -2.0 * M_PI * double(k) / double(points);
        EXPECT_NEAR(a[2 * size_t(k)], std::cos(angle), 1e-5) << k;
        EXPECT_NEAR(a[2 * size_t(k) + 1], std::sin(angle), 1e-5) << k;
    }
}

}  // namespace
