// The impulse-response designer checked against an independent double-precision computation
// and against the kernel builder where the two agree.
#include "engine/ir_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "engine/kernel_builder.h"
#include "engine/kernel_windows.h"
#include "engine_fixture.h"
#include "network/axes.h"
#include "network/network.h"

namespace {

constexpr int B = 512;
constexpr int Frames = 8 * B;
// Bin 0 up to and including half the sample rate: 2049 bins for 4096 real taps.
constexpr int Bins = 4 * B + 1;

// G(x) of the global window, in double.
double Edge(double x) { return 0.64125 + 0.48829 * std::cos(x) - 0.14128 * std::cos(2 * x) + 0.01168 * std::cos(3 * x); }

// Holds every buffer a design needs. The defaults are a flat transfer and a flat reference, whose
// impulse response is a single tap, so tests can predict the result by hand. Windows and work
// buffers start at 5 and 9 so that a float the designer forgets to write shows up.
struct DesignFixture {
    FftWork fft;
    std::vector<Complex> transfer = std::vector<Complex>(Bins, Complex{1.0f, 0.0f});
    std::vector<Complex> reference = std::vector<Complex>(Bins, Complex{1.0f, 0.0f});
    std::vector<float> mainWindow = std::vector<float>(Impulse_Floats, 5.0f);
    std::vector<float> outputWindow = std::vector<float>(Output_Kernel_Window_Floats, 5.0f);
    std::vector<float> scratch = std::vector<float>(Fir_Floats, 9.0f);
    std::vector<float> shift = std::vector<float>(Long_Work_Floats, 9.0f);
    IrDesignSettings settings{B, 48000.0f, 0, 0, 0};
    int polarity = 1;
    float delayMs = 0.0f;
    int length = 256, type = 6;

    IrDesignInputs Inputs() const { return IrDesignInputs{transfer.data(), reference.data(), polarity, delayMs}; }
    IrWork Work() { return IrWork{scratch.data(), shift.data()}; }
    // Both windows must be filled before DesignIrTaps multiplies by them, and they depend on the
    // settings, so change the settings, length or type before calling this. The taps are left in
    // scratch.
    void Design() {
        FillIrMainWindow(mainWindow.data(), settings);
        FillIrOutputWindow(outputWindow.data(), settings, length, type);
        DesignIrTaps(settings, Inputs(), mainWindow.data(), outputWindow.data(), Work(), fft.arrays());
    }
    // The taps are complex frames with the real value in the even float, so tap n sits at 2n.
    float Tap(int n) const { return scratch[2 * n]; }

    // A smooth band-pass with its own phase: a second-order high-pass at 100 Hz times a
    // first-order low-pass at 3 kHz, in double.
    void SetBandPass() {
        // The bins are 11.71875 Hz apart, the spacing at 48 kHz, whatever settings.sampleRate
        // says. The 44.1 kHz test is not affected, since it feeds the same bins to both builders.
        const double df = 48000.0 / Frames;
        for (int k = 0; k < Bins; ++k) {
            const std::complex<double> s(0.0, k * df);
            // At k = 0 the numerator is 0 and the denominator 10,000, so the first bin is exactly
            // zero and nothing divides by zero.
            const std::complex<double> hp = (s * s) / (s * s + s * 100.0 * 1.414 + 100.0 * 100.0);
            const std::complex<double> lp = 3000.0 / (s + 3000.0);
            const std::complex<double> t = hp * lp;
            transfer[k] = Complex{float(t.real()), float(t.imag())};
        }
    }

