// The nodal solver: node voltages of small networks against responses worked out by hand,
// the per-port tables, the curves and pens, the system sum and the publication.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "driverdata/project_record.h"
#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/kernel_builder.h"
#include "network/axes.h"
#include "network/check.h"
#include "network/element_response.h"
#include "network/net_matrix.h"
#include "network/network_builder.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "network/network_outputs.h"
#include "network/templates.h"
#include "player/player.h"
#include "shell/preferences.h"
#include "store/store.h"

namespace {

using C = std::complex<double>;

constexpr int B = 512;
constexpr int Bins = 8 * B + 1;
// A filter's 0.1 Ω output into a 10 kΩ load keeps 10/(10 + 1e-4) of its voltage.
constexpr double Load_Loss = 10.0 / (10.0 + 1e-4);

// The solver's outputs, allocated once for the whole suite (the curves alone are 89 MB).
struct Outputs : Owned_Solve_Results {
    void Fill(Complex spectraValue, int tableValue) {
        for (int p = 0; p < 16; ++p) {
            std::fill_n(transfer[p], Published_Bins, spectraValue);
            std::fill_n(phaseRef[p], Published_Bins, spectraValue);
            polarity[p] = enabled[p] = frames[p] = index[p] = tableValue;
            delayMs[p] = static_cast<float>(tableValue);
        }
    }
};

class SolverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        outputs = new Outputs;
        matrices = new Owned_Net_Matrix_Set;
        BuildBinFrequency(binHz, 0, B);
        for (int i = 0; i < Pen_Count; ++i) pens[i] = {10 * i, 10 * i + 1, 10 * i + 2, 1 + i % 4, 1 + i % 3};
    }
    static void TearDownTestSuite() {
        delete outputs;
        delete matrices;
    }
    void SetUp() override {
        outputs->Fill({9.0f, 9.0f}, 7);
        taper = 0.0f;
    }

    int Solve(Test_Network& net, int splOnly = 0, Node_Solve_Method method = Node_Solve_Sparse) {
        return Solve(net.View(), splOnly, method);
    }
    int Solve(const Solve_Network& net, int splOnly = 0, Node_Solve_Method method = Node_Solve_Sparse) {
        Solve_Settings settings{B, binHz, splOnly, pens, &taper, nullptr, method};
        return SolveNetwork(net, settings, matrices->set, outputs->View());
    }
    static C Filter(int port, int b) { return Widen(outputs->filter[port - 1][b]); }
    static C Final(int port, int b) { return Widen(outputs->final[port - 1][b]); }
    static C Widen(Complex z) { return {z.re, z.im}; }
    static float Curve(int curve, int b) { return outputs->curves[curve][b]; }
    // The response of an element with these parameters, evaluated on its own.
    C Response(const Test_Network& net, int slot, int b) {
        float p[16];
        std::copy_n(net.params[slot], 16, p);
        float level = 0.0f;
        return Widen(FilterResponseOfParams(binHz[b], p, level));
    }
    // A phase curve value against the angle of h, allowing for the wrap at ±180 degrees.
    static void ExpectPhase(float degrees, C h, int b) {
        double want = h.real() == 0 ? 0.0 : std::arg(h);
        double diff = std::remainder(degrees / 57.288 - want, 2 * 3.141592653589793);
        EXPECT_NEAR(diff, 0.0, 2e-4) << "phase at bin " << b;
    }
    // The kernel the engine builds for output 1 from what the solver published: the energy of
    // its taps, not a number where a tap is not finite.
    static double KernelEnergy(int splOnly) {
        FftWork fft;
        std::vector<float> window(2 * 8 * B, 1.0f), scratch(8 * B + 2), shift(8 * B);
        std::vector<std::vector<float>> parts(8, std::vector<float>(4 * B));
        float* partitions[8];
        for (int p = 0; p < 8; ++p) partitions[p] = parts[p].data();
        const KernelBuildSettings settings{B, 44100.0f, splOnly, 0};
        const OutputKernelInputs in{outputs->transfer[0], outputs->phaseRef[0], outputs->polarity[0],
                                    outputs->delayMs[0], window.data()};
        BuildOutputKernel(settings, in, window.data(), KernelWork{scratch.data(), shift.data()}, partitions,
                          fft.arrays());
        double energy = 0.0;
        for (const auto& part : parts)
            for (float v : part) energy += std::isfinite(v) ? double(v) * v : std::nan("");
        return energy;
    }
    static void ExpectClose(C got, C want, double rel, const char* what, int b) {
        EXPECT_LE(std::abs(got - want), rel * std::abs(want) + 1e-9) << what << " at bin " << b << ": " << got
                                                                      << " vs " << want;
    }

    static inline Outputs* outputs = nullptr;
    static inline Owned_Net_Matrix_Set* matrices = nullptr;
    static inline float binHz[Bin_Axis_Size];
    static inline Pen_Entry pens[Pen_Count];
    float taper = 0.0f;
};

// Input on node 0, a filter to node 1, an output from node 1 to the ground on node 2.
Test_Network Chain(float family, float slope, float fc, float gain = 0, float q = 0) {
    Test_Network net;
    net.Input(0);
    net.Filter(0, 1, family, slope, fc, gain, q);
    net.Output(1, 1, 2);
    net.Ground(2);
    return net;
}

