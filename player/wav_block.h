// player/wav_block.h — the pure steps of one WAV block: how many song bytes a block takes,
// taking them (the last block padded with silence), converting them into the engine's input
// ports with the peaks and bass feeds, the "Played=" text, and the song loader's decisions.
// Pure: no <windows.h>.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "player/live_block.h"

// Song bytes of one block of B frames: 4 B for 16-bit stereo, 6 B for 24-bit stereo
// (inputsMode 0), 18 B for 24-bit six channels (inputsMode 3); 0 for any other combination,
// which no song that passed its check has.
int WavBlockBytes(int wav24Bit, int inputsMode, int blockFrames);

// Copies the next block of the song (at most `want` bytes from `position`) into `block`,
// fills the rest of its `want` bytes with zeros, and advances `position`. Returns the bytes
// taken from the song.
int TakeWavBlock(const uint8_t* song, int songBytes, int& position, int want, uint8_t* block);

// Converts one block of B song frames into ports 1..9 (`ports[p - 1]`, B {re, im} pairs,
// imaginary parts 0; every port written) on the 24-bit scale: a stereo song (16 or 24 bits)
// feeds ports 1 and 3; a six-channel 24-bit song ports 1, 3, 2, 5, 4, 6 from channels 1..6,
// port 9 a copy of port 5. Peaks are signed maxima, except port 3 of a six-channel song,
// which takes magnitudes. Then the bass feeds: the stereo row for stereo songs, the
// multichannel rows for six channels. config.sample24Bit is Wav_24Bit.
void ConvertWavBlock(const uint8_t* block, const Live_Block_Config& config, float kzrGain, float* const ports[9],
                     float inputPeaks[8]);

// The engine workers one WAV block wakes: the input-spectrum banks by the song's input mode
// (0: bank 1, 3: banks 1 and 2, any other: none), then the convolution banks by the output
// layout (1: banks 1 and 2, otherwise bank 1). Values are Engine_Worker ids.
struct Wav_Stage_Workers {
    int spectra[2];
    int spectrumCount;
    int banks[2];
    int bankCount;
};
Wav_Stage_Workers WavStageWorkers(int inputsMode, int outputLayout);

// "Played=%u.%u%" with the whole percent and its tenths of `position` of `total` bytes.
void FormatPlayedText(char* out, size_t outChars, int position, int total);

// What the song loader does with the entry at `songIndex` of a list of `songCount` songs.
enum class Song_Load_Step { End_Of_List, Not_Wav, Load };
Song_Load_Step DecideSongLoad(int songIndex, int songCount, const char* location);

// The numbers behind the WAV player's timing texts: the render thread leaves them here and
// the dialog's timer shows them, so the audio thread never waits for the UI thread.
struct Wav_Timing_Readout {
    std::atomic<int> position{0};          // song bytes consumed ...
    std::atomic<int> total{0};             // ... of these: "Played=", control 5030
    std::atomic<float> processingMs{0.0f}; // "Pt=", control 50
    std::atomic<int> blockCount{0};        // "Fr=", control 5034
    std::atomic<float> loopMs[2] = {};     // "Lt=" of alternate periods: controls 5032, 5036
    std::atomic<int> loopPosted[2] = {};   // which of the two has a number yet
    std::atomic<int> posted{0};            // the thread has written its first numbers
};
extern Wav_Timing_Readout Wav_Timing;

struct Wav_Timing_Texts {
    char played[32];      // "Played=%u.%u%"
    char processing[32];  // "Pt=%u.%u  "
    char blocks[32];      // "Fr=%d"
    char loop[2][32];     // "Lt=%u.%u"
};
Wav_Timing_Texts WavTimingTexts(const Wav_Timing_Readout& readout);
void ResetWavTiming(Wav_Timing_Readout& readout);
