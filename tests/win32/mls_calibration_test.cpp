// The calibration commands of the MLS page: the "Calibration File Data" dialog, the curve it
// synthesises into the calibration arrays, the driver record and the display curves, the
// imports, Show and Reset, the template, and the conversion of a 48 kHz measurement.
#include "frame_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "measure/calibration.h"
#include "measure/win32/calibration_commands.h"
#include "measure/win32/calibration_dialog.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_resample.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/screen_capture.h"
#include "support/virtual_sound_card.h"

namespace {

// Does nothing unless SORVANTI_SCREENSHOT_DIR is set, so the checks don't depend on it. Pending
// painting is flushed and given 300 ms first, because the picture is taken of the window as it
// stands on the screen.
void Screenshot(HWND window, const char* name) {
    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
        UpdateWindow(window);
        PumpMessages();
        GdiFlush();
        Sleep(300);
        WriteScreenshot(window, (std::string(dir) + "/" + name).c_str());
    }
}

// Presses a button of the calibration dialog that the program opens modally, once it shows: the
// window can be found before the dialog manager makes it visible.
void PressWhenShown(int id) {
    // The id is captured by value because the script can run after this call has returned. A
    // dialog that is found but still hidden gets a fresh script and the callback returns at once,
    // instead of waiting inside it.
    ScriptDialogWhenUp("Calibration File Data", [id](HWND w) {
        if (!IsWindowVisible(w)) {
            PressWhenShown(id);
            return;
        }
        PressButton(w, id);
    });
}

// The dialog edits the global Cal_Settings in place and even Cancel keeps the edits, so the
// defaults are put back before each test. Otherwise one test's picks would be the next one's
// starting values.
class CalibrationDialog : public FrameWithFileDialogsTest {
protected:
    void SetUp() override {
        FrameWithFileDialogsTest::SetUp();
        Cal_Settings = DefaultCalSettings();
    }
};

TEST_F(CalibrationDialog, ShowsTheSettingsAndKeepsEveryEdit) {
    Modal_Dialog dialog("EnterCreateCalibration", CreateCalibrationDlgProc);
    HWND w = dialog.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WindowText(w), "Calibration File Data");
    // The position in a list is the number the settings store, so these entries pin the order as
    // well as the texts: moving one would change the meaning of settings already stored.
    const std::vector<std::string> types = EntryTexts(w, IDC_CAL_LP3_TYPE);
    ASSERT_EQ(types.size(), 9u);
    EXPECT_EQ(types[3], "Q-Parametric");
    EXPECT_EQ(types[8], "By-Pass");
    const std::vector<std::string> slopes = EntryTexts(w, IDC_CAL_HP_SLOPE);
    ASSERT_EQ(slopes.size(), 10u);
    EXPECT_EQ(slopes[4], "LP -48dB/oct");
    EXPECT_EQ(slopes[9], "HP +48dB/oct");
    // The three arrays are indexed by section, in the order of Section_Ids. Section 0 is the
    // high-pass one: 10 Hz, type 1, slope entry 5. Section 2 is the parametric one at 15 kHz,
    // which the command tests raise.
    const char* cutoffs[5] = {"10.0", "20000.0", "15000.0", "20000.0", "30000.0"};
    const int typeOf[5] = {1, 1, 3, 3, 3}, slopeOf[5] = {5, 3, 2, 1, 4};
    for (int s = 0; s < Cal_Section_Count; ++s) {
        EXPECT_EQ(SelectedEntry(w, Section_Ids[s].type), typeOf[s]) << s;
        EXPECT_EQ(SelectedEntry(w, Section_Ids[s].slope), slopeOf[s]) << s;
        EXPECT_EQ(ControlText(w, Section_Ids[s].cutoff), cutoffs[s]) << s;
    }
    EXPECT_EQ(ControlText(w, IDC_CAL_HP_GAIN), "-10.0");
    EXPECT_EQ(ControlText(w, IDC_CAL_LP4_Q), "7.0");
    EXPECT_FALSE(IsChecked(w, IDC_CAL_INVERT));
    Screenshot(w, "calibration_dialog.bmp");

    // Picks and keystrokes go straight into the settings; a text without a number reads 0.
    SelectEntry(w, IDC_CAL_LP2_TYPE, Cal_Shelving_Plus_12);
    SelectEntry(w, IDC_CAL_LP2_SLOPE, 7);
    // Nine characters of the text, the point included, are "123.45678", which is the value
    // expected below.
    SetControlText(w, IDC_CAL_LP2_CUTOFF, "123.456789012");   // nine characters are read
    SetControlText(w, IDC_CAL_LP2_Q, "abc");
    // The leading number counts and the unit after it is ignored, so this reads -3.5, while "abc"
    // has no leading number and reads 0.
    SetControlText(w, IDC_CAL_LP2_GAIN, "-3.5dB");
    PressButton(w, IDC_CAL_INVERT);
    EXPECT_EQ(Cal_Settings.sections[2].type, Cal_Shelving_Plus_12);
    EXPECT_EQ(Cal_Settings.sections[2].slope, 7);
    EXPECT_FLOAT_EQ(Cal_Settings.sections[2].cutoff, 123.45678f);
    EXPECT_EQ(Cal_Settings.sections[2].q, 0.0f);
    EXPECT_EQ(Cal_Settings.sections[2].gain, -3.5f);
    EXPECT_EQ(Cal_Settings.invert, 1);
    EXPECT_TRUE(IsChecked(w, IDC_CAL_INVERT));
    PressButton(w, IDCANCEL);
    ASSERT_TRUE(dialog.Ended(Hang_Guard_Ms)) << "the dialog's end after Cancel";
    EXPECT_EQ(dialog.Result(), IDCANCEL);
    // There is no copy to go back to: the edits went into Cal_Settings as they were made, and
    // Cancel only decides what the caller does next.
    EXPECT_EQ(Cal_Settings.sections[2].type, Cal_Shelving_Plus_12);   // a Cancel keeps them
    EXPECT_EQ(Cal_Settings.invert, 1);
}