TEST_F(SolverTest, ChainReturnsTheFilterResponseTimesTheLoadLoss) {
    for (Node_Solve_Method method : {Node_Solve_Sparse, Node_Solve_Dense_Reference}) {
        Test_Network net = Chain(1, 1, 1000.0f);   // Butterworth low-pass, 12 dB/oct
        ASSERT_EQ(Solve(net, 0, method), 0);
        for (int b : {0, 1, 300, 1000, 2048, Bins - 1}) {
            C h = Response(net, 1, b) * Load_Loss;
            ExpectClose(Filter(1, b), h, 2e-6, "F", b);
            EXPECT_NEAR(Curve(0, b), 10 * std::log10(std::norm(h) + 1e-13), 1e-3);
            ExpectPhase(Curve(64, b), h, b);
            // [7] = 1: the system level equals the final level.
            EXPECT_NEAR(Curve(129, b), Curve(48, b), 1e-4);
        }
    }
}

TEST_F(SolverTest, ChannelGainScalesTheFilterAndPensFollowCurvePens) {
    Test_Network net = Chain(3, 0, 200.0f, 6.0f, 2.0f);   // parametric peak
    net.params[2][Param_Channel_Gain] = -6.0f;
    ASSERT_EQ(Solve(net), 0);
    double gain = std::pow(10.0, -0.3);
    for (int b : {5, 100, 700}) ExpectClose(Filter(1, b), Response(net, 1, b) * Load_Loss * gain, 3e-6, "F", b);
    // Pen entries: 1 filter SPL, 5 filter phase, 15 filter with correction phase, 9 system SPL.
    struct { int curve, pen; } expected[] = {{0, 1}, {16, 2}, {32, 3}, {48, 4}, {64, 5}, {80, 6},
                                             {96, 7}, {112, 8}, {133, 11}, {149, 15}, {129, 9}, {130, 10}};
    for (auto& e : expected) {
        const float* c = outputs->curves[e.curve];
        EXPECT_EQ(c[131074], pens[e.pen].red) << e.curve;
        EXPECT_EQ(c[131075], pens[e.pen].green) << e.curve;
        EXPECT_EQ(c[131076], pens[e.pen].blue) << e.curve;
        EXPECT_EQ(c[131077], pens[e.pen].thickness) << e.curve;
        EXPECT_EQ(c[131078], pens[e.pen].type) << e.curve;
        EXPECT_EQ(c[131073], 0.0f) << "the solver never sets visible flags";
    }
}

// A channel gain far beyond any real one still leaves every value finite in single precision;
// its level must come out as the level, not as the 0 that stands for a non-finite value.
TEST_F(SolverTest, LevelsOfLargeFiniteValuesAreNotLost) {
    Test_Network net = Chain(1, 0, 1000.0f);
    net.params[2][Param_Channel_Gain] = 400.0f;
    ASSERT_EQ(Solve(net), 0);
    for (int b : {1, 100, 2000}) {
        C h = Response(net, 1, b) * Load_Loss;
        double want = 400.0 + 10 * std::log10(std::norm(h));
        ASSERT_TRUE(std::isfinite(Filter(1, b).real()));
        EXPECT_NEAR(Curve(0, b), want, 1e-3) << b;     // filter
        EXPECT_NEAR(Curve(133, b), want, 1e-3) << b;   // filter with correction
        EXPECT_NEAR(Curve(48, b), want, 1e-3) << b;    // final
        EXPECT_NEAR(Curve(129, b), want, 1e-3) << b;   // system
    }
}

