// Engine benchmark: the input-spectrum stage, the kernel builder and one block of both output
// banks, each against references measured in the same run (FFTW3 transforms, zita-convolver,
// a plain FFTW partitioned convolution and a direct time-domain convolution); then the engine
// on the blocks where the program keeps them, beside the same blocks laid out otherwise.
//
// The windows configuration builds the layout comparison alone (ENGINE_BENCH_LAYOUT_ONLY), to
// run under Wine on the store as the mingw build lays it out: FFTW3 and zita-convolver are
// native libraries.
#ifndef ENGINE_BENCH_LAYOUT_ONLY
#include <fftw3.h>
#include <zita-convolver.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/fft.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "engine/real_transform.h"
#include "engine/engine_fixture.h"
#include "network/axes.h"
#include "network/network_outputs.h"
#include "store/store.h"

#include "bench_spread.h"
#include "bench_timing.h"
#include "live_cycle_ours.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every input port's signal over `blocks` blocks of B frames, [port - 1].
std::vector<std::vector<float>> PortSignals(int b, int blocks) {
    std::vector<std::vector<float>> in(9);
    for (int p = 0; p < 9; ++p) in[p] = RandomSignal(size_t(blocks) * b, 10 + p, 20000.0f);
    return in;
}

#ifndef ENGINE_BENCH_LAYOUT_ONLY

// zita-convolver set up as ours: 9 inputs, 16 outputs, output o fed by input o % 9 (0-based).
// It copies the taps, through a pointer that is not const.
void StartZita(Convproc& zita, int b, const std::vector<std::vector<float>>& taps) {
    zita.configure(9, 16, 8 * b, b, b, b, 0.0f);
    for (int o = 0; o < 16; ++o) zita.impdata_create(o % 9, o, 1, const_cast<float*>(taps[o].data()), 0, 8 * b);
    zita.start_process(0, 0);
}

