// The default fillers on the working store, called in start-up order.
#include <gtest/gtest.h>

#include "record_test_support.h"

namespace {

class StartUpDefaults : public ::testing::Test {
protected:
    // gtest calls this even when an ASSERT ends the body early, so both buffer sets are given back
    // in either case.
    void TearDown() override {
        FreeWorkBuffers1();
        FreeWorkBuffers2();
    }
    Globals_Guard guard;
};

TEST_F(StartUpDefaults, FillTheStoreRecordsInStartUpOrder) {
    ASSERT_EQ(AllocateWorkBuffers1(), 0);
    ASSERT_EQ(AllocateWorkBuffers2(), 0);
    // Set before the driver fillers run, because each of the two records must come out holding 3
    // and 6 as its saved plot indices.
    Plot_Start_Freq_Index = 3;
    Plot_Stop_Freq_Index = 6;

    EXPECT_EQ(InitDriverRecord(SX_Driver_Data), 0);
    EXPECT_EQ(InitDriverRecord(Current_Driver_Data), 0);
    EXPECT_EQ(InitDiffractionModel(), 0);
    EXPECT_EQ(InitProjectSettings(pr_file), 0);

    for (const Driver_Record* r : {SX_Driver_Data, Current_Driver_Data}) {
        EXPECT_EQ(r->dr.Sampling, pr_file->tail.SX_Sampling);   // a new driver matches the new project
        EXPECT_EQ(r->dr.Buffer_Size, pr_file->tail.SX_Buffer_Size);
        EXPECT_EQ(r->Saved_Plot_Start_Index, 3);
        EXPECT_EQ(r->Saved_Plot_Stop_Index, 6);
        EXPECT_STREQ(r->Efficiency_Text, "90.0");
    }
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 4);
    EXPECT_EQ(Baffle_Data->Baffle_Closed_Flag, Baffle_Outline_Closed);
    // One gain is read in two ways, as the plain field and through the live accessor's load(), and
    // both must give 0.5.
    EXPECT_EQ(pr_file->tail.KZR_Gain, 0.5f);
    EXPECT_EQ(Live_KZR_Gain(pr_file).load(), 0.5f);
}

}  // namespace