// Channel gains from 706 dB up to the largest float, with a +12 dB peak or shelf in the path and
// a correction of 5: the products that leave the float range stop at the largest float instead
// of publishing silence, every curve keeps its level, and the engine builds a sounding kernel.
// The same for a peak or shelf whose own gain takes its response beyond the float range, up to
// the largest float either way: a boost sounds, a cut down to the smallest float plots at the
// floor, and every curve and kernel stays finite. A polarity that is not ±1 (only a damaged
// file holds one) publishes 0, and its kernel is silent but finite, however near the largest
// float its spectrum lies.
TEST_F(SolverTest, HugeChannelGainsStayFiniteThroughToTheKernel) {
    const int curves[] = {0, 16, 32, 48, 64, 80, 96, 112, 129, 130, 133, 149};
    constexpr float Peak = 3.0f, Shelf = 4.0f;   // Q-Parametric, Shelving-6dB
    const struct {
        float gain, polarity, family;
        int published;
        float elementGain = 12.0f;
    } cases[] = {
        {706.0f, 1.0f, Peak, 1},
        {740.0f, 1.0f, Peak, 1},
        {760.0f, 1.0f, Peak, 1},
        {770.0f, 1.0f, Peak, 1},
        {FLT_MAX, 1.0f, Peak, 1},
        {770.0f, -1.0f, Shelf, -1},
        {770.0f, 0.0f, Shelf, 0},
        {770.0f, 0.5f, Shelf, 0},
        {770.0f, std::numeric_limits<float>::quiet_NaN(), Shelf, 0},
        {FLT_MAX, 0.0f, Peak, 0},
        {0.0f, 1.0f, Peak, 1, 771.0f},
        {0.0f, 1.0f, Shelf, 1, 1600.0f},
        {0.0f, 1.0f, Peak, 1, FLT_MAX},
        {FLT_MAX, 1.0f, Peak, 1, FLT_MAX},
        {FLT_MAX, -1.0f, Shelf, -1, FLT_MAX},
        {0.0f, 1.0f, Peak, 1, -FLT_MAX},
        {770.0f, 1.0f, Peak, 1, -1600.0f},
        {0.0f, 1.0f, Shelf, 1, -FLT_MAX},
        {FLT_MAX, 1.0f, Peak, 1, -FLT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gain << " dB, polarity " << c.polarity << ", family " << c.family
                                        << " of " << c.elementGain << " dB");
        Test_Network net = Chain(c.family, 0, 1000.0f, c.elementGain, 1.0f);
        net.params[2][Param_Channel_Gain] = c.gain;
        net.params[2][Param_Polarity] = c.polarity;
        net.params[2][Param_Delay] = 0.5f;
        std::fill_n(net.correction[2], Element_Bins, Complex{3.0f, 4.0f});
        ASSERT_EQ(Solve(net), 0);
        EXPECT_EQ(outputs->polarity[0], c.published);
        for (int curve : curves)
            for (int b = 0; b < Bins; ++b) ASSERT_TRUE(std::isfinite(Curve(curve, b))) << curve << " " << b;
        for (int b = 0; b <= 4 * B; ++b) {
            const Complex t = outputs->transfer[0][b], r = outputs->phaseRef[0][b];
            ASSERT_TRUE(std::isfinite(t.re) && std::isfinite(t.im) && std::isfinite(r.re) && std::isfinite(r.im)) << b;
            ASSERT_TRUE(t.re != 0.0f || t.im != 0.0f) << b;
        }
        // The plotted level is the true one (above its floor) where the value fits a float, and
        // at least that of the largest float where it does not.
        const double linear = std::min(std::pow(10.0, 0.05 * double(c.gain)), double(FLT_MAX));
        for (int b : {1, 93, 2000}) {
            const double want = 20 * std::log10(linear * std::abs(Response(net, 1, b) * Load_Loss));
            EXPECT_LE(Curve(0, b), 10 * std::log10(std::pow(10.0, 0.1 * want) + 1e-13) + 1e-3) << b;
            EXPECT_GE(Curve(0, b), std::min(want, 770.6) - 1e-3) << b;
            EXPECT_GE(Curve(133, b), std::min(want + 20 * std::log10(5.0), 770.6) - 1e-3) << b;
            if (c.published != 0) {
                EXPECT_GE(Curve(129, b), std::min(want + 20 * std::log10(5.0), 770.6) - 1e-3) << b;
            }
        }
        for (int splOnly : {0, 1}) {
            const double energy = KernelEnergy(splOnly);
            ASSERT_TRUE(std::isfinite(energy)) << splOnly;
            if (c.published == 0) {
                EXPECT_EQ(energy, 0.0) << splOnly;
            } else if (c.elementGain > 0.0f) {
                EXPECT_GT(energy, 0.0) << splOnly;
            }
        }
    }
}

// A high-pass whose corner lies far below the bins (1e-35 and 1e-44 Hz, where its polynomial's
// powers of f/Fc leave the double range) passes every bin: the channel's curve reads the load's
// level, its transfer is nowhere 0, and its kernel is that of the same channel by-passed.
TEST_F(SolverTest, AHighPassWithACornerFarBelowTheBinsPassesEveryBin) {
    double open[2];
    Test_Network bypassed = Chain(1, 9, 1000.0f);
    bypassed.params[1][Param_Bypass] = 1.0f;
    ASSERT_EQ(Solve(bypassed), 0);
    for (int splOnly : {0, 1}) open[splOnly] = KernelEnergy(splOnly);
    ASSERT_GT(open[0], 0.0);
    for (float family : {0.0f, 1.0f, 2.0f})
        for (float slope : {6.0f, 8.0f, 9.0f})
            for (float fc : {1e-35f, 1e-44f}) {
                SCOPED_TRACE(testing::Message() << "family " << family << ", slope " << slope << ", Fc " << fc);
                Test_Network net = Chain(family, slope, fc);
                ASSERT_EQ(Solve(net), 0);
                for (int b = 0; b < Bins; ++b) ASSERT_NEAR(Curve(0, b), 20 * std::log10(Load_Loss), 0.01) << b;
                for (int b = 0; b <= 4 * B; ++b) {
                    const Complex t = outputs->transfer[0][b];
                    ASSERT_TRUE(std::isfinite(t.re) && std::isfinite(t.im) && (t.re != 0.0f || t.im != 0.0f)) << b;
                }
                for (int splOnly : {0, 1}) EXPECT_NEAR(KernelEnergy(splOnly), open[splOnly], 1e-6 * open[splOnly]);
            }
}

