// "Optimize / Export Impulse Response" run from the frame's menu as the user meets it: the
// command opens both impulse-response windows and the modal dialog, which the test drives from
// a timer that fires inside the dialog's own message loop.
#include "frame_fixture.h"
#include "message_box_shots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/win32/ir_export_dialog.h"
#include "engine/ir_file.h"
#include "engine/ir_plot.h"
#include "engine/win32/ir_windows.h"
#include "engine/kernel_builder.h"
#include "network/axes.h"
#include "network/check.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "network/solver.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/screen_capture.h"
#include "support/solved_channel.h"

namespace {

// Drives the modal impulse-response dialog from within its own message loop, then checks the
// windows, settings, curve records and files it leaves. RunDialog stores a test's steps in
// g_steps, starts a thread timer and posts the menu command. While PumpMessages is inside the
// dialog's loop, that loop dispatches the timer to RunStepsInDialog, which runs the steps and
// closes the dialog. g_ran reports that the steps ran, because a dialog that never appeared would
// otherwise skip their checks silently. The settings are globals, so SetUp puts many of them back
// and some tests restore others at their end.
std::function<void(HWND)> g_steps;
bool g_ran;

// Runs the test's steps on the dialog once it is up, then closes it with Done.
// Tries again on the next tick until the dialog is there and shown (its buttons press only then).
void CALLBACK RunStepsInDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    // #32770 is the window class of standard Windows dialogs. The title has to match exactly, so a
    // changed title would keep the steps from running.
    const HWND dialog = FindWindowA("#32770", "Optimize / Export Impulse Response");
    if (!dialog || !IsWindowVisible(dialog)) return;
    // The timer is stopped before the steps run, because a message loop entered by a step could
    // deliver another tick and run them all again.
    KillTimer(nullptr, timer);
    g_steps(dialog);
    // A failed ASSERT in the steps returns only from their lambda, so this line and the closing
    // press below still run and the modal loop still ends.
    g_ran = true;
    PressButton(dialog, IDCANCEL);
}

// LB_SETCURSEL sends the parent no notification, so the double click is sent by hand with the
// list's id in the low word and the code in the high word. The selection comes first because the
// message carries no index.
void DoubleClick(HWND dialog, int id, int index) {
    SendDlgItemMessageA(dialog, id, LB_SETCURSEL, index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The dialog and the SPL window after a sweep, for a look, when SORVANTI_SCREENSHOT_DIR names a folder.
void ScreenshotsIfAsked(HWND dialog) {
    const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR");
    if (!dir) return;
    WriteScreenshot(dialog, (std::string(dir) + "\\ir_export_dialog.bmp").c_str());
    if (Ir_Spl_Window) WriteScreenshot(Ir_Spl_Window, (std::string(dir) + "\\ir_spl_sweep.bmp").c_str());
}

// Binary mode keeps CR LF pairs as they are, which the byte-for-byte comparisons need. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Fixture with a started frame, a solved Front Left channel and file dialogs answered from a
// queue. The dialog's globals outlive a test, so the ones set here start from the same values each
// time.
class IrExportTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        // Boxes recorded during the start would otherwise count in the tests that expect an exact
        // number of them.
        ClearRecordedMessageBoxes();
        InstallFileDialogAnswerer();
        Ir_Output = Ir_Second_Output = Ir_Opt_Index = Ir_Shown_Candidate = Ir_Export_Format = 0;
        Ir_Hide_Phase_Index = 0;
        Ir_Window_Type = 6;
        Ir_Opt_Method = 0;
        // The designs are computed from solver results, so a channel is solved before any test
        // opens the dialog.
        ASSERT_TRUE(SolveFrontLeftChannel());
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }

    // Menu command 502 with `steps` run inside the dialog.
    static void RunDialog(std::function<void(HWND)> steps) {
        // Both globals are set before the timer starts, so a tick cannot meet the steps or the
        // flag of an earlier run.
        g_steps = std::move(steps);
        g_ran = false;
        // A timer without a window calls its procedure from whichever loop dispatches messages on
        // this thread, so it also fires inside the modal dialog. It has to start before the
        // command, since control does not come back until the dialog closes.
        SetTimer(nullptr, 0, 50, RunStepsInDialog);
        // The command is posted, so PumpMessages dispatches it and stays inside that dispatch
        // until the timer callback presses Done.
        PostMessageA(Frame_Window, WM_COMMAND, IDM_EXPORT_IMPULSE, 0);
        PumpMessages();
        EXPECT_TRUE(g_ran);
    }

    // Gives every curve record a known level and visible field before the dialog opens. With 5 and
    // 0, a later check can tell a record that was written from one that was left alone.
    static void MarkCurves(float value, float visible) {
        for (int curve = 0; curve < Ir_Curve_Count; ++curve) {
            for (int i = 0; i < Log_Grid_Points; ++i) Ir_Curve_Store[curve][i] = value;
            Ir_Curve_Store[curve][Ir_Curve_Visible_Field] = visible;
        }
    }
};

