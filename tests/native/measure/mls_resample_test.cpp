// 48 kHz impulse responses to 44.1 kHz: the decimation's index map and the interpolation at and
// between interval boundaries, against positions worked out in seconds.
#include "measure/mls_resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(ResampleByDecimation, OutputSampleNReadsInput160nOver147) {
    struct Case {
        int n, source;
    } cases[] = {{0, 50}, {1, 51}, {146, 50 + 158}, {147, 50 + 160}, {148, 50 + 161}, {26799, 50 + 29168}};
    for (const Case& c : cases) EXPECT_EQ(DecimationSource(c.n), c.source) << c.n;

    std::vector<float> x(Resample_Impulse_Floats);
    for (int i = 0; i < Resample_Impulse_Floats; ++i) x[size_t(i)] = float(i);
    ResampleByDecimation(x.data());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(x[size_t(i)], 0.0f) << i;
    for (int n = 0; n < Decimation_Outputs; ++n) {
        // the time of output n at 44.1 kHz, as an input position at 48 kHz
        const double position = std::floor(n * (48000.0 / 44100.0) + 1e-9);
        ASSERT_EQ(x[size_t(50 + n)], float(50 + position)) << n;
    }
    for (int i = 50 + Decimation_Outputs; i < Resample_Impulse_Floats; i += 997) ASSERT_EQ(x[size_t(i)], 0.0f) << i;
}

TEST(ResampleByInterpolation, BoundariesTakeTheInputSampleAndBetweenIsAStraightLine) {
    const int points = 4096;
    std::vector<float> x(Resample_Impulse_Floats), work(Resample_Work_Floats, 9.0f), input;
    for (int i = 0; i <= points; ++i) x[size_t(i)] = float(std::sin(0.01 * i) * 1000.0 + 3.0);
    input = x;
    ResampleByInterpolation(x.data(), points, work.data());

    for (int i = 0; i < 5; ++i) EXPECT_EQ(x[size_t(i)], input[size_t(i)]) << "kept " << i;
    EXPECT_EQ(x[5], input[0]);   // output sample 0 sits on input sample 0
    int boundaries = 0;
    for (int s = 0; s < points; ++s) {
        const double t = s / 44100.0;   // seconds
        const double position = t * 48000.0;
        int i = int(std::floor(position + 1e-9));
        const double fraction = std::max(0.0, position - i);
        const float got = x[size_t(s + 5)];
        if (i >= points) {
            ASSERT_EQ(got, 0.0f) << s;
            continue;
        }
        if (s % 147 == 0) {
            ++boundaries;
            ASSERT_EQ(got, input[size_t(i)]) << "boundary " << s;
        }
        const double want = input[size_t(i)] + fraction * (input[size_t(i + 1)] - input[size_t(i)]);
        ASSERT_NEAR(got, want, 1e-3) << s;
    }
    EXPECT_EQ(boundaries, 26);   // s = 0, 147, .. 3675: the last input interval ends at 4096
}

}  // namespace
