// The "MLS" page run end to end on the virtual sound card: a measurement through a loop-back
// reference and a simulated driver, Save IR and reading the file back, the width boxes, a
// failed run, and the page's own controls.
#include "mls_loopback_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "measure/impulse_plot.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "player/win32/wasapi_stream.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_windows.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/screen_capture.h"
#include "support/virtual_sound_card.h"

namespace {

int LargestTap(const std::vector<double>& h) {
    int at = 0;
    for (int k = 1; k < static_cast<int>(h.size()); ++k)
        if (std::fabs(h[k]) > std::fabs(h[at])) at = k;
    return at;
}

class MlsAcquirePage : public MlsLoopbackTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartOnLoopbackCard();
        if (HasFatalFailure()) return;
        InstallFileDialogAnswerer();
        OpenMlsPage();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        MlsLoopbackTest::TearDown();
    }


    std::string Temp(const char* name) const { return Dir() + "\\" + name; }

};

TEST_F(MlsAcquirePage, RunMeasuresTheDriverThroughTheLoopBack) {
    // Where a capture's and a render's periods fall at one moment, a real card gives either first.
    const std::vector<double> h = DriverResponse();
    const int delay = Driver_Latency - Ref_Latency;
    for (const EDataFlow first : {eCapture, eRender}) {
        SCOPED_TRACE(Card_Moment_Order::First(first).Name());
        card.SetMomentOrder(first);
        PressRun("the MLS page's run through the loop-back");
        EXPECT_EQ(RecordedMessageBoxes().size(), 0u);
        EXPECT_EQ(Engine_Running.load(), 0);
        EXPECT_EQ(Mls_Run_Done, 1);
        // Everything the render played came back: the capture holds the loop-back of all 256
        // packets, which sound from its second packet on, the last one whole.
        const Capture_Comparison heard =
            CompareCapture(Mls_Capture_Buffer, Mls_Playback_Buffer, 1, LoopbackRoutes(), 256 * Measurement_Packet_Frames,
                           330 * Measurement_Packet_Frames, Measurement_Packet_Frames, Summed_Taps_Tolerance);
        EXPECT_EQ(heard.mismatches, 0) << "capture frames that differ from the loop-back, the first " << heard.first;

        // The reference is one pulse, aligned to index 60.
        const float peak = Ref_Impulse[60];
        ASSERT_GT(std::fabs(peak), 100.0f);
        for (int i = 0; i < 4000; ++i) {
            if (i == 60) continue;
            ASSERT_LT(std::fabs(Ref_Impulse[i]), 0.0005f * std::fabs(peak)) << "reference impulse at " << i;
        }
        // The driver, its extra delay kept, is the simulated one times the reference peak.
        double worst = 0.0;
        for (int k = -50; k < 1000; ++k) {
            const double expected = k >= 0 && k < static_cast<int>(h.size()) ? h[k] * peak : 0.0;
            worst = std::max(worst, std::fabs(Meas_Impulse[60 + delay + k] - expected));
        }
        EXPECT_LT(worst, 0.0005 * std::fabs(peak)) << "the largest driver error";
        std::printf("%s: reference peak %.1f, largest driver error %.4f (%.5f %% of the peak)\n",
                    Card_Moment_Order::First(first).Name().c_str(), peak, worst, 100.0 * worst / std::fabs(peak));
        char delta[32];
        std::snprintf(delta, sizeof delta, "Delta %d  ", delay + LargestTap(h));
        EXPECT_NE(WindowText(Mls_Spl_Window).find(delta), std::string::npos)
            << "the delay in the SPL window's title: " << WindowText(Mls_Spl_Window);
        EXPECT_EQ(Mls_Curve_Buffers[20][2000], 1.0f) << "display curves shown";
        if (HasFailure()) return;
    }

    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
        Impulse_Marker_Bin = 60;
        RefreshImpulseDisplay();
        UpdateWindow(Mls_Impulse_Window);
        PumpMessages();
        GdiFlush();
        Sleep(500);
        WriteScreenshot(Frame_Window, (std::string(dir) + "/mls_run.bmp").c_str());
    }

    // Save IR, then the same file read back gives both channels bit for bit.
    const std::vector<float> ref(Ref_Impulse, Ref_Impulse + 300000), meas(Meas_Impulse, Meas_Impulse + 300000);
    const std::string path = Temp("meas_48k.res");
    QueueFileDialogPath(path.c_str());
    Press(IDC_MLS_SAVE_IR);
    EXPECT_EQ(FileSize(path.c_str()), 2108007);
    const std::vector<File_Dialog_Request> asked = RecordedFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, File_Dialog_Kind::Save);
    EXPECT_EQ(asked[0].structSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(asked[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
    EXPECT_EQ(asked[0].initialName, "_48k");   // no earlier name: the suffix alone

    Press(IDC_MLS_USE_SAVED);
    EXPECT_EQ(Use_Saved_Buffer, 1);
    QueueFileDialogPath(path.c_str());
    PressRun("the MLS page's run on the saved file");
    EXPECT_EQ(RecordedMessageBoxes().size(), 0u);
    EXPECT_EQ(std::memcmp(ref.data(), Ref_Impulse, ref.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(meas.data(), Meas_Impulse, meas.size() * sizeof(float)), 0);

    // The other width refuses the file with its box.
    Sample_24Bit_Flag = 0;
    QueueFileDialogPath(path.c_str());
    PressRun("the MLS page's run on a saved file of the other width");
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "MLS  Is Set To 16bit");
}

// The render never starts: the capture waits its 2000 ms of card time for it, and nothing is
// measured.
TEST_F(MlsAcquirePage, FailedRunIsNoMeasurement) {
    card.InjectFault(Card_Call::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT, eRender);
    Ref_Peak_Index = Meas_Peak_Index = 7;
    PressRun("Run MLS with a render that cannot start");
    EXPECT_EQ(card.LastThreadMs(MlsCaptureThread), 2000.0) << "ms the capture waited";
    // The render thread set the title before it ended, and the run waited for that end.
    EXPECT_EQ(WindowText(Frame_Window), "RENDERING ERROR - RESTART");
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "The measurement did not complete: nothing was measured.");
    EXPECT_EQ(Ref_Peak_Index, 0);
    EXPECT_EQ(Meas_Peak_Index, 0);
    EXPECT_EQ(Ref_Impulse[60], 0.0f);
    EXPECT_EQ(Engine_Running.load(), 0);
    EXPECT_EQ(Render_Running.load(), 0);
}

TEST_F(MlsAcquirePage, RunDuringPlaybackOnlyClearsTheSpectra) {
    Mls_Spectrum_Re[10] = 3.0f;
    Mls_Spectrum_Im[10] = 4.0f;
    Ref_Impulse[60] = 5.0f;
    Mls_Run_Done = 0;
    Engine_Running = 1;
    Press(IDC_MLS_RUN);
    EXPECT_EQ(Mls_Spectrum_Re[10], 0.0f);
    EXPECT_EQ(Mls_Spectrum_Im[10], 0.0f);
    EXPECT_EQ(Ref_Impulse[60], 5.0f);
    EXPECT_EQ(Mls_Run_Done, 0);
    EXPECT_EQ(card.RenderedStreams().size(), 0u);
    Engine_Running = 0;
}

TEST_F(MlsAcquirePage, WidthAndTimeEditsEchoEachOtherOnce) {
    SetDlgItemTextA(page, IDC_MLS_WINDOW_WIDTH, "30000");
    EXPECT_STREQ(Mls_Window_Time_Text, "625.000");
    EXPECT_STREQ(Mls_Window_Width_Text, "30000.0");
    EXPECT_EQ(ControlText(page, IDC_MLS_WINDOW_TIME), "625.000");
    SetDlgItemTextA(page, IDC_MLS_WINDOW_WIDTH, "48000");
    EXPECT_STREQ(Mls_Window_Time_Text, "1000.00");
    SetDlgItemTextA(page, IDC_MLS_WINDOW_TIME, "12");
    EXPECT_STREQ(Mls_Window_Width_Text, "576.0");
    EXPECT_EQ(ControlText(page, IDC_MLS_WINDOW_WIDTH), "576.0");

    // The output level follows the scroll bar, held to 0..100.
    HWND level = GetDlgItem(page, IDC_MLS_LEVEL);
    Mls_Output_Level = 95;
    SetScrollPos(level, SB_CTL, 95, FALSE);
    SendMessageA(page, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(level));
    EXPECT_EQ(Mls_Output_Level, 100);
    EXPECT_EQ(ControlText(page, IDC_MLS_OUTPUT_TEXT), "Output = 100%");
    SendMessageA(page, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 42), reinterpret_cast<LPARAM>(level));
    EXPECT_EQ(Mls_Output_Level, 42);
    SendMessageA(page, WM_HSCROLL, SB_LEFT, reinterpret_cast<LPARAM>(level));
    EXPECT_EQ(Mls_Output_Level, 0);

    // A sampling rate chosen while the card is busy is not taken.
    Engine_Running = 1;
    SendDlgItemMessageA(page, IDC_MLS_RATE, CB_SETCURSEL, 2, 0);
    Press(IDC_MLS_RATE);
    EXPECT_EQ(Mls_Rate_Index, 1);
    Engine_Running = 0;
    Press(IDC_MLS_RATE);
    EXPECT_EQ(Mls_Rate_Index, 2);
}