TEST_F(IrExportTest, TheCommandOpensBothWindowsAndTheDialogAndDoneClosesThem) {
    pr_file->tail.SPL_Only_EQ = 1;
    // Read before the dialog opens; it picks the expected time scale below.
    const int bufferSize = SX_Buffer_Size;
    RunDialog([&](HWND dialog) {
        EXPECT_NE(Ir_Window, nullptr);
        EXPECT_NE(Ir_Spl_Window, nullptr);
        EXPECT_EQ(Hotkeys_Suspended, 1);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), Frame_Window);
        EXPECT_EQ(EntryTexts(dialog, IDC_IR_FORMAT_LIST),
                  (std::vector<std::string>{"Raw Impulse Response (SX format)", "miniDSP ASCII Format (CSV)",
                                            "WAV 24bit Mono", "WAV 24bit Stereo, Same Data",
                                            "WAV 24bit Stereo, Different Data"}));
        EXPECT_EQ(EntryTexts(dialog, IDC_IR_HIDE_PHASE_LIST).front(), "NONE");
        EXPECT_EQ(EntryTexts(dialog, IDC_IR_OUTPUT_LIST).back(), "Output Port 16");
        EXPECT_EQ(EntryTexts(dialog, IDC_IR_WINDOW_LIST)[6], "Hanning");
        EXPECT_EQ(SelectedEntry(dialog, IDC_IR_WINDOW_LIST), 6);
        const auto candidates = EntryTexts(dialog, IDC_IR_CANDIDATE_LIST);
        // The entries run in steps of 16: entry 48 is 256 + 48 * 16 = 1024.
        ASSERT_EQ(candidates.size(), 49u);
        EXPECT_EQ(candidates[0], "Opt = 256");
        EXPECT_EQ(candidates[48], "Opt = 1024");
        EXPECT_EQ(EntryTexts(dialog, IDC_IR_SUMMARY_LIST).size(), 16u);
        EXPECT_TRUE(IsChecked(dialog, IDC_IR_METHOD_1));
        EXPECT_FALSE(IsChecked(dialog, IDC_IR_METHOD_2));
        const int presets[4] = {2060, 4110, 8220, 16500};
        // The buffer size is an index from 0 to 3 here, so a size of 1 expects a time scale of
        // 4110.
        EXPECT_EQ(Ir_Time_Scale, presets[bufferSize]);
        EXPECT_EQ(ControlText(dialog, IDC_IR_TIME_TEXT), "IR Time Scale = " + std::to_string(Ir_Time_Scale));
        EXPECT_EQ(ControlText(dialog, IDC_IR_GAIN_TEXT), "IR Mag. Gain = " + std::to_string(Ir_Magnitude_Gain));
        // The opening designed output 1 into its table.
        float peak = 0.0f;
        // Tap n stands at float 2n, so the scan takes every second float of the table.
        for (int n = 0; n < 8 * Block_Frames; ++n) peak = std::max(peak, std::fabs(Output_Fir_Table[0][2 * n]));
        EXPECT_GT(peak, 0.01f);
        // The gain bar steps by one and clamps.
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_PAGELEFT, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_IR_GAIN_SCROLL)));
        EXPECT_EQ(Ir_Magnitude_Gain, 1);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_IR_GAIN_SCROLL)));
        EXPECT_EQ(Ir_Magnitude_Gain, 2);
        EXPECT_EQ(ControlText(dialog, IDC_IR_GAIN_TEXT), "IR Mag. Gain = 2");
    });
    EXPECT_EQ(Ir_Window, nullptr);
    EXPECT_EQ(Ir_Spl_Window, nullptr);
    EXPECT_EQ(Hotkeys_Suspended, 0);
    // This test leaves the gain at 2 and SetUp does not reset it, so it is put back for later
    // tests.
    Ir_Magnitude_Gain = 6;
}

