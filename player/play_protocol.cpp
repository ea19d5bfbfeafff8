// player/play_protocol.cpp — the pure side of Play and STOP shared by the player dialogs.
#include "player/play_protocol.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/block_layout.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "player/player.h"
#include "shell/preferences.h"

namespace {

// Prepares a run for the player dialogs: it refuses unplayable settings, sizes the blocks,
// compiles the channels of a configuration and clears the buffers, and it also converts volume
// positions and typed texts. The checks and channels are tables walked in order, so row order
// decides which message or channel comes first. Much of the state is global: settings come from
// the open project and the preferences, and results go to the engine's variables.
// SetEngineBlockSizes has to run before ClearEngineBuffers, which clears by the sizes it sets.
constexpr int Live_Kinds = 1 << static_cast<int>(Player_Kind::System_Design) | 1 << static_cast<int>(Player_Kind::Player_Control);
constexpr int Wav_Kind = 1 << static_cast<int>(Player_Kind::Wav_Player);
constexpr int All_Kinds = Live_Kinds | Wav_Kind;

// One refusal: the dialogs it applies to, its condition and its message. Rule 6 words its
// message per dialog, so it has one row per wording.
struct Play_Check {
    // A bit mask with bit 1 << kind for each dialog: the two live dialogs give 3, the WAV player
    // 4, all of them 7.
    int kinds;
    bool (*refuses)(const Play_Settings& s, int rate);
    const char* message;
};

bool KzrOrSummed(int bassMode) { return bassMode == 1 || bassMode == 2; }
bool MoreThanTwoInputs(int inputsMode) { return inputsMode >= 1 && inputsMode <= 3; }

constexpr int System_Design_Kind = 1 << static_cast<int>(Player_Kind::System_Design);
constexpr int Other_Kinds = All_Kinds & ~System_Design_Kind;

// The first matching row supplies the message, so moving a row changes what the user reads when
// several apply. The lambdas capture nothing, which lets them convert to the plain function
// pointer in Play_Check.
const Play_Check Play_Checks[] = {
    {All_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 0 && s.inputsMode == 0 && KzrOrSummed(s.bassMode); },
     "Unable To Run KZR/Summed In Stereo Mode"},
    {Live_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 0 && MoreThanTwoInputs(s.inputsMode); },
     "Unable To Process More Than 2 Inputs In Stereo Mode"},
    {Wav_Kind, [](const Play_Settings& s, int) { return s.systemConfig == 0 && s.inputsMode == 1; },
     "Unable To Process 8 Inputs In Stereo Mode"},
    {All_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 6 && MoreThanTwoInputs(s.inputsMode); },
     "Unable To Process More Than 2 Inputs In Stereo Mode"},
    {Live_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 1 && s.bassMode == 1; },
     "Unable To Run KZR In 5.1HT Mode"},
    {All_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 2 && s.inputsMode == 0 && KzrOrSummed(s.bassMode); },
     "Unable To Run KZR/Summed In QUADRO Mode"},
    {System_Design_Kind, [](const Play_Settings& s, int) { return s.systemConfig == 2 && s.inputsMode == 1; },
     "Unable To Process 6 Inputs In QUADRO Mode"},
    {Other_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 2 && s.inputsMode == 1; },
     "Unable To Process 8 Inputs In QUADRO Mode"},
    {All_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 3 && s.bassMode == 0; },
     "Unable To Run Standard Bass In KZR Mode"},
    {Live_Kinds, [](const Play_Settings& s, int) { return s.systemConfig == 3 && s.inputsMode == 0 && s.bassMode == 1; },
     "Unable To Run KZR With Stereo Inputs"},
    {All_Kinds, [](const Play_Settings&, int rate) { return rate < 44100 || rate > 96000; },
     "Sampling Rate In This Release Must Be Set To\n44100 / 48000 / 96000 Samples/Second"},
    {All_Kinds, [](const Play_Settings& s, int rate) { return rate == 96000 && s.sxBufferSize == 0; },
     "For 96kHz Sampling Rate, Please select 1024 OR 2048 OR 4096 buffer Size\n"},
    {All_Kinds, [](const Play_Settings& s, int rate) { return rate == 48000 && s.sxBufferSize == 3; },
     "For 48kHz Sampling Rate, Please select 512 OR 1024 OR 2048 buffer Size\n"},
    {All_Kinds, [](const Play_Settings& s, int rate) { return rate == 44100 && s.sxBufferSize == 3; },
     "For 44.1kHz Sampling Rate, Please select 512 OR 1024 OR 2048 buffer Size\n"},
};

// The rate of a sampling index; 0 (refused as out of range) for an index the table lacks.
int RateOfIndex(int sxSampling) {
    constexpr int rates[3] = {44100, 48000, 96000};
    return sxSampling >= 0 && sxSampling <= 2 ? rates[sxSampling] : 0;
}

