// The System-Wide Preferences window's controls as data, each control's action on the
// settings, and the sampling and block-size changes on a store of their own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "driverdata/project_record.h"
#include "network/axes.h"
#include "shell/preferences_controls.h"

namespace {

// Differs from 0 and 1e-7, the values a clear writes, and is exact in binary, so comparing with ==
// is reliable.
constexpr float Sentinel = 3.5f;

// Every setting of the window, in variables of the test's own.
struct Settings {
    int inputsMode = 0, outputLayout = 1, invertData = 1, invertReference = 1;
    char mlsDelay[11] = "200";
    int captureDevice = 0, renderDevice = 0, wasapiDebug = 0;
    int32_t autostart = 0, playerMode = 0, fifo = 0;
    int bassMode = 0;
    int32_t renderTiming = 0, captureTiming = 0;
    int sample24 = 1;
    char hotkeys[Hotkey_Text_Count][Hotkey_Text_Size] = {};
    // Entry 1 starts selected, so tests that want another selection have to clear or replace this
    // flag.
    int flags[Pen_Count] = {0, 1};
    Pen_Entry pens[Pen_Count] = {};
    Pen_Entry edit{0, 0, 0, 1, 1};

    int32_t sxSampling = 1;
    // The sampling and block-size choices exist twice, here and in the driver pair below, and a
    // change in the window has to reach both copies.
    int sxBufferSize = 1;
    int32_t driverSampling = 1, driverBufferSize = 1;
    // These three belong together and describe a block of 1024 frames.
    int blockFrames = 1024, padStart = 2048, fftFloats = 4096;
    std::vector<float> binHz = std::vector<float>(Bin_Axis_Size, Sentinel);
    std::vector<std::vector<float>> fir, curves;
    std::vector<std::vector<Complex>> transfer, phase;
    // The vectors above own the memory and these arrays only point into it. They stay null until
    // AllocateResults has run.
    float* firPointers[Output_Port_Count] = {};
    float* curvePointers[Plot_Curve_Count] = {};
    Complex* transferPointers[Output_Port_Count] = {};
    Complex* phasePointers[Output_Port_Count] = {};

    // The result stores are as long as the program's and hold a sentinel everywhere, so a
    // clear that reaches too far or too short shows.
    void AllocateResults() {
        constexpr int Fir_Floats = 532480;
        for (int p = 0; p < Output_Port_Count; ++p) {
            fir.emplace_back(Fir_Floats, Sentinel);
            transfer.emplace_back(Transfer_Bins, Complex{Sentinel, Sentinel});
            phase.emplace_back(Transfer_Bins, Complex{Sentinel, Sentinel});
            // The pointer stays good when a later emplace_back makes the outer vector grow,
            // because moving an inner vector keeps its heap buffer.
            firPointers[p] = fir.back().data();
            transferPointers[p] = transfer.back().data();
            phasePointers[p] = phase.back().data();
        }
        for (int c = 0; c < Plot_Curve_Count; ++c) {
            curves.emplace_back(Curve_Floats, Sentinel);
            curvePointers[c] = curves.back().data();
        }
    }