TEST_F(IrExportTest, SweepsMakeTheirCandidatesVisible) {
    struct Case { int splOnly; int candidates; };
    // With SPL_Only_EQ set the sweep covers all 49 candidates; without it only candidate 0 is
    // designed and shown.
    for (const Case c : {Case{1, 49}, Case{0, 1}}) {
        pr_file->tail.SPL_Only_EQ = c.splOnly;
        MarkCurves(5.0f, 0.0f);
        RunDialog([&](HWND dialog) {
            CheckDlgButton(dialog, IDC_IR_LOG_SCALE, BST_CHECKED);
            // CheckDlgButton does not notify the dialog, so the global is set as well. The sweep
            // has to clear both.
            Ir_Log_Scale = 1;
            PressButton(dialog, IDC_IR_OPTIMIZE);
            EXPECT_EQ(Ir_Log_Scale, 0);
            EXPECT_FALSE(IsChecked(dialog, IDC_IR_LOG_SCALE));
            if (c.splOnly) ScreenshotsIfAsked(dialog);
        });
        for (int curve = 0; curve < 49; ++curve) {
            const float* record = Ir_Curve_Store[curve];
            const bool swept = curve < c.candidates;
            EXPECT_EQ(record[Ir_Curve_Visible_Field], swept ? 1.0f : 0.0f) << curve;
            if (!swept) continue;
            // Colours start at pen 1 and repeat after 18 curves: curve 17 takes pen 18 and curve
            // 18 takes pen 1 again.
            const Pen_Entry& pen = Curve_Pens[1 + curve % 18];
            EXPECT_EQ(record[Ir_Curve_Red_Field], float(pen.red)) << curve;
            EXPECT_EQ(record[Ir_Curve_Red_Field + 2], float(pen.blue)) << curve;
            // The width comes from pen 1 for every curve, although the colour changes with the
            // curve.
            EXPECT_EQ(record[Ir_Curve_Width_Field], float(Curve_Pens[1].thickness));
            // The mid band of the tweeter's filter: a level well above the floor.
            EXPECT_GT(record[2000], -60.0f) << curve;
        }
        EXPECT_EQ(Ir_Curve_Store[49][0], 0.0f);   // curves 49..98 cleared to 0 by the sweep
        // The mark of 5 in record 136 survives, so the sweep must not clear the whole store.
        EXPECT_EQ(Ir_Curve_Store[136][0], 5.0f);
    }
}