TEST_F(SolverTest, DefaultTwoWayChannelMatchesProductsOfItsFilters) {
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel(1);   // Butterworth 6 dB/oct at 1 kHz, ports 1 (upper) and 2 (lower)
    Solve_Network net{Work_Node_Count, Work_Element_Layout, Work_Element_Table, Element_Correction,
                      Element_Driver_Response};
    ASSERT_EQ(Solve(net), 0);
    EXPECT_EQ(outputs->index[0], 8);
    EXPECT_EQ(outputs->index[1], 9);
    for (int b : {0, 12, 93, 186, 500, 2000, Bins - 1}) {
        // Each way is two first-order sections in series behind two neutral equalisers.
        auto stage = [&](int slot) {
            float p[16];
            std::copy_n(Work_Element_Table[slot], 16, p);
            float level = 0.0f;
            Complex h = FilterResponseOfParams(binHz[b], p, level);
            return C(h.re, h.im);
        };
        C upper = stage(1) * stage(2) * stage(4) * stage(6) * Load_Loss;
        C lower = stage(1) * stage(2) * stage(5) * stage(7) * Load_Loss;
        ExpectClose(Filter(1, b), upper, 3e-6, "upper", b);
        ExpectClose(Filter(2, b), lower, 3e-6, "lower", b);
        // Worked by hand: first-order high-pass squared is (jg/(1 + jg))², low-pass 1/(1 + jg)².
        double g = binHz[b] / 1000.0;
        C jg(0, g);
        ExpectClose(upper, (jg / (1.0 + jg)) * (jg / (1.0 + jg)) * Load_Loss, 1e-6, "upper by hand", b);
        ExpectClose(lower, 1.0 / ((1.0 + jg) * (1.0 + jg)) * Load_Loss, 1e-6, "lower by hand", b);
    }
}

// The pane program's seed silent_output_770db_behind_a_shelf, laid as that program lays it: its
// first three bytes choose Element_Table + 0x1D0 of the two-way channel (slot 7, parameter 4), the
// rest overwrites slots 7..9 from there: a Shelving-6dB filter in slot 7, and output 2 (slot 9)
// with polarity 0 and a channel gain of 770 dB. Its spectrum lies near the largest float, and the
// kernel, silent, must stay finite at every block size in both modes.
TEST_F(SolverTest, ThePaneSeedOfASilentOutputBehindAShelfGivesFiniteKernels) {
    static const unsigned char laid[] = {
    0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7a, 0x44, 0x00, 0x00, 0x80, 0x3f,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0xfa, 0x43, 0x00, 0x60, 0x6a, 0x46,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7a, 0x44, 0x00, 0x00, 0x80, 0x3f,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x40, 0x9c, 0x45,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7a, 0x44, 0x00, 0x00, 0x80, 0x3f,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40, 0x44, 0x00,
    };
    constexpr size_t At = offsetof(Pane_Record, Element_Table) + 0x1D0;
    std::unique_ptr<Pane_Record> record(new Pane_Record);
    Pane_Records[0] = record.get();
    ClearPaneRecord(1);
    ClearWorkNetwork();
    BuildTwoWayTemplate();
    SetTwoWayChannel(1);
    SavePaneRecord(1);
    std::memcpy(reinterpret_cast<unsigned char*>(record.get()) + At, laid, sizeof laid);
    LoadPaneRecord(1);
    Pane_Records[0] = nullptr;

    int32_t routing[10][Output_Port_Count] = {};
    const int flags[12] = {};
    Check_Inputs check{Work_Node_Count, {Work_Element_Layout, Work_Element_Table}, {}, 1, flags, nullptr};
    check.channels[0] = {record->Element_Layout, record->Element_Table};
    ASSERT_EQ(CheckNetwork(check, Check_Outputs{routing, nullptr}), Check_Passed);
    const Solve_Network net{Work_Node_Count, Work_Element_Layout, Work_Element_Table, Element_Correction,
                            Element_Driver_Response};
    for (int b : {512, 1024, 2048, 4096}) {
        std::vector<float> hz(Bin_Axis_Size), window(2 * 8 * b, 1.0f), scratch(8 * b + 2), shift(8 * b);
        std::vector<std::vector<float>> parts(8, std::vector<float>(4 * b));
        float* partitions[8];
        for (int p = 0; p < 8; ++p) partitions[p] = parts[p].data();
        FftWork fft;
        MakeFftTable(4 * b, fft.ip.data(), fft.w.data());
        BuildBinFrequency(hz.data(), 1, b);
        for (int splOnly : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "B " << b << ", SPL only " << splOnly);
            Solve_Settings settings{b, hz.data(), splOnly, pens, &taper, nullptr};
            ASSERT_EQ(SolveNetwork(net, settings, matrices->set, outputs->View()), 0);
            ASSERT_EQ(outputs->polarity[1], 0);
            for (int o : {0, 1}) {
                const OutputKernelInputs in{outputs->transfer[o], outputs->phaseRef[o], outputs->polarity[o],
                                            outputs->delayMs[o], window.data()};
                BuildOutputKernel(KernelBuildSettings{b, 48000.0f, splOnly, 0}, in, window.data(),
                                  KernelWork{scratch.data(), shift.data()}, partitions, fft.arrays());
                for (const auto& part : parts)
                    for (int i = 0; i < 2 * b; ++i) ASSERT_TRUE(std::isfinite(part[i])) << "output " << o + 1;
            }
        }
    }
}