    // The design's steps in double with a plain inverse DFT; `window` gives the product of the
    // two windows at a frame.
    template <typename Window>
    std::vector<double> Reference(bool linearise, int preDelay, Window window) const {
        std::vector<std::complex<double>> t(Frames);
        const double df = double(settings.sampleRate) / Frames;
        for (int k = 0; k < Bins; ++k) {
            std::complex<double> v(transfer[k].re, transfer[k].im);
            // Linearising turns each bin back by the phase of the reference bin and leaves its
            // size alone. A reference bin with a real part of 0 is skipped and keeps its phase,
            // which covers the zero first bin of the band-pass.
            if (linearise && reference[k].re != 0.0f) v *= std::polar(1.0, -std::atan2(double(reference[k].im), double(reference[k].re)));
            v *= double(polarity) * std::polar(1.0, -2.0 * M_PI * df * k * double(delayMs) * 0.001);
            t[k] = v;
        }
        // The upper half mirrors the lower as conjugates, bin 2049 from bin 2047 and so on, which
        // makes the inverse transform real. That is why the sum below needs only the real part.
        for (int k = Bins; k < Frames; ++k) t[k] = std::conj(t[Frames - k]);
        std::vector<double> h(Frames);
        for (int n = 0; n < Frames; ++n) {
            double sum = 0.0;
            for (int k = 0; k < Frames; ++k) {
                // Taking k * n modulo the length keeps the angle within one turn, so large
                // products don't cost precision in the sine and cosine.
                const double angle = 2.0 * M_PI * double((int64_t(k) * n) % Frames) / Frames;
                sum += t[k].real() * std::cos(angle) - t[k].imag() * std::sin(angle);
            }
            h[n] = sum / Frames;
        }
        std::vector<double> taps(Frames);
        // The pre-delay is a circular shift: with 2048 frames, tap 2048 reads h[0] and tap 0 reads
        // h[2048]. Adding Frames first keeps the index from going negative.
        for (int n = 0; n < Frames; ++n) taps[n] = h[(n - preDelay + Frames) % Frames] * window(n);
        return taps;
    }
};

// The narrow linear-phase bell: frame 4B + j and frame j - 4B carry G(j pi/(4B - 1)).
double NarrowBell(int n) {
    // The step is rounded to float before it is used in double, so the expected bell follows
    // single-precision angles. Frame 4B has x = 0 and the last frame, 4B - 1 steps on, has x = pi,
    // where the window reaches zero.
    const double c = double(float(M_PI / (4 * B - 1)));
    return n >= 4 * B ? Edge((n - 4 * B) * c) : Edge((n + 4 * B) * c);
}

TEST(IrDesign, LinearPhaseNarrowWindowIsSymmetricAboutItsCentre) {
    DesignFixture f;
    f.SetBandPass();
    f.reference = f.transfer;   // a driver of 1 + 0j: the acoustic response is the filter's
    f.Design();
    // Only the bell is passed as the product of the two windows, so the output window has to
    // contribute a factor of 1 in this mode.
    const auto expected = f.Reference(true, 4 * B, NarrowBell);
    int peak = 0;
    for (int n = 0; n < Frames; ++n) {
        ASSERT_NEAR(f.Tap(n), expected[n], 2e-6) << n;
        if (std::fabs(f.Tap(n)) > std::fabs(f.Tap(peak))) peak = n;
    }
    EXPECT_EQ(peak, 4 * B);
    // With all phase removed the response is even in time, so taps at equal distances from frame
    // 4B match.
    for (int j = 1; j < 4 * B; ++j) ASSERT_NEAR(f.Tap(4 * B + j), f.Tap(4 * B - j), 2e-6) << j;
    // The designer adds no extra angle: the kernel builder's taps differ by its 0.001 rad.
    std::vector<float> kernelScratch(Frames + 2), kernelShift(Frames), parts(8 * 4 * B);
    float* partitions[8];
    for (int p = 0; p < 8; ++p) partitions[p] = parts.data() + p * 4 * B;
    const OutputKernelInputs kin{f.transfer.data(), f.reference.data(), 1, 0.0f, f.outputWindow.data()};
    BuildOutputKernel(KernelBuildSettings{B, 48000.0f, 0, 0}, kin, f.mainWindow.data(),
                      KernelWork{kernelScratch.data(), kernelShift.data()}, partitions, f.fft.arrays());
    // The kernel scratch holds one float per tap, while the designer's scratch holds two, hence
    // the different indexing. Turning every bin by 0.001 rad scales the centre tap by cos(0.001) =
    // 0.9999995.
    EXPECT_NEAR(kernelScratch[4 * B], f.Tap(4 * B) * std::cos(0.001), 2e-6);
    // The sine part of that turn is odd about the centre, so it raises one neighbour and lowers
    // the other. This difference shows that the two builders really do differ here.
    EXPECT_GT(std::fabs(kernelScratch[4 * B + 1] - kernelScratch[4 * B - 1]), 1e-6);
}

TEST(IrDesign, WideLinearPhaseWindowZeroesTapZero) {
    DesignFixture f;
    f.settings.lpWideWindow = 1;
    // Noise in every bin spreads energy over all taps, so a zero at tap 0 can only come from the
    // window and not from the response.
    const auto noise = RandomSignal(2 * Bins, 7);
    for (int k = 0; k < Bins; ++k) f.transfer[k] = Complex{noise[2 * k], noise[2 * k + 1]};
    f.Design();
    EXPECT_EQ(f.mainWindow[0], 0.0f);
    EXPECT_GT(f.mainWindow[1], 0.0f);   // the imaginary float of frame 0 keeps its edge value
    EXPECT_EQ(f.Tap(0), 0.0f);
    EXPECT_NE(f.Tap(1), 0.0f);
    EXPECT_NE(f.Tap(4 * B), 0.0f);
}

TEST(IrDesign, SplOnlyCandidateWindowAndPreDelay) {
    struct Case { int method; int preDelay; };
    // The second method's pre-delay is B/4, which also comes to 128 at this block size, so both
    // cases expect the tap in the same frame.
    for (const Case c : {Case{0, 128}, Case{1, B / 4}}) {
        DesignFixture f;
        f.settings.splOnlyEq = 1;
        f.settings.irOptMethod = c.method;
        f.length = 256;   // the candidate's edge rises over 256/8 = 32 frames
        f.Design();
        // The rising half of a raised cosine with 63 = 2 * 32 - 1 steps: frame 0 gives 0 and frame
        // 31 about 0.9994. From frame 32 to the end the window must be exactly 1.
        for (int k = 0; k < 32; ++k)
            ASSERT_NEAR(f.outputWindow[2 * k], (1 - std::cos(k * 2 * M_PI / 63)) / 2, 1e-6) << k;
        EXPECT_EQ(f.outputWindow[2 * 32], 1.0f);
        EXPECT_EQ(f.outputWindow[2 * (16 * B - 1)], 1.0f);
        for (int n = 0; n < Frames; ++n) {
            // A flat transfer is a single unit tap, moved to the pre-delay frame and scaled by
            // both windows there. Everywhere else the taps must vanish.
            const float expected = n == c.preDelay ? f.mainWindow[2 * n] * f.outputWindow[2 * n] : 0.0f;
            ASSERT_NEAR(f.Tap(n), expected, 1e-6) << "method " << c.method << " frame " << n;
        }
    }
}

TEST(IrDesign, PolarityNegatesAndDelayMovesThePeak) {
    // The delays chosen are whole numbers of frames, so the response stays a single tap; a
    // fractional delay would spread it over its neighbours. In the last case 2 ms at 96 kHz is 192
    // frames, and 128 + 192 = 320.
    struct Case { int polarity; float delayMs; float rate; int peak; };
    // 1 ms is 48 frames at 48 kHz and 96 at 96 kHz, after the 128-frame pre-delay.
    for (const Case c : {Case{1, 0.0f, 48000.0f, 128}, Case{-1, 0.0f, 48000.0f, 128}, Case{1, 1.0f, 48000.0f, 176},
                         Case{-1, 2.0f, 96000.0f, 320}}) {
        DesignFixture f;
        f.settings = IrDesignSettings{B, c.rate, 1, 0, 0};
        f.polarity = c.polarity;
        f.delayMs = c.delayMs;
        f.length = 16;   // output window 1.0 from frame 2 on, clear of the peaks
        f.Design();
        int peak = 0;
        for (int n = 0; n < Frames; ++n)
            if (std::fabs(f.Tap(n)) > std::fabs(f.Tap(peak))) peak = n;
        EXPECT_EQ(peak, c.peak) << c.delayMs;
        // The sign of the tap carries the polarity, which the search by absolute value above
        // ignores.
        EXPECT_NEAR(f.Tap(peak), c.polarity * f.mainWindow[2 * peak], 1e-5) << c.delayMs;
    }
}

TEST(IrDesign, SplOnlyTapsEqualTheKernelBuildersAndLandInTheFirTable) {
    DesignFixture f;
    f.settings = IrDesignSettings{B, 44100.0f, 1, 1, 1};
    f.SetBandPass();
    f.polarity = -1;
    f.delayMs = 0.7f;
    f.length = 1024;
    f.type = 2;
    f.Design();

    std::vector<float> kernelScratch(Frames + 2), kernelShift(Frames), parts(8 * 4 * B);
    float* partitions[8];
    for (int p = 0; p < 8; ++p) partitions[p] = parts.data() + p * 4 * B;
    std::vector<float> kernelWindow(Output_Kernel_Window_Floats);
    // The kernel builder gets an output window made by its own fill function with the same length
    // and type, so this comparison also covers the designer's window. The main window is shared.
    FillOutputKernelWindow(kernelWindow.data(), B, 1, 1024, 2);
    const OutputKernelInputs kin{f.transfer.data(), f.reference.data(), -1, 0.7f, kernelWindow.data()};
    BuildOutputKernel(KernelBuildSettings{B, 44100.0f, 1, 1}, kin, f.mainWindow.data(),
                      KernelWork{kernelScratch.data(), kernelShift.data()}, partitions, f.fft.arrays());
    // A delay of 0.7 ms at 44.1 kHz is 30.87 frames, so the two builders must also agree on a
    // fractional shift.
    for (int n = 0; n < Frames; ++n) ASSERT_NEAR(f.Tap(n), kernelScratch[n], 1e-6) << n;

    // Every other float of the first 16B frames is 0, and every imaginary float up to 32B;
    // the FIR table keeps its real floats beyond 8B.
    for (int n = 0; n < 32 * B; ++n) {
        ASSERT_EQ(f.scratch[2 * n + 1], 0.0f) << n;
        if (n >= Frames && n < 2 * Frames) {
            ASSERT_EQ(f.scratch[2 * n], 0.0f) << n;
        }
    }
    std::vector<float> fir(Fir_Floats, 7.0f);
    // Storing replaces the real floats of the first 8B frames, clears the imaginary floats of all
    // 32B frames and leaves the other real floats alone. The old value 7 shows which is which.
    StoreIrTaps(f.scratch.data(), B, fir.data());
    for (int n = 0; n < 32 * B; ++n) {
        ASSERT_EQ(fir[2 * n], n < Frames ? f.Tap(n) : 7.0f) << n;
        ASSERT_EQ(fir[2 * n + 1], 0.0f) << n;
    }
    // The first float after the 32B complex frames must not be touched.
    EXPECT_EQ(fir[64 * B], 7.0f);
}

TEST(IrDesign, MinimumPhaseViewShiftsOneFrameUnderTheSplOnlyWindow) {
    for (const int lpWide : {0, 1}) {
        DesignFixture f;
        f.settings = IrDesignSettings{B, 48000.0f, 0, 0, lpWide};   // linear-phase mode all the same
        f.SetBandPass();
        f.reference = std::vector<Complex>(Bins, Complex{0.0f, 1.0f});   // would turn every bin if used
        f.delayMs = 0.25f;
        // The main window is not filled beforehand: this call writes it itself, and it must be the
        // SPL-only form even though the settings ask for linear phase.
        DesignMinimumPhaseTaps(f.settings, f.Inputs(), f.mainWindow.data(), f.Work(), f.fft.arrays());
        std::vector<float> splWindow(Impulse_Floats);
        FillMainImpulseWindow(splWindow.data(), B, 1, lpWide);
        for (int i = 0; i < 32 * B; ++i) ASSERT_EQ(f.mainWindow[i], splWindow[i]) << i;
        // The expected taps take no linearising, a pre-delay of one frame and the main window
        // alone. The delay of 0.25 ms adds 12 frames at 48 kHz.
        const auto expected = f.Reference(false, 1, [&](int n) { return double(splWindow[2 * n]); });
        for (int n = 0; n < Frames; ++n) {
            ASSERT_NEAR(f.Tap(n), expected[n], 2e-6) << n;
            ASSERT_EQ(f.scratch[2 * n + 1], 0.0f);
        }
    }
}

TEST(IrDesign, DriverOverlayOnlyForTheOutputsOwnElement) {
    int32_t layout[Max_Elements][Layout_Columns] = {};
    float params[Max_Elements][Element_Param_Count] = {};
    layout[0][Layout_Kind] = Kind_Input;
    layout[1][Layout_Kind] = Kind_Output;
    // The element stores its port counted from 1 and the output argument counts from 0, so port 3
    // is output 2.
    params[1][Param_Output_Port] = 3.0f;
    layout[2][Layout_Kind] = Kind_Filter;
    params[2][Param_Output_Port] = 3.0f;
    layout[3][Layout_Kind] = Kind_Output;
    params[3][Param_Output_Port] = NAN;
    struct Case { int slot; int output; int count; bool drives; };
    // After the one match, the cases fail by another output, an input element, a filter with the
    // right port, a slot at or beyond the count, a negative slot, and a port that is not a number.
    for (const Case c : {Case{1, 2, 4, true}, Case{1, 3, 4, false}, Case{0, 2, 4, false}, Case{2, 2, 4, false},
                         Case{1, 2, 1, false}, Case{-1, 2, 4, false}, Case{40, 2, 40, false},
                         Case{3, 2, 4, false}}) {
        EXPECT_EQ(SlotDrivesOutput(c.slot, c.output, c.count, layout, params), c.drives)
            << c.slot << " " << c.output << " " << c.count;
    }
}

TEST(IrDesign, ConvolutionWithTheDriverDelaysAndScales) {
    DesignFixture f;
    f.settings.splOnlyEq = 1;
    f.Design();   // one tap at frame 128
    auto driver = std::make_unique<Driver_Response>();
    for (int k = 0; k < Element_Bins; ++k) {
        // Half the level with a phase that falls by 10 frames' worth per bin: convolving moves the
        // tap from 128 to 138 and halves it.
        const std::complex<double> d = 0.5 * std::polar(1.0, -2.0 * M_PI * k * 10.0 / Frames);   // 10 frames
        driver->re[k] = float(d.real());
        driver->im[k] = float(d.imag());
    }
    std::vector<float> convolution(Fir_Floats, 3.0f), work(Long_Work_Floats);
    ConvolveTapsWithDriver(f.scratch.data(), *driver, B, convolution.data(), work.data(), f.fft.arrays());
    // Checks all 16B frames, twice the length of the taps, so a wrapped-around copy or a leftover
    // 3.0 would be caught.
    for (int n = 0; n < 2 * Frames; ++n) {
        const float expected = n == 138 ? 0.5f * f.Tap(128) : 0.0f;
        ASSERT_NEAR(convolution[2 * n], expected, 1e-6) << n;
        ASSERT_EQ(convolution[2 * n + 1], 0.0f) << n;
    }
}

// A transfer at the largest float and a driver near it: the taps stay below the kernel's limit
// and the driver overlay is scaled into the float range by a power of two, keeping its shape:
// one tap, 10 frames late, and a flat level, with nothing turned into NaN.
TEST(IrDesign, HugeTransferAndDriverKeepTheOverlayFiniteAndInShape) {
    DesignFixture f;
    f.settings.splOnlyEq = 1;
    std::fill(f.transfer.begin(), f.transfer.end(), Complex{FLT_MAX, 0.0f});
    f.Design();
    for (int n = 0; n < Frames; ++n) ASSERT_LE(std::fabs(f.Tap(n)), Kernel_Tap_Limit) << n;
    // The limit alone would be met by taps of zero; this makes sure the large response survived.
    ASSERT_GT(f.Tap(128), 1e6f);
    auto driver = std::make_unique<Driver_Response>();
    for (int k = 0; k < Element_Bins; ++k) {
        // 2^126 still fits a float, but its product with taps above a million does not, so the
        // convolution has to scale down before it returns to single precision.
        const std::complex<double> d = std::ldexp(1.0, 126) * std::polar(1.0, -2.0 * M_PI * k * 10.0 / Frames);
        driver->re[k] = float(d.real());
        driver->im[k] = float(d.imag());
    }
    std::vector<float> convolution(Fir_Floats, 3.0f), work(Long_Work_Floats);
    ConvolveTapsWithDriver(f.scratch.data(), *driver, B, convolution.data(), work.data(), f.fft.arrays());
    const float peak = convolution[2 * 138];
    ASSERT_GT(peak, 0.0f);
    for (int n = 0; n < Frames; ++n) {
        ASSERT_TRUE(std::isfinite(convolution[2 * n])) << n;
        if (n != 138) {
            ASSERT_LE(std::fabs(convolution[2 * n]), 1e-5f * peak) << n;
        }
    }
    std::vector<float> binHz(Bin_Axis_Size), grid(Log_Grid_Points), level(Log_Grid_Points), phase(Log_Grid_Points);
    ASSERT_EQ(BuildBinFrequency(binHz.data(), 1, B), 0);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);
    AnalyseDriverConvolution(convolution.data(), B, 48000.0f, binHz.data(), grid.data(), level.data(), phase.data(),
                             work.data(), f.fft.arrays());
    // A single tap has the same magnitude at every frequency, so its own size in decibels is the
    // level expected across the grid, whatever power of two was applied.
    const float flat = float(20 * std::log10(double(peak)));
    for (int j = 0; j < Log_Grid_Points && grid[j] < 20000.0f; ++j) {
        ASSERT_NEAR(level[j], flat, 1e-3) << j;
        ASSERT_TRUE(std::isfinite(phase[j])) << j;
    }
}

