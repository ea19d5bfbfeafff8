// player/live_block.cpp — conversion, peaks, bass feeds and test tone of one live block.
#include "player/live_block.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/kernel_builder.h"

int CaptureChannelCount(int inputsMode) {
    static const int channels[4] = {2, 12, 8, 12};
    return inputsMode >= 0 && inputsMode < 4 ? channels[inputsMode] : 0;
}

int CaptureFrameBytes(int inputsMode, int sample24Bit) {
    return CaptureChannelCount(inputsMode) * (sample24Bit ? 4 : 2);
}

int RenderFrameWidth(int outputLayout) {
    static const int widths[3] = {8, 16, 10};
    return outputLayout >= 0 && outputLayout < 3 ? widths[outputLayout] : 0;
}

int TakeCapturePacket(const uint8_t* packet, int framesReported, int frameBytes, int blockFrames,
                      uint8_t* block) {
    int frames = framesReported < blockFrames ? framesReported : blockFrames;
    if (frames < 0 || !packet) frames = 0;
    const size_t taken = static_cast<size_t>(frames) * frameBytes;
    const size_t whole = static_cast<size_t>(blockFrames) * frameBytes;
    if (taken) memcpy(block, packet, taken);
    memset(block + taken, 0, whole - taken);
    return frames;
}

namespace {

// Port (1..9) fed by each capture channel of a frame; 0 = ignored.
const int Stereo_Ports[2] = {1, 3};
const int Multichannel_Ports[8] = {1, 3, 2, 4, 5, 6, 7, 8};

float SampleAt(const uint8_t* frame, int channel, int sample24Bit) {
    if (sample24Bit) {
        int32_t s32;
        memcpy(&s32, frame + 4 * channel, 4);
        return static_cast<float>(Container24(s32));
    }
    int16_t s16;
    memcpy(&s16, frame + 2 * channel, 2);
    return static_cast<float>(s16 * 256);
}

constexpr float Input_Limit = static_cast<float>(Kernel_Input_Limit);

// sum·g as single precision has it, but stopping at what the kernels were sized for: a KZR
// gain of 1e30 in a project file would otherwise overflow the input spectra, and one of 1e32
// the sample itself, and every output fed from the port would turn NaN. The float product is
// exact in double, so a feed below the limit rounds as it always has. A gain that is not a
// number feeds nothing.
float Fed(float sum, float g) {
    const double fed = static_cast<double>(sum) * g;
    if (std::fabs(fed) <= Kernel_Input_Limit) return static_cast<float>(fed);
    return fed > 0.0 ? Input_Limit : fed < 0.0 ? -Input_Limit : 0.0f;
}

// A feed added to the port's own sample, which may take it just past the limit.
float FedOnto(float sum, float g, float own) { return std::clamp(Fed(sum, g) + own, -Input_Limit, Input_Limit); }

}  // namespace

void AddBassFeeds(float p[9], const Live_Block_Config& c, float g) {
    if (c.bassMode == 2) {
        p[4] = p[8] = Fed(p[0] + p[2], g);
        return;
    }
    if (c.bassMode != 1) return;
    if (c.inputsMode == 0) {
        p[4] = Fed(p[0], g);
        p[8] = Fed(p[2], g);
    } else if (c.systemConfig == 3) {
        p[4] = FedOnto(p[0] + p[1] + p[3], g, p[4]);
        p[8] = FedOnto(p[2] + p[1] + p[5], g, p[8]);
    } else if (c.systemConfig == 4 || c.systemConfig == 5) {
        p[4] = FedOnto(p[0] + p[1] + p[3] + p[6], g, p[4]);
        p[8] = FedOnto(p[2] + p[1] + p[5] + p[7], g, p[8]);
    }
}

