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
    for (int i = 0; i < count; ++i) {
        const StagedOutput& out = outputs[i];
        const double gain = out.gain;
        const int d = out.delayFrames;
        int32_t* column = render + firstChannel + i;
        // An undelayed output goes straight into its channel; a delayed one through its line.
        int32_t* target = d == 0 ? nullptr : out.delayLine + d;
        for (int j = 0; j < b; ++j) {
            const double a = (double(out.samples[j]) + double(out.tail[j])) * master * gain;
            const int32_t s = int32_t(uint32_t(SampleFromGainedValue(a)) << 8);
            if (target) target[j] = s;
            else column[frameWidth * j] = s;
        }
        std::memcpy(out.tail, out.samples + b, sizeof(float) * b);
        if (!target) continue;
        for (int j = 0; j < b; ++j) column[frameWidth * j] = out.delayLine[j];
        // Only entries [0, d) carry samples of earlier blocks into the next one.
        std::memmove(out.delayLine, out.delayLine + b, sizeof(int32_t) * d);
    }
}