// Sets one bit per configuration number, so {1, 3, 4, 5} becomes 2 + 8 + 16 + 32 = 58. Numbers
// must stay within 0..31 for the shift to be valid.
constexpr unsigned Configs(std::initializer_list<int> configs) {
    unsigned mask = 0;
    for (int c : configs) mask |= 1u << c;
    return mask;
}

// Holding the number within 1..Output_Port_Count matters because the hot keys index the output
// gains with [output - 1]; a typed 0 becomes 1.
int OutputNumber(const char* text) {
    const int32_t n = ReadDecimalInt(text, Hotkey_Text_Size);
    return n < 1 ? 1 : n > Output_Port_Count ? Output_Port_Count : n;
}

}  // namespace

const char* FirstFailingPlayCheck(Player_Kind kind, const Play_Settings& settings) {
    const int bit = 1 << static_cast<int>(kind);
    const int rate = RateOfIndex(settings.sxSampling);
    for (const Play_Check& check : Play_Checks)
        if ((check.kinds & bit) && check.refuses(settings, rate)) return check.message;
    return nullptr;
}

Play_Settings CurrentPlaySettings() {
    Play_Settings s{};
    s.systemConfig = pr_file ? pr_file->tail.System_Config : 0;
    s.inputsMode = Inputs_Mode;
    s.bassMode = Bass_Mode;
    // Without a project the index is -1, which RateOfIndex turns into rate 0. The sampling-rate
    // row then refuses, unless an earlier row already has, so Play cannot start without a project.
    s.sxSampling = pr_file ? pr_file->tail.SX_Sampling : -1;
    s.sxBufferSize = SX_Buffer_Size;
    return s;
}

bool SetEngineBlockSizes() {
    const int frames = BlockFramesOf(SX_Buffer_Size);
    // Returns before any assignment, so the three sizes never disagree. For 512 frames they become
    // 512, 1024 and 2048; the last two count floats, with two floats to each {re, im} pair.
    if (frames == 0) return false;
    Block_Frames = frames;
    Block_Pad_Start = 2 * frames;
    Fft_Float_Count = 4 * frames;
    return true;
}

float MasterGainOf(int position) {
    const float gain = static_cast<float>(std::pow(10.0, (position - 51) * 0.05));
    // The cut-off lies between the two lowest positions: position 1 gives about 0.00316 and stays
    // audible, while position 0 gives about 0.00282 and becomes exact silence.
    return gain < 0.003f ? 0.0f : gain;
}

void FormatGainText(char* out, size_t outChars, int position, float gain) {
    snprintf(out, outChars, "Gain = %ddB (%.3f)    ", position - 51, static_cast<double>(gain));
}

int ScrolledVolumePosition(int position, int scrollCode, int thumbPosition) {
    switch (scrollCode) {
    case 0: position -= 1; break;        // line left
    case 1: position += 1; break;        // line right
    case 2: position -= 3; break;        // page left
    case 3: position += 3; break;        // page right
    case 4:                              // thumb position
    case 5: position = thumbPosition; break;  // thumb track
    case 6: position = 0; break;         // left end
    case 7: position = Volume_Positions; break;  // right end
    default: break;                      // end of scrolling
    }
    // Clamping once at the end covers the steps and the thumb alike: a page left from position 1
    // gives -2, which becomes 0.
    return position < 0 ? 0 : position > Volume_Positions ? Volume_Positions : position;
}

// Pane 7 comes before pane 6 while the label ids keep rising, so neither a pane nor a label can be
// worked out from the row index. System_Config 2 picks panes 1, 3, 4 and 6.
const Player_Channel Player_Channels[Player_Channel_Count] = {
    {1, 60, "FL", "FL OK", Configs({0, 1, 2, 3, 4, 5, 6})},
    {2, 61, "CC", "CC OK", Configs({1, 3, 4, 5})},
    {3, 62, "FR", "FR OK", Configs({0, 1, 2, 3, 4, 5, 6})},
    {4, 63, "RL", "RL OK", Configs({1, 2, 3, 4, 5})},
    {5, 64, "SB", "SB OK", Configs({1, 3, 4, 5, 6})},
    {7, 65, "SB2", "SB2 OK", Configs({3, 4, 5, 6})},
    {6, 66, "RR", "RR OK", Configs({1, 2, 3, 4, 5})},
    {8, 67, "SL", "SL OK", Configs({4, 5})},
    {9, 68, "SR", "SR OK", Configs({4, 5})},
};

bool ChannelInConfig(const Player_Channel& channel, int systemConfig) {
    // The range test comes first because shifting a 32-bit mask by a negative count or by 32 or
    // more is undefined.
    return systemConfig >= 0 && systemConfig < 32 && (channel.configMask >> systemConfig & 1u);
}

