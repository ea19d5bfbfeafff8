// player/wav_block.cpp — taking and converting one WAV block, the played text, the loader's decisions.
#include "player/wav_block.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/worker_handover.h"
#include "player/playlist.h"

// Cuts a song held in memory into blocks of equal size, converts them to float input ports, and
// formats the player's progress and timing texts. The byte count returned here is what
// ConvertWavBlock reads for the same settings, so both must agree on which formats exist; 16-bit
// songs count as stereo in both, whatever the input mode. TakeWavBlock moves the caller's position
// and fills the block in full, so conversion needs no case for a short last block. The shared
// Wav_Timing holds separate atomics, so a reader may combine numbers from two different updates.
int WavBlockBytes(int wav24Bit, int inputsMode, int blockFrames) {
    if (!wav24Bit) return 4 * blockFrames;
    if (inputsMode == 0) return 6 * blockFrames;
    if (inputsMode == 3) return 18 * blockFrames;
    return 0;
}

int TakeWavBlock(const uint8_t* song, int songBytes, int& position, int want, uint8_t* block) {
    int left = songBytes - position;
    // A null song or a position beyond the end yields a wholly silent block and leaves position
    // alone.
    if (left < 0 || !song) left = 0;
    // With 10000 song bytes, position 8192 and want 4096, 1808 bytes are copied and 2288 zeroed;
    // the next call returns 0.
    const int taken = left < want ? left : want;
    if (taken > 0) memcpy(block, song + position, static_cast<size_t>(taken));
    // The bytes past the song's end play as silence, not as the previous block's tail.
    if (want > taken) memset(block + taken, 0, static_cast<size_t>(want - taken));
    position += taken;
    return taken;
}

namespace {

// Loads the three bytes into the top of a 32-bit word so that their sign bit becomes bit 31, then
// shifts down by 8 to extend it: FF FF FF gives -1, and 00 00 80 gives -8388608.
int32_t Sample24(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 8 | static_cast<uint32_t>(at[1]) << 16 |
                                static_cast<uint32_t>(at[2]) << 24) >> 8;
}

int32_t Sample16(const uint8_t* at) { return static_cast<int16_t>(at[0] | at[1] << 8); }

// Port (1..9) fed by each song channel of a six-channel frame: channels 4 and 5 swap places.
const int Six_Channel_Ports[6] = {1, 3, 2, 5, 4, 6};
const int Stereo_Ports[2] = {1, 3};

}  // namespace

void ConvertWavBlock(const uint8_t* block, const Live_Block_Config& c, float kzrGain, float* const ports[9],
                     float inputPeaks[8]) {
    const int B = c.blockFrames;
    // Starting from zero means a channel that stays negative for the whole block reports a peak of
    // 0.
    for (int i = 0; i < 8; ++i) inputPeaks[i] = 0.0f;
    const bool six = c.sample24Bit && c.inputsMode == 3;
    const bool stereo = !c.sample24Bit || c.inputsMode == 0;
    if (!six && !stereo) {
        for (int p = 0; p < 9; ++p) memset(ports[p], 0, sizeof(float) * 2 * B);
        return;
    }
    const int channels = six ? 6 : 2;
    const int sampleBytes = c.sample24Bit ? 3 : 2;
    const int* feeds = six ? Six_Channel_Ports : Stereo_Ports;
    // The bass feeds of a stereo song take the stereo row whatever the input mode says.
    Live_Block_Config feedConfig = c;
    feedConfig.inputsMode = six ? 3 : 0;
    for (int j = 0; j < B; ++j) {
        const uint8_t* frame = block + static_cast<size_t>(j) * channels * sampleBytes;
        float p[9] = {};
        for (int ch = 0; ch < channels; ++ch) {
            const uint8_t* at = frame + ch * sampleBytes;
            // Multiplying by 256 lifts 16-bit samples to the 24-bit scale, -32768 becoming
            // -8388608. A float holds every 24-bit integer exactly.
            const float s = c.sample24Bit ? static_cast<float>(Sample24(at)) : static_cast<float>(Sample16(at) * 256);
            const int port = feeds[ch];
            p[port - 1] = s;
            const float level = six && port == 3 ? std::fabs(s) : s;
            if (level > inputPeaks[port - 1]) inputPeaks[port - 1] = level;
        }
        // Comes before the bass feeds, so port 9 receives port 5's plain song sample.
        if (six) p[8] = p[4];
        AddBassFeeds(p, feedConfig, kzrGain);
        for (int q = 0; q < 9; ++q) {
            ports[q][2 * j] = p[q];
            ports[q][2 * j + 1] = 0.0f;
        }
    }
}

Wav_Stage_Workers WavStageWorkers(int inputsMode, int outputLayout) {
    // Both ids are filled in regardless; only the first spectrumCount and bankCount entries count.
    Wav_Stage_Workers w{{Spectrum_Bank1, Spectrum_Bank2}, 0, {Convolve_Bank1, Convolve_Bank2}, 1};
    w.spectrumCount = inputsMode == 0 ? 1 : inputsMode == 3 ? 2 : 0;
    w.bankCount = outputLayout == 1 ? 2 : 1;
    return w;
}

void FormatPlayedText(char* out, size_t outChars, int position, int total) {
    // Working in double keeps position * 100 from overflowing an int on large songs.
    const double p = total > 0 ? static_cast<double>(position) * 100.0 / total : 0.0;
    const unsigned whole = static_cast<unsigned>(p);
    // Cuts and does not round: 1234 of 10000 is 12.34, so 123 - 120 leaves 3 and the text reads
    // 12.3.
    const unsigned tenths = static_cast<unsigned>(10.0 * p) - 10u * whole;
    snprintf(out, outChars, "Played=%u.%u%%", whole, tenths);
}

Song_Load_Step DecideSongLoad(int songIndex, int songCount, const char* location) {
    // Tested before the location is looked at; an empty list ends here for any index.
    if (songIndex < 0 || songIndex + 1 > songCount) return Song_Load_Step::End_Of_List;
    return EndsInWav(location) ? Song_Load_Step::Load : Song_Load_Step::Not_Wav;
}

Wav_Timing_Readout Wav_Timing;

Wav_Timing_Texts WavTimingTexts(const Wav_Timing_Readout& r) {
    Wav_Timing_Texts t;
    FormatPlayedText(t.played, sizeof t.played, r.position.load(std::memory_order_relaxed),
                     r.total.load(std::memory_order_relaxed));
    FormatMsText(t.processing, sizeof t.processing, "Pt=", r.processingMs.load(std::memory_order_relaxed), "  ");
    snprintf(t.blocks, sizeof t.blocks, "Fr=%d", r.blockCount.load(std::memory_order_relaxed));
    for (int i = 0; i < 2; ++i) FormatMsText(t.loop[i], sizeof t.loop[i], "Lt=", r.loopMs[i].load(std::memory_order_relaxed), "");
    return t;
}

void ResetWavTiming(Wav_Timing_Readout& r) {
    r.position.store(0);
    r.total.store(0);
    r.processingMs.store(0.0f);
    r.blockCount.store(0);
    for (int i = 0; i < 2; ++i) {
        r.loopMs[i].store(0.0f);
        r.loopPosted[i].store(0);
    }
    r.posted.store(0);
}