void ZitaBlock(Convproc& zita, const std::vector<std::vector<float>>& in, int block, int b) {
    for (int p = 0; p < 9; ++p) std::memcpy(zita.inpdata(p), in[p].data() + size_t(block) * b, sizeof(float) * b);
    zita.process(true);
}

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
        const auto taps = LiveCycleTaps(b);
        const auto in = PortSignals(b, blocks);

        Engine e(b, taps);
        int block = 0;
        const double ours = TimePerCall([&] {
            e.SetInputs(in, block);
            e.InputStage();
            e.Banks();
            block = (block + 1) % blocks;
        });

        Convproc zita;
        StartZita(zita, b, taps);
        int zblock = 0;
        const double zt = TimePerCall([&] {
            ZitaBlock(zita, in, zblock, b);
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
        StartZita(zcheck, b, taps);
        FftwConvolver fcheck(b, taps);
        for (int k = 0; k <= late; ++k) {
            check.SetInputs(in, k);
            check.InputStage();
            check.Banks();
            ZitaBlock(zcheck, in, k, b);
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

#endif  // ENGINE_BENCH_LAYOUT_ONLY

// ---- The engine on its arrays where the program keeps them ---------------------------------
//
// The stages above run on vectors of the benchmark's own. The program's engine runs on arrays
// that a run lays out in the working store's spaces (engine/block_layout.h) and on the store's
// overlap tails, and reaches them through the program's pointers. Here the input-spectrum stage
// and both banks run through the program's own work functions on those arrays, and on copies of
// the same arrays laid out otherwise, by pointing the program's pointers at the copies while
// those are timed.

constexpr size_t Page_Bytes = 4096;
constexpr size_t Line_Bytes = Page_Bytes / Store_Page_Lines;

// One of the engine's arrays that a block of audio walks: the program's pointer to it, the floats
// an array of its kind took when each was a block of the store sized for the largest block, its
// lane, and where the program keeps it: an overlap tail is a block of the store, the others lie
// in their kind's space (engine/block_layout.h).
struct WalkedBlock {
    float** slot;
    size_t floats;
    int lane;
    bool inSpace;
    Engine_Array_Kind kind;  // inSpace: its kind and its index there
    int index;
};

// The input blocks, the overlap tails, the spectrum history, the accumulators and the kernel
// partitions.
std::vector<WalkedBlock> WalkedBlocks() {
    std::vector<WalkedBlock> blocks;
    auto Kind = [&](Engine_Array_Kind kind, size_t floats) {
        for (int k = 0; k < EngineArrayCount(kind); ++k)
            blocks.push_back({EngineArraySlot(kind, k), floats, EngineArrayLane(kind, k), true, kind, k});
    };
    Kind(Engine_Array_Kind::Input_Blocks, Input_Block_Floats);
    for (int o = 0; o < Output_Port_Count; ++o)
        blocks.push_back({&Output_Overlap_Tails[o], Overlap_Tail_Floats, TailLane(o), false, Engine_Array_Kind::History, o});
    Kind(Engine_Array_Kind::History, Block_Spectrum_Floats);
    Kind(Engine_Array_Kind::Accumulators, Block_Spectrum_Floats);
    Kind(Engine_Array_Kind::Partitions, Block_Spectrum_Floats);
    return blocks;
}

// A layout of the walked arrays, each as large as a block of the store sized for the largest
// block. Most are requests of their own of the size the store asks (a page and a line larger
// than the block), each array starting `at[i]` bytes into a page wherever the C library put the
// request; unlike the store's they are not zeroed, since the copy writes what a block reads and
// a C library that zeroes by writing (the Win32 heap's) would hold every page of every placement.
// In one arena (`oneArena`), the arrays lie in a single allocation instead, `at[i]` bytes from
// its first page.
struct Layout {
    std::string name;
    std::vector<size_t> at;
    bool oneArena = false;
};

template <typename Offset>
Layout OwnRequests(std::string name, const std::vector<WalkedBlock>& blocks, Offset offset) {
    Layout layout{std::move(name), {}};
    for (size_t i = 0; i < blocks.size(); ++i) layout.at.push_back(offset(i));
    return layout;
}

size_t StoreOffset(const WalkedBlock& b) { return Line_Bytes * size_t(LaneLine(b.lane)); }

size_t WholePages(size_t bytes) { return (bytes + Page_Bytes - 1) / Page_Bytes * Page_Bytes; }

// The program's lines, each array on pages of its own as large as a block of the store sized
// for the largest block, in one arena: what sizing the arrays for the block at hand wins.
Layout StoreLinesInOneArena(const std::vector<WalkedBlock>& blocks) {
    Layout layout{"the program's lines, largest-block sizes in one arena", {}, true};
    size_t at = 0;
    for (const WalkedBlock& b : blocks) {
        layout.at.push_back(at + StoreOffset(b));
        at += WholePages(StoreOffset(b) + sizeof(float) * b.floats);
    }
    return layout;
}

// Every block 64 bytes after the end of the one before, in one arena, as a heap hands them out.
Layout Tight(const std::vector<WalkedBlock>& blocks) {
    Layout layout{"tight: each array 64 B after the one before, in one arena", {}, true};
    size_t at = 0;
    for (const WalkedBlock& b : blocks) {
        layout.at.push_back(at);
        at += sizeof(float) * b.floats + Line_Bytes;
    }
    return layout;
}

// The program's lanes on lines spaced evenly: the lanes of history slots (0 to 7) and of
// partitions (8 to 15) every fourth line, the others every second.
Layout EvenLanes(const std::vector<WalkedBlock>& blocks) {
    return OwnRequests("the program's lanes, a kind's arrays every fourth line", blocks, [&](size_t i) {
        const int lane = blocks[i].lane;
        const int line = lane < 8 ? 4 * lane : lane < 16 ? 2 + 4 * (lane - 8) : 1 + 2 * (lane - 16);
        return Line_Bytes * size_t(line);
    });
}

std::vector<Layout> OtherLayouts(const std::vector<WalkedBlock>& blocks) {
    std::vector<Layout> layouts;
    layouts.push_back(StoreLinesInOneArena(blocks));
    layouts.push_back(OwnRequests("the program's lines, each array a largest-block request", blocks,
                                  [&](size_t i) { return StoreOffset(blocks[i]); }));
    layouts.push_back(EvenLanes(blocks));
    layouts.push_back(OwnRequests("one page offset: each array 64 B into a page", blocks,
                                  [](size_t) { return Line_Bytes; }));
    layouts.push_back(Tight(blocks));
    std::mt19937 rng(1);
    std::vector<size_t> randomLines(blocks.size());
    for (size_t& line : randomLines) line = rng() % Store_Page_Lines;
    layouts.push_back(OwnRequests("random: each array on a line drawn at random", blocks,
                                  [&](size_t i) { return Line_Bytes * randomLines[i]; }));
    // More blocks than a page has lines: a page offset each only between cache lines.
    const size_t apart = Page_Bytes / blocks.size() / sizeof(float) * sizeof(float);
    layouts.push_back(OwnRequests("distinct: no two arrays on one page offset (" + std::to_string(apart) + " B apart)",
                                  blocks, [&](size_t i) { return apart * i; }));
    return layouts;
}

// The walked arrays at a layout, holding copies of the program's arrays.
struct PlacedBlocks {
    std::vector<float*> pointers;       // [walked array], where the program's pointers show when it runs
    std::vector<void*> allocations;
    bool fromStore = false;             // the store's own requests, given back through FreeStoreBlock
};

void Release(PlacedBlocks& placed) {
    for (void* allocation : placed.allocations) placed.fromStore ? FreeStoreBlock(allocation) : std::free(allocation);
    placed.allocations.clear();
}

std::vector<float*> StorePointers(const std::vector<WalkedBlock>& blocks) {
    std::vector<float*> pointers;
    for (const WalkedBlock& b : blocks) pointers.push_back(*b.slot);
    return pointers;
}

void PointStoreAt(const std::vector<WalkedBlock>& blocks, const std::vector<float*>& pointers) {
    for (size_t i = 0; i < blocks.size(); ++i) *blocks[i].slot = pointers[i];
}

[[noreturn]] void NoMemoryFor(const std::string& what) {
    std::printf("no memory for %s\n", what.c_str());
    std::exit(2);
}

void* AllocateOrExit(size_t bytes, const Layout& layout) {
    void* p = std::malloc(bytes);
    if (!p) NoMemoryFor("the layout \"" + layout.name + "\"");
    return p;
}

// What a block of B frames reads of each block (at most 4B floats), copied from the blocks the
// program's pointers show into `starts`.
void CopyIn(const std::vector<WalkedBlock>& blocks, const std::vector<char*>& starts, int b, PlacedBlocks& placed) {
    placed.pointers.assign(blocks.size(), nullptr);
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::memcpy(starts[i], *blocks[i].slot, sizeof(float) * std::min(blocks[i].floats, size_t(4) * b));
        placed.pointers[i] = reinterpret_cast<float*>(starts[i]);
    }
}

// The program's own blocks requested anew from the store (AllocateStoreBlock: the store's
// request, line and fill), the engine's spaces among them with their arrays laid out for B as a
// run lays them out, holding copies of the arrays the program's pointers show.
PlacedBlocks FreshStoreBlocks(const std::vector<WalkedBlock>& blocks, int b) {
    PlacedBlocks placed;
    placed.fromStore = true;
    float* const* spaces[] = {&Input_Block_Space, &Spectrum_History_Space, &Block_Spectra_Space, &Kernel_Partition_Space};
    float* fresh[4];
    for (int kind = 0; kind < 4; ++kind) {
        fresh[kind] = static_cast<float*>(AllocateStoreBlock(spaces[kind]));
        if (!fresh[kind]) NoMemoryFor("the program's spaces");
        placed.allocations.push_back(fresh[kind]);
    }
    std::vector<char*> starts(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        const WalkedBlock& w = blocks[i];
        if (w.inSpace) {
            starts[i] = reinterpret_cast<char*>(EngineArrayIn(fresh[static_cast<int>(w.kind)], w.kind, w.index, b));
            continue;
        }
        void* block = AllocateStoreBlock(w.slot);
        if (!block) NoMemoryFor("the program's blocks");
        placed.allocations.push_back(block);
        starts[i] = static_cast<char*>(block);
    }
    CopyIn(blocks, starts, b, placed);
    return placed;
}

// A layout's copies of the arrays the program's pointers show, requested in the walk's order.
PlacedBlocks PlaceCopies(const std::vector<WalkedBlock>& blocks, const Layout& layout, int b) {
    PlacedBlocks placed;
    std::vector<char*> starts(blocks.size());
    if (layout.oneArena) {
        size_t end = 0;
        for (size_t i = 0; i < blocks.size(); ++i) end = std::max(end, layout.at[i] + sizeof(float) * blocks[i].floats);
        placed.allocations.push_back(AllocateOrExit(end + Page_Bytes, layout));
        const uintptr_t first = (reinterpret_cast<uintptr_t>(placed.allocations[0]) + Page_Bytes - 1) & ~uintptr_t(Page_Bytes - 1);
        for (size_t i = 0; i < blocks.size(); ++i) starts[i] = reinterpret_cast<char*>(first + layout.at[i]);
    } else {
        for (size_t i = 0; i < blocks.size(); ++i) {
            void* raw = AllocateOrExit(sizeof(float) * blocks[i].floats + Page_Bytes + Line_Bytes, layout);
            placed.allocations.push_back(raw);
            const uintptr_t line = (reinterpret_cast<uintptr_t>(raw) + Line_Bytes - 1) & ~uintptr_t(Line_Bytes - 1);
            starts[i] = reinterpret_cast<char*>(line + ((layout.at[i] - line) & (Page_Bytes - 1)));
        }
    }
    CopyIn(blocks, starts, b, placed);
    return placed;
}

// One block of the engine as its four workers run it (here one after another, on one thread),
// on whatever arrays the program's pointers show.
void EngineBlock() {
    InputSpectrumBank1Work();
    InputSpectrumBank2Work();
    ConvolveOutputBankWork(1, 1, 0, 0.0f);
    ConvolveOutputBankWork(2, 1, 0, 0.0f);
}

// The store's engine set up for B as the player dialogs set it: 16 outputs in layout 1, output
// o fed by port (o - 1) % 9 + 1 through the live cycle's filters, every port's block the first
// block of PortSignals, unit gains, no delay, no bass feed; history and tails cleared.
void SetUpStoreEngine(int b, int32_t* render) {
    Block_Frames = b;
    Block_Pad_Start = 2 * b;
    Fft_Float_Count = 4 * b;
    Render_Block = render;
    Master_Gain.store(1.0f);
    for (auto& g : Output_Gain) g.store(1.0f);
    std::memset(Input_Output_Routing, 0, sizeof Input_Output_Routing);
    std::memset(Output_Delay_Enabled, 0, sizeof Output_Delay_Enabled);
    std::memset(Output_Delay_Fifo, 0, sizeof Output_Delay_Fifo);
    const FftArrays fft{Fft_Ip_Work, Fft_W_Table};
    const auto taps = LiveCycleTaps(b);
    for (int o = 1; o <= 16; ++o) {
        Input_Output_Routing[(o - 1) % 9][o - 1] = 1;
        for (int p = 0; p < 8; ++p) BlockSpectrumSplit(taps[o - 1].data() + p * b, 1, Output_Kernel_Partitions[o - 1][p], b, fft);
    }
    const auto in = PortSignals(b, 1);
    for (int port = 1; port <= 9; ++port) {
        float* block = Input_Block_Buffers[Input_Port_Buffer_Entry[port - 1]];
        for (int j = 0; j < b; ++j) {
            block[2 * j] = in[port - 1][j];
            block[2 * j + 1] = 0.0f;
        }
    }
    for (auto& row : Input_Spectrum_History)
        for (float* slot : row) std::memset(slot, 0, sizeof(float) * 4 * b);
    for (float* tail : Output_Overlap_Tails) std::memset(tail, 0, sizeof(float) * b);
}

// Something timed block by block in the rounds: a layout of the engine's arrays, or the
// reference.
struct Contender {
    std::string name;
    std::function<void()> enter, block, leave;
    bool candidate;  // a layout the best is picked from
};

// Where in a page an array starts is the layout's, and picks its first-level cache sets; which
// pages lie under it is the system's, chosen anew in every run, and picks its sets in the
// larger caches, which are indexed by physical addresses, so the pages decide part of what a
// layout wins (bench/README.md shows the runs). A figure taken on one set of pages says as much
// of those pages as of the layout, so each block size times every layout, the program's own
// included, in several placements: each a fresh request of every array (the program's spaces and
// tails through the store's own allocator), every placement held until the block size is done
// so that the system puts other pages under the next. What the layout controls is then the
// median over the placements; the quartiles show what the pages add.
constexpr int Layout_Placements = 9;
constexpr int Rounds_Per_Placement = 23;
constexpr int Blocks_Per_Round = 8;      // timed, after two untimed ones
constexpr double Layout_Bound = 1.05;    // the program's time over the best layout's

// Each contender's median block in each round of one placement, [contender][round]. The rounds
// take the contenders in turn, each round starting one further on, so that a change in the
// machine's load, or what the contender before left in the caches, falls on all of them alike.
std::vector<std::vector<double>> TimeInRounds(const std::vector<Contender>& contenders) {
    std::vector<std::vector<double>> perRound(contenders.size());
    for (int round = 0; round < Rounds_Per_Placement; ++round)
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t c = (turn + round) % contenders.size();
            contenders[c].enter();
            contenders[c].block();
            contenders[c].block();
            std::vector<double> blocks;
            for (int k = 0; k < Blocks_Per_Round; ++k) {
                const auto t0 = Clock::now();
                contenders[c].block();
                blocks.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            }
            contenders[c].leave();
            perRound[c].push_back(Median(blocks));
        }
    return perRound;
}

// What the placements of one block size gave. A row's ratio in a placement is the median over
// its rounds of the row's time over the program's (contender 0) in the same round. The best
// layout is the one whose ratio, on the even rounds, has the lowest median over the
// placements; the program's time over the best layout's is then taken on the odd rounds of
// each placement (picked and judged on the same rounds, whichever layout was luckiest would
// set the bar).
struct LayoutResults {
    std::vector<double> seconds;      // [contender]: the median block over every round of every placement
    std::vector<Spread> vsProgram;    // [contender]: its ratio over the placements
    size_t best = 0;
    Spread programOverBest;           // over the placements
};

LayoutResults Judge(const std::vector<Contender>& contenders, const std::vector<std::vector<std::vector<double>>>& times) {
    LayoutResults results;
    std::vector<std::vector<double>> even(contenders.size()), odd(contenders.size());
    for (size_t c = 0; c < contenders.size(); ++c) {
        std::vector<double> all, ratios;
        for (const auto& placement : times) {
            std::vector<double> ratio, evenRounds, oddRounds;
            for (size_t round = 0; round < placement[c].size(); ++round) {
                all.push_back(placement[c][round]);
                ratio.push_back(placement[c][round] / placement[0][round]);
                (round % 2 ? oddRounds : evenRounds).push_back(ratio.back());
            }
            ratios.push_back(Median(ratio));
            even[c].push_back(Median(evenRounds));
            odd[c].push_back(Median(oddRounds));
        }
        results.seconds.push_back(Median(all));
        results.vsProgram.push_back(SpreadOf(ratios));
    }
    double bestEven = 1.0;
    for (size_t c = 1; c < contenders.size(); ++c)
        if (contenders[c].candidate && Median(even[c]) < bestEven) {
            bestEven = Median(even[c]);
            results.best = c;
        }
    std::vector<double> programOverBest;
    for (double ratio : odd[results.best]) programOverBest.push_back(1.0 / ratio);
    results.programOverBest = SpreadOf(programOverBest);
    return results;
}

// One table per block size; returns the largest lower quartile over the placements of the
// program's time over the best layout's (a block size fails only when seven placements of the
// nine put the program beyond the bound), or a negative number when the layouts' render
// blocks differ.
double LayoutTables() {
    std::printf("\nThe engine on its arrays where the program keeps them: the input-spectrum stage and both\n"
                "banks through InputSpectrumBank1Work, InputSpectrumBank2Work and ConvolveOutputBankWork\n"
                "(one thread, 9 ports, 16 outputs of 8B taps), on the arrays as a run lays them out in the\n"
                "store's spaces, and on copies of the same arrays laid out otherwise, each as large as a block\n"
                "of the store sized for the largest block: each copy a request of its own as the store makes\n"
                "them, unless the row says one arena. Every layout, the program's arrays included, is requested\n"
                "anew in each of %d placements, so that the system puts other pages under it; each placement\n"
                "takes %d rounds, which take the rows in turn, of each row's median of %d blocks. us/block: the\n"
                "median over every round; / program: the median over the placements of each placement's median\n"
                "of the row's time over the program's in the same round, then its quartiles.\n",
                Layout_Placements, Rounds_Per_Placement, Blocks_Per_Round);
    if (AllocateWorkBuffers1() != 0 || AllocateWorkBuffers2() != 0 || AllocateWorkBuffers3() != 0) {
        std::printf("the working store could not be allocated\n");
        std::exit(2);
    }
    BuildTransformTables(FftArrays{Fft_Ip_Work, Fft_W_Table});
    std::vector<int32_t> render(Render_Block_Ints, 0);
    const std::vector<WalkedBlock> blocks = WalkedBlocks();
    // The store's own blocks hold what every placement starts from; they run no block.
    const std::vector<float*> start = StorePointers(blocks);
    double worst = 0.0;
    bool identical = true;
    std::vector<std::string> summary;
    for (int b = 512; b <= 4096; b *= 2) {
        SetUpStoreEngine(b, render.data());
        const std::vector<Layout> others = OtherLayouts(blocks);
        std::vector<std::string> names{"program: its arrays in the store's spaces"};
        for (const Layout& layout : others) names.push_back(layout.name);
#ifndef ENGINE_BENCH_LAYOUT_ONLY
        const auto taps = LiveCycleTaps(b);
        const auto in = PortSignals(b, 1);
        Convproc zita;
        StartZita(zita, b, taps);
#endif
        std::vector<std::vector<std::vector<double>>> times;  // [placement][contender][round]
        std::vector<Contender> contenders;
        // Every placement's blocks, given back only once the block size is done: a block given
        // back earlier would lend its pages to the next placement.
        std::vector<PlacedBlocks> held;
        std::vector<int32_t> first;
        for (int placement = 0; placement < Layout_Placements; ++placement) {
            std::vector<PlacedBlocks> placed;
            PointStoreAt(blocks, start);
            placed.push_back(FreshStoreBlocks(blocks, b));
            for (const Layout& layout : others) placed.push_back(PlaceCopies(blocks, layout, b));
            contenders.clear();
            for (size_t l = 0; l < placed.size(); ++l)
                contenders.push_back({names[l], [&, l] { PointStoreAt(blocks, placed[l].pointers); }, EngineBlock,
                                      [&, l] { placed[l].pointers = StorePointers(blocks); },
                                      true});
#ifndef ENGINE_BENCH_LAYOUT_ONLY
            contenders.push_back({"zita-convolver: the same ports, outputs and taps", [] {},
                                  [&] { ZitaBlock(zita, in, 0, b); }, [] {}, false});
#endif
            times.push_back(TimeInRounds(contenders));

            // Every layout has run well over eight blocks of the same input, so its history and
            // tails have settled: one more block gives the same render block on each, in every
            // placement.
            for (PlacedBlocks& p : placed) {
                PointStoreAt(blocks, p.pointers);
                EngineBlock();
                p.pointers = StorePointers(blocks);
                std::vector<int32_t> out(render.begin(), render.begin() + 16 * b);
                if (first.empty()) first = out;
                identical = identical && out == first;
            }
            for (PlacedBlocks& p : placed) held.push_back(std::move(p));
        }
        PointStoreAt(blocks, start);
        for (PlacedBlocks& p : held) Release(p);
#ifndef ENGINE_BENCH_LAYOUT_ONLY
        zita.stop_process();
        zita.cleanup();
#endif
        const LayoutResults results = Judge(contenders, times);
        const bool withZita = contenders.size() > names.size();

        std::printf("\nB = %d\n  %-66s %9s %10s   %s\n", b, "layout", "us/block", "/ program", "quartiles");
        for (size_t c = 0; c < contenders.size(); ++c) {
            const Spread& r = results.vsProgram[c];
            std::printf("  %-66s %9.1f %10.3f", contenders[c].name.c_str(), results.seconds[c] * 1e6, r.median);
            if (c > 0) std::printf("   %.3f to %.3f", r.lower, r.upper);
            std::printf("%s\n", c == results.best ? "  best" : "");
        }
#ifdef ENGINE_BENCH_LAYOUT_ONLY
        std::printf("  %-66s %9s\n", "zita-convolver (a native library: natively only)", "-");
#endif
        const Spread& r = results.programOverBest;
        std::printf("  the program's layout takes %.3f times the best layout's time (quartiles over the placements\n"
                    "  %.3f to %.3f; picked on the even rounds, compared on the odd ones)\n", r.median, r.lower, r.upper);
        // A NaN (no placements) stays, and fails the verdict: no later block size's figure
        // replaces it.
        if (!std::isnan(worst) && !(r.lower <= worst)) worst = r.lower;
        char row[240];
        const std::string zitaUs = withZita ? std::to_string(int(results.seconds.back() * 1e6 + 0.5)) : "-";
        std::snprintf(row, sizeof row, "%6d %12.1f %12.1f %14.3f %7.3f to %5.3f %8s   %s", b, results.seconds[0] * 1e6,
                      results.seconds[results.best] * 1e6, r.median, r.lower, r.upper, zitaUs.c_str(),
                      contenders[results.best].name.c_str());
        summary.push_back(row);
    }
    FreeWorkBuffers3();
    FreeWorkBuffers2();
    FreeWorkBuffers1();
    Render_Block = nullptr;
    std::printf("\nThe program's layout, the best layout and zita-convolver, us per block\n");
    std::printf("%6s %12s %12s %14s %16s %8s   %s\n", "B", "program", "best", "program/best", "quartiles", "zita",
                "best layout");
    for (const std::string& row : summary) std::printf("%s\n", row.c_str());
    std::printf("\nrender blocks bit-identical on every layout and placement: %s\n", identical ? "yes" : "NO");
    std::printf("the program's layout within %.0f %% of the best layout at every block size, in three placements\n"
                "of nine at least (the largest lower quartile %.3f): %s\n",
                100.0 * (Layout_Bound - 1.0), worst, worst <= Layout_Bound ? "met" : "NOT met");
    return identical ? worst : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
#ifndef ENGINE_BENCH_LAYOUT_ONLY
    if (argc == 3 && std::strcmp(argv[1], "profile") == 0) {
        ProfileOurs(std::atoi(argv[2]));
        return 0;
    }
    if (argc != 2 || std::strcmp(argv[1], "layout") != 0) {
        InputStageAndKernelBuilder();
        OutputBanks();
    }
#endif
    const double programOverBest = LayoutTables();
    return programOverBest >= 0.0 && programOverBest <= Layout_Bound ? 0 : 1;
}
