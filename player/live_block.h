// player/live_block.h — the pure steps of one live block: the capture packet converted into
// the engine's input ports with the input peaks and the bass feeds in one pass, the output
// peaks, the test tone, and the numbers of the timing texts. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

// The settings a live run takes once, when its capture thread starts.
struct Live_Block_Config {
    int inputsMode = 0;     // Inputs_Mode 0..3
    int sample24Bit = 0;    // Sample_24Bit_Flag
    int outputLayout = 0;   // Output_Layout 0..2
    int blockFrames = 512;  // B
    int fifoPreroll = 0;    // Fifo_Preroll_Blocks 0..4
    int bassMode = 0;       // Bass_Mode 0..3
    int systemConfig = 0;   // System_Config
};

// Channels of the capture stream that Inputs_Mode opens (2, 12, 8, 12); 0 outside the table.
int CaptureChannelCount(int inputsMode);
// Bytes of one capture frame: channels times 2 (16-bit) or 4 (32-bit containers).
int CaptureFrameBytes(int inputsMode, int sample24Bit);
// W: 8, 16 or 10 int32 samples per render frame; 0 outside the table.
int RenderFrameWidth(int outputLayout);

// Takes one device packet into `block` (B frames of the stream's own frame size): the frames
// reported, at most B, then zeros for the rest. Returns the frames taken.
int TakeCapturePacket(const uint8_t* packet, int framesReported, int frameBytes, int blockFrames,
                      uint8_t* block);

// 24-bit scale of a 32-bit container sample: divided by 256 toward zero.
inline int32_t Container24(int32_t s32) { return (s32 < 0 ? s32 + 255 : s32) >> 8; }

// Adds the bass feeds of one frame to p[0..8], the real parts of ports 1..9 after the
// conversion: Bass_Mode 2 the summed feed, Bass_Mode 1 the KZR feeds of the stereo row
// (inputsMode 0) or of the multichannel rows by systemConfig. A fed port stops at
// ±Kernel_Input_Limit (engine/kernel_builder.h) whatever the gain; a gain that is not a
// number feeds nothing.
void AddBassFeeds(float p[9], const Live_Block_Config& config, float kzrGain);

// Converts one block of capture frames into the real parts of ports 1..9 (`ports[p - 1]`,
// B {re, im} pairs each; every port is written, imaginary parts 0), raises `inputPeaks`
// (cleared first, element p - 1 for port p) to each converted sample as a signed maximum,
// and adds the bass feeds of the same frame. 16-bit capture with more than two channels
// converts nothing and leaves silence in every port.
void ConvertCaptureBlock(const uint8_t* block, const Live_Block_Config& config, float kzrGain,
                         float* const ports[9], float inputPeaks[8]);

// Signed maxima of the W channels of an interleaved block of B frames; `peaks` is cleared
// first and elements W..15 stay 0.
void MeasureOutputPeaks(const int32_t* render, int frameWidth, int blockFrames, float peaks[16]);

// The tone's peak factor A at a volume position: the float of 10^((position - 51) / 20) * 100.
float TestToneScale(int volumePosition);

// Writes one block of the test tone into `render`, which is cleared first for 34 B ints (136 B
// bytes: the whole block of any layout). `port` 1..W writes that channel, 17 all W channels,
// anything else nothing. The sample is sin(phase) * 4,560,000 * A, clipped to the engine's
// 24-bit full scale shifted into 32 bits, truncated; the phase then advances by
// 2 pi * frequency / rate and wraps once past 2 pi. `phase` carries over between calls.
void GenerateTestTone(int32_t* render, int frameWidth, int blockFrames, int port, float frequency,
                   int rate, int volumePosition, double& phase);

// The largest tone sample: 8,388,607 shifted left by 8.
constexpr double Test_Tone_Limit = 8388607.0 * 256.0;

// Milliseconds between two 32-bit counter ticks (signed difference) at `msPerTick`.
float TickDifferenceMs(uint32_t later, uint32_t earlier, float msPerTick);

// The whole milliseconds and the hundredths of a time text; a negative or unusable time
// shows 0.0.
struct Ms_Text_Parts {
    unsigned whole;
    unsigned hundredths;
};
Ms_Text_Parts MsTextParts(float ms);

// "<prefix>%u.%u<suffix>", e.g. "Pt=5.7  " for 5.07 ms with prefix "Pt=" and suffix "  ".
void FormatMsText(char* out, size_t outChars, const char* prefix, float ms, const char* suffix);