TEST_F(SolverTest, OutputNodeFollowsTheGroundsNotTheStoredValue) {
    // A channel whose pane was never painted holds node 0 (the input) in [15]; the solver
    // must still take the node of the output's terminal that is not on a ground.
    Test_Network net = Chain(1, 9, 2000.0f);   // Butterworth high-pass 48 dB/oct
    net.params[2][Param_Output_Node] = 0.0f;
    // Output drawn upside down: terminal 1 on the ground, terminal 2 on the filter.
    Test_Network flipped = Chain(1, 9, 2000.0f);
    flipped.layout[2][Layout_Node1] = 2;
    flipped.layout[2][Layout_Node2] = 1;
    flipped.params[2][Param_Output_Node] = 0.0f;
    for (Test_Network* n : {&net, &flipped}) {
        ASSERT_EQ(Solve(*n), 0);
        for (int b : {10, 100, 400}) ExpectClose(Filter(1, b), Response(*n, 1, b) * Load_Loss, 2e-6, "F", b);
    }
}

TEST_F(SolverTest, ChannelWithoutOutputsSolvesAndLeavesPortsAlone) {
    Test_Network net;
    net.Input(0);
    net.Filter(0, 1, 1, 1, 1000.0f);
    net.Ground(1);
    ASSERT_EQ(Solve(net), 0);
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(outputs->index[p], 0);
        EXPECT_EQ(outputs->polarity[p], 7);
        EXPECT_EQ(outputs->transfer[p][0].re, 9.0f);
        EXPECT_EQ(outputs->filter[p][0].re, 0.0f);   // the solver's own rows are cleared
    }
    for (int b = 0; b < Bins; ++b) {
        ASSERT_NEAR(Curve(129, b), -160.0f, 1e-3) << b;
        ASSERT_EQ(Curve(130, b), 0.0f) << b;
    }
}

// Two outputs on the input node whose F·E·D have equal magnitude and opposite phase.
Test_Network Opposed(float polarity2) {
    Test_Network net;
    net.Input(0);
    net.Output(1, 0, 1);
    net.Output(2, 0, 1);
    net.Ground(1);
    std::fill_n(net.correction[2], Element_Bins, Complex{-1.0f, 0.0f});
    net.params[2][Param_Polarity] = polarity2;
    return net;
}

TEST_F(SolverTest, SystemSumPhaseLinearVersusSplOnly) {
    Test_Network opposite = Opposed(1.0f);
    ASSERT_EQ(Solve(opposite, 0), 0);   // phase-linear: phases discarded, magnitudes add
    for (int b : {0, 100, Bins - 1}) EXPECT_NEAR(Curve(129, b), Curve(48, b) + 20 * std::log10(2.0), 1e-3);
    ASSERT_EQ(Solve(opposite, 1), 0);   // SPL-only: each keeps its phase, they cancel
    for (int b : {0, 100, Bins - 1}) EXPECT_NEAR(Curve(129, b), -160.0f, 1e-2);

    Test_Network inverted = Opposed(-1.0f);
    std::fill_n(inverted.correction[2], Element_Bins, Complex{1.0f, 0.0f});
    for (int splOnly : {0, 1}) {
        ASSERT_EQ(Solve(inverted, splOnly), 0);
        for (int b : {0, 100, Bins - 1}) EXPECT_NEAR(Curve(129, b), -160.0f, 1e-2) << splOnly;
        EXPECT_EQ(outputs->polarity[1], -1);
    }

    // An output with [7] other than 1 has its own curves but adds nothing.
    Test_Network excluded = Opposed(1.0f);
    excluded.params[2][Param_Include] = 0.0f;
    ASSERT_EQ(Solve(excluded, 0), 0);
    EXPECT_NEAR(Curve(129, 100), Curve(48, 100), 1e-4);
    EXPECT_NEAR(Curve(49, 100), Curve(48, 100), 1e-4);
}

TEST_F(SolverTest, PublishesBinsUpToFourBAndClearsTheRest) {
    Test_Network net = Chain(0, 3, 3000.0f);   // Bessel low-pass 24 dB/oct
    std::fill_n(net.drivers[2].re, Element_Bins, 0.5f);
    std::fill_n(net.drivers[2].im, Element_Bins, 0.5f);
    ASSERT_EQ(Solve(net), 0);
    const auto& transfer = outputs->transfer[0];
    const auto& phaseRef = outputs->phaseRef[0];
    for (int b = 0; b <= 4 * B; ++b) {
        ASSERT_EQ(transfer[b].re, outputs->filter[0][b].re) << b;
        ASSERT_EQ(phaseRef[b].im, outputs->final[0][b].im) << b;
    }
    ExpectClose(Final(1, 300), Filter(1, 300) * C(0.5, 0.5), 1e-6, "F·E·D", 300);
    for (int b = 4 * B + 1; b < Published_Bins; ++b) {
        ASSERT_EQ(transfer[b].re, 0.0f) << b;
        ASSERT_EQ(phaseRef[b].im, 0.0f) << b;
    }
    EXPECT_NE(outputs->filter[0][8 * B].re, 0.0f);   // bins above 4B stay in the solver's own rows
    EXPECT_EQ(outputs->transfer[1][0].re, 9.0f);     // another port keeps its earlier spectrum
}

