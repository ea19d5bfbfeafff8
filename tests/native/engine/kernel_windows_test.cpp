/*
 * Checks two functions that return a single edge value and two that fill whole windows of
 * interleaved real and imaginary floats. Each fill test starts from a buffer of -7, a value no
 * expected window contains, so frames that were written can be told from frames left alone.
 * Positions are given in multiples of the block size b, because the shapes scale with it. Several
 * comparisons are exact and therefore depend on the angle step being rounded to single precision
 * in the test.
 */
#include "engine/kernel_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const float G0 = 0.99994f;   // the global edge at 0

struct Window {
    std::vector<float> f = std::vector<float>(Output_Kernel_Window_Floats, -7.0f);
    float Re(int frame) const { return f[2 * frame]; }
    float Im(int frame) const { return f[2 * frame + 1]; }
    // Tests both parts of one frame. With the default tolerance of 0 this demands exact equality,
    // which suits the flat stretches of 1 and 0.
    bool Both(int frame, float value, float tol = 0.0f) const {
        return std::fabs(Re(frame) - value) <= tol && std::fabs(Im(frame) - value) <= tol;
    }
};

TEST(MainImpulseWindow, LinearPhaseNarrowIsABellCentredOnTheKernel) {
    const int b = 512;
    Window w;
    FillMainImpulseWindow(w.f.data(), b, 0, 0);
    EXPECT_TRUE(w.Both(4 * b, G0, 1e-6f));
    EXPECT_TRUE(w.Both(8 * b - 1, 0.0f, 1e-6f));
    EXPECT_LT(w.Re(0), 1e-4f);
    EXPECT_GT(w.Re(4 * b - 1), 0.9999f);
    // The slack of 1e-7 allows for single-precision rounding near the peak, where neighbouring
    // frames are almost equal.
    for (int k = 1; k <= 4 * b; ++k) EXPECT_LE(w.Re(k - 1), w.Re(k) + 1e-7f) << k;   // rising
    for (int k = 8 * b; k < 16 * b; ++k) ASSERT_TRUE(w.Both(k, 0.0f)) << k;
    EXPECT_EQ(w.Re(16 * b), -7.0f);   // nothing written beyond 16B frames
}

TEST(MainImpulseWindow, LinearPhaseWideHasMirroredEdgesAndFlatMiddle) {
    const int b = 1024;
    Window w;
    FillMainImpulseWindow(w.f.data(), b, 0, 1);
    // The step must be this same float, since the EXPECT_EQ lines below compare edge values
    // without tolerance.
    float c = static_cast<float>(2 * Pi / (2 * b - 1));
    EXPECT_EQ(w.Re(0), 1.0f);
    // The real part lags the imaginary part by one frame: real frame n uses edge index b - n,
    // imaginary frame n uses b - 1 - n. Hence the lowest edge value sits at real frame 1 but
    // imaginary frame 0, and real frame 0 is left at 1.
    EXPECT_EQ(w.Re(1), MainWindowEdge(c, b - 1));
    EXPECT_LT(w.Re(1), 1e-4f);
    EXPECT_EQ(w.Re(b), MainWindowEdge(c, 0));
    EXPECT_EQ(w.Im(b - 1), MainWindowEdge(c, 0));
    EXPECT_EQ(w.Im(0), MainWindowEdge(c, b - 1));
    // The mirror pairs frame 1 with 8b - 1 and frame b with 7b; for b = 1024 that is 1 with 8191
    // and 1024 with 7168.
    for (int n = 1; n <= b; ++n) ASSERT_EQ(w.Re(n), w.Re(8 * b - n)) << n;
    for (int k = b + 1; k < 7 * b; ++k) ASSERT_TRUE(w.Both(k, 1.0f)) << k;
    EXPECT_TRUE(w.Both(7 * b, G0, 1e-6f));
    EXPECT_LT(w.Re(8 * b - 1), 1e-4f);
    for (int k = 8 * b; k < 16 * b; ++k) ASSERT_TRUE(w.Both(k, 0.0f)) << k;
}

TEST(MainImpulseWindow, SplOnlyNarrowFallsOverHalfTheKernel) {
    const int b = 2048;
    Window w;
    FillMainImpulseWindow(w.f.data(), b, 1, 0);
    EXPECT_TRUE(w.Both(0, G0, 1e-6f));
    EXPECT_LT(w.Re(4 * b - 1), 1e-4f);
    for (int k = 1; k < 4 * b; ++k) EXPECT_LE(w.Re(k), w.Re(k - 1) + 1e-7f) << k;   // falling
    for (int k = 4 * b; k < 16 * b; ++k) ASSERT_TRUE(w.Both(k, 0.0f)) << k;
}

TEST(MainImpulseWindow, SplOnlyWideIsFlatThenFalls) {
    const int b = 1024;
    Window w;
    FillMainImpulseWindow(w.f.data(), b, 1, 1);
    for (int k = 0; k < 3 * b; ++k) ASSERT_TRUE(w.Both(k, 1.0f)) << k;
    EXPECT_TRUE(w.Both(3 * b, G0, 1e-6f));
    EXPECT_LT(w.Re(4 * b - 1), 1e-4f);
    // The last edge frame is tiny but not yet zero; exact zeros begin one frame later, at 4b.
    EXPECT_GT(w.Re(4 * b - 1), 0.0f);
    for (int k = 4 * b; k < 16 * b; ++k) ASSERT_TRUE(w.Both(k, 0.0f)) << k;
}

TEST(MainImpulseWindow, BlockSizeOutsideTheEngineRangeWritesNothing) {
    // -512 has the magnitude of a valid block size, so it shows that the sign counts too.
    for (int b : {0, -512, 8192}) {
        Window w;
        FillMainImpulseWindow(w.f.data(), b, 0, 0);
        EXPECT_TRUE(w.f == std::vector<float>(Output_Kernel_Window_Floats, -7.0f)) << b;
    }
}

