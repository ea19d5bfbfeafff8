// tests/win32/support/live_offline.cpp — the live tests' signal and offline block cycle.
#include "support/live_offline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/kernel_builder.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "tests/native/engine/designed_taps.h"

// Mixes channel and frame into a value that depends on nothing else, so the card's run and the
// offline run get the same sample in whatever order they ask. The arithmetic is unsigned, where
// overflow wraps by definition.
int32_t LiveSignalValue(int channel, int64_t frame, int bits24) {
    uint64_t x = static_cast<uint64_t>(frame) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(channel + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // A quarter of full scale keeps the feeds' sums and the filters' gains clear of clipping
    // most of the time; clipping is part of the stages anyway.
    const int range = bits24 ? (1 << 21) : (1 << 13);
    // The remainder lies in 0 to 2 * range - 1, so 24-bit samples run from -2,097,152 to 2,097,151
    // and 16-bit ones from -8,192 to 8,191.
    return static_cast<int32_t>(x % (2u * range)) - range;
}

// Divides by 2^23 or 2^15, which a double holds exactly, so no sample is rounded: -2,097,152
// becomes -0.25.
double LiveSignalSource(int channel, int64_t frame, int bits24) {
    return LiveSignalValue(channel, frame, bits24) / (bits24 ? 8388608.0 : 32768.0);
}

void LiveCaptureBlock(int inputsMode, int bits24, int64_t n, int blockFrames, std::vector<uint8_t>& block,
                      const Live_Signal& signal) {
    const int channels = CaptureChannelCount(inputsMode);
    const int bytes = bits24 ? 4 : 2;
    block.assign(static_cast<size_t>(blockFrames) * channels * bytes, 0);
    for (int j = 0; j < blockFrames; ++j)
        for (int ch = 0; ch < channels; ++ch) {
            // Frames count from the start of the stream, not of the block: frame 3 of block 2 at
            // 512 frames is 1,027.
            const int32_t v = signal(ch, n * blockFrames + j, bits24);
            uint8_t* at = &block[(static_cast<size_t>(j) * channels + ch) * bytes];
            if (bits24) {
                // The 24 bits sit in the upper part of a 32-bit container with the low byte zero,
                // so -1 becomes 0xFFFFFF00. The cast to unsigned comes first to keep the shift of
                // a negative sample well defined.
                const uint32_t container = static_cast<uint32_t>(v) << 8;
                memcpy(at, &container, 4);
            } else {
                const int16_t s = static_cast<int16_t>(v);
                memcpy(at, &s, 2);
            }
        }
}

// Drops the low 8 bits before subtracting, which leaves 24-bit values whose difference cannot
// overflow. A difference of 32 agrees, 33 does not.
bool SamplesAgree(const int32_t* a, const int32_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (std::abs((a[i] >> 8) - (b[i] >> 8)) > Offline_Tolerance_Lsb) return false;
    return true;
}

namespace {

// The kernels the offline stages convolve with: each output's taps worked out from its design
// apart from the program's kernel builder (designed_taps.h), cut into eight partitions of B taps
// and transformed as the banks read them, in arrays of the offline's own. While the stages run,
// the store's table of partitions points at these, so that a partition the builder wrote
// anywhere else than where the workers read it shows as a difference from the live run.
class Offline_Kernels {
public:
    // Sizes the storage once for all outputs and partitions. It must not be resized afterwards,
    // since the global table points into it for as long as this object lives.
    explicit Offline_Kernels(int b) : spectra_(size_t(Output_Port_Count) * Kernel_Partition_Count * 4 * b) {
        // The table is saved before the loop overwrites its entries, for the destructor to put
        // back.
        std::memcpy(built_, Output_Kernel_Partitions, sizeof built_);
        const FftArrays fft{Fft_Ip_Work, Fft_W_Table};
        // Starts as zeros, so a design shorter than 8B taps is followed by silence; a longer one
        // would not fit.
        std::vector<float> taps(8 * static_cast<size_t>(b));
        for (int o = 0; o < Output_Port_Count; ++o) {
            const std::vector<double> designed = DesignedKernelTaps(Designed_Kernel{
                b, SampleRateOfIndex(pr_file->tail.SX_Sampling), pr_file->tail.SPL_Only_EQ, Ir_Opt_Method,
                Output_Transfer_Spectra[o], Output_Phase_Reference[o], Output_Polarity[o], Output_Kernel_Delay_Ms[o],
                Main_Impulse_Window, Output_Kernel_Window[o]});
            std::copy(designed.begin(), designed.end(), taps.begin());
            for (int p = 0; p < Kernel_Partition_Count; ++p) {
                float* partition = &spectra_[(static_cast<size_t>(o) * Kernel_Partition_Count + p) * 4 * b];
                // Partition p takes the taps from p * B on: at B = 512, partition 3 covers taps
                // 1,536 to 2,047.
                BlockSpectrumSplit(taps.data() + static_cast<size_t>(p) * b, 1, partition, b, fft);
                Output_Kernel_Partitions[o][p] = partition;
            }
        }
    }
    // Runs before the members are destroyed, so the table never points at freed spectra.
    ~Offline_Kernels() { std::memcpy(Output_Kernel_Partitions, built_, sizeof built_); }
    // A copy would restore the table a second time, at a moment of its own, so copying is ruled
    // out.
    Offline_Kernels(const Offline_Kernels&) = delete;
    Offline_Kernels& operator=(const Offline_Kernels&) = delete;

private:
    std::vector<float> spectra_;   // [output][partition]: 4B floats each, the split layout's 2B and the work space
    float* built_[Output_Port_Count][Kernel_Partition_Count];   // the table as the builder left it
};

}  // namespace

std::vector<int32_t> RunLiveStagesOffline(const Live_Block_Config& config, int64_t blocks, const Live_Signal& signal) {
    const int B = config.blockFrames, W = RenderFrameWidth(config.outputLayout);
    // Lives until the function returns and redirects the global table meanwhile, so nothing else
    // should be convolving during the run.
    const Offline_Kernels kernels(B);
    float* ports[9];
    for (int p = 1; p <= 9; ++p) ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(blocks) * W * B);
    std::vector<uint8_t> block;
    float peaks[8];
    // Read once, so every block of the run uses the same gain even if the store's value changes.
    const float kzr = Live_KZR_Gain(pr_file).load();
    for (int64_t n = 0; n < blocks; ++n) {
        LiveCaptureBlock(config.inputsMode, config.sample24Bit, n, B, block, signal);
        // The order matters: conversion fills the port buffers, the spectrum work transforms them,
        // and the convolution takes those spectra.
        ConvertCaptureBlock(block.data(), config, kzr, ports, peaks);
        InputSpectrumBank1Work();
        if (config.outputLayout != 0) InputSpectrumBank2Work();
        ConvolveOutputBankWork(1, config.outputLayout, config.bassMode, kzr);
        if (config.outputLayout == 1) ConvolveOutputBankWork(2, config.outputLayout, config.bassMode, kzr);
        // Copied out each time because the next block's convolution reuses Render_Block.
        out.insert(out.end(), Render_Block, Render_Block + static_cast<size_t>(W) * B);
    }
    return out;
}