// Two sections are wrong at the same time, section 0 with slope entry 7 and section 3 with entry
// 2. Each Done reports the first one it meets and stays open, so they have to be put right one
// after the other.
TEST_F(CalibrationDialog, DoneRefusesOddLinkwitzSectionsInOrder) {
    Modal_Dialog dialog("EnterCreateCalibration", CreateCalibrationDlgProc);
    HWND w = dialog.Window();
    ASSERT_NE(w, nullptr);
    SelectEntry(w, IDC_CAL_LP3_TYPE, Cal_Linkwitz);
    SelectEntry(w, IDC_CAL_LP3_SLOPE, 2);
    SelectEntry(w, IDC_CAL_HP_TYPE, Cal_Linkwitz);
    SelectEntry(w, IDC_CAL_HP_SLOPE, 7);
    SetControlText(w, IDC_CAL_HP_CUTOFF, "12.34");
    PressButton(w, IDOK);
    // One box, though section 3 is wrong as well: the check stops at the first refusal.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "HP Option NOT Applicable To Linkwitz Filters");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_TRUE(IsWindowVisible(w)) << "hidden: the refused Done ended the dialog";   // EndDialog hides it at once
    EXPECT_EQ(ControlText(w, IDC_CAL_HP_CUTOFF), "12.3");   // Done shows the cut-offs again
    // The rounding reaches the setting too, not just the text: 12.34 was typed, the field shows
    // one decimal, and 12.3 is what remains stored even though Done was refused.
    EXPECT_FLOAT_EQ(Cal_Settings.sections[0].cutoff, 12.3f);

    SelectEntry(w, IDC_CAL_HP_SLOPE, 8);   // even order: accepted, even as a high-pass section 0
    // Emptied before each Done, so that the count below covers that press alone.
    ClearRecordedMessageBoxes();
    PressButton(w, IDOK);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "LP Option NOT Applicable To Linkwitz Filters 3");
    SelectEntry(w, IDC_CAL_LP3_SLOPE, 9);
    ClearRecordedMessageBoxes();
    PressButton(w, IDOK);
    EXPECT_EQ(RecordedMessageBoxes().size(), 0u);
    ASSERT_TRUE(dialog.Ended(Hang_Guard_Ms)) << "the dialog's end after Done";
    EXPECT_EQ(dialog.Result(), IDOK);
}

