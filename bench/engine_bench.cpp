// Engine benchmark: the input-spectrum stage, the kernel builder and one block of both output
// banks, each against references measured in the same run (FFTW3 transforms, zita-convolver,
// a plain FFTW partitioned convolution and a direct time-domain convolution).
#include <fftw3.h>
#include <zita-convolver.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "engine/convolution_bank.h"
#include "engine/fft.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "engine/real_transform.h"
#include "engine/engine_fixture.h"

#include "bench_timing.h"

namespace {

using Clock = std::chrono::steady_clock;

// FFT work arrays, the table grown for the largest transform before timing.
struct Fft : FftWork {
    explicit Fft(int b) { MakeFftTable(4 * b, ip.data(), w.data()); }
};

// The tests' engine tables for B, with 16 outputs each fed by port (o - 1) % 9 + 1 and no
// bass feed.
struct Engine : EngineTables {
    Engine(int blockFrames, const std::vector<std::vector<float>>& taps) : EngineTables(blockFrames) {
        MakeFftTable(4 * b, fft.ip.data(), fft.w.data());
        settings.feed = BassFeed{};
        for (int o = 1; o <= 16; ++o) {
            routing[(o - 1) % 9][o - 1] = 1;
            SetKernel(o, taps[o - 1]);
        }
    }
    void SetInputs(const std::vector<std::vector<float>>& in, int block) {
        for (int port = 1; port <= 9; ++port) SetInput(port, in[port - 1].data() + size_t(block) * b);
    }
    void InputStage() {
        RunInputSpectrumBank(Spectrum_Bank1_Ports, 5, blockPtrs, history, b, fft.arrays());
        RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, blockPtrs, history, b, fft.arrays());
    }
    void Banks() {
        RunConvolutionBank(1, Tables(), settings, b, fft.arrays());
        RunConvolutionBank(2, Tables(), settings, b, fft.arrays());
    }
    float Output(int o, int j) const { return float(render[16 * j + o - 1] / 256); }
};