int CompileChannelsOf(int systemConfig, Compile_Call compile, Compiled_Call compiled, void* context) {
    for (const Player_Channel& channel : Player_Channels) {
        if (!ChannelInConfig(channel, systemConfig)) continue;
        // A refusal does not undo earlier work: in System_Config 2, if pane 4 is refused, panes 1
        // and 3 have already been compiled and reported, and pane 6 is not tried.
        if (const int refused = compile(channel.pane, context)) return refused;
        compiled(channel, context);
    }
    return 0;
}

void ClearEngineBuffers(bool withQueue) {
    // This comes first because the loops below clear through the array pointers; a null pointer is
    // skipped.
    LayOutEngineArrays(Block_Frames);  // the run's arrays, where its workers will find them
    const size_t b = static_cast<size_t>(Block_Frames);
    for (int o = 0; o < Output_Port_Count; ++o) {
        if (Output_Block_Spectra[o]) std::memset(Output_Block_Spectra[o], 0, sizeof(float) * 4 * b);
        if (Output_Overlap_Tails[o]) std::memset(Output_Overlap_Tails[o], 0, sizeof(float) * Bin_Axis_Size);
    }
    std::memset(Output_Delay_Fifo, 0, sizeof Output_Delay_Fifo);
    // A negative count converted to size_t would become enormous and send memset far past the
    // buffer, so it is treated as 0.
    const size_t spectrumFloats = Fft_Float_Count > 0 ? static_cast<size_t>(Fft_Float_Count) : 0;
    for (int port = 0; port < Input_Port_Count; ++port)
        for (int slot = 0; slot < History_Slot_Count; ++slot)
            if (Input_Spectrum_History[port][slot])
                std::memset(Input_Spectrum_History[port][slot], 0, sizeof(float) * spectrumFloats);
    // Only the part used at the current block size is cleared, 696,320 bytes for 512 frames, so
    // whatever lies beyond it keeps its old contents.
    if (withQueue && Render_Fifo.storage) std::memset(Render_Fifo.storage, 0, Render_Fifo_Used(Block_Frames));
    if (Render_Block) std::memset(Render_Block, 0, Render_Block_Used(Block_Frames));
    if (Wav_Block_Buffer) std::memset(Wav_Block_Buffer, 0, Wav_Block_Used(Block_Frames));
}

void LoadHotkeyOutputs() {
    // With no project open, the output numbers and bass feeds keep their previous values.
    if (pr_file) LoadHotkeyOutputsFrom(pr_file->tail.Hotkey_Output_Texts);
}

void LoadHotkeyOutputsFrom(const char texts[Hotkey_Text_Count][Hotkey_Text_Size]) {
    for (int i = 0; i < 4; ++i) Rear_Outputs[i] = OutputNumber(texts[i]);
    for (int i = 0; i < 3; ++i) Tweeter_Outputs[i] = OutputNumber(texts[4 + i]);
    for (int i = 0; i < 2; ++i) Cabs_Sub_Outputs[i] = OutputNumber(texts[12 + i]);
    // The bass feeds are parsed by their own function from the whole text table, so the clamp in
    // OutputNumber is not applied to them here.
    const BassFeed feed = BassFeedFromHotkeyTexts(texts);
    Bass_Feed_Source_1 = feed.source1;
    Bass_Feed_Target_1 = feed.target1;
    Bass_Feed_Source_2 = feed.source2;
    Bass_Feed_Target_2 = feed.target2;
}

int ProfileSlotOf(int request) {
    if (request >= 1 && request <= 9) return request - 1;
    return request == 0 ? 9 : -1;
}

bool ProjectNameOfPath(const char* path, char* name, size_t nameChars) {
    if (!path || !name || nameChars == 0) return false;
    const size_t length = strlen(path);
    // The test sees i before the decrement, so the body runs from length - 1 down to 1 and an
    // empty path never enters it. "C:\A\b.prj" gives "b.prj", "\b" gives false, and a path ending
    // in a backslash gives an empty name and true.
    for (size_t i = length; i-- > 1;) {
        if (path[i] != '\\') continue;
        snprintf(name, nameChars, "%s", path + i + 1);
        return true;
    }
    return false;
}

void SetTestToneText(const char* text) {
    snprintf(Test_Tone_Text, sizeof Test_Tone_Text, "%.9s", text ? text : "");
    // The frequency is read from the shortened copy, so it matches the text that was kept:
    // "1234567890" is stored and read as "123456789". The relaxed store publishes this one value
    // and orders no other memory.
    Test_Tone_Frequency.store(ReadDecimalFloat(Test_Tone_Text, sizeof Test_Tone_Text), std::memory_order_relaxed);
}