void ConvertCaptureBlock(const uint8_t* block, const Live_Block_Config& c, float kzrGain,
                         float* const ports[9], float inputPeaks[8]) {
    const int B = c.blockFrames;
    for (int i = 0; i < 8; ++i) inputPeaks[i] = 0.0f;
    // Channels read per frame and the ports they feed.
    const int* feeds = Stereo_Ports;
    int converted = 2;
    if (c.inputsMode != 0) {
        feeds = Multichannel_Ports;
        converted = c.inputsMode == 3 ? 6 : 8;
    }
    // Without 24-bit samples only the stereo mode has a conversion; silence, not the last
    // block again, is what the workers then transform.
    const bool silent = c.inputsMode != 0 && !c.sample24Bit;
    if (silent || CaptureChannelCount(c.inputsMode) == 0) {
        for (int p = 0; p < 9; ++p) memset(ports[p], 0, sizeof(float) * 2 * B);
        return;
    }
    const int frameBytes = CaptureFrameBytes(c.inputsMode, c.sample24Bit);
    for (int j = 0; j < B; ++j) {
        const uint8_t* frame = block + static_cast<size_t>(j) * frameBytes;
        float p[9] = {};
        for (int ch = 0; ch < converted; ++ch) {
            const int port = feeds[ch];
            const float s = SampleAt(frame, ch, c.sample24Bit);
            p[port - 1] = s;
            if (s > inputPeaks[port - 1]) inputPeaks[port - 1] = s;
        }
        if (c.inputsMode != 0) p[8] = p[4];  // the second subwoofer feed starts as port 5
        AddBassFeeds(p, c, kzrGain);
        for (int q = 0; q < 9; ++q) {
            ports[q][2 * j] = p[q];
            ports[q][2 * j + 1] = 0.0f;
        }
    }
}

void MeasureOutputPeaks(const int32_t* render, int frameWidth, int blockFrames, float peaks[16]) {
    for (int c = 0; c < 16; ++c) peaks[c] = 0.0f;
    const int W = frameWidth < 16 ? frameWidth : 16;
    for (int j = 0; j < blockFrames; ++j) {
        const int32_t* frame = render + static_cast<size_t>(j) * frameWidth;
        for (int c = 0; c < W; ++c) {
            const float s = static_cast<float>(frame[c]);
            if (s > peaks[c]) peaks[c] = s;
        }
    }
}

float TestToneScale(int volumePosition) {
    return static_cast<float>(std::pow(10.0, (volumePosition - 51) * 0.05) * 100.0);
}

void GenerateTestTone(int32_t* render, int frameWidth, int blockFrames, int port, float frequency,
                   int rate, int volumePosition, double& phase) {
    constexpr double Two_Pi = 6.283185307179586;
    memset(render, 0, static_cast<size_t>(136) * blockFrames);
    const double peak = 4560000.0 * TestToneScale(volumePosition);
    const double step = rate > 0 ? Two_Pi * frequency / rate : 0.0;
    const bool one = port >= 1 && port <= frameWidth;
    const bool all = port == 17;
    for (int j = 0; j < blockFrames; ++j) {
        double v = std::sin(phase) * peak;
        // Positions 65 and 66 would overflow the 32-bit sample.
        if (v > Test_Tone_Limit) v = Test_Tone_Limit;
        if (v < -Test_Tone_Limit) v = -Test_Tone_Limit;
        const int32_t s = static_cast<int32_t>(v);
        int32_t* frame = render + static_cast<size_t>(j) * frameWidth;
        if (one) frame[port - 1] = s;
        if (all)
            for (int c = 0; c < frameWidth; ++c) frame[c] = s;
        phase += step;
        if (phase > Two_Pi) phase -= Two_Pi;
    }
}

float TickDifferenceMs(uint32_t later, uint32_t earlier, float msPerTick) {
    return static_cast<float>(static_cast<int32_t>(later - earlier)) * msPerTick;
}

Ms_Text_Parts MsTextParts(float ms) {
    // Negative (a counter read on another core, a tick carried from an earlier run) or
    // beyond what %u can show: nothing sensible to print, so 0.
    if (!(ms >= 0.0f) || ms >= 4.0e7f) return {0, 0};
    const unsigned whole = static_cast<unsigned>(ms);
    const unsigned hundredths = static_cast<unsigned>(100.0f * ms) - 100u * whole;
    return {whole, hundredths};
}

void FormatMsText(char* out, size_t outChars, const char* prefix, float ms, const char* suffix) {
    const Ms_Text_Parts t = MsTextParts(ms);
    snprintf(out, outChars, "%s%u.%u%s", prefix, t.whole, t.hundredths, suffix);
}