std::vector<int64_t> LiveBlocksPlayed(int preroll, const Rendered_Stream& rendered, const Captured_Stream& captured,
                                      const std::vector<Card_Shared_Moment>& moments) {
    // A partial block at the end is dropped, and a period of 0 gives no blocks instead of a
    // division by zero.
    const int64_t B = rendered.periodFrames, blocks = B > 0 ? rendered.Frames() / B : 0;
    std::vector<int64_t> played(static_cast<size_t>(blocks));
    for (int64_t k = 0; k < blocks; ++k) {
        if (preroll > 0) {
            played[k] = k;
            continue;
        }
        // Block k sounds from card frame firstFrame + kB; the render wrote it a period before.
        const int64_t written = rendered.firstFrame + (k - 1) * B;
        // Counts the capture periods complete at that frame, less one for a 0-based index. With B
        // = 512, capture from frame 0 and render from 1,024, block 1 is written at 1,024, where
        // blocks 0 and 1 are complete: finished is 1, or 0 if the render's period came first.
        const int64_t finished = (written - captured.firstFrame) / B - 1;   // by the capture's period there
        const Card_Shared_Moment* m = SharedMomentAt(moments, CardFrames(written, rendered.rate));
        // Without a shared moment there, no order has to be settled and the finished block stands.
        played[k] = m && m->first == eRender ? finished - 1 : finished;
    }
    return played;
}