TEST_F(IrExportTest, DoubleClickingACandidateStoresItForTheOutput) {
    pr_file->tail.SPL_Only_EQ = 1;
    RunDialog([&](HWND dialog) {
        SelectEntry(dialog, IDC_IR_OUTPUT_LIST, 2);
        SelectEntry(dialog, IDC_IR_WINDOW_LIST, 7);
        EXPECT_EQ(Ir_Output, 2);
        EXPECT_EQ(Ir_Window_Type, 7);
        DoubleClick(dialog, IDC_IR_CANDIDATE_LIST, 5);
        EXPECT_EQ(Ir_Opt_Index, 5);
        EXPECT_EQ(Ir_Shown_Candidate, 5);
        // Candidate 5 is 256 + 5 * 16 = 336.
        EXPECT_EQ(Ir_Opt_Start, 336);
        EXPECT_EQ(pr_file->tail.Output_Windows[2].Output_Window_Length, 336);
        EXPECT_EQ(pr_file->tail.Output_Windows[2].Output_Window_Type, 7);
        const auto summary = EntryTexts(dialog, IDC_IR_SUMMARY_LIST);
        ASSERT_EQ(summary.size(), 16u);
        // The text counts from one where the indexes count from zero: output 2 reads Out3 and
        // method 0 reads Met1.
        EXPECT_EQ(summary[2], "Out3, Met1, 336,  Nuttall");

        // The summary design of output 1 and its curve.
        DoubleClick(dialog, IDC_IR_SUMMARY_LIST, 0);
        EXPECT_EQ(Ir_Summary_Output, 0);
        // The summary curve has record 99, just past the records 0 to 98 that a sweep writes or
        // clears.
        EXPECT_EQ(Ir_Curve_Store[99][Ir_Curve_Visible_Field], 1.0f);
        EXPECT_EQ(Ir_Curve_Store[99][Ir_Curve_Red_Field], float(Curve_Pens[8].red));
        EXPECT_GT(Ir_Curve_Store[99][2000], -60.0f);

        // Clear SPL Response hides the candidates and keeps the driver curves.
        Ir_Curve_Store[136][7] = 3.0f;
        PressButton(dialog, IDC_IR_CLEAR_SPL);
        EXPECT_EQ(Ir_Curve_Store[99][Ir_Curve_Visible_Field], 0.0f);
        // Clearing writes a floor of -160 into the points as well as hiding the curve.
        EXPECT_EQ(Ir_Curve_Store[99][2000], -160.0f);
        EXPECT_EQ(Ir_Curve_Store[136][7], 3.0f);

        // A negative offset for the sum of outputs 1 and 2 is refused with a message.
        SetControlText(dialog, IDC_IR_OFFSET_EDIT, "-5");
        EXPECT_STREQ(Ir_Offset_Text, "-5");
        ClearRecordedMessageBoxes();
        PressButton(dialog, IDC_IR_ADVANCE);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "Time Offset Must Be Greater Than 0");
        SetControlText(dialog, IDC_IR_OFFSET_EDIT, "999999999");
        PressButton(dialog, IDC_IR_ADVANCE);   // far beyond the table: output 2 reads 0
        // The accepted sum moves the selected output from 2 back to 0.
        EXPECT_EQ(Ir_Output, 0);
        // The list was not cleared since the refusal, so a count of 1 means the huge offset raised
        // no second box.
        EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    });
    // The offset text is a global that SetUp does not reset, and the huge value would reach the
    // next test.
    std::strcpy(Ir_Offset_Text, "0");
}

