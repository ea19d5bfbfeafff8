// The stored room EQ in the channel: the solved output of a room-EQ element in series is the
// transfer without it times the stored correction, and the transfer without it again when
// the element is by-passed.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "measure/room_eq_compute.h"
#include "network/axes.h"
#include "network/net_matrix.h"
#include "network/network_builder.h"
#include "network/solver.h"

namespace {

using C = std::complex<double>;
constexpr int B = 512;
constexpr int Bins = 8 * B + 1;

TEST(RoomEqInTheChannel, OutputIsThePreviousTransferTimesTheStoredCorrection) {
    auto outputs = std::make_unique<Owned_Solve_Results>();
    auto matrices = std::make_unique<Owned_Net_Matrix_Set>();
    std::vector<float> hz(Bin_Axis_Size);
    BuildBinFrequency(hz.data(), 1, B);
    Pen_Entry pens[Pen_Count] = {};
    float taper = 0.0f;

    Test_Network net;
    net.Input(0);
    net.Filter(0, 1, 1, 1, 300.0f);   // Butterworth low-pass, 12 dB/oct
    const int eq = net.Add(Kind_Room_Eq, 1, 2);
    net.Output(1, 2, 3);
    net.Ground(3);
    auto solve = [&] {
        Solve_Settings settings{B, hz.data(), 0, pens, &taper, nullptr, Node_Solve_Sparse};
        EXPECT_EQ(SolveNetwork(net.View(), settings, matrices->set, outputs->View()), 0);
        return std::vector<Complex>(outputs->filter[0], outputs->filter[0] + Bins);
    };
    const std::vector<Complex> before = solve();

    // A room with a 6 dB mode at 60 Hz, cut from 20 to 200 Hz to the 90 dB line.
    std::vector<float> level(Bin_Axis_Size), cut(Bin_Axis_Size), equalised(Bin_Axis_Size), work(Curve_Floats);
    for (int k = 0; k < Bin_Axis_Size; ++k)
        level[k] = static_cast<float>(6.0 * std::exp(-std::pow(std::log2(hz[k] / 60.0) / 0.2, 2)) - 1.0);
    CutRoomEqPeaks(level.data(), hz.data(), 0, 20.0f, 200.0f, cut.data(), equalised.data());
    std::vector<Complex> scratch(Bin_Axis_Size, Complex{1.0f, 0.0f});
    ASSERT_EQ(EqMinimumPhase(cut.data(), {hz.data(), B, 0}, 20.0f, 200.0f, work.data(), scratch.data()), 0);
    std::vector<float> phase(Bin_Axis_Size);
    ReciprocalAngles(scratch.data(), Bin_Axis_Size, phase.data());
    RoomEqCorrectionOf(cut.data(), phase.data(), false, net.correction[eq]);

    const std::vector<Complex> after = solve();
    double deepest = 0.0;
    for (int b = 0; b < Bins; ++b) {
        const C c(net.correction[eq][b].re, net.correction[eq][b].im);
        const C want = C(before[b].re, before[b].im) * c;
        const C got(after[b].re, after[b].im);
        ASSERT_LE(std::abs(got - want), 2e-6 * std::abs(want) + 1e-12) << b;
        deepest = std::min(deepest, 20.0 * std::log10(std::abs(c)));
    }
    EXPECT_LT(deepest, -4.0);

    net.params[eq][Param_Bypass] = 1.0f;
    const std::vector<Complex> bypassed = solve();
    for (int b = 0; b < Bins; ++b) ASSERT_TRUE(bypassed[b].re == before[b].re && bypassed[b].im == before[b].im) << b;
}

}  // namespace