// Expects `rendered` to hold at least blockInts ints for each entry of `expected`, and blockInts
// to be above zero.
Played_Blocks MatchPlayedBlocks(const std::vector<int32_t>& rendered, const std::vector<int32_t>& offline,
                                size_t blockInts, const std::vector<int64_t>& expected) {
    Played_Blocks p;
    p.rendered = static_cast<int64_t>(expected.size());
    const int64_t offlineBlocks = static_cast<int64_t>(offline.size() / blockInts);
    auto carries = [&](int64_t k, int64_t block) {
        // The range is checked first, so an expected block of -1 or one past the offline run is
        // never read.
        return block >= 0 && block < offlineBlocks &&
               SamplesAgree(&rendered[k * blockInts], &offline[block * blockInts], blockInts);
    };
    int64_t before = -1;
    for (int64_t k = 0; k < p.rendered; ++k) {
        int64_t carried = -1;
        // The expected block is tried first, then its neighbours by distance, the earlier one
        // before the later; the first match is kept. -1 remains when none of the five agrees.
        for (int64_t d : {0, -1, 1, -2, 2})
            if (carried < 0 && carries(k, expected[k] + d)) carried = expected[k] + d;
        if (carried != expected[k]) {
            ++p.differing;
            if (p.firstDiffering < 0) p.firstDiffering = k;
        }
        // Counts only between two neighbours that were both matched. Blocks carrying 4, 5, 5, 8
        // give one repeat and two skipped, 6 and 7; a step backwards skips none.
        if (k > 0 && carried >= 0 && before >= 0) {
            p.repeated += carried == before;
            p.skipped += std::max<int64_t>(0, carried - before - 1);
        }
        before = carried;
    }
    return p;
}

void PrintOrderRow(const char* run, const Card_Moment_Order& order, int preroll, const Played_Blocks& played,
                   const Virtual_Sound_Card& card) {
    std::printf("order table: %s | %s | queue %d | rendered %lld, repeated %lld, skipped %lld, differing %lld | "
                "shared moments %zu, order changes %d\n",
                run, order.Name().c_str(), preroll, static_cast<long long>(played.rendered),
                static_cast<long long>(played.repeated), static_cast<long long>(played.skipped),
                static_cast<long long>(played.differing), card.SharedMoments().size(), card.MomentOrderChanges());
}

int WavSongPort(int channels, int channel) {
    static const int Stereo[2] = {1, 3};
    static const int Six[6] = {1, 3, 2, 5, 4, 6};
    // Rejected before the tables are indexed; layouts other than two or six channels get 0 at the
    // end.
    if (channel < 0 || channel >= channels) return 0;
    if (channels == 2) return Stereo[channel];
    if (channels == 6) return Six[channel];
    return 0;
}