TEST_F(IrExportTest, SaveWritesTheWavTheWriterBuilds) {
    pr_file->tail.SPL_Only_EQ = 0;
    const std::string path = Dir() + "\\taps.wav";
    QueueFileDialogPath(path.c_str());
    std::vector<uint8_t> expected;
    RunDialog([&](HWND dialog) {
        SelectEntry(dialog, IDC_IR_FORMAT_LIST, Ir_Format_Wav_Mono);
        EXPECT_EQ(Ir_Export_Format, Ir_Format_Wav_Mono);
        PressButton(dialog, IDC_IR_SAVE);
        // The expected bytes are built right after Save while the dialog is still open, so both
        // come from the same taps and sampling rate.
        ASSERT_TRUE(BuildIrWav(Ir_Format_Wav_Mono, Output_Fir_Table[0], Output_Fir_Table[0], 8 * Block_Frames,
                               int(SampleRateOfIndex(pr_file->tail.SX_Sampling)), expected));
    });
    const std::vector<File_Dialog_Request> requests = RecordedFileDialogs();
    ASSERT_EQ(requests.size(), 1u);
    const File_Dialog_Request& request = requests[0];
    EXPECT_EQ(request.kind, File_Dialog_Kind::Save);
    EXPECT_EQ(request.structSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(request.filter, (std::vector<std::string>{"Text Files (*.txt)", "*.txt", "WAV Files (*.wav)", "*.wav",
                                                        "All Files (*.*)", "*.*"}));
    EXPECT_EQ(request.flags & OFN_OVERWRITEPROMPT, DWORD(OFN_OVERWRITEPROMPT));
    EXPECT_EQ(request.defaultExtension, "*.*");
    EXPECT_EQ(ReadFileBytes(path), expected);
    // A 24-bit mono sample takes 3 bytes: with 512 block frames there are 4096 taps, so 12288
    // bytes follow the header.
    EXPECT_EQ(expected.size(), size_t(Ir_Wav_Header_Bytes + 8 * Block_Frames * 3));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Save with a form the file name does not end for: the user's file that stands there stays as
// it was, byte for byte, and the dialog says which ending the form wants.
TEST_F(IrExportTest, SaveUnderANameThatDoesNotFitTheFormKeepsTheFileAndSaysSo) {
    const std::string users = "notes kept by the user.\r\n";
    const struct {
        const char* name;
        int format;
        const char* message;
    } cases[] = {{"notes.txt", Ir_Format_Wav_Mono, "Please Choose A .wav File Name For A WAV Format"},
                 {"song.wav", Ir_Format_Coefficients, "Please Choose A .txt File Name For A Text Format"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTestFile(c.name, users);
        ClearRecordedMessageBoxes();
        QueueFileDialogPath(path.c_str());
        RunDialog([&](HWND dialog) {
            SelectEntry(dialog, IDC_IR_FORMAT_LIST, c.format);
            PressButton(dialog, IDC_IR_SAVE);
        });
        const std::vector<uint8_t> kept = ReadFileBytes(path);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), users);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
        EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    }
}

// Not a check: the refusal above on the real program, with its box on the display, for a look
// and for a file of the user's that SORVANTI_EXPORT_PROBE names (else one in the test folder).
// Writes ir_export_refusal.bmp (and _frame.bmp) into SORVANTI_SCREENSHOT_DIR (run with
// --gtest_also_run_disabled_tests).
TEST_F(IrExportTest, DISABLED_ShowsTheRefusalOverTheUsersFile) {
    char probe[MAX_PATH] = "";
    // GetEnvironmentVariableA returns 0 when the variable is not set, which selects the file in
    // the test folder.
    const std::string path = GetEnvironmentVariableA("SORVANTI_EXPORT_PROBE", probe, sizeof probe)
                                 ? std::string(probe)
                                 : WriteTestFile("notes.txt", "notes kept by the user.\r\n");
    ShootMessageBoxes({"ir_export_refusal"});
    QueueFileDialogPath(path.c_str());
    RunDialog([&](HWND dialog) {
        SelectEntry(dialog, IDC_IR_FORMAT_LIST, Ir_Format_Wav_Mono);
        PressButton(dialog, IDC_IR_SAVE);
    });
    // Puts the recorder back, so that later boxes are recorded and not shown on the display.
    InstallMessageBoxRecorder(Sx_Id_Ok);
    std::printf("export of WAV 24bit Mono to %s: %zu message box shown\n", path.c_str(), g_boxShotsTaken);
}

TEST_F(IrExportTest, WhilePlayingTheSweepChangesNothing) {
    pr_file->tail.SPL_Only_EQ = 1;
    MarkCurves(5.0f, 0.0f);
    RunDialog([&](HWND dialog) {
        // Playback is marked only around the two actions, so the dialog opens and closes in the
        // stopped state.
        Engine_Running = 1;
        PressButton(dialog, IDC_IR_OPTIMIZE);
        DoubleClick(dialog, IDC_IR_SUMMARY_LIST, 0);
        Engine_Running = 0;
    });
    for (int curve = 0; curve < Ir_Curve_Count; ++curve) {
        ASSERT_EQ(Ir_Curve_Store[curve][Ir_Curve_Visible_Field], 0.0f) << curve;
        // An untouched 5 shows that neither a design nor the clearing at the start of a sweep
        // reached the record.
        ASSERT_EQ(Ir_Curve_Store[curve][100], 5.0f) << curve;
    }
}

}  // namespace
