// tests/win32/support/live_offline.h — the capture signal of the live playback tests and the
// same block cycle run offline: the pure stages, block by block, on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "player/live_block.h"
#include "support/virtual_sound_card.h"

// A fixed pseudo-random sample per (channel, frame), at the capture format's own resolution
// (24 or 16 bits) so that the virtual card delivers it exactly; a quarter of full scale.
int32_t LiveSignalValue(int channel, int64_t frame, int bits24);

// The same as the card's capture source: full scale 1.0.
double LiveSignalSource(int channel, int64_t frame, int bits24);

// A capture signal: the sample of (channel, frame) at the capture format's resolution.
using Live_Signal = std::function<int32_t(int channel, int64_t frame, int bits24)>;

// Capture block n of B frames as the device delivers it for `inputsMode` and the sample size.
void LiveCaptureBlock(int inputsMode, int bits24, int64_t n, int blockFrames, std::vector<uint8_t>& block,
                      const Live_Signal& signal = LiveSignalValue);

// The offline stages convolve with kernels of their own, designed apart from the program's
// kernel builder in double (tests/native/engine/designed_taps.h) from the store's designs and
// windows, never with Output_Kernel_Partitions. The builder's float taps differ from them by its
// roundings (the phase turns and the inverse transform), a few parts in 10^7 of the kernel, and
// the truncation to 24 bits tips a sample by one LSB more. With the tests' ordinary designs the
// two agree within 1 or 2 LSB; the live cycle's designs gain up to 11 at the top of the band at
// 4,096 frames (their imaginary parts grow by 0.0007 a bin), which takes a block's sums near 2^25
// before the clip, and there they differ by up to 16 LSB (2, 4, 5 and 16 at 512 to 4,096
// frames). So a rendered sample agrees with the offline one within twice that, 2^-18 of full
// scale; a block other than the one expected, or a partition out of place, differs by thousands.
constexpr int Offline_Tolerance_Lsb = 32;

// Whether `count` render ints (24-bit samples in the upper bits) agree within the tolerance.
bool SamplesAgree(const int32_t* a, const int32_t* b, size_t count);

// Runs `blocks` blocks of the signal through conversion, input spectra and convolution banks
// from whatever state the engine buffers hold, and returns each block's W x B render ints.
// The gains and routing are the store's as they are, the kernels the offline's own (above).
std::vector<int32_t> RunLiveStagesOffline(const Live_Block_Config& config, int64_t blocks,
                                          const Live_Signal& signal = LiveSignalValue);

// A song's sample layout: interleaved frames of `channels` samples of `bits` (16 or 24) bits.
struct Wav_Song_Format {
    int channels;
    int bits;
};

// The input port (1..9) that song channel `channel` (0-based) feeds in the WAV player: a stereo
// song's left and right go where a stereo capture's do, a six-channel song's channels go to
// ports 1, 3, 2, 5, 4, 6. 0 for a channel the player does not take.
int WavSongPort(int channels, int channel);

// The WAV player's block cycle offline, written from what it does: the song taken B frames at a
// time (the last block padded with silence), each channel on its port (a six-channel song's
// port 5 copied into the bass port 9), the bass feeds, the spectrum of every port the song fills
// and the convolution of every output of the layout with the offline's kernels. `config` gives
// the layout, the block size, the bass mode and the system configuration; its input mode and
// sample size are not read. Returns each block's W x B render ints.
std::vector<int32_t> RunWavStagesOffline(const Live_Block_Config& config, Wav_Song_Format format, const uint8_t* song,
                                         int songBytes);

// The capture block that each whole block a live render played carries, worked out from the
// card's record of the run (the streams' first frames and whose periods came first at each
// shared moment): through the output queue (a pre-roll of 1 to 4), rendered block k is capture
// block k. Through the direct hand-over, the render copies the latest block there is at each of
// its periods and plays it from its next: at a period whose moment had the capture's period
// first, the block the capture finished at that moment, with the render's first, the one before.
// Its first block it copies as it starts, which the capture's block 0 lets it do.
std::vector<int64_t> LiveBlocksPlayed(int preroll, const Rendered_Stream& rendered, const Captured_Stream& captured,
                                      const std::vector<Card_Shared_Moment>& moments);

// What a live render played against the offline blocks: each rendered block is looked for among
// the offline blocks near the one expected of it.
struct Played_Blocks {
    int64_t rendered = 0;        // whole blocks played
    int64_t repeated = 0;        // blocks that carried the offline block the block before carried
    int64_t skipped = 0;         // offline blocks passed over between two blocks played
    int64_t differing = 0;       // blocks that carried another block than the one expected
    int64_t firstDiffering = -1;
};
Played_Blocks MatchPlayedBlocks(const std::vector<int32_t>& rendered, const std::vector<int32_t>& offline,
                                size_t blockInts, const std::vector<int64_t>& expected);

// One row of the changing-order table on the test's output: the run, its order and queue, what it
// played and the card's count of shared moments and order changes.
void PrintOrderRow(const char* run, const Card_Moment_Order& order, int preroll, const Played_Blocks& played,
                   const Virtual_Sound_Card& card);