namespace {

// The song sample at `at` on the engine's 24-bit scale.
float SongSample(const uint8_t* at, int bits) {
    // The cast to 16 bits restores the sign, and the factor 256 lifts the sample to 24 bits:
    // -32,768 becomes -8,388,608.
    if (bits == 16) return static_cast<float>(static_cast<int16_t>(at[0] | at[1] << 8) * 256);
    int32_t v = at[0] | at[1] << 8 | at[2] << 16;
    // Extends the sign of bit 23 by hand: bytes FF FF FF read as 16,777,215 and become -1.
    if (v & 0x800000) v -= 0x1000000;
    return static_cast<float>(v);
}

// Whether a spectrum bank transforms any of the ports the song fills.
bool BankTakesAFilledPort(const int* bankPorts, int count, const bool filled[10]) {
    for (int i = 0; i < count; ++i)
        if (filled[bankPorts[i]]) return true;
    return false;
}

}  // namespace

std::vector<int32_t> RunWavStagesOffline(const Live_Block_Config& config, Wav_Song_Format format, const uint8_t* song,
                                         int songBytes) {
    const int B = config.blockFrames, W = RenderFrameWidth(config.outputLayout);
    const Offline_Kernels kernels(B);
    const int frameBytes = format.channels * format.bits / 8;
    // The bass feeds follow the song: a stereo song takes the stereo row whatever was set.
    Live_Block_Config feeds = config;
    feeds.inputsMode = format.channels == 6 ? 3 : 0;
    bool filled[10] = {};
    for (int ch = 0; ch < format.channels; ++ch) filled[WavSongPort(format.channels, ch)] = true;
    if (format.channels == 6) filled[9] = true;
    // A stereo song itself fills only ports 1 and 3, so under these bass modes ports 5 and 9 must
    // be marked here for their banks to be transformed.
    if (config.bassMode == 1 || config.bassMode == 2) filled[5] = filled[9] = true;
    const bool spectrum1 = BankTakesAFilledPort(Spectrum_Bank1_Ports, 5, filled);
    const bool spectrum2 = BankTakesAFilledPort(Spectrum_Bank2_Ports, 4, filled);
    float* ports[9];
    for (int p = 1; p <= 9; ++p) ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];
    const float kzr = Live_KZR_Gain(pr_file).load();
    // Bytes beyond the last whole frame are ignored: 100 bytes of six-channel 24-bit song, 18 a
    // frame, give 5 frames.
    const int64_t frames = frameBytes > 0 ? songBytes / frameBytes : 0;
    std::vector<int32_t> out;
    // A started block is always run in full: 1,000 frames at B = 512 make two blocks, the second
    // with 488 song frames and 24 of silence.
    for (int64_t first = 0; first < frames; first += B) {
        for (int j = 0; j < B; ++j) {
            // Zeroed for each frame, which gives both the padding after the song and silence on
            // ports it does not fill.
            float p[9] = {};
            if (first + j < frames) {
                const uint8_t* frame = song + (first + j) * frameBytes;
                for (int ch = 0; ch < format.channels; ++ch)
                    p[WavSongPort(format.channels, ch) - 1] = SongSample(frame + ch * format.bits / 8, format.bits);
            }
            // Done before the bass feeds are added, so that they work on port 9 with the song's
            // signal already in it.
            if (format.channels == 6) p[8] = p[4];
            AddBassFeeds(p, feeds, kzr);
            for (int q = 0; q < 9; ++q) {
                // Each sample takes two floats, and the second is written as zero too so that
                // nothing from an earlier block stays in it.
                ports[q][2 * j] = p[q];
                ports[q][2 * j + 1] = 0.0f;
            }
        }
        if (spectrum1) InputSpectrumBank1Work();
        if (spectrum2) InputSpectrumBank2Work();
        for (int bank = 1; bank <= 2; ++bank)
            if (BankOutputsFor(bank, config.outputLayout).count > 0)
                ConvolveOutputBankWork(bank, config.outputLayout, config.bassMode, kzr);
        out.insert(out.end(), Render_Block, Render_Block + static_cast<size_t>(W) * B);
    }
    return out;
}
