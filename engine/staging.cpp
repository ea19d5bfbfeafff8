// engine/staging.cpp — overlap-add, gains, conversion, delay lines, interleaving.
#include "engine/staging.h"

#include <cstring>

int32_t SampleFromGainedValue(double a) {
    if (a != a) return 0;
    if (a >= double(Sample_24Bit_Limit) + 1.0) return Sample_24Bit_Limit;
    if (a <= -(double(Sample_24Bit_Limit) + 1.0)) return -Sample_24Bit_Limit;
    return int32_t(a);  // truncation toward zero; |a| < 2^23 + 1 here
}

int EffectiveDelayFrames(int enabled, int frames, int blockFrames) {
    if (enabled != 1) return 0;
    if (frames < 0) return 0;
    return frames > 4 * blockFrames ? 4 * blockFrames : frames;
}

void StageOutputs(const StagedOutput* outputs, int count, int blockFrames, float masterGain,
                  int frameWidth, int firstChannel, int32_t* render) {
    const int b = blockFrames;
    const double master = masterGain;
    // Pass 1, per output: overlap-add, gains, conversion, into the delay line at its delay.
    for (int i = 0; i < count; ++i) {
        const StagedOutput& out = outputs[i];
        const double gain = out.gain;
        int32_t* target = out.delayLine + out.delayFrames;
        for (int j = 0; j < b; ++j) {
            const double a = (double(out.samples[j]) + double(out.tail[j])) * master * gain;
            target[j] = int32_t(uint32_t(SampleFromGainedValue(a)) << 8);
        }
        std::memcpy(out.tail, out.samples + b, sizeof(float) * b);
    }
    // Pass 2, frame by frame: each frame's channels of this bank are written together, so the
    // two banks of the 16-output layout meet on each cache line of the render block only once.
    const int32_t* lines[10];
    for (int i = 0; i < count; ++i) lines[i] = outputs[i].delayLine;
    for (int j = 0; j < b; ++j) {
        int32_t* frame = render + size_t(frameWidth) * j + firstChannel;
        for (int i = 0; i < count; ++i) frame[i] = lines[i][j];
    }
    // The lines move on by one block; only entries [0, d) carry samples into the next block.
    for (int i = 0; i < count; ++i)
        std::memmove(outputs[i].delayLine, outputs[i].delayLine + b, sizeof(int32_t) * outputs[i].delayFrames);
}