// Runs the commands in the whole program, with the MLS page open on a virtual card. Tests reach
// the page through Press, and through CreateAnsweredBy where the command opens its modal dialog.
class CalibrationCommands : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        card.AddEndpoint(eCapture, L"{mls-in}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.AddEndpoint(eRender, L"{mls-out}", L"Outputs (Virtual)", DEVICE_STATE_ACTIVE, 2);
        // The endpoints are added and the card installed before Start, so that the program finds
        // them when it comes up.
        card.Install();
        ASSERT_TRUE(Start());
        PumpMessages();
        InstallFileDialogAnswerer();
        ClearRecordedMessageBoxes();
        Cal_Settings = DefaultCalSettings();
        Mike_Cal_Use = Preamp_Cal_Use = 0;
        // Gives a bin spacing of 48000 / 4096 = 11.72 Hz, so bin 1280 lies at 15 kHz. The curves
        // are computed over this axis, and the bin numbers in the tests hold for it alone.
        ASSERT_EQ(BuildBinFrequency(Bin_Frequency, 1, 512), 0);
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        page = Mls_Control_Page;
        ASSERT_NE(page, nullptr);
        ASSERT_NE(Mls_Spl_Window, nullptr);
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }
    // Sends the page the notification a click would cause, while the button itself sees no click.
    // A tick found afterwards was therefore set by the program. Pumping lets posted messages take
    // effect before the caller looks.
    void Press(int id) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PumpMessages();
    }
    // "Create Cal. Files" with the dialog answered by `button`: the press returns once the
    // program's modal dialog has ended, or the test program ends.
    void CreateAnsweredBy(int button) {
        // The script must be waiting before the press, because Press does not return while the
        // modal dialog is up and nothing after it could answer.
        PressWhenShown(button);
        const Hang_Guard guard(button == IDOK ? "Create Cal. Files answered by Done" : "Create Cal. Files cancelled");
        Press(IDC_MLS_CREATE_CAL);
        // A script still pending would mean that the dialog did not come up and nobody pressed the
        // button.
        EXPECT_FALSE(ScriptPending());
    }
    // Compares a curve's header with a pen of Curve_Pens: shown, three colour fields in a row,
    // width and style. Exact comparison works because small whole numbers are exact in a float.
    static void ExpectPen(const float* curve, int entry) {
        const Pen_Entry& p = Curve_Pens[entry];
        EXPECT_EQ(curve[Curve_Visible_Field], 1.0f);
        EXPECT_EQ(curve[Curve_Red_Field], float(p.red));
        EXPECT_EQ(curve[Curve_Red_Field + 1], float(p.green));
        EXPECT_EQ(curve[Curve_Red_Field + 2], float(p.blue));
        EXPECT_EQ(curve[Curve_Width_Field], float(p.thickness));
        EXPECT_EQ(curve[Curve_Style_Field], float(p.type));
    }
    Virtual_Sound_Card card;
    HWND page = nullptr;
};

