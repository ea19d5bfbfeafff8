// The Hilbert-Bode transforms on the working store: the progress label of the linear run,
// the input-power refusal, and the element model in Complex_Scratch.
#include "frame_fixture.h"

#include <cmath>
#include <cstring>

#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_commands.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/network.h"

namespace {

// Brings the frame up and sets the block size and frequency grids on which the bin numbers in
// these tests rest.
class HbtCommandsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        ClearRecordedMessageBoxes();
        // Set before the two rebuilds, so that they work with 512 frames.
        Block_Frames = 512;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        ASSERT_EQ(BuildPlotGrids(), 0);
    }
};

// The field needs at least 11 bytes. All are zeroed and at most 10 characters copied, so a longer
// text is cut but still terminated.
void SetText(char* field, const char* text) {
    std::memset(field, 0, 11);
    std::strncpy(field, text, 10);
}

}  // namespace

TEST_F(HbtCommandsTest, LinearRunShowsItsProgressInLabel150) {
    HWND dialog = CreateWindowExA(0, "STATIC", "HBT", WS_POPUP, 0, 0, 300, 100, Frame_Window, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    // For a child window the menu argument carries the control id, here the 150 under which the
    // run finds its label.
    HWND label = CreateWindowExA(0, "STATIC", "HBT Run:", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, dialog,
                                 reinterpret_cast<HMENU>(150), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(label, nullptr);
    // Cleared first, so the 1 checked below must come from this run.
    Current_Driver_Data->dr.Hbt_Done = 0;
    EXPECT_EQ(ComputeLinearFrequencyHbt(dialog), 0);
    // The label counts from 0, so its last text shows 16383.
    EXPECT_EQ(WindowText(label), "Run: 16383 of 16384");
    EXPECT_EQ(Current_Driver_Data->dr.Hbt_Done, 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // The default driver is flat at 90 dB with falling tails: magnitude 1 in band.
    const int bin = 1000 * 16384 / 96000;   // about 1 kHz at 48 kHz and 512 frames
    // The integer division gives bin 170, which is 170 * 96000 / 16384 = 996 Hz. The magnitude is
    // taken from both parts, so the phase does not matter.
    EXPECT_NEAR(std::hypot(Current_Driver_Data->Lin_Hbt_Re[bin], Current_Driver_Data->Lin_Hbt_Im[bin]), 1.0, 1e-4);
    DestroyWindow(dialog);
}

TEST_F(HbtCommandsTest, InputPowerErrorStopsBothRuns) {
    SetText(Current_Driver_Data->Pin_Text, "abc");
    // Markers: if 42 is still there afterwards, the refused run stopped before it wrote its
    // results.
    Current_Driver_Data->Log_Hbt_Re[5] = 42.0f;
    Current_Driver_Data->Lin_Hbt_Re[5] = 42.0f;
    EXPECT_EQ(ComputeLogFrequencyHbt(), 1);
    EXPECT_EQ(ComputeLinearFrequencyHbt(nullptr), 1);
    // One box from each run.
    ASSERT_EQ(RecordedMessageBoxes().size(), 2u);
    for (const auto& box : RecordedMessageBoxes()) {
        EXPECT_EQ(box.text, "Input Power Error");
        EXPECT_EQ(box.caption, "SX MEssage");
    }
    EXPECT_EQ(Current_Driver_Data->Log_Hbt_Re[5], 42.0f);
    EXPECT_EQ(Current_Driver_Data->Lin_Hbt_Re[5], 42.0f);

    SetText(Current_Driver_Data->Pin_Text, "1.0");
    EXPECT_EQ(ComputeLogFrequencyHbt(), 0);
    // About 300 Hz: magnitude 1 at 90 dB, the phase lags for the low-pass tail from 2,650 Hz.
    EXPECT_NEAR(std::hypot(Current_Driver_Data->Log_Hbt_Re[1500], Current_Driver_Data->Log_Hbt_Im[1500]), 1.0, 1e-4);
    EXPECT_LT(Current_Driver_Data->Log_Hbt_Im[1500], 0.0f);
}

// With a flat response of 2 and a scratch filled with 1, every bin the call handles must read 2
// and every bin it leaves must still read 1.
TEST_F(HbtCommandsTest, ElementModelFillsScratchUpTo16Blocks) {
    const int slot = 3;
    for (int i = 0; i < Element_Bins; ++i) {
        Element_Driver_Response[slot].re[i] = 2.0f;
        Element_Driver_Response[slot].im[i] = 0.0f;
    }
    Work_Element_Table[slot][Param_F1] = 100.0f;
    Work_Element_Table[slot][Param_F2] = 8000.0f;
    for (int i = 0; i < Element_Bins; ++i) Complex_Scratch[i] = Complex{1.0f, 0.0f};
    EXPECT_EQ(ComputeHbtResponse(slot), 0);
    // 16 * 512 = 8,192 bins are filled. ASSERT stops at the first wrong one instead of reporting
    // thousands.
    for (int i = 0; i < 16 * 512; ++i) {
        ASSERT_NEAR(Complex_Scratch[i].re, 2.0f, 1e-5) << i;
        ASSERT_NEAR(Complex_Scratch[i].im, 0.0f, 1e-5) << i;
    }
    // Compared exactly, since these bins must not be written at all.
    for (int i = 16 * 512; i < Element_Bins; ++i) {
        ASSERT_EQ(Complex_Scratch[i].re, 1.0f) << i;
        ASSERT_EQ(Complex_Scratch[i].im, 0.0f) << i;
    }
    // Slots -1 and 32 lie just outside the valid range: the call returns 0 and leaves this marker
    // alone.
    Complex_Scratch[0] = Complex{9.0f, 9.0f};
    EXPECT_EQ(ComputeHbtResponse(-1), 0);
    EXPECT_EQ(ComputeHbtResponse(32), 0);
    EXPECT_EQ(Complex_Scratch[0].re, 9.0f);
}