TEST_F(MlsAcquirePage, PenColoursOpensTheWindowOnceAndThenRaisesIt) {
    ASSERT_EQ(Pen_Colour_Window, nullptr);   // the measurement closed it when it opened
    Press(IDC_MLS_PEN_COLOURS);
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(pens, nullptr);
    Press(IDC_MLS_PEN_COLOURS);
    EXPECT_EQ(Pen_Colour_Window, pens);
}

TEST_F(MlsAcquirePage, DamagedIndicesTakeTheirDefaultsWhenThePageOpens) {
    SendMessageA(Mls_Control_Dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    Spl_Smoothing_Index = 17;
    Complex_Smoothing_Index = -3;
    Mls_Window_Type = 10;
    Impulse_Zoom = 7;
    Mls_Length_Index = 99;
    Command(IDM_DIGITAL_MLS);
    PumpMessages();
    EXPECT_EQ(Spl_Smoothing_Index, 2);
    EXPECT_EQ(Spl_Smoothing_Passes, 4);
    EXPECT_EQ(Complex_Smoothing_Index, 1);
    EXPECT_EQ(Mls_Window_Type, 1);
    EXPECT_EQ(Impulse_Zoom, 0);
    EXPECT_EQ(Mls_Length_Index, 5);
    EXPECT_EQ(Mls_Order, 18);
    EXPECT_EQ(SendDlgItemMessageA(Mls_Control_Page, IDC_MLS_WINDOW_TYPE, CB_GETCURSEL, 0, 0), 1);
    EXPECT_NE(Mls_Capture_Buffer, nullptr);
    EXPECT_NE(Mls_Saved_Buffer, nullptr);
}

}  // namespace