TEST_F(SolverTest, PerPortTablesDelaysAndPolarity) {
    Test_Network net;
    net.Input(0);
    net.Ground(1);
    struct { float port, cabs, delay, polarity; int enabled, frames; } outs[] = {
        {3, 2.9f, 1.25f, -1.0f, 1, 96}, {1, 0.5f, 0.0f, 1.0f, 1, 0},  {5, 0.0f, 3.0f, 1.0f, 0, 0},
        {6, -2.0f, 0.0f, 1.0f, 0, 0},   {7, 1e9f, 0.0f, 1.0f, 1, 4 * B}, {8, 50.0f, 0.0f, 1.0f, 1, 2048},
    };
    int slots[6];
    for (int i = 0; i < 6; ++i) {
        slots[i] = net.Output(outs[i].port, 0, 1);
        net.params[slots[i]][Param_Cabs_Delay] = outs[i].cabs;
        net.params[slots[i]][Param_Delay] = outs[i].delay;
        net.params[slots[i]][Param_Polarity] = outs[i].polarity;
    }
    ASSERT_EQ(Solve(net), 0);
    for (int i = 0; i < 6; ++i) {
        int p = static_cast<int>(outs[i].port) - 1;
        EXPECT_EQ(outputs->index[p], slots[i]) << i;
        EXPECT_EQ(outputs->enabled[p], outs[i].enabled) << i;
        EXPECT_EQ(outputs->frames[p], outs[i].frames) << i;
        EXPECT_EQ(outputs->delayMs[p], outs[i].delay) << i;
        EXPECT_EQ(outputs->polarity[p], static_cast<int>(outs[i].polarity)) << i;
    }
    EXPECT_EQ(outputs->index[1], 0);      // cleared: no element drives port 2
    EXPECT_EQ(outputs->polarity[1], 7);   // the other tables keep what they held
    // The final curve carries polarity and delay: out of phase, 1.25 ms at bin 100.
    double theta = 2 * 3.141592653589793 * binHz[100] * 1.25e-3;
    C expected = -Final(3, 100) * std::exp(C(0, -theta));
    ExpectPhase(Curve(112 + 2, 100), expected, 100);
}

TEST_F(SolverTest, NothingNonFiniteIsPublished) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Test_Network net;
    net.Input(0);
    net.Filter(0, 1, 1, 1, 0.0f);             // corner at 0 Hz
    int eq = net.Add(Kind_Room_Eq, 1, 2);
    net.Output(1, 2, 3);
    net.Output(2, 1, 3);
    net.Filter(0, 4, 3, 0, nan, 6.0f, 2.0f);  // parametric with a corner that is not a number
    net.Output(3, 4, 3);
    net.Ground(3);
    net.correction[eq][50] = {nan, 0.0f};
    net.correction[eq][60] = {std::numeric_limits<float>::infinity(), 1.0f};
    net.drivers[4].re[70] = nan;
    net.params[4][Param_Channel_Gain] = 1e30f;
    net.params[4][Param_Delay] = nan;
    ASSERT_EQ(Solve(net), 0);
    for (int p = 0; p < 3; ++p) {
        for (int b = 0; b < Published_Bins; ++b) {
            ASSERT_TRUE(std::isfinite(outputs->transfer[p][b].re) && std::isfinite(outputs->transfer[p][b].im)) << p;
            ASSERT_TRUE(std::isfinite(outputs->phaseRef[p][b].re) && std::isfinite(outputs->phaseRef[p][b].im)) << p;
        }
        EXPECT_TRUE(std::isfinite(outputs->delayMs[p]));
    }
    for (int curve : {0, 1, 2, 48, 49, 50, 112, 113, 114, 129, 130})
        for (int b = 0; b < Bins; ++b) ASSERT_TRUE(std::isfinite(Curve(curve, b))) << curve << " " << b;
}

TEST_F(SolverTest, ADelayOf3e38MsKeepsEveryCurveFinite) {
    Test_Network net;
    net.Input(0);
    net.Ground(1);
    const int slot = net.Output(1, 0, 1);
    net.params[slot][Param_Delay] = 3e38f;
    ASSERT_EQ(Solve(net), 0);
    EXPECT_EQ(outputs->delayMs[0], 3e38f);   // accepted as it stands
    for (int curve : {0, 48, 112, 129})
        for (int b = 0; b < Bins; ++b) ASSERT_TRUE(std::isfinite(Curve(curve, b))) << curve << " " << b;
}

TEST_F(SolverTest, RefusesNetworksThatBreakTheChecksGuarantees) {
    Test_Network outOfRange = Chain(1, 1, 1000.0f);
    outOfRange.layout[1][Layout_Node2] = 40;
    Test_Network negative = Chain(1, 1, 1000.0f);
    negative.layout[2][Layout_Node1] = -1;
    Test_Network noGround = Chain(1, 1, 1000.0f);
    noGround.layout[3][Layout_Kind] = Kind_Joint;
    Test_Network twoInputs = Chain(1, 1, 1000.0f);
    twoInputs.Input(0);
    for (Test_Network* n : {&outOfRange, &negative, &noGround, &twoInputs}) {
        EXPECT_EQ(Solve(*n), 1);
        EXPECT_EQ(outputs->index[0], 7);          // nothing written
        EXPECT_EQ(outputs->transfer[0][0].re, 9.0f);
    }
    Test_Network chain = Chain(1, 1, 1000.0f);
    Solve_Settings settings{1000, binHz, 0, pens, &taper, nullptr};
    EXPECT_EQ(SolveNetwork(chain.View(), settings, matrices->set, outputs->View()), 1);
}