TEST_F(CalibrationCommands, CreateBuildsTheTickedCurveAndResetClearsBoth) {
    // Both boxes ticked: refused before the dialog.
    Mike_Cal_Use = Preamp_Cal_Use = 1;
    // Pressed without a scripted answer, as no dialog is expected here. CreateAnsweredBy would
    // leave its script pending and fail.
    Press(IDC_MLS_CREATE_CAL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Both_Cal_Uses_Text);

    // Neither: the dialog, then only the page.
    Mike_Cal_Use = Preamp_Cal_Use = 0;
    // Set to 0 first, so that the 1 afterwards can only come from the command.
    Mls_Spl_Page_Index = 0;
    CreateAnsweredBy(IDOK);
    EXPECT_EQ(Mls_Spl_Page_Index, 1);
    EXPECT_EQ(Mike_Cal_Data[1000].db, 0.0f);

    Mike_Cal_Use = 1;
    // Section 2 is the parametric one at 15 kHz by default, so the gain gives the curve a clear
    // peak at bin 1280.
    Cal_Settings.sections[2].gain = 6.0f;
    Mls_Spl_Page_Index = 0;
    CreateAnsweredBy(IDOK);
    std::vector<Cal_Pair> want(Bin_Axis_Size);
    // The expected curve comes from the same function with the same settings and axis, so the byte
    // comparison proves which inputs the command uses and where it puts the result, not the filter
    // arithmetic.
    BuildCalibrationCurve(Cal_Settings, Bin_Frequency, Bin_Axis_Size, Mike_Cal_Epsilon, want.data());
    EXPECT_EQ(std::memcmp(want.data(), Mike_Cal_Data, sizeof(Cal_Pair) * Bin_Axis_Size), 0);
    EXPECT_EQ(std::memcmp(want.data(), Current_Driver_Data->Mike_Cal_Copy, sizeof(Cal_Pair) * Bin_Axis_Size), 0);
    // Display curves 25 and 26 hold the microphone's level and phase, 27 and 28 the
    // preamplifier's.
    EXPECT_EQ(Mls_Curve_Buffers[25][1280], want[1280].db);   // 15 kHz: the parametric section's peak
    EXPECT_GT(want[1280].db, 2.0f);
    EXPECT_EQ(Mls_Curve_Buffers[26][1280], want[1280].degrees);
    ExpectPen(Mls_Curve_Buffers[25], 5);
    ExpectPen(Mls_Curve_Buffers[26], 6);
    EXPECT_EQ(Preamp_Cal_Data[1280].db, 0.0f);
    EXPECT_EQ(Mls_Spl_Page_Index, 1);
    Screenshot(Frame_Window, "calibration_after_create.bmp");

    // Show: the microphone pair with pens 1 and 2.
    Press(IDC_MLS_SHOW_CAL);
    // Create left pens 5 and 6 in these headers, so finding 1 and 2 shows that Show wrote them
    // anew.
    ExpectPen(Mls_Curve_Buffers[25], 1);
    ExpectPen(Mls_Curve_Buffers[26], 2);

    // Preamplifier, inverted: the level and phase negated.
    Mike_Cal_Use = 0;
    Preamp_Cal_Use = 1;
    Cal_Settings.invert = 1;
    CreateAnsweredBy(IDOK);
    // Checked against the microphone curve, which was built from the same sections without
    // inversion; hence the minus sign and a tolerance instead of equality.
    EXPECT_NEAR(Preamp_Cal_Data[1280].db, -want[1280].db, 1e-3);
    EXPECT_NEAR(Preamp_Cal_Data[1280].degrees, -want[1280].degrees, 1e-3);
    EXPECT_EQ(Current_Driver_Data->Preamp_Cal_Copy[1280].db, Preamp_Cal_Data[1280].db);
    ExpectPen(Mls_Curve_Buffers[27], 3);
    ExpectPen(Mls_Curve_Buffers[28], 4);

    // A cancelled dialog builds nothing.
    Cal_Settings.invert = 0;
    // Inversion has just been switched off, so a build that ran in spite of Cancel would turn the
    // sign at bin 1280 and be noticed.
    const Cal_Pair before = Preamp_Cal_Data[1280];
    CreateAnsweredBy(IDCANCEL);
    EXPECT_EQ(Preamp_Cal_Data[1280].db, before.db);

    Press(IDC_MLS_RESET_CAL);
    // The first bin, the peak and the last bin, so that a clear that stops short at either end is
    // caught.
    for (int k : {0, 1280, Bin_Axis_Size - 1}) {
        EXPECT_EQ(Mike_Cal_Data[k].db, 0.0f);
        EXPECT_EQ(Preamp_Cal_Data[k].degrees, 0.0f);
        EXPECT_EQ(Current_Driver_Data->Mike_Cal_Copy[k].db, 0.0f);
        EXPECT_EQ(Current_Driver_Data->Preamp_Cal_Copy[k].degrees, 0.0f);
        for (int c = 25; c <= 28; ++c) EXPECT_EQ(Mls_Curve_Buffers[c][k], 0.0f) << c;
    }
    ExpectPen(Mls_Curve_Buffers[27], 3);   // the headers stay
    Screenshot(Frame_Window, "calibration_after_reset.bmp");
}

