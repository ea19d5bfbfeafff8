// Small engine fixtures for the native tests: own FFT work arrays and own tables shaped like
// the store's, so the pure stages run without the 1.2 GB working store.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include <cstring>

#include "engine/convolution_bank.h"
#include "engine/fft.h"
#include "engine/input_stage.h"
#include "engine/real_transform.h"

struct FftWork {
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);
    FftArrays arrays() { return FftArrays{ip.data(), w.data()}; }
};

// Plain DFT in double: X[k] = sum x[j] e^(-2 pi i jk/N).
inline std::vector<std::complex<double>> NaiveDft(const std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> twiddle(n), out(n);
    for (size_t m = 0; m < n; ++m) twiddle[m] = std::polar(1.0, -2.0 * M_PI * double(m) / double(n));
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t j = 0, m = 0; j < n; ++j, m = (m + k) % n) sum += x[j] * twiddle[m];
        out[k] = sum;
    }
    return out;
}

// Bin k (0..2M-1) of the 2M-point spectrum that a split-layout spectrum of a real sequence
// stands for: bins above M are the mirror image of those below.
inline std::complex<double> SplitBin(const float* s, int m, int k) {
    if (k > m) return std::conj(SplitBin(s, m, 2 * m - k));
    return {SplitRe(s, k), SplitIm(s, m, k)};
}

inline std::vector<float> RandomSignal(size_t count, unsigned seed, float amplitude = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    std::vector<float> v(count);
    for (auto& x : v) x = dist(rng);
    return v;
}

// Every table a bank touches, shaped like the store's, for block length b.
struct EngineTables {
    int b;
    FftWork fft;
    std::vector<std::vector<float>> blocks, slots, kernels, accumulators, tails;
    std::vector<int32_t> delayLines = std::vector<int32_t>(16 * 32768, 0);
    std::vector<int32_t> render = std::vector<int32_t>(16 * 4096, 0);
    int32_t routing[10][16] = {};
    float* blockPtrs[11];
    float* history[9][16];
    float* partitions[16][8];
    float* accPtrs[16];
    float* tailPtrs[16];
    float gains[16];
    int delayEnabled[16] = {};
    int delayFrames[16] = {};
    BankSettings settings{};

    explicit EngineTables(int blockFrames)
        : b(blockFrames), blocks(11, std::vector<float>(4 * b, 0.0f)),
          slots(9 * 16, std::vector<float>(4 * b, 0.0f)),
          kernels(16 * 8, std::vector<float>(4 * b, 0.0f)),
          accumulators(16, std::vector<float>(4 * b, 0.0f)), tails(16, std::vector<float>(b, 0.0f)) {
        for (int e = 0; e < 11; ++e) blockPtrs[e] = blocks[e].data();
        for (int r = 0; r < 9; ++r)
            for (int s = 0; s < 16; ++s) history[r][s] = slots[r * 16 + s].data();
        for (int o = 0; o < 16; ++o) {
            for (int p = 0; p < 8; ++p) partitions[o][p] = kernels[o * 8 + p].data();
            accPtrs[o] = accumulators[o].data();
            tailPtrs[o] = tails[o].data();
            gains[o] = 1.0f;
        }
        settings.outputLayout = 1;
        settings.masterGain = 1.0f;
        settings.outputGains = gains;
        settings.delayEnabled = delayEnabled;
        settings.delayFrames = delayFrames;
        settings.feed = BassFeed{1, 1, 2, 2, 0.5f};
    }
    BankTables Tables() {
        return BankTables{routing, history, partitions, accPtrs, tailPtrs,
                          reinterpret_cast<int32_t(*)[32768]>(delayLines.data()), render.data()};
    }
    // Output o's filter: 8B taps cut into partition spectra.
    void SetKernel(int o, const std::vector<float>& taps) {
        for (int p = 0; p < 8; ++p) {
            BlockSpectrumSplit(taps.data() + p * b, 1, partitions[o - 1][p], b, fft.arrays());
        }
    }
    void SetInput(int port, const float* samples) {
        float* block = blockPtrs[Input_Port_Buffer_Entry[port - 1]];
        for (int j = 0; j < b; ++j) {
            block[2 * j] = samples[j];
            block[2 * j + 1] = 0.0f;
        }
    }
    // One whole block as the producer drives it in the layout.
    void RunBlock() {
        RunInputSpectrumBank(Spectrum_Bank1_Ports, 5, blockPtrs, history, b, fft.arrays());
        RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, blockPtrs, history, b, fft.arrays());
        RunConvolutionBank(1, Tables(), settings, b, fft.arrays());
        RunConvolutionBank(2, Tables(), settings, b, fft.arrays());
    }
    int Width() const { return settings.outputLayout == 0 ? 8 : settings.outputLayout == 1 ? 16 : 10; }
};
