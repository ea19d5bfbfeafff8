// The engine works on real signals: real transforms of half length, bins 0..B only in the
// multiply-accumulate, only the real time samples in the accumulators, and a delay line that
// carries only what it still has to play. These tests run the same chain in the plain complex
// arithmetic (full complex transforms of every block, kernel and accumulator, every bin
// multiplied, imaginary parts carried through the bass feed, the whole delay line moved on each
// block) and require the same kernels and the same render blocks up to rounding.
#include <gtest/gtest.h>

#include "engine/kernel_builder.h"
#include "engine/kernel_windows.h"
#include "engine_fixture.h"

namespace {

// One row of the kernel test. A non-zero splOnly leaves the phase of the transfer function alone
// and lets method choose the pre-delay; windowLength and windowType are only passed on to
// FillOutputKernelWindow.
struct KernelCase {
    int b;
    float fs;
    int splOnly, method, wide, polarity;
    float delayMs;
    int windowLength, windowType;
};

// One output's partitions computed with the full 8B-point complex inverse and 2B-point
// complex forward transforms.
std::vector<std::vector<float>> ComplexKernel(const KernelCase& c, const std::vector<Complex>& t,
                                              const std::vector<Complex>& r, const float* mainWindow,
                                              const float* outputWindow, FftWork& fft) {
    const int b = c.b;
    std::vector<float> h(16 * b, 0.0f);
    // y is a view of h as 8B re/im pairs, so the spectrum written through y is transformed in
    // place and then read back as floats through h.
    Complex* y = reinterpret_cast<Complex*>(h.data());
    const float df = c.fs / float(8 * b);
    for (int k = 0; k <= 4 * b; ++k) {
        Complex v = t[k];
        if (!c.splOnly) {
            // A real part of exactly zero means no turn, whatever the imaginary part is; atan2
            // alone would give a quarter turn there. The test sets r[5].re to 0 to reach this
            // branch.
            const float phi = r[k].re == 0.0f ? 0.0f : float(-std::atan2(double(r[k].im), double(r[k].re)));
            const float cs = float(std::cos(double(phi) + 0.001)), sn = float(std::sin(double(phi) + 0.001));
            v = Complex{cs * v.re - sn * v.im, cs * v.im + sn * v.re};
        }
        const float re = v.re * float(c.polarity), im = v.im * float(c.polarity);
        // The delay is a phase of 2 pi f t, reduced to one turn in double before it is narrowed to
        // float, so that high bins with long delays keep their precision. The next line multiplies
        // by e^(-i psi). Bin spacing at B 512 and 48 kHz is 48000 / 4096 = 11.71875 Hz.
        const double psi = float(std::fmod(2.0 * M_PI * double(df) * k * double(c.delayMs) * 0.001, 2.0 * M_PI));
        y[k] = Complex{float(std::cos(psi) * re + std::sin(psi) * im), float(std::cos(psi) * im - std::sin(psi) * re)};
    }
    // The upper bins mirror the lower ones as conjugates, which makes the time signal real. Bins 0
    // and 4B have no partner, so an imaginary part there ends up only in the imaginary time parts,
    // which the partitions below do not read.
    for (int k = 4 * b + 1; k < 8 * b; ++k) y[k] = Complex{y[8 * b - k].re, -y[8 * b - k].im};
    ComplexFft(16 * b, +1, h.data(), fft.ip.data(), fft.w.data());
    // The pre-delay counted in floats, two per frame: 4B frames for the phase-corrected kernel,
    // otherwise 128 frames for method 0 and B/4 for the rest. At B 4096 with method 1 that is 2048
    // floats, or 1024 frames.
    const int a = !c.splOnly ? 8 * b : c.method == 0 ? 256 : b / 2;   // floats
    std::vector<float> windowed(16 * b);
    for (int j = 0; j < 16 * b; ++j) {
        // A circular shift: time 0 moves to float a, and the last a floats, which hold the
        // negative times, wrap round to the front. With a = 256, windowed[256] takes h[0] and
        // windowed[0] takes h[16B - 256].
        const float shifted = j >= a ? h[j - a] : h[16 * b - a + j];
        windowed[j] = shifted * mainWindow[j] * outputWindow[j];
    }
    std::vector<std::vector<float>> parts(8, std::vector<float>(4 * b, 0.0f));
    for (int p = 0; p < 8; ++p) {
        // Each partition takes B real taps and leaves the other B points zero, so that its product
        // with a zero-padded input block of B samples does not wrap round in a 2B-point transform.
        for (int k = 0; k < b; ++k) parts[p][2 * k] = windowed[2 * (p * b + k)];
        ComplexFft(4 * b, -1, parts[p].data(), fft.ip.data(), fft.w.data());
    }
    return parts;
}

TEST(ComplexArithmetic, KernelPartitionsEqualTheFullComplexComputation) {
    // The last case joins splOnly 0 with method 1. The reference ignores method there and keeps
    // the 4B pre-delay, so the builder has to do the same to pass.
    const KernelCase cases[] = {
        {512, 48000.0f, 1, 0, 0, 1, 0.0f, 1024, 6},   {512, 44100.0f, 1, 1, 1, -1, 2.3f, 3000, 4},
        {1024, 96000.0f, 0, 0, 0, 1, 0.7f, 256, 6},   {1024, 48000.0f, 0, 0, 1, -1, 5.1f, 256, 6},
        {2048, 48000.0f, 1, 0, 1, 1, 0.3f, 5000, 2},  {4096, 44100.0f, 1, 1, 0, 1, 10.0f, 20000, 9},
        {4096, 48000.0f, 0, 1, 1, 1, 1.0f, 256, 6},
    };
    for (const KernelCase& c : cases) {
        const int b = c.b;
        FftWork fft;
        // One table made for 4B serves both transform sizes used here, 16B floats for the whole
        // kernel and 4B floats for a partition.
        MakeFftTable(4 * b, fft.ip.data(), fft.w.data());
        std::vector<Complex> t(4 * b + 1), r(4 * b + 1);
        const auto noise = RandomSignal(4 * (4 * b + 1), unsigned(b + c.splOnly));
        for (int k = 0; k <= 4 * b; ++k) {
            const double x = double(k) / (4 * b);
            t[k] = Complex{float(1.0 / (1.0 + 30.0 * x * x)) + 0.01f * noise[4 * k], float(-0.4 * x) + 0.01f * noise[4 * k + 1]};
            // The reference phase runs through 40 radians, more than six turns, so the arctangent
            // wraps repeatedly along the bins.
            r[k] = Complex{float(std::cos(40.0 * x)) + 0.1f * noise[4 * k + 2], float(std::sin(40.0 * x))};
        }
        r[5].re = 0.0f;
        std::vector<float> mainWindow(Impulse_Floats, 0.0f), outputWindow(Output_Kernel_Window_Floats);
        FillMainImpulseWindow(mainWindow.data(), b, c.splOnly, c.wide);
        FillOutputKernelWindow(outputWindow.data(), b, c.splOnly, c.windowLength, c.windowType);
        const auto expected = ComplexKernel(c, t, r, mainWindow.data(), outputWindow.data(), fft);

        std::vector<float> scratch(8 * b + 2), shift(8 * b);
        // Filled with 9 rather than 0, so that a value the builder fails to write shows up as an
        // error.
        std::vector<std::vector<float>> parts(8, std::vector<float>(4 * b, 9.0f));
        float* partPtrs[8];
        for (int p = 0; p < 8; ++p) partPtrs[p] = parts[p].data();
        const OutputKernelInputs in{t.data(), r.data(), c.polarity, c.delayMs, outputWindow.data()};
        BuildOutputKernel(KernelBuildSettings{b, c.fs, c.splOnly, c.method}, in, mainWindow.data(),
                          KernelWork{scratch.data(), shift.data()}, partPtrs, fft.arrays());
        double peak = 0.0, worst = 0.0;
        for (int p = 0; p < 8; ++p)
            for (int i = 0; i < 4 * b; ++i) {
                // i / 2 runs to 2B - 1, past bin B, so SplitBin has to supply the upper bins from
                // the stored half spectrum too.
                const std::complex<double> bin = SplitBin(parts[p].data(), b, i / 2);
                peak = std::max(peak, std::fabs(double(expected[p][i])));
                worst = std::max(worst, std::fabs(double(expected[p][i]) - (i % 2 ? bin.imag() : bin.real())));
            }
        // The limit is relative to the largest component over all eight partitions, since rounding
        // errors scale with the transform's overall level and not with each bin.
        EXPECT_LT(worst, 2e-6 * peak) << "B " << b << " splOnly " << c.splOnly << " wide " << c.wide;
    }
}

// The engine's chain in the plain complex arithmetic, state kept by input port and output.
struct ComplexEngine {
    int b;
    FftWork fft;
    // Ports and outputs count from 1, so index 0 is unused here and in the arrays below. Slot 7 is
    // the newest block and slot 0 the one seven blocks older.
    std::vector<float> history[10][8];   // [port][slot], 2B complex bins
    std::vector<float> accumulator[17];  // [output], 2B complex points
    std::vector<float> tail[17];
    std::vector<int32_t> fifo[17];