// An import that is cancelled or whose file cannot be read leaves both calibrations, the names
// the preferences remember, the window's title, the curves and the page as they were; a file
// that is read replaces its own calibration and name only.
TEST_F(CalibrationCommands, OnlyAnImportThatReadsItsFileChangesTheCalibration) {
    std::strcpy(Mike_Cal_Name, "C:\\cal\\last_chosen.trg");   // the dialog's buffer, not yet read
    // Different from the name in the dialog's buffer, so a command that takes over the buffer
    // without having read a file would show up in the preferences or the title.
    std::strcpy(Pref_Data->Mike_Cal_File, "C:\\cal\\mike.trg");
    std::strcpy(Pref_Data->Preamp_Cal_File, "C:\\cal\\preamp.trg");
    SetWindowTextA(Mls_Spl_Window, "MLS Frequency Domain  C:\\cal\\mike.trg");
    Mike_Cal_Data[300] = {1.5f, -4.0f};
    Preamp_Cal_Data[300] = {-2.5f, 7.0f};
    // Each curve gets its own value, 3.125 for curve 25 up to 3.5 for curve 28. Eighths are exact
    // in a float, so they can be compared with EXPECT_EQ.
    for (int c = 25; c <= 28; ++c) Mls_Curve_Buffers[c][300] = 0.125f * c;
    Mls_Spl_Page_Index = 0;
    // The whole array is kept as bytes, so a change in any bin counts, not just in bin 300.
    const std::vector<char> mikeBefore(reinterpret_cast<char*>(Mike_Cal_Data),
                                       reinterpret_cast<char*>(Mike_Cal_Data + Bin_Axis_Size));
    const std::vector<char> preampBefore(reinterpret_cast<char*>(Preamp_Cal_Data),
                                         reinterpret_cast<char*>(Preamp_Cal_Data + Bin_Axis_Size));
    const std::string missing = Dir() + "\\missing.trg";
    const struct {
        int button;
        std::string answer;   // empty: the dialog is cancelled
    } attempts[] = {{IDC_MLS_IMPORT_MIKE, ""}, {IDC_MLS_IMPORT_PREAMP, ""}, {IDC_MLS_IMPORT_MIKE, missing},
                    {IDC_MLS_IMPORT_PREAMP, missing}};
    for (const auto& a : attempts) {
        SCOPED_TRACE(std::to_string(a.button) + " " + (a.answer.empty() ? "cancelled" : a.answer));
        ClearRecordedMessageBoxes();
        if (a.answer.empty())
            QueueFileDialogCancel();
        else
            QueueFileDialogPath(a.answer.c_str());
        Press(a.button);
        if (a.answer.empty()) {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        } else {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            // The warning names the file that could not be read; a cancelled dialog gives no box
            // at all.
            EXPECT_EQ(RecordedMessageBoxes()[0].text, missing);
            EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        }
        EXPECT_EQ(std::memcmp(Mike_Cal_Data, mikeBefore.data(), mikeBefore.size()), 0);
        EXPECT_EQ(std::memcmp(Preamp_Cal_Data, preampBefore.data(), preampBefore.size()), 0);
        EXPECT_STREQ(Pref_Data->Mike_Cal_File, "C:\\cal\\mike.trg");
        EXPECT_STREQ(Pref_Data->Preamp_Cal_File, "C:\\cal\\preamp.trg");
        EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  C:\\cal\\mike.trg");
        for (int c = 25; c <= 28; ++c) EXPECT_EQ(Mls_Curve_Buffers[c][300], 0.125f * c) << c;
        EXPECT_EQ(Mls_Spl_Page_Index, 0);
    }
    const std::vector<File_Dialog_Request> asked = RecordedFileDialogs();
    // One request per attempt, the cancelled ones included, and none from a second try after a
    // failed read.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, File_Dialog_Kind::Open);

    // Every bin at 2.5 dB and 45 degrees: 0 dB against the bin above 1 kHz, the degrees as read.
    std::string lines;
    for (int k = 0; k < Bin_Axis_Size; ++k) lines += "1000 2.5 45\r\n";
    const std::string path = WriteTestFile("flat.trg", lines);
    ClearRecordedMessageBoxes();
    QueueFileDialogPath(path.c_str());
    Press(IDC_MLS_IMPORT_MIKE);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // Bin 300 held 1.5 dB and -4 degrees before, so both values come from the file: the level set
    // against its reference, 2.5 - 2.5 = 0, and the phase unchanged.
    EXPECT_EQ(Mike_Cal_Data[300].db, 0.0f);
    EXPECT_EQ(Mike_Cal_Data[300].degrees, 45.0f);
    EXPECT_EQ(Mls_Curve_Buffers[25][300], 0.0f);
    EXPECT_EQ(Mls_Curve_Buffers[26][300], 45.0f);
    ExpectPen(Mls_Curve_Buffers[25], 5);
    EXPECT_EQ(std::string(Pref_Data->Mike_Cal_File), path);
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  " + path);
    EXPECT_EQ(Mls_Spl_Page_Index, 1);
    EXPECT_EQ(std::memcmp(Preamp_Cal_Data, preampBefore.data(), preampBefore.size()), 0);
    EXPECT_STREQ(Pref_Data->Preamp_Cal_File, "C:\\cal\\preamp.trg");
}