    // The result points into this object, so the Settings must outlive it, and a copy of the
    // Settings would not be the one changed. The values are matched to the fields by position,
    // which means that a field added to Preference_Targets has to be added here at the same place.
    Preference_Targets Targets() {
        return {&inputsMode, &outputLayout, &invertData, &invertReference, mlsDelay, &captureDevice,
                &renderDevice, &wasapiDebug, &autostart, &playerMode, &fifo, &bassMode, &renderTiming,
                &captureTiming, &sample24, hotkeys[0], Hotkey_Text_Size, flags, pens, &edit,
                {&sxSampling, &sxBufferSize, &driverSampling, &driverBufferSize, &blockFrames, &padStart,
                 &fftFloats, binHz.data(), firPointers, curvePointers, transferPointers, phasePointers, BlockFramesOf,
                 BuildBinFrequency}};
    }
};

// Returns false and leaves checked alone when the id is not among the reported boxes, so a caller
// can preset the value it doesn't expect.
bool CheckedIn(const Preference_Checks& checks, int id, bool& checked) {
    for (int i = 0; i < checks.count; ++i)
        if (checks.boxes[i].id == id) {
            checked = checks.boxes[i].checked;
            return true;
        }
    return false;
}

TEST(PreferenceControls, IdsAreUniqueAndEveryTypedFieldHasOneBox) {
    std::set<int> ids;
    std::multiset<int> hotkeys;
    int delayBoxes = 0;
    for (const Preference_Control& control : Preference_Controls) {
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(ids.insert(control.id).second) << control.id;
        if (control.kind != Preference_Control_Kind::Edit_Box) continue;
        // A negative hotkey index marks an edit box that belongs to no hotkey field; the MLS delay
        // is the one such box.
        if (control.hotkey < 0) ++delayBoxes;
        else hotkeys.insert(control.hotkey);
    }
    EXPECT_EQ(delayBoxes, 1);
    // A multiset is used so that two boxes on one field count as 2 and fail. Of the fields 0 to 13
    // only 7 has no box.
    for (int field = 0; field < 14; ++field) EXPECT_EQ(hotkeys.count(field), field == 7 ? 0u : 1u) << field;
    // The repaint's focus walk passes every edit box.
    for (int id : Preference_Focus_Walk)
        EXPECT_EQ(FindPreferenceControl(id)->kind, Preference_Control_Kind::Edit_Box) << id;
    // The walk has as many stops as there are edit boxes: 13 hotkey fields plus the delay.
    EXPECT_EQ(std::size(Preference_Focus_Walk), hotkeys.size() + 1);

    const Preference_Control* room = FindPreferenceControl(10022);
    EXPECT_STREQ(room->text, "Room EQ Phase");
    EXPECT_EQ(room->y, 580);
    EXPECT_EQ(FindPreferenceControl(10041)->y, 660);
    EXPECT_EQ(FindPreferenceControl(10052)->rowCount, 4);
}

struct Toggle_Case {
    int id;
    int32_t before, after;
    bool checked;
};

TEST(PreferenceActions, OnOffBoxesFlipByTheirOwnTest) {
    // Two tests are in use, told apart by the value 2. Autostart and WASAPI debug ask for exactly
    // 1, so 2 turns to 1, while player mode asks for non-zero, so 2 turns to 0, just as render
    // timing 5 does. The invert boxes hold a sign: 1 becomes -1, while -1 and 0 become 1, and the
    // box is checked at -1.
    const Toggle_Case cases[] = {
        {Autostart_Box, 0, 1, true},           {Autostart_Box, 1, 0, false},
        {Autostart_Box, 2, 1, true},           {Player_Mode_Box, 0, 1, true},
        {Player_Mode_Box, 2, 0, false},        {Wasapi_Debug_Box, 1, 0, false},
        {Wasapi_Debug_Box, 2, 1, true},        {Render_Timing_Box, 5, 0, false},
        {Capture_Timing_Box, 0, 1, true},      {Invert_Mls_Data_Box, 1, -1, true},
        {Invert_Mls_Data_Box, -1, 1, false},   {Invert_Mls_Reference_Box, 0, 1, false},
    };
    for (const Toggle_Case& c : cases) {
        Settings s;
        Preference_Targets t = s.Targets();
        // Picks the variable behind the box, so that it can be preset and read back through the
        // same pointer. An id not named here falls through to the reference sign, so a new box in
        // the table needs its own branch.
        int32_t* setting = c.id == Autostart_Box         ? t.autostart
                           : c.id == Player_Mode_Box     ? t.playerMode
                           : c.id == Wasapi_Debug_Box    ? t.wasapiDebugMode
                           : c.id == Render_Timing_Box   ? t.renderTiming
                           : c.id == Capture_Timing_Box  ? t.captureTiming
                           : c.id == Invert_Mls_Data_Box ? t.invertMlsData
                                                         : t.invertMlsReference;
        *setting = c.before;
        const Preference_Checks checks = ActOnPreferenceControl(t, c.id, 0, nullptr);
        // Starts with the opposite of the expected state, so a box missing from the answer fails
        // the comparison as well.
        bool checked = !c.checked;
        EXPECT_TRUE(CheckedIn(checks, c.id, checked)) << c.id;
        EXPECT_EQ(*setting, c.after) << c.id << " from " << c.before;
        EXPECT_EQ(checked, c.checked) << c.id << " from " << c.before;
        // An on/off box reports itself alone, unlike the choice boxes, which report their whole
        // group.
        EXPECT_EQ(checks.count, 1);
    }
}

TEST(PreferenceActions, AutostartClickedTwiceReturnsToZero) {
    Settings s;
    const Preference_Targets t = s.Targets();
    // The first click must store exactly 1, because the second one turns off only that value.
    ActOnPreferenceControl(t, Autostart_Box, 0, nullptr);
    ActOnPreferenceControl(t, Autostart_Box, 0, nullptr);
    EXPECT_EQ(s.autostart, 0);
}

TEST(PreferenceActions, ChoiceBoxesSetTheirValueAndCheckOnlyThemselves) {
    struct Choice_Case {
        int id;
        // A pointer to member lets one loop preset and read a different setting in each case.
        int Settings::*setting;
        int value;
        std::vector<int> group;
    };
    const Choice_Case cases[] = {
        {Inputs_1_8_Box, &Settings::inputsMode, 2, {10001, 10002, 10003, 10004}},
        {Outputs_8_Box, &Settings::outputLayout, 0, {10025, 10026, 10027}},
        {Outputs_8_Spdif_Box, &Settings::outputLayout, 2, {10025, 10026, 10027}},
        {Bass_Kzr_Output_Box, &Settings::bassMode, 3, {10056, 10057, 10058, 10059}},
        {Mls_16_Bit_Box, &Settings::sample24, 0, {10064, 10065}},
    };
    for (const Choice_Case& c : cases) {
        Settings s;
        // 9 is none of the expected values, so an action that writes nothing is noticed.
        s.*c.setting = 9;
        const Preference_Checks checks = ActOnPreferenceControl(s.Targets(), c.id, 0, nullptr);
        EXPECT_EQ(s.*c.setting, c.value) << c.id;
        // The whole group comes back, because the boxes that lose their check have to be redrawn
        // too.
        EXPECT_EQ(checks.count, static_cast<int>(c.group.size())) << c.id;
        for (int box : c.group) {
            bool checked = false;
            EXPECT_TRUE(CheckedIn(checks, box, checked)) << box;
            EXPECT_EQ(checked, box == c.id) << box;
        }
    }
}

TEST(PreferenceActions, TypedTextsKeepSevenAndNineCharacters) {
    Settings s;
    // Filling the fields leaves no terminator anywhere, so the comparisons below end correctly
    // only if the action writes its own.
    std::memset(s.hotkeys, 'x', sizeof s.hotkeys);
    const Preference_Targets t = s.Targets();
    // Eight characters are typed and seven kept; the delay further down gets ten and keeps nine.
    ActOnPreferenceControl(t, 10158, 0, "12345678");   // Tweeter 1: field 4
    ActOnPreferenceControl(t, 10043, 0, "");           // Sub 2, after the "+": field 9
    ActOnPreferenceControl(t, Mls_Output_Delay_Edit, 0, "1234567890");
    EXPECT_STREQ(s.hotkeys[4], "1234567");
    EXPECT_STREQ(s.hotkeys[9], "");
    // The neighbours of field 4 must keep their first byte, which shows that neither a wrong index
    // nor an overlong copy reached them. Field 7 has no box and stays as filled.
    EXPECT_EQ(s.hotkeys[3][0], 'x');
    EXPECT_EQ(s.hotkeys[5][0], 'x');
    EXPECT_EQ(s.hotkeys[7][0], 'x');
    EXPECT_STREQ(s.mlsDelay, "123456789");
}

TEST(PreferenceActions, ListsTakeTheFocusedRow) {
    Settings s;
    s.flags[1] = 1;
    const Preference_Targets t = s.Targets();
    // The device and queue lists store the row number as it is, so row 5 gives 5 and row 99 gives
    // 99.
    ActOnPreferenceControl(t, Capture_Device_List_Id, 5, nullptr);
    ActOnPreferenceControl(t, Render_Device_List_Id, 99, nullptr);
    ActOnPreferenceControl(t, Output_Queue_List, 3, nullptr);
    // The pen lists store row + 1 and write to the flagged pens and to the edited pen alike: row 2
    // gives thickness 3 in both.
    ActOnPreferenceControl(t, Pen_Thickness_List_Id, 2, nullptr);
    ActOnPreferenceControl(t, Pen_Type_List_Id, 1, nullptr);
    EXPECT_EQ(s.captureDevice, 5);
    EXPECT_EQ(s.renderDevice, 99);
    EXPECT_EQ(s.fifo, 3);
    EXPECT_EQ(s.pens[1].thickness, 3);
    EXPECT_EQ(s.pens[1].type, 2);
    EXPECT_EQ(s.edit.thickness, 3);
}

TEST(PreferenceActions, APenBoxSelectsOnlyItsEntry) {
    Settings s;
    // Together with entry 1 from the defaults two pens are selected beforehand, and both have to
    // lose their flag.
    s.flags[16] = 1;
    const Preference_Checks checks = ActOnPreferenceControl(s.Targets(), 10022, 0, nullptr);
    // The answer names each pen box, in entry order, so that the window can clear the old check
    // along with setting the new one.
    EXPECT_EQ(checks.count, Pen_Count);
    for (int k = 0; k < Pen_Count; ++k) {
        EXPECT_EQ(s.flags[k], k == 14 ? 1 : 0) << k;
        EXPECT_EQ(checks.boxes[k].id, Pen_Check_Box_Ids[k]);
        EXPECT_EQ(checks.boxes[k].checked, k == 14) << k;
    }
}

TEST(PreferenceActions, RepaintChecksFollowTheSettings) {
    Settings s;
    // The values 2, -1 and 7 lie outside the plain 0 and 1 and fix how the repaint reads unusual
    // settings, which may reach it without a click.
    s.autostart = 2;
    s.playerMode = 2;
    s.invertData = 0;
    s.invertReference = -1;
    s.wasapiDebug = 2;
    s.inputsMode = 3;
    // No output box stands for 7, so 10025, 10026 and 10027 must all come back unchecked.
    s.outputLayout = 7;
    s.sample24 = 0;
    // Drops the default selection, so that box 10009 belongs to an unselected pen and must not be
    // reported at all.
    s.flags[1] = 0;
    s.flags[5] = s.flags[17] = 1;
    Check_State states[Preference_Check_State_Count];
    // Only the first n states are filled in; the rest of the array holds nothing to read.
    const int n = PreferenceCheckStates(s.Targets(), states);
    std::set<int> checked, unchecked;
    for (int i = 0; i < n; ++i) (states[i].checked ? checked : unchecked).insert(states[i].id);
    // 10013 and 10040 are the boxes of pens 5 and 17, the two flags set above.
    EXPECT_EQ(checked, (std::set<int>{10048, 10050, 10024, 10004, 10056, 10064, 10013, 10040}));
    // Unselected pens are left as they are; every settings box is set one way or the other.
    EXPECT_EQ(unchecked.count(10009), 0u);
    EXPECT_EQ(unchecked, (std::set<int>{10023, 10025, 10026, 10027, 10035, 10001, 10002, 10003, 10057, 10058,
                                        10059, 10062, 10063, 10065}));
}

TEST(PreferenceActions, EndpointRowsStayInsideTheList) {
    // Rows 0 to 99 are valid and map to themselves; anything else gives -1.
    EXPECT_EQ(EndpointRowOf(0), 0);
    EXPECT_EQ(EndpointRowOf(99), 99);
    EXPECT_EQ(EndpointRowOf(100), -1);
    EXPECT_EQ(EndpointRowOf(-1), -1);
    EXPECT_EQ(NamedEndpointRows(3), 3);
    // The number of named rows is held within 0 to 100, so a larger count can't run past the last
    // row.
    EXPECT_EQ(NamedEndpointRows(250), 100);
    EXPECT_EQ(NamedEndpointRows(-4), 0);
}

class RateBlockChange : public testing::Test {
protected:
    // Gives each test fresh buffers full of the sentinel. The sampling and block-size actions
    // clear results through these pointers, so this has to come before them.
    void SetUp() override { s.AllocateResults(); }

