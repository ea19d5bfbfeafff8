// tests/win32/support/live_offline.h — the capture signal of the live playback tests and the
// same block cycle run offline: the pure stages, block by block, on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "player/live_block.h"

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

// Runs `blocks` blocks of the signal through conversion, input spectra and convolution banks
// from whatever state the engine buffers hold, and returns each block's W x B render ints.
// The kernels, gains and routing are the store's as they are.
std::vector<int32_t> RunLiveStagesOffline(const Live_Block_Config& config, int64_t blocks,
                                          const Live_Signal& signal = LiveSignalValue);

// The WAV render thread's cycle offline: the song taken block by block (the last block padded
// with silence), converted, and run through the stages a WAV block wakes. `config.sample24Bit`
// is Wav_24Bit. Returns each block's W x B render ints.
std::vector<int32_t> RunWavStagesOffline(const Live_Block_Config& config, const uint8_t* song, int songBytes);
