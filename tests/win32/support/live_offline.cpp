// tests/win32/support/live_offline.cpp — the live tests' signal and offline block cycle.
#include "support/live_offline.h"

#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/input_stage.h"
#include "engine/worker_handover.h"
#include "player/wav_block.h"

int32_t LiveSignalValue(int channel, int64_t frame, int bits24) {
    uint64_t x = static_cast<uint64_t>(frame) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(channel + 1) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // A quarter of full scale keeps the feeds' sums and the filters' gains clear of clipping
    // most of the time; clipping is part of the stages anyway.
    const int range = bits24 ? (1 << 21) : (1 << 13);
    return static_cast<int32_t>(x % (2u * range)) - range;
}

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
            const int32_t v = signal(ch, n * blockFrames + j, bits24);
            uint8_t* at = &block[(static_cast<size_t>(j) * channels + ch) * bytes];
            if (bits24) {
                const uint32_t container = static_cast<uint32_t>(v) << 8;
                memcpy(at, &container, 4);
            } else {
                const int16_t s = static_cast<int16_t>(v);
                memcpy(at, &s, 2);
            }
        }
}

std::vector<int32_t> RunLiveStagesOffline(const Live_Block_Config& config, int64_t blocks, const Live_Signal& signal) {
    const int B = config.blockFrames, W = RenderFrameWidth(config.outputLayout);
    float* ports[9];
    for (int p = 1; p <= 9; ++p) ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];
    std::vector<int32_t> out;
    out.reserve(static_cast<size_t>(blocks) * W * B);
    std::vector<uint8_t> block;
    float peaks[8];
    const float kzr = Live_KZR_Gain(pr_file).load();
    for (int64_t n = 0; n < blocks; ++n) {
        LiveCaptureBlock(config.inputsMode, config.sample24Bit, n, B, block, signal);
        ConvertCaptureBlock(block.data(), config, kzr, ports, peaks);
        InputSpectrumBank1Work();
        if (config.outputLayout != 0) InputSpectrumBank2Work();
        ConvolveOutputBankWork(1, config.outputLayout, config.bassMode, kzr);
        if (config.outputLayout == 1) ConvolveOutputBankWork(2, config.outputLayout, config.bassMode, kzr);
        out.insert(out.end(), Render_Block, Render_Block + static_cast<size_t>(W) * B);
    }
    return out;
}

std::vector<int32_t> RunWavStagesOffline(const Live_Block_Config& config, const uint8_t* song, int songBytes) {
    const int B = config.blockFrames, W = RenderFrameWidth(config.outputLayout);
    const int want = WavBlockBytes(config.sample24Bit, config.inputsMode, B);
    const Wav_Stage_Workers workers = WavStageWorkers(config.inputsMode, config.outputLayout);
    float* ports[9];
    for (int p = 1; p <= 9; ++p) ports[p - 1] = Input_Block_Buffers[Input_Port_Buffer_Entry[p - 1]];
    std::vector<int32_t> out;
    std::vector<uint8_t> block(static_cast<size_t>(want > 0 ? want : 1));
    float peaks[8];
    const float kzr = Live_KZR_Gain(pr_file).load();
    for (int position = 0; want > 0 && songBytes - position > 0;) {
        TakeWavBlock(song, songBytes, position, want, block.data());
        ConvertWavBlock(block.data(), config, kzr, ports, peaks);
        for (int i = 0; i < workers.spectrumCount; ++i)
            workers.spectra[i] == Spectrum_Bank1 ? InputSpectrumBank1Work() : InputSpectrumBank2Work();
        for (int i = 0; i < workers.bankCount; ++i)
            ConvolveOutputBankWork(workers.banks[i] == Convolve_Bank1 ? 1 : 2, config.outputLayout, config.bassMode, kzr);
        out.insert(out.end(), Render_Block, Render_Block + static_cast<size_t>(W) * B);
    }
    return out;
}
