// The shared side of Play and STOP: the checks per dialog, block sizes, the volume's gain and
// scroll steps, the compile order, the buffers cleared before a run and the hot-key outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/block_layout.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "player/play_protocol.h"
#include "player/player.h"

namespace {

constexpr Player_Kind SD = Player_Kind::System_Design;
constexpr Player_Kind PC = Player_Kind::Player_Control;
constexpr Player_Kind WAV = Player_Kind::Wav_Player;

// A passing check returns a null pointer, and building a std::string from null is undefined, so it
// becomes the empty string here. The defaults, rate index 1 (48 kHz) and size index 0 (512
// frames), pass the rate and size rules, which leaves the other rules to speak.
std::string Check(Player_Kind kind, int config, int inputs, int bass, int rate = 1, int size = 0) {
    const char* message = FirstFailingPlayCheck(kind, Play_Settings{config, inputs, bass, rate, size});
    return message ? message : "";
}

const std::string Kzr_Summed_Stereo = "Unable To Run KZR/Summed In Stereo Mode";
const std::string More_Than_2 = "Unable To Process More Than 2 Inputs In Stereo Mode";
const std::string Eight_Stereo = "Unable To Process 8 Inputs In Stereo Mode";
const std::string Kzr_Ht = "Unable To Run KZR In 5.1HT Mode";
const std::string Kzr_Summed_Quadro = "Unable To Run KZR/Summed In QUADRO Mode";
const std::string Six_Quadro = "Unable To Process 6 Inputs In QUADRO Mode";
const std::string Eight_Quadro = "Unable To Process 8 Inputs In QUADRO Mode";
const std::string Standard_Kzr = "Unable To Run Standard Bass In KZR Mode";
const std::string Kzr_Stereo_Inputs = "Unable To Run KZR With Stereo Inputs";
const std::string Rate = "Sampling Rate In This Release Must Be Set To\n44100 / 48000 / 96000 Samples/Second";
// The newline that ends each of the three size messages is part of the text, so the comparison
// needs it too.
const std::string Size_96 = "For 96kHz Sampling Rate, Please select 1024 OR 2048 OR 4096 buffer Size\n";
const std::string Size_48 = "For 48kHz Sampling Rate, Please select 512 OR 1024 OR 2048 buffer Size\n";
const std::string Size_44 = "For 44.1kHz Sampling Rate, Please select 512 OR 1024 OR 2048 buffer Size\n";

TEST(PlayChecks, EachRuleRefusesInItsColumnsAndPassesInTheOthers) {
    struct Row {
        int config, inputs, bass, rate, size;
        // The dialogs do not share all their rules. In Stereo (0) with input mode 1 the WAV player
        // gives the eight-input message where the other two give the one about more than 2 inputs,
        // and with input modes 2 and 3 it passes.
        std::string sd, pc, wav;   // "" = passes
    };
    // The rows with configuration 4 pass the configuration, input and bass rules, so rate and size
    // alone decide. Rate index 2 (96 kHz) refuses size index 0 (512 frames) and takes 3 (4096),
    // while rate indices 0 and 1 take 0 and refuse 3.
    const Row rows[] = {
        {0, 0, 1, 1, 0, Kzr_Summed_Stereo, Kzr_Summed_Stereo, Kzr_Summed_Stereo},
        {0, 0, 2, 1, 0, Kzr_Summed_Stereo, Kzr_Summed_Stereo, Kzr_Summed_Stereo},
        {0, 1, 0, 1, 0, More_Than_2, More_Than_2, Eight_Stereo},
        {0, 2, 0, 1, 0, More_Than_2, More_Than_2, ""},
        {0, 3, 0, 1, 0, More_Than_2, More_Than_2, ""},
        {6, 2, 0, 1, 0, More_Than_2, More_Than_2, More_Than_2},
        {1, 0, 1, 1, 0, Kzr_Ht, Kzr_Ht, ""},
        {1, 0, 2, 1, 0, "", "", ""},   // summed bass in Home Theatre: no rule names it
        {2, 0, 2, 1, 0, Kzr_Summed_Quadro, Kzr_Summed_Quadro, Kzr_Summed_Quadro},
        {2, 1, 0, 1, 0, Six_Quadro, Eight_Quadro, Eight_Quadro},
        {3, 1, 0, 1, 0, Standard_Kzr, Standard_Kzr, Standard_Kzr},
        {3, 0, 1, 1, 0, Kzr_Stereo_Inputs, Kzr_Stereo_Inputs, ""},
        {3, 0, 3, 1, 0, "", "", ""},   // KZR with the CABS feed passes every bass rule
        {4, 1, 1, 3, 0, Rate, Rate, Rate},
        {4, 1, 1, -1, 0, Rate, Rate, Rate},
        {4, 1, 1, 2, 0, Size_96, Size_96, Size_96},
        {4, 1, 1, 1, 3, Size_48, Size_48, Size_48},
        {4, 1, 1, 0, 3, Size_44, Size_44, Size_44},
        {4, 1, 1, 2, 3, "", "", ""},
        {4, 1, 1, 0, 0, "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.config << "/" << r.inputs << "/" << r.bass << "/" << r.rate << "/" << r.size);
        EXPECT_EQ(Check(SD, r.config, r.inputs, r.bass, r.rate, r.size), r.sd);
        EXPECT_EQ(Check(PC, r.config, r.inputs, r.bass, r.rate, r.size), r.pc);
        EXPECT_EQ(Check(WAV, r.config, r.inputs, r.bass, r.rate, r.size), r.wav);
    }
}

// FirstFailingPlayCheck returns a single message, so the order of its rules is part of its
// behaviour: a change of order would change the text for settings that break several rules.
TEST(PlayChecks, TheFirstFailingRuleWins) {
    // Stereo with KZR bass also has a bad rate and block size: rule 1 speaks.
    EXPECT_EQ(Check(SD, 0, 0, 1, 3, 3), Kzr_Summed_Stereo);
    // Stereo with twelve inputs and KZR: rule 2 before the rate.
    EXPECT_EQ(Check(PC, 0, 1, 1, 5, 0), More_Than_2);
    // A rate index outside the table is refused before the block-size rules look at it.
    EXPECT_EQ(Check(WAV, 4, 2, 0, 7, 0), Rate);
}

TEST(PlayProtocol, BlockSizesFollowTheBufferSizeIndexAndKeepTheirValuesOutsideIt) {
    // SX_Buffer_Size is a global shared with the rest of the program, so its value is put back at
    // the end.
    const int saved = SX_Buffer_Size;
    for (int index = 0; index <= 3; ++index) {
        SX_Buffer_Size = index;
        EXPECT_TRUE(SetEngineBlockSizes());
        // The three sizes hang together: B frames of {re, im} pairs fill 2B floats, which is where
        // the padding starts, and padding to twice the length takes 4B floats. Index 0 gives 512,
        // 1024 and 2048.
        EXPECT_EQ(Block_Frames, 512 << index);
        EXPECT_EQ(Block_Pad_Start, 1024 << index);
        EXPECT_EQ(Fft_Float_Count, 2048 << index);
    }
    // This relies on the loop above ending with index 3, which leaves 512 << 3 = 4096 and 2048 <<
    // 3 = 16384. A refused index must leave those values as they are.
    for (int index : {-1, 4}) {
        SX_Buffer_Size = index;
        EXPECT_FALSE(SetEngineBlockSizes());
        EXPECT_EQ(Block_Frames, 4096);
        EXPECT_EQ(Fft_Float_Count, 16384);
    }
    SX_Buffer_Size = saved;
}

TEST(PlayProtocol, MasterGainAtThePositionsThatMatter) {
    // Position p stands for p - 51 dB: position 30 is -21 dB, or 10^(-21/20) = 0.0891, and
    // position 66 is +15 dB. Positions 0 and 51 are compared exactly, because silence and unity
    // gain must not be merely close.
    EXPECT_EQ(MasterGainOf(0), 0.0f) << "-51 dB is below the floor: silence";
    EXPECT_NEAR(MasterGainOf(1), 0.0031623f, 1e-7f);
    EXPECT_NEAR(MasterGainOf(9), 0.0079433f, 1e-7f);
    EXPECT_NEAR(MasterGainOf(30), 0.0891251f, 1e-6f);
    EXPECT_EQ(MasterGainOf(51), 1.0f);
    EXPECT_NEAR(MasterGainOf(66), 5.6234f, 1e-4f);
    char text[64];
    // The text rounds the gain to three decimals, so 0.0079433 at position 9 reads 0.008.
    FormatGainText(text, sizeof text, 30, MasterGainOf(30));
    EXPECT_STREQ(text, "Gain = -21dB (0.089)    ");
    FormatGainText(text, sizeof text, 9, MasterGainOf(9));
    EXPECT_STREQ(text, "Gain = -42dB (0.008)    ");
}

TEST(PlayProtocol, ScrollCodesStepTheVolumeWithinItsRange) {
    struct Row {
        int position, code, thumb, expected;
    };
    // The codes match the Windows scroll-bar requests: 0 and 1 move one step down or up, 2 and 3
    // move three, 4 and 5 take the thumb, 6 and 7 jump to the ends, and 8 changes nothing. Results
    // stay within 0 to 66, so 65 + 3 and a thumb at 80 both end at 66.
    const Row rows[] = {
        {30, 1, 0, 31}, {30, 0, 0, 29}, {30, 3, 0, 33}, {30, 2, 0, 27}, {30, 4, 12, 12}, {30, 5, 60, 60},
        {30, 6, 0, 0},  {30, 7, 0, 66}, {30, 8, 5, 30}, {0, 0, 0, 0},   {1, 2, 0, 0},    {65, 3, 0, 66},
        {66, 1, 0, 66}, {30, 5, 80, 66},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ScrolledVolumePosition(r.position, r.code, r.thumb), r.expected)
            << r.position << " code " << r.code;
}

// ---------------------------------------------------------------- compile order

struct Compile_Log {
    std::vector<int> compiled;   // panes asked
    std::vector<std::string> labels;
    // Panes count from 1, so 0 means that no pane refuses.
    int refusingPane = 0;
};

// The pane is logged before the answer is given, so a refused pane still appears in compiled. The
// 3 is this callback's own result code, not a pane number, and CompileChannelsOf has to hand it
// back.
int LoggedCompile(int pane, void* context) {
    auto& log = *static_cast<Compile_Log*>(context);
    log.compiled.push_back(pane);
    return pane == log.refusingPane ? 3 : 0;
}

// Called for a channel whose compile returned 0, so a refused channel leaves no label in the log.
void LoggedLabel(const Player_Channel& channel, void* context) {
    static_cast<Compile_Log*>(context)->labels.push_back(channel.compiledText);
}

TEST(PlayProtocol, EachConfigurationCompilesItsChannelsInTableOrder) {
    // Indexed by System_Config. Table order is not pane order: pane 7 comes before pane 6 wherever
    // both appear. Configuration 7 has no channels, and its compile still returns 0.
    const std::vector<int> expected[] = {
        {1, 3},                         // Stereo
        {1, 2, 3, 4, 5, 6},             // Home Theatre 5.1
        {1, 3, 4, 6},                   // Quadro
        {1, 2, 3, 4, 5, 7, 6},          // 5.2 KZR
        {1, 2, 3, 4, 5, 7, 6, 8, 9},    // 7.2 KZR
        {1, 2, 3, 4, 5, 7, 6, 8, 9},
        {1, 3, 5, 7},                   // 2.2 KZR
        {},                             // no configuration
    };
    for (int config = 0; config <= 7; ++config) {
        Compile_Log log;
        EXPECT_EQ(CompileChannelsOf(config, LoggedCompile, LoggedLabel, &log), 0);
        EXPECT_EQ(log.compiled, expected[config]) << "System_Config " << config;
        EXPECT_EQ(log.labels.size(), log.compiled.size());
    }
}

TEST(PlayProtocol, ARefusedCheckStopsTheCompileWithTheLabelsSoFar) {
    Compile_Log log;
    log.refusingPane = 3;   // Front Right, third in Home Theatre
    EXPECT_EQ(CompileChannelsOf(1, LoggedCompile, LoggedLabel, &log), 3);
    // Pane 3 was asked and refused, so it stands here but has no label below, and panes 4 to 6 of
    // Home Theatre are not asked any more.
    EXPECT_EQ(log.compiled, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log.labels, (std::vector<std::string>{"FL OK", "CC OK"}));
    const char* const rest[] = {"FL", "CC", "FR", "RL", "SB", "SB2", "RR", "SL", "SR"};
    for (int i = 0; i < Player_Channel_Count; ++i) {
        EXPECT_STREQ(Player_Channels[i].restText, rest[i]);
        // The control id follows from the position in Player_Channels, 60 for FL and 68 for SR, so
        // moving a row of the table would move its label as well.
        EXPECT_EQ(Player_Channels[i].labelId, 60 + i);
    }
}

// ---------------------------------------------------------------- the clear before a run

// Every buffer ClearEngineBuffers reaches, as small as the clear allows plus a guard, filled
// with a marker so that both the cleared range and its untouched end show. The history and the
// accumulators lie in spaces of their own, where the clear lays the run's arrays out first: the
// spaces are filled with the marker too, and must hold zeros exactly in the first 4B floats of
// the arrays a block uses.
class EngineBufferClear : public testing::Test {
protected:
    // The guard elements behind a cleared range keep their marker, so clearing even one element
    // too many shows.
    static constexpr int Guard = 16;
    static constexpr float Marker = 7.5f;

    // Sets the global block sizes directly and points the engine's buffers at this fixture's
    // vectors. It has to run before ClearEngineBuffers, and again for another block size, because
    // the sizes of most vectors depend on b.
    void Prepare(int b) {
        Block_Frames = b;
        Block_Pad_Start = 2 * b;
        Fft_Float_Count = 4 * b;
        historySpace.assign(EngineSpaceFloats(Engine_Array_Kind::History), Marker);
        spectraSpace.assign(EngineSpaceFloats(Engine_Array_Kind::Accumulators), Marker);
        // The pointers are taken after the assign calls, since an assign to a larger size may move
        // a vector and leave an older pointer dangling.
        Spectrum_History_Space = historySpace.data();
        Block_Spectra_Space = spectraSpace.data();
        tails.assign(16, std::vector<float>(Bin_Axis_Size + Guard, Marker));
        for (int o = 0; o < 16; ++o) Output_Overlap_Tails[o] = tails[o].data();
        for (auto& line : Output_Delay_Fifo)
            for (int32_t& v : line) v = 99;
        queue.assign(Render_Fifo_Used(b) + Guard, 0xAB);
        // Render_Block_Used counts bytes while this vector holds int32_t, hence the division by 4.
        render.assign(Render_Block_Used(b) / 4 + Guard, 0x12345678);
        wav.assign(Wav_Block_Used(b) + Guard, 0xCD);
        Render_Fifo.storage = queue.data();
        Render_Block = render.data();
        Wav_Block_Buffer = wav.data();
    }
    // The engine's globals outlive the fixture, so they must not keep pointing at its vectors. The
    // two spaces become null before LayOutEngineArrays runs, so that the arrays are not laid out
    // over those vectors again.
    void TearDown() override {
        Spectrum_History_Space = Block_Spectra_Space = nullptr;
        LayOutEngineArrays(Max_Block_Frames);
        for (float*& tail : Output_Overlap_Tails) tail = nullptr;
        Render_Fifo.storage = nullptr;
        Render_Block = nullptr;
        Wav_Block_Buffer = nullptr;
    }

    // Counts zeros up to the first other value. As the buffers start with a nonzero marker, a
    // result equal to the used size shows two things at once: the whole range was cleared, and the
    // element after it was not.
    template <typename T>
    static size_t ZerosFromStart(const std::vector<T>& v) {
        size_t n = 0;
        while (n < v.size() && v[n] == T{}) ++n;
        return n;
    }

    // Floats of `space` that do not hold what they should: 0 from each of `arrays` on for
    // `floats` floats, the marker everywhere else.
    static size_t Misplaced(const std::vector<float>& space, const std::vector<const float*>& arrays, size_t floats) {
        // The mask covers the whole space, so the gaps between the arrays are checked as well as
        // the arrays themselves.
        std::vector<bool> cleared(space.size(), false);
        for (const float* array : arrays) {
            const size_t at = static_cast<size_t>(array - space.data());
            // For an array in front of its space the offset wraps to a huge number, so the
            // pointers are compared first. Returning the full size makes the caller's check fail
            // without writing outside the mask.
            if (array < space.data() || at + floats > space.size()) return space.size();  // outside its space
            std::fill(cleared.begin() + at, cleared.begin() + at + floats, true);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < space.size(); ++i) wrong += space[i] != (cleared[i] ? 0.0f : Marker);
        return wrong;
    }

    std::vector<std::vector<float>> tails;
    std::vector<float> historySpace, spectraSpace;
    std::vector<uint8_t> queue, wav;
    std::vector<int32_t> render;
};

TEST_F(EngineBufferClear, TouchesExactlyItsRangesAtEachBlockSize) {
    // These are the smallest and the largest block size; an array's cleared part is 2048 floats at
    // 512 frames and 16384 at 4096.
    for (int b : {512, 4096}) {
        SCOPED_TRACE(b);
        Prepare(b);
        ClearEngineBuffers(true);
        // The addresses are read after the clear, because the clear itself lays the arrays out for
        // the current block size. Addresses taken earlier could belong to another layout.
        std::vector<const float*> slots, spectra;
        for (int p = 0; p < 9; ++p)
            for (int s = 0; s < History_Slot_Count; ++s) slots.push_back(Input_Spectrum_History[p][s]);
        for (int o = 0; o < 16; ++o) spectra.push_back(Output_Block_Spectra[o]);
        EXPECT_EQ(Misplaced(historySpace, slots, size_t(4 * b)), 0u)
            << "floats of the history's space other than slots 0..7 of each row, 4B floats each, cleared or left";
        EXPECT_EQ(Misplaced(spectraSpace, spectra, size_t(4 * b)), 0u)
            << "floats of the accumulators' space other than their 4B floats each, cleared or left";
        // Unlike the other float arrays, the tails are cleared over the full Bin_Axis_Size at both
        // block sizes.
        for (int o = 0; o < 16; ++o) EXPECT_EQ(ZerosFromStart(tails[o]), size_t(Bin_Axis_Size));
        for (const auto& line : Output_Delay_Fifo)
            for (int32_t v : line) ASSERT_EQ(v, 0);
        EXPECT_EQ(ZerosFromStart(queue), Render_Fifo_Used(b));
        EXPECT_EQ(ZerosFromStart(render), Render_Block_Used(b) / 4);
        EXPECT_EQ(ZerosFromStart(wav), Wav_Block_Used(b));
    }
}

TEST_F(EngineBufferClear, WithoutTheQueueLeavesTheQueueAlone) {
    Prepare(1024);
    // With false the queue keeps its marker from the first byte on, so its count of leading zeros
    // is 0, while the render block is cleared as usual.
    ClearEngineBuffers(false);
    EXPECT_EQ(ZerosFromStart(queue), 0u);
    EXPECT_EQ(ZerosFromStart(render), Render_Block_Used(1024) / 4);
}

// ---------------------------------------------------------------- hot-key outputs, profiles, tone

TEST(PlayProtocol, HotkeyOutputsAreClampedToOneThroughSixteen) {
    char texts[20][20] = {};
    // The texts are read as numbers and brought into 1 to 16: 0, -3 and a text without digits
    // become 1, while 40 and 17 become 16. The position decides the role: 0 to 3 are rear outputs,
    // tweeters start at 4, 8 and 9 are bass-feed sources, 10 and 11 their targets, and 12 and 13
    // CABS subs.
    const char* const values[20] = {"0", "40", "7", "abc", "16", "-3", " 12", "99", "2", "17",
                                    "5", "1", "", "9", "", "", "", "", "", ""};
    for (int i = 0; i < 20; ++i) strcpy(texts[i], values[i]);
    LoadHotkeyOutputsFrom(texts);
    EXPECT_EQ(Rear_Outputs[0], 1);
    EXPECT_EQ(Rear_Outputs[1], 16);
    EXPECT_EQ(Rear_Outputs[2], 7);
    EXPECT_EQ(Rear_Outputs[3], 1) << "a text without a number";
    EXPECT_EQ(Tweeter_Outputs[0], 16);
    EXPECT_EQ(Tweeter_Outputs[1], 1);
    EXPECT_EQ(Tweeter_Outputs[2], 12);
    EXPECT_EQ(Bass_Feed_Source_1, 2);
    EXPECT_EQ(Bass_Feed_Source_2, 16);
    EXPECT_EQ(Bass_Feed_Target_1, 5);
    EXPECT_EQ(Bass_Feed_Target_2, 1);
    EXPECT_EQ(Cabs_Sub_Outputs[0], 1);
    EXPECT_EQ(Cabs_Sub_Outputs[1], 9);
}

TEST(PlayProtocol, ProfileSlotsAndTheLoadedProjectName) {
    // The numbers 1 to 9 map to slots 0 to 8, and 0 takes the last slot, 9. Anything else gives
    // -1, which a caller must not use as an index.
    EXPECT_EQ(ProfileSlotOf(1), 0);
    EXPECT_EQ(ProfileSlotOf(9), 8);
    EXPECT_EQ(ProfileSlotOf(0), 9);
    EXPECT_EQ(ProfileSlotOf(10), -1);
    EXPECT_EQ(ProfileSlotOf(-1), -1);

    struct Row {
        const char* path;
        bool written;
        const char* name;
    };
    const Row rows[] = {
        {"C:\\Projects\\Living Room.hif", true, "Living Room.hif"},
        {"C:\\Projects\\", true, ""},
        {"Living.hif", false, "before"},
        {"\\Living.hif", false, "before"},   // a '\' at the first character is not looked at
        {"**", false, "before"},
    };
    for (const Row& r : rows) {
        // The name starts from a known text in each round, so a refused path shows that the buffer
        // was left alone. A path ending in a backslash is not refused: it writes an empty name.
        // The 16 characters just hold Living Room.hif and its terminator.
        char name[16] = "before";
        EXPECT_EQ(ProjectNameOfPath(r.path, name, sizeof name), r.written) << r.path;
        EXPECT_STREQ(name, r.name) << r.path;
    }
    char small[6] = "";
    // A name too long for the buffer is cut, not refused: six characters leave room for LongN and
    // the terminator, and the result is still true.
    EXPECT_TRUE(ProjectNameOfPath("C:\\a\\LongName.hif", small, sizeof small));
    EXPECT_STREQ(small, "LongN");
}

TEST(PlayProtocol, TheToneTextKeepsNineCharactersAndANonNumberIsZeroHertz) {
    const struct {
        const char* typed;
        const char* kept;
        float hz;
    } rows[] = {{"440.5", "440.5", 440.5f}, {"abc", "abc", 0.0f}, {"1234567890123", "123456789", 123456789.0f}, {"", "", 0.0f}};
    for (const auto& r : rows) {
        // The frequency follows the kept text, not the typed one, so thirteen typed digits give
        // 123456789 Hz. The expected literal rounds to the same float, which lets the comparison
        // be exact.
        SetTestToneText(r.typed);
        EXPECT_STREQ(Test_Tone_Text, r.kept);
        EXPECT_EQ(Test_Tone_Frequency.load(), r.hz) << r.typed;
    }
    // The tone text and its frequency are globals. Without this call the last row would leave an
    // empty text and 0 Hz to whatever runs next.
    SetTestToneText("1000.0");
}

}  // namespace