    explicit ComplexEngine(int blockFrames) : b(blockFrames) {
        MakeFftTable(4 * b, fft.ip.data(), fft.w.data());
        for (auto& row : history)
            for (auto& slot : row) slot.assign(4 * b, 0.0f);
        for (int o = 0; o < 17; ++o) {
            accumulator[o].assign(4 * b, 0.0f);
            tail[o].assign(b, 0.0f);
            fifo[o].assign(32768, 0);
        }
    }
    // Call once per port and block, before Bank: each call ages that port's whole history by one
    // slot.
    void Input(int port, const float* x) {
        std::vector<float> block(4 * b, 0.0f);
        for (int j = 0; j < b; ++j) block[2 * j] = x[j];
        ComplexFft(4 * b, -1, block.data(), fft.ip.data(), fft.w.data());
        for (int s = 0; s < 7; ++s) history[port][s] = history[port][s + 1];
        history[port][7] = block;
    }
    void Bank(int bank, const int32_t routing[10][16], float* const partitions[16][8], const BankSettings& st,
              int32_t* render) {
        // A bank may have no outputs in a layout; last is then first - 1 and the loops over
        // outputs do nothing.
        const BankOutputs outs = BankOutputsFor(bank, st.outputLayout);
        const int first = outs.firstOutput, last = outs.firstOutput + outs.count - 1;
        for (int k = 0; k < 2 * b; ++k)
            for (int o = first; o <= last; ++o)
                for (int r = 1; r <= 9; ++r) {
                    if (routing[r - 1][o - 1] != 1) continue;
                    double re = 0.0, im = 0.0;
                    for (int p = 0; p < 8; ++p) {
                        const float* x = history[r][7 - p].data() + 2 * k;
                        const std::complex<double> hk = SplitBin(partitions[o - 1][p], b, k);
                        const double h[2] = {hk.real(), hk.imag()};
                        re += double(x[0]) * h[0];
                        re -= double(x[1]) * h[1];
                        im += double(x[0]) * h[1];
                        im += double(x[1]) * h[0];
                    }
                    // Assigned, not added, so a higher port replaces a lower one. An output with
                    // no port keeps its old contents, which stay zero only as long as no bass feed
                    // targets it; the feeds in the test target 5, 9 and 12, which are all routed.
                    accumulator[o][2 * k] = float(re);
                    accumulator[o][2 * k + 1] = float(im);
                }
        for (int o = first; o <= last; ++o) ComplexFft(4 * b, +1, accumulator[o].data(), fft.ip.data(), fft.w.data());
        auto inBank = [&](int o) { return o >= first && o <= last; };
        const BassFeed& f = st.feed;
        if (st.bassMode == 3)
            for (int i = 0; i < 4 * b; ++i) {
                // The first feed is complete before the second reads its source, so feeds can
                // chain. With {10, 12, 12, 12, 0.6} the factor is 1.2: output 12 first gains 1.2
                // times output 10, then 1.2 times itself, 2.2 times the sum in all. A source
                // outside the bank adds zero and a target outside it is skipped.
                const float e1 = inBank(f.source1) ? float(2.0 * f.kzrGain * accumulator[f.source1][i]) : 0.0f;
                if (inBank(f.target1)) accumulator[f.target1][i] += e1;
                const float e2 = inBank(f.source2) ? float(2.0 * f.kzrGain * accumulator[f.source2][i]) : 0.0f;
                if (inBank(f.target2)) accumulator[f.target2][i] += e2;
            }
        for (int j = 0; j < b; ++j)
            for (int o = first; o <= last; ++o) {
                // Overlap-add: the first half of this block plus the second half kept from the
                // last one. The tail is stored without gain, so gains apply to the finished sum,
                // and it must be read here before it is replaced below.
                const double a = (double(accumulator[o][2 * j]) + double(tail[o][j])) * double(st.masterGain) *
                                  double(st.outputGains[o - 1]);
                long long v = static_cast<long long>(a);   // finite here: truncate, then clip
                tail[o][j] = accumulator[o][2 * (b + j)];
                v = std::min(std::max(v, -8388607LL), 8388607LL);
                // Puts the 24-bit value in the top bits of the word. The clip keeps this in range:
                // 8388607 * 256 = 2147483392, just under 2^31.
                const int32_t sample = int32_t(v * 256);
                // Only a flag of exactly 1 delays; output 3 is given flag 2 and must play at once.
                fifo[o][st.delayEnabled[o - 1] == 1 ? st.delayFrames[o - 1] + j : j] = sample;
            }
        for (int j = 0; j < b; ++j)
            for (int o = first; o <= last; ++o) {
                render[outs.frameWidth * j + outs.firstChannel + o - first] = fifo[o][j];
                // Moves the line up by one block after its front frame is read. Four moves cover
                // writes up to 5B - 1, so the longest delay this handles is 4B frames.
                for (int q = 0; q < 4; ++q) fifo[o][q * b + j] = fifo[o][(q + 1) * b + j];
            }
    }
};

TEST(ComplexArithmetic, RenderBlocksEqualTheFullComplexChainInEveryLayout) {
    for (int layout : {0, 1, 2})
        for (int b : {512, 1024}) {
            // The eighth block is the first to use all eight partitions, and behind the longest
            // delay of four blocks it plays in the twelfth, the last one run.
            constexpr int Blocks = 12;
            ComplexEngine plain(b);
            EngineTables t(b);
            MakeFftTable(4 * b, t.fft.ip.data(), t.fft.w.data());
            // Every output but 4, 7 and 13 routed; output 3 marked for two ports (the higher one
            // feeds it).
            for (int o = 1; o <= 16; ++o)
                if (o != 4 && o != 7 && o != 13) t.routing[(5 * o) % 9][o - 1] = 1;
            // Output 3 already has port 7, from (5 * 3) % 9 + 1, so port 9 is the higher mark.
            t.routing[8][2] = 1;
            for (int o = 1; o <= 16; ++o) {
                auto taps = RandomSignal(8 * b, unsigned(300 + o));
                for (int n = 0; n < 8 * b; ++n) taps[n] *= 0.3f * std::exp(-4.0f * n / (8 * b));
                t.SetKernel(o, taps);
            }
            for (int o = 0; o < 16; ++o) t.gains[o] = 1.0f - 0.03f * o;
            const int delays[][3] = {{2, 1, 48}, {10, 1, 4 * b}, {6, 1, 0}, {15, 1, 3 * b + 5}, {3, 2, 100}};
            for (const auto& d : delays) {
                t.delayEnabled[d[0] - 1] = d[1];
                t.delayFrames[d[0] - 1] = d[2];
            }
            t.settings.outputLayout = layout;
            t.settings.bassMode = 3;
            // Chained feeds in each layout: 10 into 12 and then 12 into itself, or 2 into 5 and
            // then 5 into 9.
            t.settings.feed = layout == 1 ? BassFeed{10, 12, 12, 12, 0.6f} : BassFeed{2, 5, 5, 9, 0.6f};
            t.settings.masterGain = 0.7f;
            std::vector<int32_t> expected(16 * 4096, 0);
            int worst = 0;
            for (int block = 0; block < Blocks; ++block) {
                for (int port = 1; port <= 9; ++port) {
                    auto x = RandomSignal(b, unsigned(1000 * block + port), 40000.0f);
                    if (block == 5 && port == 2) x[7] = 3.0e7f;   // drives its outputs into the clip
                    t.SetInput(port, x.data());
                    plain.Input(port, x.data());
                }
                t.RunBlock();
                for (int bank : {1, 2}) plain.Bank(bank, t.routing, t.partitions, t.settings, expected.data());
                // Dividing by 256 brings both sides back to 24-bit steps, so the limit of 3 below
                // is in units of the last bit.
                for (int i = 0; i < t.Width() * b; ++i)
                    worst = std::max(worst, std::abs(t.render[i] / 256 - expected[i] / 256));
            }
            EXPECT_LE(worst, 3) << "layout " << layout << " B " << b;
        }
}

}  // namespace