TEST(IrDesign, DriverAnalysisOnTheGridWithItsGapsFilled) {
    FftWork fft;
    std::vector<float> binHz(Bin_Axis_Size), grid(Log_Grid_Points);
    ASSERT_EQ(BuildBinFrequency(binHz.data(), 1, B), 0);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);   // 10 Hz .. 50 kHz
    // Half the level, 4B + 3 frames late: -6.02 dB and the phase of 3 frames.
    std::vector<float> convolution(Fir_Floats, 0.0f), work(Long_Work_Floats);
    convolution[2 * (4 * B + 3)] = 0.5f;
    std::vector<float> level(Log_Grid_Points, 55.0f), phase(Log_Grid_Points, 77.0f);
    AnalyseDriverConvolution(convolution.data(), B, 48000.0f, binHz.data(), grid.data(), level.data(), phase.data(),
                             work.data(), fft.arrays());
    int reached = 0;
    for (int k = 1; k < 4 * B; ++k) {
        // A bin is stored at the first grid point strictly above its frequency. Several bins may
        // share a point, and a later one overwrites an earlier one.
        const int j = int(std::upper_bound(grid.begin(), grid.end(), binHz[k]) - grid.begin());
        if (j == Log_Grid_Points) continue;
        // the last bin below grid point j is the one it keeps
        if (std::upper_bound(grid.begin(), grid.end(), binHz[k + 1]) - grid.begin() == j) continue;
        ++reached;
        EXPECT_NEAR(level[j], 20 * std::log10(0.5), 1e-4) << k;
        // The phase counts 3 frames and not 4B + 3, so frame 4B is time zero. At 1000 Hz this
        // gives -0.3927 rad, about -22.5 degrees. The remainder wraps the angle to within half a
        // turn.
        const double radians = std::remainder(-2 * M_PI * binHz[k] * 3 / 48000.0, 2 * M_PI);
        // Near half a turn, rounding may flip the sign of the wrapped angle, so those points are
        // left out. The factor 57.288 and 180/pi = 57.2958 differ by at most 0.024 degrees below
        // 3.1 rad, well inside the tolerance.
        if (std::fabs(radians) < 3.1) {
            EXPECT_NEAR(phase[j], 57.288 * radians, 0.05) << k;
        }
    }
    // Makes sure the loop compared a good number of points and did not pass by skipping them.
    EXPECT_GT(reached, 500);
    // Between reached points the level is filled; above fs no bin reaches and it stays -160.
    for (int j = 0; j < Log_Grid_Points; ++j) {
        // Grid points from 47.9 to 48.5 kHz are not checked, because the last bin lands somewhere
        // around there.
        if (grid[j] > 48500.0f) {
            ASSERT_EQ(level[j], Ir_No_Level) << j;
            ASSERT_EQ(phase[j], 77.0f) << j;   // phase is not filled
        } else if (grid[j] < 47900.0f) {
            ASSERT_NEAR(level[j], 20 * std::log10(0.5), 1e-4) << j;
        }
    }
}