TEST_F(SolverTest, GroundsAndStrayNodes) {
    Test_Network one = Chain(1, 2, 700.0f);
    ASSERT_EQ(Solve(one), 0);
    std::vector<Complex> reference(outputs->filter[0], outputs->filter[0] + Bins);

    Test_Network twoOnOneNode = Chain(1, 2, 700.0f);
    twoOnOneNode.Ground(2);
    // A second ground on a node of its own, and an output returning to it: one common reference.
    Test_Network separate;
    separate.Input(0);
    separate.Filter(0, 1, 1, 2, 700.0f);
    separate.Ground(3);
    separate.Output(1, 1, 2);
    separate.Ground(2);
    // A joint on a node that no branch touches.
    Test_Network stray = Chain(1, 2, 700.0f);
    stray.Joint(3);
    stray.Joint(4);
    for (Test_Network* n : {&twoOnOneNode, &separate, &stray}) {
        ASSERT_EQ(Solve(*n), 0);
        for (int b : {0, 77, 900, Bins - 1}) ExpectClose(Filter(1, b), Widen(reference[b]), 1e-6, "F", b);
    }
}

TEST_F(SolverTest, BypassedRoomEqPassesEveryBin) {
    Test_Network net;
    net.Input(0);
    int eq = net.Add(Kind_Room_Eq, 0, 1);
    net.Output(1, 1, 2);
    net.Ground(2);
    std::fill_n(net.correction[eq], Element_Bins, Complex{0.25f, 0.5f});
    ASSERT_EQ(Solve(net), 0);
    ExpectClose(Filter(1, 40), C(0.25, 0.5) * Load_Loss, 2e-6, "EQ", 40);
    net.params[eq][Param_Bypass] = 1.0f;
    ASSERT_EQ(Solve(net), 0);
    for (int b : {0, 40, Bins - 1}) ExpectClose(Filter(1, b), C(Load_Loss, 0), 2e-6, "by-passed", b);
}

TEST_F(SolverTest, SparseSolveAgreesWithDenseReferenceOnTangledNetworks) {
    // Nodes numbered against the signal flow, a filter feeding back to an earlier node, two
    // filters driving one node, a room EQ and an output across two live nodes.
    Test_Network net;
    net.Ground(0);
    net.Input(5);
    net.Filter(5, 3, 0, 8, 150.0f);             // Bessel high-pass 8th order
    net.Filter(3, 1, 2, 3, 2500.0f);            // Linkwitz low-pass 24 dB/oct
    net.Filter(1, 3, 3, 0, 900.0f, -3.0f, 0.2f); // feedback from node 1 to node 3
    net.Filter(5, 1, 6, 0, 400.0f, 4.0f);       // a second source on node 1
    int eq = net.Add(Kind_Room_Eq, 1, 2);
    net.Filter(2, 4, 10, 0, 3000.0f, 0.0f, 2.0f);
    net.Output(4, 4, 0);
    net.Output(2, 2, 0);
    int across = net.Output(7, 1, 3);   // no ground at either terminal: the stored node stands
    net.params[across][Param_Output_Node] = 1.0f;
    net.Joint(6);
    for (int b = 0; b < Element_Bins; ++b)
        net.correction[eq][b] = {static_cast<float>(std::cos(b * 0.01)), static_cast<float>(std::sin(b * 0.013))};

    ASSERT_EQ(Solve(net, 0, Node_Solve_Dense_Reference), 0);
    std::vector<std::vector<Complex>> dense;
    for (int port : {4, 2, 7}) dense.emplace_back(outputs->filter[port - 1], outputs->filter[port - 1] + Published_Bins);
    ASSERT_EQ(Solve(net, 0, Node_Solve_Sparse), 0);
    int i = 0;
    for (int port : {4, 2, 7}) {
        for (int b = 0; b < Bins; ++b) {
            C want = Widen(dense[i][b]);
            C got = Filter(port, b);
            ASSERT_LE(std::abs(got - want), 1e-5 * std::abs(want) + 1e-12) << "port " << port << " bin " << b;
        }
        ++i;
    }
}

