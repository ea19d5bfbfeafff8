// The engine's output through the program's own path (the store-facing kernel build, the arrays
// laid out in the store's spaces, the work steps the workers run) at every block size, sampling
// rate and output layout it plays in, against a direct convolution of the input with taps
// designed apart from the program (designed_taps.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "designed_taps.h"
#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "player/play_protocol.h"
#include "store/store.h"

namespace {

// Eight blocks fill a port's history, and two more run with all eight partitions at work.
constexpr int Blocks = 10;

// Each port's input is a few impulses a block, at random frames (the first and last frame of a
// block among them) with random values up to full scale, so that the direct convolution costs
// only impulses x 8B products and the run takes seconds under AddressSanitizer.
constexpr int Impulses_Per_Block = 6;

// The largest difference from the direct convolution, in LSB of the 24-bit output. The engine
// works in float: the kernel's inverse transform of 8B points, the spectra of the partitions and
// the blocks, the multiply-accumulate rounded once a bin and the inverse of 2B points each hold a
// value to a few parts in 10^7 of the block's size, which at these outputs (peaks of 2^20 to
// 2^21, a quarter of full scale) stays below an LSB; the truncation to 24 bits tips a sample by
// one more. Every case here stays within 1 (at twice these peaks the largest is 2); a partition
// out of place moves samples by thousands.
constexpr int Bound_Lsb = 2;

struct Output_Case {
    int blockFrames;
    int samplingIndex;   // SX_Sampling: 0 = 44,100, 1 = 48,000, 2 = 96,000 Hz
    int outputLayout;    // 0: 8 outputs, 1: 16 outputs
};

double RateOfIndex(int index) { return index == 0 ? 44100.0 : index == 2 ? 96000.0 : 48000.0; }

// The port routed to output o: in the 8-output layout only the first spectrum bank's ports are
// transformed, so the outputs take those.
int PortOf(int output, int layout) {
    return layout == 0 ? Spectrum_Bank1_Ports[(output - 1) % 5] : 1 + (output - 1) % 9;
}

// Output o's design: a low-pass of its own corner with a random phase at every bin, so that its
// impulse response fills all 8B taps and every partition carries a share, its gain growing with
// the kernel's length so that the outputs peak near 2^21 at every block size; an acoustic phase of
// its own with one bin whose real part is 0; a polarity and a delay of a fraction of a frame more
// than whole frames at every rate, so that each rate has a kernel of its own.
void DesignOutput(int o, int b) {
    std::mt19937 rng(1000 + o);
    std::uniform_real_distribution<double> turn(-Pi, Pi);
    const double corner = 0.04 * o, gain = 1.5 * std::sqrt(b / 512.0);
    Complex* t = Output_Transfer_Spectra[o - 1];
    Complex* r = Output_Phase_Reference[o - 1];
    for (int k = 0; k <= 4 * b; ++k) {
        const double x = double(k) / (4 * b), magnitude = gain / (1.0 + (x / corner) * (x / corner)), theta = turn(rng);
        t[k] = Complex{float(magnitude * std::cos(theta)), float(magnitude * std::sin(theta))};
        r[k] = Complex{float(std::cos(3.0 * x * o)), float(std::sin(3.0 * x * o))};
    }
    r[4 * b / 3].re = 0.0f;
    Output_Polarity[o - 1] = o % 3 ? 1 : -1;
    Output_Kernel_Delay_Ms[o - 1] = 0.11f * o;
}

struct Impulse {
    int frame;
    double value;
};

std::vector<Impulse> PortInput(int port, int b) {
    std::mt19937 rng(7 * port + b);
    std::uniform_int_distribution<int> frame(0, b - 1);
    std::uniform_real_distribution<double> value(-8388607.0, 8388607.0);
    std::vector<Impulse> impulses;
    for (int block = 0; block < Blocks; ++block)
        for (int i = 0; i < Impulses_Per_Block; ++i) {
            const int at = i == 0 ? 0 : i == 1 ? b - 1 : frame(rng);
            impulses.push_back({block * b + at, std::round(value(rng))});
        }
    return impulses;
}

// The staging's conversion: the value clipped to full scale and truncated toward zero.
int32_t Truncated24(double y) {
    const double limit = double(Sample_24Bit_Limit);
    return int32_t(std::clamp(y, -limit, limit));
}

class EngineOutput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        ASSERT_EQ(AllocateWorkBuffers3(), 0);
        InitProjectSettings(pr_file);
        render.assign(Render_Block_Ints, 0);
        Render_Block = render.data();
        Master_Gain.store(1.0f);
        for (auto& g : Output_Gain) g.store(1.0f);
        std::memset(Output_Delay_Enabled, 0, sizeof Output_Delay_Enabled);
        pr_file->tail.SPL_Only_EQ = 0;
        Lp_Wide_Window = 1;   // flat over the middle six partitions: every partition sounds
        Ir_Opt_Method = 0;
    }
    void TearDown() override {
        Render_Block = nullptr;
        FreeWorkBuffers1();
        FreeWorkBuffers3();
    }

    // Builds the kernels and plays the inputs through the work steps, as the producer wakes them
    // for the layout; returns the render blocks one after another.
    std::vector<int32_t> Play(const Output_Case& c, const std::vector<std::vector<Impulse>>& inputs) {
        const int b = c.blockFrames, width = c.outputLayout == 0 ? 8 : 16;
        Block_Frames = b;
        Block_Pad_Start = 2 * b;
        Fft_Float_Count = 4 * b;
        pr_file->tail.SX_Sampling = c.samplingIndex;
        BuildConvolutionKernels(nullptr);
        ClearEngineBuffers(false);
        std::vector<float> samples(size_t(Blocks) * b);
        std::vector<int32_t> out;
        for (int block = 0; block < Blocks; ++block) {
            for (int port = 1; port <= Input_Port_Count; ++port) {
                std::fill(samples.begin(), samples.end(), 0.0f);
                for (const Impulse& i : inputs[port]) samples[i.frame] += float(i.value);   // two at one frame add up
                float* in = Input_Block_Buffers[Input_Port_Buffer_Entry[port - 1]];
                for (int j = 0; j < b; ++j) {
                    in[2 * j] = samples[size_t(block) * b + j];
                    in[2 * j + 1] = 0.0f;
                }
            }
            InputSpectrumBank1Work();
            if (c.outputLayout != 0) InputSpectrumBank2Work();
            ConvolveOutputBankWork(1, c.outputLayout, 0, 0.0f);
            if (c.outputLayout == 1) ConvolveOutputBankWork(2, c.outputLayout, 0, 0.0f);
            out.insert(out.end(), render.begin(), render.begin() + size_t(width) * b);
        }
        return out;
    }

    std::vector<int32_t> render;
};