TEST(IrDesign, LevelGapsRampBetweenKnownPoints) {
    struct Case { std::vector<float> in, out; };
    // A value of -160 marks a gap, but the first entry serves as a start value even when it is
    // -160: from -160 to -10 in two steps the middle becomes -85. From -10 to -40 in three steps
    // gives -20 and -30. A gap with no known point after it stays as it is.
    const Case cases[] = {
        {{-160, -160, -10, -160, -160, -40, -160}, {-160, -85, -10, -20, -30, -40, -160}},
        {{-20, -160, -40, -160}, {-20, -30, -40, -160}},
        {{-160, -160}, {-160, -160}},
        {{NAN, -160, -10}, {NAN, NAN, -10}},   // an unknown start value carries through as it is
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.in;
        FillIrLevelGaps(v.data(), int(v.size()));
        for (size_t i = 0; i < v.size(); ++i) {
            if (std::isnan(c.out[i])) {
                EXPECT_TRUE(std::isnan(v[i])) << i;
            } else {
                EXPECT_NEAR(v[i], c.out[i], 1e-5) << i;
            }
        }
    }
}

TEST(IrDesign, MeasuredViewReadsZeroOutsideTheMeasurement) {
    std::vector<float> measured(Impulse_Floats), window(Impulse_Floats, 0.5f);
    // Each sample equals its own index, so the result shows which index was read: 30 is 0.5 * 60.
    for (int i = 0; i < Impulse_Floats; ++i) measured[i] = float(i);
    struct Case { int marker; int i; int splOnly; float expected; };
    // The index is marker + i, less 4B when SPL-only is off: 50 + 10 reads sample 60 in one mode
    // and falls before the start in the other. The last two cases leave the int range, 2147483000
    // + 1000 and -2147483000 - 2048, so the index needs a wider type to be recognised as outside.
    for (const Case c : {Case{50, 10, 1, 30.0f}, Case{50, 10, 0, 0.0f}, Case{4 * B + 50, 10, 0, 30.0f},
                         Case{Impulse_Floats - 5, 4, 1, 0.5f * (Impulse_Floats - 1)}, Case{Impulse_Floats - 5, 5, 1, 0.0f},
                         Case{2147483000, 1000, 1, 0.0f}, Case{-2147483000, 0, 0, 0.0f}}) {
        EXPECT_EQ(MeasuredSample(measured.data(), Impulse_Floats, c.marker, c.i, B, c.splOnly, window.data()),
                  c.expected)
            << c.marker << " " << c.i;
    }
    EXPECT_EQ(MeasuredSampleCount(B, 0), 16 * B);
    EXPECT_EQ(MeasuredSampleCount(B, 1), 16 * B);
    EXPECT_EQ(MeasuredSampleCount(B, 2), 8 * B);
}