TEST(MainWindowEdge, IsOneMinusBlackmanHarris) {
    // With a step of pi, index 0 gives angle 0 and index 1 gives angle pi, the two ends of the
    // edge: 1 - 0.00006 = 0.99994, and 0.
    EXPECT_NEAR(MainWindowEdge(static_cast<float>(Pi), 0), 0.99994, 1e-7);
    EXPECT_NEAR(MainWindowEdge(static_cast<float>(Pi), 1), 0.0, 1e-6);
    float c = static_cast<float>(2 * Pi / 600);
    // The edge is symmetric about index 300, where the angle is pi, so index 1 must match 599.
    for (int k : {1, 50, 150, 299}) EXPECT_NEAR(MainWindowEdge(c, k), MainWindowEdge(c, 600 - k), 1e-6) << k;
}

// Value of each type at x = 0, pi/2 and pi.
struct EdgeCase {
    int type;
    // The names are fractions of a full turn: a quarter is pi/2 and a half is pi.
    double atZero, atQuarter, atHalf;
};

TEST(OutputWindowEdge, TypesRiseFromNearZeroToNearOne) {
    // At pi/2 the odd cosine terms vanish and cos 2x is -1, so types 2 and 3 give 0.35875 -
    // 0.14128 = 0.21747. Types 5, 6, 8 and 9 match sin(x/2) to the powers 1, 2, 3 and 9.
    const EdgeCase cases[] = {
        {0, 0.0, 0.57677 + 0.07922, 0.9951},
        {1, 0.0, 0.57677 + 0.07922, 0.9951},
        {2, 0.00006, 0.35875 - 0.14128, 1.0},
        {3, 0.00006, 0.35875 - 0.14128, 1.0},
        {4, 0.000013, 0.27105 - 0.21812 + 0.01081 - 0.000013, 0.999973},
        {5, 0.0, std::sqrt(0.5), 1.0},
        {6, 0.0, 0.5, 1.0},
        {7, 0.0, 0.355768 - 0.144232, 1.0},
        {8, 0.0, std::pow(std::sqrt(0.5), 3), 1.0},
        {9, 0.0, std::pow(std::sqrt(0.5), 9), 1.0},
    };
    const float half = static_cast<float>(Pi), quarter = static_cast<float>(Pi / 2);
    for (const auto& e : cases) {
        EXPECT_NEAR(OutputWindowEdge(e.type, half, 0), e.atZero, 1e-6) << e.type;
        EXPECT_NEAR(OutputWindowEdge(e.type, quarter, 1), e.atQuarter, 1e-6) << e.type;
        EXPECT_NEAR(OutputWindowEdge(e.type, half, 1), e.atHalf, 1e-6) << e.type;
    }
}

TEST(OutputKernelWindow, HanningEdgeOverTheFirstEighthOfTheLength) {
    Window w;
    FillOutputKernelWindow(w.f.data(), 512, 1, 1024, 6);
    for (int k = 0; k < 128; ++k) {
        // The step is 2 pi / (2 * 128 - 1), with 128 = 1024 / 8 edge frames. Rounding it to float
        // first keeps the reference on the same angles.
        double want = (1.0 - std::cos(k * static_cast<double>(static_cast<float>(2 * Pi / 255)))) / 2.0;
        ASSERT_TRUE(w.Both(k, static_cast<float>(want), 1e-6f)) << k;
    }
    EXPECT_EQ(w.Re(0), 0.0f);
    for (int i = 256; i < Output_Kernel_Window_Floats; ++i) ASSERT_EQ(w.f[i], 1.0f) << i;
}

TEST(OutputKernelWindow, TypesOneAndThreeRepeatZeroAndTwo) {
    for (int pair : {0, 2}) {
        Window a, b;
        FillOutputKernelWindow(a.f.data(), 1024, 1, 4000, pair);
        FillOutputKernelWindow(b.f.data(), 1024, 1, 4000, pair + 1);
        EXPECT_TRUE(a.f == b.f) << pair;
    }
}

TEST(OutputKernelWindow, StaysOneWhereNoEdgeApplies) {
    struct Case {
        // The rows cover splOnly 0, types on either side of 0 to 9, and lengths whose eighth is
        // zero or negative, such as 7 / 8 = 0. The window must still be filled with ones, not left
        // at -7.
        int splOnly, length, type;
    } const cases[] = {{0, 4096, 6}, {1, 4096, -1}, {1, 4096, 10}, {1, 7, 6}, {1, 4, 2}, {1, 0, 0}, {1, -64, 6}};
    for (const auto& c : cases) {
        Window w;
        FillOutputKernelWindow(w.f.data(), 512, c.splOnly, c.length, c.type);
        EXPECT_TRUE(w.f == std::vector<float>(Output_Kernel_Window_Floats, 1.0f))
            << c.splOnly << " " << c.length << " " << c.type;
    }
}

TEST(OutputKernelWindow, EdgeStopsAtSixteenBlocks) {
    Window w;
    const int b = 512;
    FillOutputKernelWindow(w.f.data(), b, 1, 1 << 20, 6);   // L/8 = 131072 frames > 16B
    // The edge is cut off rather than squeezed: at frame 8191 it has reached only about 0.0096,
    // and the next frame is 1.
    EXPECT_LT(w.Re(16 * b - 1), 1.0f);
    for (int k = 16 * b; k < Output_Kernel_Window_Floats / 2; ++k) ASSERT_TRUE(w.Both(k, 1.0f)) << k;
}

}  // namespace