TEST_F(CalibrationCommands, TemplateIsASnapshotOfTheDriversSpl) {
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        Current_Driver_Data->Lin_Spl[k] = 80.0f + float(k % 7);
        // Runs from -180 to 179 and repeats, so bin 361 holds 361 % 360 - 180 = -179, the value
        // looked for in the phase template.
        Current_Driver_Data->Lin_Phase[k] = float(k % 360) - 180.0f;
    }
    Show_Template = 0;
    Press(IDC_MLS_TEMPLATE);
    EXPECT_EQ(Show_Template, 1);
    EXPECT_TRUE(IsChecked(page, IDC_MLS_TEMPLATE));
    EXPECT_EQ(Mls_Curve_Buffers[51][3], 90.0f - 83.0f);
    EXPECT_EQ(Mls_Curve_Buffers[52][361], -179.0f);
    ExpectPen(Mls_Curve_Buffers[51], 3);
    ExpectPen(Mls_Curve_Buffers[52], 4);
    // Changes the driver after the snapshot was taken. A template that followed the live data, or
    // a second press that copied again, would lose the old value at bin 3.
    Current_Driver_Data->Lin_Spl[3] = 0.0f;
    Press(IDC_MLS_TEMPLATE);
    EXPECT_EQ(Show_Template, 0);
    EXPECT_EQ(Mls_Curve_Buffers[51][3], 7.0f);   // switched off: left as it was
}

TEST_F(CalibrationCommands, From48kHzConvertsBothResponsesByTheChosenMethod) {
    std::vector<float> ramp(Resample_Impulse_Floats);
    for (int i = 0; i < Resample_Impulse_Floats; ++i) ramp[i] = float(i % 1000);
    for (int method : {1, 0}) {
        Press(method == 1 ? IDC_MLS_DECIMATE : IDC_MLS_LINEAR_INTERP);
        EXPECT_EQ(Resample_By_Decimation, method);
        EXPECT_EQ(IsChecked(page, IDC_MLS_DECIMATE), method == 1);
        EXPECT_EQ(IsChecked(page, IDC_MLS_LINEAR_INTERP), method == 0);
        std::memcpy(Ref_Impulse, ramp.data(), sizeof(float) * ramp.size());
        // The measured response is the reference with its sign turned, so mixing up the two
        // channels or converting just one of them is noticed.
        for (int i = 0; i < Resample_Impulse_Floats; ++i) Meas_Impulse[i] = -ramp[i];
        std::vector<float> want = ramp;
        std::vector<float> work(Resample_Work_Floats);
        if (method == 1)
            ResampleByDecimation(want.data());
        else
            ResampleByInterpolation(want.data(), 1 << Mls_Order, work.data());
        Ref_Peak_Index = Meas_Peak_Index = 60;
        // Set again in each pass, because the conversion leaves the rate at index 0. Index 1 is 48
        // kHz, the rate this command converts from.
        Mls_Rate_Index = 1;
        Press(IDC_MLS_FROM_48K);
        EXPECT_EQ(std::memcmp(want.data(), Ref_Impulse, sizeof(float) * want.size()), 0) << method;
        EXPECT_EQ(Meas_Impulse[200], -want[200]);
        EXPECT_EQ(Mls_Rate_Index, 0);
        EXPECT_EQ(SelectedEntry(page, IDC_MLS_RATE), 0);
        EXPECT_EQ(Ref_Peak_Index, 60);   // Calculate SPL may follow at once
        // The display curve is drawn from the converted response, scaled by 0.01, so it has to be
        // refilled after the conversion.
        EXPECT_EQ(Mls_Curve_Buffers[20][100], 0.01f * Ref_Impulse[100]);
        EXPECT_EQ(Mls_Curve_Buffers[21][2000], 1.0f);
    }
}

}  // namespace