// Partitioned convolution written plainly with FFTW's real transforms.
struct FftwConvolver {
    int b;
    float* time;
    fftwf_complex* spectrum;
    fftwf_plan forward, inverse;
    std::vector<std::vector<Complex>> inputRing;   // [port * 8 + slot], B + 1 bins
    std::vector<std::vector<Complex>> kernel;      // [o * 8 + p]
    std::vector<std::vector<float>> tail;
    std::vector<float> out;
    int newest = 0;
    FftwConvolver(int blockFrames, const std::vector<std::vector<float>>& taps) : b(blockFrames) {
        time = fftwf_alloc_real(2 * b);
        spectrum = fftwf_alloc_complex(b + 1);
        forward = fftwf_plan_dft_r2c_1d(2 * b, time, spectrum, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(2 * b, spectrum, time, FFTW_MEASURE);
        inputRing.assign(9 * 8, std::vector<Complex>(b + 1, Complex{0.0f, 0.0f}));
        kernel.assign(16 * 8, std::vector<Complex>(b + 1));
        for (int o = 0; o < 16; ++o)
            for (int p = 0; p < 8; ++p) {
                std::memset(time, 0, sizeof(float) * 2 * b);
                std::memcpy(time, taps[o].data() + p * b, sizeof(float) * b);
                fftwf_execute(forward);
                std::memcpy(kernel[o * 8 + p].data(), spectrum, sizeof(fftwf_complex) * (b + 1));
            }
        tail.assign(16, std::vector<float>(b, 0.0f));
        out.assign(size_t(16) * b, 0.0f);
    }
    ~FftwConvolver() {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(time);
        fftwf_free(spectrum);
    }
    void Process(const std::vector<std::vector<float>>& in, int block) {
        newest = (newest + 1) % 8;
        for (int port = 0; port < 9; ++port) {
            std::memcpy(time, in[port].data() + size_t(block) * b, sizeof(float) * b);
            std::memset(time + b, 0, sizeof(float) * b);
            fftwf_execute_dft_r2c(forward, time, reinterpret_cast<fftwf_complex*>(inputRing[port * 8 + newest].data()));
        }
        const float scale = 1.0f / float(2 * b);
        for (int o = 0; o < 16; ++o) {
            const int port = o % 9;
            std::memset(spectrum, 0, sizeof(fftwf_complex) * (b + 1));
            for (int p = 0; p < 8; ++p) {
                const Complex* x = inputRing[port * 8 + (newest - p + 8) % 8].data();
                const Complex* h = kernel[o * 8 + p].data();
                for (int k = 0; k <= b; ++k) {
                    spectrum[k][0] += x[k].re * h[k].re - x[k].im * h[k].im;
                    spectrum[k][1] += x[k].re * h[k].im + x[k].im * h[k].re;
                }
            }
            fftwf_execute(inverse);
            float* y = out.data() + size_t(o) * b;
            for (int j = 0; j < b; ++j) {
                y[j] = time[j] * scale + tail[o][j];
                tail[o][j] = time[b + j] * scale;
            }
        }
    }
};

// Direct convolution: every output sample as the sum over its 8B taps.
struct DirectConvolver {
    int b;
    const std::vector<std::vector<float>>& taps;
    std::vector<float> out;
    DirectConvolver(int blockFrames, const std::vector<std::vector<float>>& t)
        : b(blockFrames), taps(t), out(size_t(16) * blockFrames) {}
    // `in` holds at least 8B samples of history before the block.
    void Process(const std::vector<std::vector<float>>& in, int block) {
        for (int o = 0; o < 16; ++o) {
            const float* x = in[o % 9].data();
            const float* h = taps[o].data();
            for (int j = 0; j < b; ++j) {
                const long n = long(block) * b + j;
                float sum = 0.0f;
                for (long m = 0; m < 8L * b && m <= n; ++m) sum += h[m] * x[n - m];
                out[size_t(o) * b + j] = sum;
            }
        }
    }
};

void InputStageAndKernelBuilder() {
    std::printf("Input-spectrum stage, 9 ports per block (ours: pack, transform, history push)\n");
    std::printf("%6s %12s %12s %8s\n", "B", "ours us", "FFTW us", "ratio");
    for (int b = 512; b <= 4096; b *= 2) {
        std::vector<std::vector<float>> taps(16, std::vector<float>(8 * b, 0.0f));
        Engine e(b, taps);
        const auto in = RandomSignal(size_t(9) * b, 1, 1000.0f);
        std::vector<std::vector<float>> ins(9);
        for (int p = 0; p < 9; ++p) ins[p].assign(in.begin() + p * b, in.begin() + (p + 1) * b);
        e.SetInputs(ins, 0);
        const double ours = TimePerCall([&] { e.InputStage(); });

        // FFTW: the same packing from the interleaved block, r2c of 2B points into the slot
        // (bins 0..B, as ours keeps them) and the same slot rotation.
        float* real = fftwf_alloc_real(2 * b);
        std::vector<std::vector<float>> slotStore(9 * 8, std::vector<float>(4 * b + 2, 0.0f));
        std::vector<float*> ring(9 * 8);
        for (int i = 0; i < 72; ++i) ring[i] = slotStore[i].data();
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(2 * b, real, reinterpret_cast<fftwf_complex*>(ring[0]), FFTW_MEASURE);
        const double ref = TimePerCall([&] {
            for (int port = 0; port < 9; ++port) {
                float** slots = &ring[port * 8];
                float* newest = slots[0];
                for (int s = 0; s < 7; ++s) slots[s] = slots[s + 1];
                slots[7] = newest;
                const float* src = e.blockPtrs[Input_Port_Buffer_Entry[port]];
                for (int j = 0; j < b; ++j) real[j] = src[2 * j];
                std::memset(real + b, 0, sizeof(float) * b);
                fftwf_execute_dft_r2c(plan, real, reinterpret_cast<fftwf_complex*>(newest));
            }
        });
        fftwf_destroy_plan(plan);
        fftwf_free(real);
        std::printf("%6d %12.2f %12.2f %8.2f\n", b, ours * 1e6, ref * 1e6, ours / ref);
    }

    std::printf("\nKernel builder, 16 outputs (transforms: 1 inverse of 8B and 8 forward of 2B real points per output)\n");
    std::printf("%6s %14s %14s %14s %10s %10s\n", "B", "builder us", "our FFTs us", "FFTW FFTs us",
                "FFT ratio", "all/FFTW");
    for (int b = 512; b <= 4096; b *= 2) {
        Fft fft(b);
        const int bins = 4 * b + 1;
        std::vector<Complex> transfer(bins), reference(bins);
        for (int k = 0; k < bins; ++k) {
            transfer[k] = Complex{1.0f / (1.0f + 0.001f * k), -0.0005f * k};
            reference[k] = Complex{std::cos(0.003f * k), std::sin(0.003f * k)};
        }
        std::vector<float> mainWindow(16 * b, 1.0f), outWindow(16 * b, 1.0f);
        std::vector<float> scratch(8 * b + 2), shift(8 * b);
        std::vector<std::vector<float>> parts(8, std::vector<float>(4 * b));
        float* partPtrs[8];
        for (int p = 0; p < 8; ++p) partPtrs[p] = parts[p].data();
        const KernelBuildSettings settings{b, 48000.0f, 0, 0};
        const OutputKernelInputs in{transfer.data(), reference.data(), 1, 0.7f, outWindow.data()};
        const double builder = TimePerCall([&] {
            for (int o = 0; o < 16; ++o)
                BuildOutputKernel(settings, in, mainWindow.data(), KernelWork{scratch.data(), shift.data()},
                                  partPtrs, fft.arrays());
        });
        const double ourFfts = TimePerCall([&] {
            for (int o = 0; o < 16; ++o) {
                std::memcpy(scratch.data(), transfer.data(), sizeof(Complex) * bins);
                RealInverseTransform(scratch.data(), 4 * b, fft.arrays());
                for (int p = 0; p < 8; ++p) BlockSpectrumSplit(scratch.data() + p * b, 1, partPtrs[p], b, fft.arrays());
            }
        });
        float* t8 = fftwf_alloc_real(8 * b);
        fftwf_complex* s8 = fftwf_alloc_complex(4 * b + 1);
        float* t2 = fftwf_alloc_real(2 * b);
        fftwf_complex* s2 = fftwf_alloc_complex(b + 1);
        fftwf_plan inv = fftwf_plan_dft_c2r_1d(8 * b, s8, t8, FFTW_MEASURE);
        fftwf_plan fwd = fftwf_plan_dft_r2c_1d(2 * b, t2, s2, FFTW_MEASURE);
        const double fftw = TimePerCall([&] {
            for (int o = 0; o < 16; ++o) {
                std::memcpy(s8, transfer.data(), sizeof(Complex) * bins);
                fftwf_execute(inv);
                for (int p = 0; p < 8; ++p) {
                    std::memcpy(t2, t8 + p * b, sizeof(float) * b);
                    std::memset(t2 + b, 0, sizeof(float) * b);
                    fftwf_execute(fwd);
                }
            }
        });
        fftwf_destroy_plan(inv);
        fftwf_destroy_plan(fwd);
        fftwf_free(t8);
        fftwf_free(s8);
        fftwf_free(t2);
        fftwf_free(s2);
        std::printf("%6d %14.1f %14.1f %14.1f %10.2f %10.2f\n", b, builder * 1e6, ourFfts * 1e6, fftw * 1e6,
                    ourFfts / fftw, builder / fftw);
    }
}

void OutputBanks() {
    std::printf("\nOne block, 9 ports and 16 routed outputs of 8B taps (ours: input stage + both banks with staging, one thread)\n");
    std::printf("Ours does more per block than the references, inside its time: it reads each input from\n"
                "{sample, 0} pairs, sums each output in double, applies master and output gains in double,\n"
                "converts to 24 bits with the clip and the NaN rule, writes the delay lines and interleaves\n"
                "16 channels of 32-bit samples into the render block. zita-convolver and the FFTW form leave\n"
                "float samples per channel. LSB: largest difference of ours from each, in 24-bit steps.\n");
    std::printf("%6s %10s %10s %10s %12s %8s %8s %10s %10s %8s %8s %8s\n", "B", "ours us", "zita us", "FFTW us",
                "direct us", "/zita", "/FFTW", "/direct", "ours %blk", "LSB dir", "LSB zita", "LSB FFTW");
    for (int b = 512; b <= 4096; b *= 2) {
        const int blocks = 24;
        std::vector<std::vector<float>> taps(16);
        for (int o = 0; o < 16; ++o) {
            taps[o] = RandomSignal(size_t(8) * b, 100 + o);
            for (int n = 0; n < 8 * b; ++n) taps[o][n] *= 0.05f * std::exp(-4.0f * n / (8 * b));
        }
        std::vector<std::vector<float>> in(9);
        for (int p = 0; p < 9; ++p) in[p] = RandomSignal(size_t(blocks) * b, 10 + p, 20000.0f);

        Engine e(b, taps);
        int block = 0;
        const double ours = TimePerCall([&] {
            e.SetInputs(in, block);
            e.InputStage();
            e.Banks();
            block = (block + 1) % blocks;
        });

        Convproc zita;
        zita.configure(9, 16, 8 * b, b, b, b, 0.0f);
        for (int o = 0; o < 16; ++o) zita.impdata_create(o % 9, o, 1, taps[o].data(), 0, 8 * b);
        zita.start_process(0, 0);
        int zblock = 0;
        const double zt = TimePerCall([&] {
            for (int p = 0; p < 9; ++p) std::memcpy(zita.inpdata(p), in[p].data() + size_t(zblock) * b, sizeof(float) * b);
            zita.process(true);
            zblock = (zblock + 1) % blocks;
        });
        zita.stop_process();
        zita.cleanup();

        FftwConvolver fftw(b, taps);
        int fblock = 0;
        const double ft = TimePerCall([&] {
            fftw.Process(in, fblock);
            fblock = (fblock + 1) % blocks;
        });

        // Direct convolution of one late block (full 8B history); also the accuracy check of ours.
        DirectConvolver direct(b, taps);
        const int late = 12;
        const auto t0 = Clock::now();
        direct.Process(in, late);
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();

        // The same blocks through fresh instances of ours, zita-convolver and the FFTW form: at
        // the late block every output sample of ours against each reference's, truncated to an
        // integer as ours is (gains 1), so a difference of 1 is float rounding across a step.
        Engine check(b, taps);
        Convproc zcheck;
        zcheck.configure(9, 16, 8 * b, b, b, b, 0.0f);
        for (int o = 0; o < 16; ++o) zcheck.impdata_create(o % 9, o, 1, taps[o].data(), 0, 8 * b);
        zcheck.start_process(0, 0);
        FftwConvolver fcheck(b, taps);
        for (int k = 0; k <= late; ++k) {
            check.SetInputs(in, k);
            check.InputStage();
            check.Banks();
            for (int p = 0; p < 9; ++p) std::memcpy(zcheck.inpdata(p), in[p].data() + size_t(k) * b, sizeof(float) * b);
            zcheck.process(true);
            fcheck.Process(in, k);
        }
        double worst = 0.0, worstZita = 0.0, worstFftw = 0.0;
        for (int o = 1; o <= 16; ++o)
            for (int j = 0; j < b; ++j) {
                const double ours = check.Output(o, j);
                worst = std::max(worst, std::fabs(ours - std::trunc(direct.out[size_t(o - 1) * b + j])));
                worstZita = std::max(worstZita, std::fabs(ours - std::trunc(double(zcheck.outdata(o - 1)[j]))));
                worstFftw = std::max(worstFftw, std::fabs(ours - std::trunc(double(fcheck.out[size_t(o - 1) * b + j]))));
            }
        zcheck.stop_process();
        zcheck.cleanup();

        const double period = double(b) / 48000.0;
        std::printf("%6d %10.1f %10.1f %10.1f %12.0f %8.2f %8.2f %10.5f %9.2f%% %8.0f %8.0f %8.0f\n", b, ours * 1e6,
                    zt * 1e6, ft * 1e6, dt * 1e6, ours / zt, ours / ft, ours / dt, 100.0 * ours / period, worst,
                    worstZita, worstFftw);
    }
}

// Only our block loop for a few seconds, for a profiler: engine_bench profile <B>.
void ProfileOurs(int b) {
    std::vector<std::vector<float>> taps(16);
    for (int o = 0; o < 16; ++o) taps[o] = RandomSignal(size_t(8) * b, 100 + o, 0.01f);
    std::vector<std::vector<float>> in(9);
    for (int p = 0; p < 9; ++p) in[p] = RandomSignal(size_t(24) * b, 10 + p, 20000.0f);
    Engine e(b, taps);
    const auto t0 = Clock::now();
    for (int block = 0; std::chrono::duration<double>(Clock::now() - t0).count() < 3.0; ++block) {
        e.SetInputs(in, block % 24);
        e.InputStage();
        e.Banks();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "profile") == 0) {
        ProfileOurs(std::atoi(argv[2]));
        return 0;
    }
    InputStageAndKernelBuilder();
    OutputBanks();
    return 0;
}
