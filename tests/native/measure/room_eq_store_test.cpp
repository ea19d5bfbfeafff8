// The room equaliser on the working store: which element slot the recalculation reads and
// "Done" writes, and what an unusable slot or axis leaves alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "measure/room_eq_compute.h"
#include "measure/room_eq_store.h"
#include "network/axes.h"
#include "store/store.h"

namespace {

// Runs the room-equaliser recalculation, its store step and its minimum-phase functions against
// the global work tables, and checks what they write or leave alone. Setup saves the globals,
// clears both element tables and makes slot 2 a room EQ for 40 to 200 Hz on a 512-frame axis. The
// tests then call the functions in order, since storing relies on the results of an earlier
// recalculation. Teardown puts the saved globals back before it frees the buffers.
struct RoomEqStore : testing::Test {
    int element = 0, frames = 0, bufferSize = 0;
    // Member initialisers run before SetUp, so this copies the axis before BuildBinFrequency
    // overwrites it; TearDown writes it back.
    std::vector<float> axis = std::vector<float>(Bin_Frequency, Bin_Frequency + Bin_Axis_Size);
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        ASSERT_EQ(AllocateWorkBuffers2(), 0);
        element = Current_Element, frames = Block_Frames, bufferSize = SX_Buffer_Size;
        std::memset(Work_Element_Table, 0, sizeof Work_Element_Table);
        std::memset(Work_Element_Layout, 0, sizeof Work_Element_Layout);
        Block_Frames = 512;
        SX_Buffer_Size = 0;
        BuildBinFrequency(Bin_Frequency, 1, 512);
        Current_Element = 2;
        Work_Element_Layout[2][Layout_Kind] = Kind_Room_Eq;
        float* row = Work_Element_Table[2];
        row[Param_F1] = 40.0f;
        row[Param_F2] = 200.0f;
        row[Param_Eq_Driver] = 16.0f;
    }
    void TearDown() override {
        Current_Element = element, Block_Frames = frames, SX_Buffer_Size = bufferSize;
        std::copy(axis.begin(), axis.end(), Bin_Frequency);
        FreeWorkBuffers2();
        FreeWorkBuffers1();
    }
    // The value 1 + 0i marks the scratch, so a bin given any other value shows up in
    // ScratchUntouched.
    static void FillScratch() { std::fill(Complex_Scratch, Complex_Scratch + Transfer_Bins, Complex{1.0f, 0.0f}); }
    static bool ScratchUntouched() {
        return std::all_of(Complex_Scratch, Complex_Scratch + Transfer_Bins,
                           [](Complex c) { return c.re == 1.0f && c.im == 0.0f; });
    }
};

TEST_F(RoomEqStore, DoneWritesTheCurrentSlotFromTheLastRecalculation) {
    Room_Eq_Buffers[Room_Eq_Level][Room_Eq_Data_Field] = 1.0f;
    std::fill_n(Room_Eq_Buffers[Room_Eq_Level], Bin_Axis_Size, 6.0f);   // 6 dB above the threshold
    RecalculateRoomEqResults(70);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // Bins lie 48000 / 4096 = 11.72 Hz apart, so the band holds bin 4 (46.9 Hz) to bin 17
        // (199.2 Hz).
        const bool inBand = Bin_Frequency[k] > 40.0f && Bin_Frequency[k] <= 200.0f;
        ASSERT_NEAR(Room_Eq_Buffers[Room_Eq_Eq_Level][k], inBand ? -6.0f : 0.0f, 1e-4) << k;
    }
    const Complex before = Element_Correction[1][7];
    Work_Element_Table[2][Param_Eq_Amplitude_Only] = 1.0f;
    Work_Element_Table[2][Param_F2] = 100.0f;   // after the recalculation: Done does not recalculate
    StoreRoomEqCorrection();
    for (int k = 0; k < Element_Bins; ++k) {
        // The upper edge is still 200 Hz although Param_F2 is now 100: bins 9 to 17 would be 1.0
        // if storing had recalculated.
        const bool inBand = Bin_Frequency[k] > 40.0f && Bin_Frequency[k] <= 200.0f;
        ASSERT_NEAR(Element_Correction[2][k].re, inBand ? std::pow(10.0, -0.3) : 1.0, 1e-5) << k;
        ASSERT_EQ(Element_Correction[2][k].im, 0.0f) << k;
    }
    EXPECT_EQ(Element_Correction[1][7].re, before.re);
}

TEST_F(RoomEqStore, UnusableSlotOrAxisLeavesEverythingAlone) {
    FillScratch();
    Current_Element = 32;
    RecalculateRoomEqResults(80);
    EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Average_Level][Curve_Visible_Field], 0.0f);
    // A refused slot or axis returns 0, while the empty band further down (250 Hz to 200 Hz)
    // returns 1; none of them may touch the scratch.
    EXPECT_EQ(ComputeEqMinimumPhase(-1), 0);
    EXPECT_EQ(ComputeMeasuredMinimumPhase(40), 0);
    Block_Frames = 8192;
    EXPECT_EQ(ComputeMeasuredMinimumPhase(2), 0);
    EXPECT_EQ(ComputeEqMinimumPhase(2), 0);
    Block_Frames = 512;
    Work_Element_Table[2][Param_F1] = 250.0f;
    EXPECT_EQ(ComputeEqMinimumPhase(2), 1);
    EXPECT_TRUE(ScratchUntouched());
    std::fill_n(Bin_Frequency, Bin_Axis_Size, 0.0f);   // an axis never built
    EXPECT_EQ(ComputeMeasuredMinimumPhase(2), 0);
    EXPECT_TRUE(ScratchUntouched());
}

}  // namespace
