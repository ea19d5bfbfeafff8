// Computing one channel from its record, and what a failed solve leaves for Play.
#include <gtest/gtest.h>

#include <algorithm>

#include "driverdata/project_record.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "network/check.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "network/pane_store.h"
#include "network/templates.h"
#include "platform/message_box.h"
#include "shell/preferences.h"
#include "store/store.h"

namespace {

// Compiles channels of a default stereo system and checks the port spectra, the return code and
// the message boxes that result. Setup builds the system and its bin axis, and a recorder takes
// the place of the message box so that the tests can count and read the messages. A successful
// compile fills the channel's ports, a failed solve silences them, and a refused check leaves
// earlier output standing, so several tests compile a channel first to have something to lose.
class Channel_Compile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers1(), 0);
        InstallMessageBoxRecorder(Sx_Id_Ok);
        BuildDefaultStereoSystem();
        // Sampling and block size are set before the axis is rebuilt from them; bins then lie
        // 48000 / 8192 = 5.86 Hz apart, so bin 100 is about 586 Hz.
        pr_file->tail.SX_Sampling = 1;
        pr_file->tail.SPL_Only_EQ = 0;
        Block_Frames = 1024;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        Output_Layout = 0;
        std::fill_n(Plot_Control_Flags, Plot_Control_Count, 0);
    }
    void TearDown() override {
        SetMessageBoxFunction(nullptr);
        FreeWorkBuffers1();
    }
    // Ports count from 1 and rows from 0. A silent port has a zero transfer but a phase reference
    // of 1e-7, so a buffer cleared to plain zeros does not pass.
    static bool PortSilent(int port) {
        for (int b = 0; b < Element_Bins; ++b) {
            const Complex t = Output_Transfer_Spectra[port - 1][b], p = Output_Phase_Reference[port - 1][b];
            if (t.re != 0.0f || t.im != 0.0f || p.re != 0.0000001f || p.im != 0.0f) return false;
        }
        return true;
    }
};

TEST_F(Channel_Compile, SolvesTheChannelIntoItsPorts) {
    Current_Pane = 0;
    EXPECT_EQ(CompileChannel(1), 0);
    EXPECT_EQ(Current_Pane, 1);
    EXPECT_EQ(Work_Network_Channel, 1);
    EXPECT_NE(Output_Transfer_Spectra[0][100].re, 0.0f);
    EXPECT_NE(Output_Transfer_Spectra[1][100].re, 0.0f);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Channel_Compile, AFailedSolveSilencesTheChannelsPortsAndSaysSo) {
    ASSERT_EQ(CompileChannel(1), 0);
    ASSERT_EQ(CompileChannel(3), 0);
    Block_Frames = 0;   // the solver refuses without a word
    EXPECT_EQ(CompileChannel(1), Compile_Solve_Failed);
    EXPECT_TRUE(PortSilent(1));
    EXPECT_TRUE(PortSilent(2));
    EXPECT_NE(Output_Transfer_Spectra[4][100].re, 0.0f);   // channel 3's outputs stay
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Please reconnect network differently 0");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
}

TEST_F(Channel_Compile, ARefusedCheckReturnsItsCodeAndSolvesNothing) {
    ASSERT_EQ(CompileChannel(1), 0);
    const Complex before = Output_Transfer_Spectra[0][100];
    EXPECT_EQ(CompileChannel(2), Check_Not_A_System);   // the centre pane is empty
    EXPECT_EQ(Output_Transfer_Spectra[0][100].re, before.re);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
}

TEST_F(Channel_Compile, ClearPlotsClearsEveryCurveFieldAndSilencesEveryPort) {
    ASSERT_EQ(CompileChannel(1), 0);
    // Gives one curve a nonzero field, so the sweep below cannot pass on curves that were zero all
    // along.
    Plot_Curves[129][Curve_Visible_Field] = 1.0f;
    ClearPlotsAndSpectra();
    for (int curve = 0; curve < Plot_Curve_Count; ++curve)
        ASSERT_TRUE(std::all_of(Plot_Curves[curve], Plot_Curves[curve] + Curve_Floats, [](float v) { return v == 0.0f; }))
            << curve;
    for (int port = 1; port <= Output_Port_Count; ++port) EXPECT_TRUE(PortSilent(port)) << port;
}

}  // namespace