// The matrix operations run bin by bin in the documented order, on the chain input (node 0) →
// filter → output (node 1) → ground (node 2), give the node voltage the solver finds.
TEST_F(SolverTest, MatrixOperationsInDocumentedOrderGiveTheSolversVoltage) {
    Test_Network net = Chain(1, 3, 1500.0f);
    ASSERT_EQ(Solve(net), 0);

    Net_Matrix_Set saved = Net_Matrices;
    Owned_Net_Matrix_Set own;
    Net_Matrices = own.set;
    NetClearMatrices();
    // Columns: output branch, filter input and output branches, input branch; rows: nodes 0, 1.
    // The ground's row (node 2) is already left out.
    int incidence[2][4] = {{0, -1, 0, -1}, {1, 0, -1, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) Net_Matrices.Output_Incidence[r][c] = incidence[r][c];
    const int n = 2, no = 1, ne = 3;
    NetSplitConnection(no, no + ne, n);
    NetTransposeConnection(n, no);
    NetTransposeConnection2(n, ne);
    Net_Matrices.Branch_Source[ne - 1] = 1.0f;
    for (int b : {0, 200, 1000, Bins - 1}) {
        for (Complex** m : {Net_Matrices.Branch_Impedance, Net_Matrices.Branch_Coupling})
            for (int r = 0; r < Net_Dim; ++r) std::fill_n(m[r], Net_Dim, Complex{0.0f, 0.0f});
        C h = Response(net, 1, b);
        Net_Matrices.Branch_Impedance[0][0] = {1e6f, 0.0f};
        Net_Matrices.Branch_Impedance[1][1] = {0.1f, 0.0f};
        Net_Matrices.Branch_Impedance[2][2] = {0.001f, 0.0f};
        Net_Matrices.Branch_Coupling[0][0] = {-1.0f, 0.0f};
        Net_Matrices.Branch_Coupling[1][1] = {-1.0f, 0.0f};
        Net_Matrices.Branch_Coupling[1][0] = {static_cast<float>(h.real()), static_cast<float>(h.imag())};
        Net_Matrices.Branch_Coupling[2][2] = {1.0f, 0.0f};
        ASSERT_EQ(NetInvertComplexM1(ne), 0);
        NetMulConnection2Complex(n, ne, ne);
        NetMulRealPartVector(n, ne);
        NetMulComplexConnection2T(no + ne, ne, n);
        NetMulComplexComplex(n, ne, n);
        for (int r = 0; r < n; ++r) std::copy_n(Net_Matrices.Node_Matrix[r], n, Net_Matrices.Branch_Coupling[r]);
        for (Complex** m : {Net_Matrices.Net_Product_1, Net_Matrices.Node_Matrix, Net_Matrices.Net_Product_2})
            for (int r = 0; r < Net_Dim; ++r) std::fill_n(m[r], Net_Dim, Complex{0.0f, 0.0f});
        Net_Matrices.Net_Product_1[0][0] = {1e-4f, 0.0f};
        NetMulConnectionComplex(n, no, no);
        NetMulComplexConnectionT(n, no, n);
        NetSubtractComplex(n);
        ASSERT_EQ(NetInvertComplexM3(n), 0);
        NetMulComplexVectorNegated(n, n);
        C input = Widen(Net_Matrices.Node_Voltages[0]);
        C output = Widen(Net_Matrices.Node_Voltages[1]);
        EXPECT_NEAR(std::abs(input - 1.0), 0.0, 1e-6) << b;
        ExpectClose(output, Filter(1, b), 2e-6, "documented order", b);
    }
    Net_Matrices = saved;
}

// Compiling channels as the player dialogs do, on the working store: the default stereo system
// was never painted, so every output's stored node is still 0.
TEST(SolveChannelNetwork, CompilesTheDefaultStereoSystemFromTheStore) {
    ASSERT_EQ(AllocateWorkBuffers1(), 0);
    BuildDefaultStereoSystem();
    pr_file->tail.SX_Sampling = 1;
    pr_file->tail.SPL_Only_EQ = 0;
    Block_Frames = 1024;
    ASSERT_EQ(RebuildBinFrequency(), 0);
    EXPECT_EQ(Bin_Frequency[0], 0.01f);
    EXPECT_EQ(Bin_Frequency[1], 48000.0f / 8192);
    Output_Layout = 0;
    std::fill_n(Plot_Control_Flags, Plot_Control_Count, 0);
    Plot_Control_Flags[0] = 1;
    EXPECT_EQ(Pane_Records[0]->Element_Table[8][Param_Output_Node], 0.0f);

    Current_Pane = 1;
    LoadPaneRecord1();
    ASSERT_EQ(CheckSystemNetwork(), 0);
    ASSERT_EQ(SolveChannelNetwork(), 0);
    Current_Pane = 3;
    LoadPaneRecord3();
    ASSERT_EQ(CheckSystemNetwork(), 0);
    ASSERT_EQ(SolveChannelNetwork(), 0);

    int routes = 0;
    for (auto& row : Input_Output_Routing)
        for (int cell : row) routes += cell;
    EXPECT_EQ(routes, 4);
    EXPECT_EQ(Input_Output_Routing[0][0], 1);
    EXPECT_EQ(Input_Output_Routing[0][1], 1);
    EXPECT_EQ(Input_Output_Routing[2][4], 1);
    EXPECT_EQ(Input_Output_Routing[2][5], 1);
    // The flags describe the channel checked last; the element index the channel solved last.
    EXPECT_EQ(Plot_Curves[4][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(Plot_Curves[0][Curve_Visible_Field], 0.0f);
    EXPECT_EQ(Output_Element_Index[4], 8);
    EXPECT_EQ(Output_Element_Index[0], 0);
    EXPECT_EQ(Output_Polarity[0], 1);
    EXPECT_EQ(Output_Polarity[5], 1);

    // Port 1 (channel 1's upper way) holds two first-order high-passes at 1 kHz, not the input.
    for (int b : {1, 50, 171, 1000, 4 * 1024}) {
        double g = Bin_Frequency[b] / 1000.0;
        C jg(0, g);
        C want = (jg / (1.0 + jg)) * (jg / (1.0 + jg)) * Load_Loss;
        C got(Output_Transfer_Spectra[0][b].re, Output_Transfer_Spectra[0][b].im);
        EXPECT_LE(std::abs(got - want), 3e-6 * std::abs(want)) << b;
        EXPECT_EQ(Output_Phase_Reference[0][b].re, Output_Transfer_Spectra[0][b].re);   // driver 1 + 0j
    }
    EXPECT_EQ(Output_Transfer_Spectra[0][4 * 1024 + 1].re, 0.0f);
    EXPECT_EQ(Output_Transfer_Spectra[5][Published_Bins - 1].im, 0.0f);
    FreeWorkBuffers1();
}

}  // namespace