TEST(IrDesign, TemporalMaskConstantsOnlyForKnownSettings) {
    Temporal_Mask mask{};
    ASSERT_TRUE(TemporalMaskOf(0, 0, mask));
    EXPECT_FLOAT_EQ(mask.p, 2.69f);
    EXPECT_FLOAT_EQ(mask.a1, 98.0f);
    EXPECT_FLOAT_EQ(mask.tau2, 5.3f);
    ASSERT_TRUE(TemporalMaskOf(3, 2, mask));
    EXPECT_FLOAT_EQ(mask.p, 2.23f);
    EXPECT_FLOAT_EQ(mask.a2, 112.0f);
    EXPECT_FLOAT_EQ(mask.tau3, 1.4f);
    ASSERT_TRUE(TemporalMaskOf(2, 1, mask));
    EXPECT_FLOAT_EQ(mask.a1, 4200.0f);
    // One step outside the range on each side of either argument: the first runs from 0 to 3 and
    // the second from 0 to 2.
    for (const auto& bad : {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, -1}, std::pair{0, 3}}) {
        // A refused lookup must return false and leave the caller's mask as it was.
        Temporal_Mask untouched{1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(TemporalMaskOf(bad.first, bad.second, untouched));
        EXPECT_EQ(untouched.p, 1.0f);
    }
}

}  // namespace
