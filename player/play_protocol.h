// player/play_protocol.h — what the three player dialogs share around Play and STOP: the
// checks that refuse a setting the engine cannot run, the block sizes, the volume's gain, the
// channels a configuration compiles, the buffers cleared before a run and the output numbers
// of the hot keys. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

// The dialogs that run the engine; they differ in a few checks and in what Play does.
enum class Player_Kind { System_Design = 0, Player_Control = 1, Wav_Player = 2 };

// What the Play checks look at.
struct Play_Settings {
    int systemConfig;   // System_Config 0..6
    int inputsMode;     // Inputs_Mode 0..3
    int bassMode;       // Bass_Mode 0..3
    int sxSampling;     // index of 44100 / 48000 / 96000 Hz
    int sxBufferSize;   // index of 512 .. 4096 frames
};

// The message of the first check that refuses `settings` for a dialog of `kind`, or nullptr
// when playback may start.
const char* FirstFailingPlayCheck(Player_Kind kind, const Play_Settings& settings);

// The settings as the project and the preferences hold them now.
Play_Settings CurrentPlaySettings();

// Block_Frames, Block_Pad_Start and Fft_Float_Count for SX_Buffer_Size; an index outside
// 0..3 leaves all three as they were. True when they were set.
bool SetEngineBlockSizes();

// The volume: positions 0..66, 51 is 0 dB.
constexpr int Volume_Positions = 66;
constexpr int Volume_After_Stop = 9;
// 10^((position - 51) / 20) as a float, 0 below 0.003 (so position 0 is silence).
float MasterGainOf(int position);
// "Gain = %ddB (%.3f)    " as control 30 shows it.
void FormatGainText(char* out, size_t outChars, int position, float gain);
// The position after a scroll-bar code (SB_LINELEFT .. SB_ENDSCROLL, Windows' values):
// steps of 1 and 3, the thumb's position, the ends; clamped to 0..66.
int ScrolledVolumePosition(int position, int scrollCode, int thumbPosition);

// One channel as the players compile it: its pane, its label in the Player Control and WAV
// player dialogs with the texts at rest and after a compile, and the configurations that use it.
struct Player_Channel {
    int pane;
    int labelId;
    const char* restText;
    const char* compiledText;
    unsigned configMask;   // bit c set: System_Config c includes the channel
};
constexpr int Player_Channel_Count = 9;
extern const Player_Channel Player_Channels[Player_Channel_Count];   // in compile order
bool ChannelInConfig(const Player_Channel& channel, int systemConfig);

// Compiles every channel of `systemConfig` in table order: `compile(pane)` loads, checks and
// solves one channel and returns nonzero only when its network check refused (it has told
// the user); `compiled(channel)` then follows each success. Returns 0, or the refusing
// check's code at once, leaving the later channels untouched.
using Compile_Call = int (*)(int pane, void* context);
using Compiled_Call = void (*)(const Player_Channel& channel, void* context);
int CompileChannelsOf(int systemConfig, Compile_Call compile, Compiled_Call compiled, void* context);

// Zeroes what a run accumulates, for the current Block_Frames: the output spectra, overlap
// tails and delay lines, the input histories, the render block and the capture block, and
// with `withQueue` the output queue's storage.
void ClearEngineBuffers(bool withQueue);

// Bytes of the block buffers: allocated for the largest block, used per block of B frames.
constexpr size_t Wav_Block_Bytes = 393216;
constexpr size_t Render_Block_Bytes = 1114112;
constexpr size_t Render_Fifo_Bytes = 11141120;
constexpr size_t Wav_Block_Used(int blockFrames) { return 48u * static_cast<size_t>(blockFrames); }
constexpr size_t Render_Block_Used(int blockFrames) { return 136u * static_cast<size_t>(blockFrames); }
constexpr size_t Render_Fifo_Used(int blockFrames) { return 1360u * static_cast<size_t>(blockFrames); }
// Where the direct hand-over's three blocks lie inside the queue's storage: behind the six
// queue blocks of the widest layout at the largest block.
constexpr size_t Direct_Handover_Offset = 6u * 64u * 4096u;

// The output numbers the hot keys, meters and bass feeds use, from the project's hot-key
// texts: texts 0..3 the rear outputs, 4..6 the tweeters, 12 and 13 the CABS subwoofers,
// 8..11 the bass feeds; each clamped to 1..16 (a text without a number gives 1).
void LoadHotkeyOutputs();
void LoadHotkeyOutputsFrom(const char texts[20][20]);

// Profile_Paths slot of a digit request: 1..9 give 0..8, 0 gives 9; -1 for anything else.
int ProfileSlotOf(int request);

// The part of `path` after its last '\' (looked for from the end down to the second
// character), into `name` bounded by `nameChars`. Without one `name` stays as it was;
// returns whether it was written.
bool ProjectNameOfPath(const char* path, char* name, size_t nameChars);

// The test tone's frequency as typed: at most 9 characters kept in Test_Tone_Text, the
// frequency its decimal value (0 for a text that is not a number).
void SetTestToneText(const char* text);