TEST_F(EngineOutput, AtEveryBlockSizeRateAndLayoutEqualsADirectConvolutionOfTapsDesignedApart) {
    std::vector<Output_Case> cases;
    for (int b : {2048, 4096, 512, 1024})   // the arrays laid out anew, larger and smaller
        for (int rate : {0, 1, 2})
            for (int layout : {0, 1}) cases.push_back({b, rate, layout});
    for (const Output_Case& c : cases) {
        const int b = c.blockFrames, width = c.outputLayout == 0 ? 8 : 16, frames = Blocks * b;
        const std::string name = "B = " + std::to_string(b) + ", " + std::to_string(int(RateOfIndex(c.samplingIndex))) +
                                 " Hz, " + std::to_string(width) + " outputs";
        SCOPED_TRACE(name);
        std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
        for (int o = 1; o <= 16; ++o) {
            DesignOutput(o, b);
            if (o <= width) Input_Output_Routing[PortOf(o, c.outputLayout) - 1][o - 1] = 1;
        }
        std::vector<std::vector<Impulse>> inputs(Input_Port_Count + 1);
        for (int port = 1; port <= Input_Port_Count; ++port) inputs[port] = PortInput(port, b);

        const std::vector<int32_t> out = Play(c, inputs);

        int worstOfCase = 0;
        double peakOfCase = 0.0;
        for (int o = 1; o <= width; ++o) {
            // The windows are the store's, as the build left them (kernel_windows_test holds them
            // to their shapes); the rest of the taps is the reference's own.
            const std::vector<double> taps = DesignedKernelTaps(
                Designed_Kernel{b, RateOfIndex(c.samplingIndex), 0, Ir_Opt_Method, Output_Transfer_Spectra[o - 1],
                                Output_Phase_Reference[o - 1], Output_Polarity[o - 1], Output_Kernel_Delay_Ms[o - 1],
                                Main_Impulse_Window, Output_Kernel_Window[o - 1]});
            std::vector<double> y(frames, 0.0);
            for (const Impulse& i : inputs[PortOf(o, c.outputLayout)])
                for (int n = i.frame; n < frames && n - i.frame < 8 * b; ++n) y[n] += i.value * taps[n - i.frame];
            int worst = 0, worstFrame = 0;
            double peak = 0.0;
            for (int n = 0; n < frames; ++n) {
                const int difference = std::abs(out[size_t(width) * n + o - 1] / 256 - Truncated24(y[n]));
                if (difference > worst) worst = difference, worstFrame = n;
                peak = std::max(peak, std::fabs(y[n]));
            }
            EXPECT_LE(worst, Bound_Lsb) << "output " << o << ": frame " << worstFrame << " (block " << worstFrame / b
                                        << ") of " << frames << ", the output peaking at " << std::lround(peak);
            worstOfCase = std::max(worstOfCase, worst);
            peakOfCase = std::max(peakOfCase, peak);
        }
        RecordProperty("worst_lsb_" + std::to_string(b) + "_" + std::to_string(int(RateOfIndex(c.samplingIndex))) + "_" +
                           std::to_string(width),
                       worstOfCase);
        std::printf("%s: within %d LSB of the direct convolution, peaks up to %.0f\n", name.c_str(), worstOfCase,
                    peakOfCase);
        if (HasFailure()) return;   // the first case that fails says enough, and a fault fails fast
    }
}

}  // namespace