    // FAIL leaves only this helper, at the first wrong value, which avoids thousands of messages.
    // The calling test goes on, so it is best called last.
    void ExpectResultsCleared() {
        for (int c = 0; c < Plot_Curve_Count; ++c)
            for (int i = 0; i < Curve_Floats; ++i)
                if (s.curves[c][i] != 0.0f) FAIL() << "curve " << c << " value " << i;
        for (int p = 0; p < Output_Port_Count; ++p) {
            for (int b = 0; b < Spectrum_Bins_Cleared; ++b) {
                const Complex t = s.transfer[p][b], r = s.phase[p][b];
                // The two spectra are cleared differently: the transfer to 0, the phase to a real
                // part of 1e-7 and an imaginary part of 0.
                if (t.re != 0.0f || t.im != 0.0f || r.re != 1e-7f || r.im != 0.0f)
                    FAIL() << "port " << p + 1 << " bin " << b;
            }
            // The first bin behind the cleared range must still hold the sentinel, which catches a
            // clear that runs one bin too far.
            EXPECT_EQ(s.transfer[p][Spectrum_Bins_Cleared].re, Sentinel);
            EXPECT_EQ(s.phase[p][Spectrum_Bins_Cleared].im, Sentinel);
        }
    }

    Settings s;
};

TEST_F(RateBlockChange, BlockSizeRebuildsTheAxisAndClearsResultsAndFilters) {
    s.sxSampling = 2;   // 96000 Hz
    // Starts from another block size, so the change to 1024 frames can be seen.
    s.blockFrames = 2048;
    ActOnPreferenceControl(s.Targets(), Buffer_Size_List, 1, nullptr);
    EXPECT_EQ(s.sxBufferSize, 1);
    EXPECT_EQ(s.driverBufferSize, 1);
    EXPECT_EQ(s.blockFrames, 1024);
    EXPECT_EQ(s.padStart, 2048);
    EXPECT_EQ(s.fftFloats, 4096);
    // Bin 0 gets 0.01 and not 0, so the axis never starts at zero.
    EXPECT_EQ(s.binHz[0], 0.01f);
    // The step is the rate divided by eight times the block: 96000 / 8192 = 11.71875 Hz. Bin 1000
    // is a thousand times that.
    EXPECT_EQ(s.binHz[1], 11.71875f);
    EXPECT_EQ(s.binHz[1000], 11718.75f);
    for (int p = 0; p < Output_Port_Count; ++p) {
        for (int i = 0; i < Fir_Floats_Cleared_By_Block_Size; ++i)
            if (s.fir[p][i] != 0.0f) FAIL() << "port " << p + 1 << " tap " << i;
        // Only the leading part of each filter is cleared; the first value behind it must survive.
        EXPECT_EQ(s.fir[p][Fir_Floats_Cleared_By_Block_Size], Sentinel);
    }
    ExpectResultsCleared();
}

TEST_F(RateBlockChange, SamplingLeavesTheBlockAndTheFilters) {
    s.sxBufferSize = 3;
    // Index and running block disagree on purpose. The axis has to follow the running 512 frames,
    // which gives 44100 / 4096 for bin 1.
    s.blockFrames = 512;   // what runs, whatever the index says
    ActOnPreferenceControl(s.Targets(), Sampling_List, 0, nullptr);
    EXPECT_EQ(s.sxSampling, 0);
    EXPECT_EQ(s.driverSampling, 0);
    EXPECT_EQ(s.blockFrames, 512);
    EXPECT_EQ(s.padStart, 2048);
    EXPECT_EQ(s.binHz[1], 44100.0f / 4096.0f);
    // A new sampling rate clears the results but leaves the filters alone, unlike a new block
    // size.
    EXPECT_EQ(s.fir[0][0], Sentinel);
    EXPECT_EQ(s.fir[15][1000], Sentinel);
    ExpectResultsCleared();
}

TEST_F(RateBlockChange, ARowOutsideTheBlockSizesKeepsTheBlock) {
    // Row 4 names no block size. The index is stored all the same, but the block stays at 1024
    // frames, so the axis is rebuilt with 48000 / 8192 and the results are still cleared.
    ActOnPreferenceControl(s.Targets(), Buffer_Size_List, 4, nullptr);
    EXPECT_EQ(s.sxBufferSize, 4);
    EXPECT_EQ(s.blockFrames, 1024);
    EXPECT_EQ(s.fftFloats, 4096);
    EXPECT_EQ(s.binHz[1], 48000.0f / 8192.0f);
    ExpectResultsCleared();
}

}  // namespace
