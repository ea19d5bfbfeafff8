// player/wav_block.h — the pure steps of one WAV block: how many song bytes a block takes,
// taking them (the last block padded with silence), converting them into the engine's input
// ports with the peaks and bass feeds, the "Played=" text, and the song loader's decisions.
// Pure: no <windows.h>.
#pragma once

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

// "Played=%u.%u%" with the whole percent and its tenths of `position` of `total` bytes.
void FormatPlayedText(char* out, size_t outChars, int position, int total);

// What the song loader does with the entry at `songIndex` of a list of `songCount` songs.
enum class Song_Load_Step { End_Of_List, Not_Wav, Load };
Song_Load_Step DecideSongLoad(int songIndex, int songCount, const char* location);
