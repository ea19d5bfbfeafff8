// The dialog kit on a small dialog of this program's own, written as the program's dialogs
// are: a record of its values, a pure validation of its texts, one procedure that hands each
// message to a small function. The helpers of tests/win32/support drive it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string>

#include "kit_dialog_ids.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"

namespace {

// ---- The dialog, as a real one would be written ---------------------------------------------

const char* const Kit_Families[] = {"Butterworth", "Bessel", "Linkwitz", "Q-Parametric"};
// The record stores a position in this list, so reordering it changes what a stored slope means:
// slope 2 is "HP 6dB". FillComboBox is given the count 4 as a literal, which has to follow any
// change of length.
const char* const Kit_Slopes[] = {"LP 6dB", "LP 12dB", "HP 6dB", "HP 12dB"};
// Pairs of a label and a pattern, each text ended by a null. The last written null and the
// literal's own terminator together make the double null that ends the list, so the final \0 has
// to stay.
constexpr const char* Kit_Driver_Filter = "Woofer Files (*.WFR)\0*.WFR\0All Files (*.*)\0*.*\0";
constexpr const char* Kit_Initial_Folder = "C:\\Sorvanti\\Drivers";

// The dialog's values: what its controls show and what Done hands back.
struct Kit_Dialog_Values {
    // Nine characters and a terminator take ten bytes; the eleventh is spare and is expected to be
    // zero after Done.
    char name[11];     // at most 9 characters, as the system's 11-byte fields
    float gain;        // dB, at most 100
    float frequency;   // Hz, 1 .. 40000
    int32_t bypass;
    int32_t family;    // entry of Kit_Families
    int32_t slope;     // entry of Kit_Slopes
    char path[2048];   // at most 2,046 characters
};

// The texts of its edits as Done reads them: each the field's limit plus the terminator.
struct Kit_Dialog_Texts {
    // Each array is one byte longer than its limit below, 9 + 1 here, so a text of the full limit
    // still fits with its terminator.
    char name[10];
    char gain[8];
    char frequency[10];
    char path[2047];
};

// Counted in characters without the terminator. A change here needs the same change in the arrays
// of Kit_Dialog_Texts, or the array's size cuts the read short before the limit does.
constexpr size_t Name_Limit = 9, Gain_Limit = 7, Frequency_Limit = 9, Path_Limit = 2046;

// Pure: would live in a pure file of the dialog's subsystem, tested natively.
Dialog_Verdict ValidateKitDialog(const Kit_Dialog_Texts& texts, Kit_Dialog_Values* values) {
    // The name, path and gain are stored before the frequency is judged, so a refusal leaves
    // `values` partly changed. The caller must therefore pass a copy and drop it when the verdict
    // is a refusal.
    CopyFieldText(values->name, texts.name, Name_Limit);
    CopyFieldText(values->path, texts.path, Path_Limit);
    values->gain = ReadDecimalFloat(texts.gain, Gain_Limit);
    // Too large a gain is lowered without a message: "250" becomes 100. There is no lower bound,
    // so "-3" stays -3.
    if (values->gain > 100.0f) values->gain = 100.0f;
    // Asked before the number is read, so that a text without a number gets its own message. "abc"
    // stops here, while "0.5" goes on to the range check.
    if (!HasDecimal(texts.frequency, Frequency_Limit)) {
        return Refuse("Enter The Element Frequency", IDC_KIT_FREQUENCY);
    }
    values->frequency = ReadDecimalFloat(texts.frequency, Frequency_Limit);
    // Both ends are allowed, so 40000 passes. "1e39" is read as the largest float rather than as
    // infinity and is refused here as out of range.
    if (values->frequency < 1.0f || values->frequency > 40000.0f) {
        return Refuse("Frequency Is Out Of Range (1....40000)", IDC_KIT_FREQUENCY);
    }
    return Accept();
}

BOOL OnInitDialog(HWND dialog, LPARAM record) {
    // The record has to be kept first: DialogRecord finds it through the window, here and again
    // when Done stores into it. The dialog holds only the caller's pointer, so the record must
    // outlive the window.
    KeepDialogRecord(dialog, record);
    const auto* values = DialogRecord<Kit_Dialog_Values>(dialog);
    WriteControlText(dialog, IDC_KIT_NAME, values->name, Name_Limit);
    // The text is cut to the limit, not rounded to it: 1.5 prints as "1.500000", eight characters,
    // and the field shows "1.50000".
    WriteControlNumber(dialog, IDC_KIT_GAIN, "%f", values->gain, Gain_Limit);
    WriteControlNumber(dialog, IDC_KIT_FREQUENCY, "%.1f", values->frequency, Frequency_Limit);
    WriteControlText(dialog, IDC_KIT_PATH, values->path, Path_Limit);
    CheckControl(dialog, IDC_KIT_BYPASS, values->bypass == 1);
    FillListBox(dialog, IDC_KIT_FAMILY, Kit_Families, 4);
    // The list must be filled before this, since an entry can be selected only once it exists.
    SelectListBoxEntry(dialog, IDC_KIT_FAMILY, values->family);
    FillComboBox(dialog, IDC_KIT_SLOPE, Kit_Slopes, 4);
    SelectComboBoxEntry(dialog, IDC_KIT_SLOPE, values->slope);
    return TRUE;
}

void OnGainChanged(HWND dialog) {
    // 34.4 is a double, so the product is one too. The largest float times 34.4 is about 1.17e40,
    // beyond a float's range but printed here as a finite number. A gain of 2 gives "68.8000".
    WriteControlNumber(dialog, IDC_KIT_GAIN_LABEL, "%.4f", ReadControlDecimal(dialog, IDC_KIT_GAIN, Gain_Limit) * 34.4);
}

// The handler flips the check itself, so the control must not be an automatic check box: that
// would have flipped already, and this would turn it back.
void OnBypass(HWND dialog) { CheckControl(dialog, IDC_KIT_BYPASS, !IsControlChecked(dialog, IDC_KIT_BYPASS)); }

void OnBrowse(HWND dialog) {
    char path[2048];
    char title[2048] = "";
    // The buffer goes both ways: the path now in the edit is the name the file dialog starts from,
    // and the chosen path replaces it. It must hold a terminated text before the call.
    ReadControlText(dialog, IDC_KIT_PATH, path, Path_Limit);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = Kit_Driver_Filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    // The size counts the terminator. A chosen path that does not fit makes the call fail, which
    // ends the same way as a cancel.
    ofn.nMaxFile = sizeof path;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = Kit_Initial_Folder;
    ofn.lpstrTitle = "Load Driver File";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = "wfr";
    // Returning before either write keeps the old path and file title on show.
    if (!SxOpenFileDialog(&ofn)) return;
    WriteControlText(dialog, IDC_KIT_PATH, path, Path_Limit);
    WriteControlText(dialog, IDC_KIT_FILE_TITLE, title);
}

BOOL OnDone(HWND dialog) {
    Kit_Dialog_Texts texts;
    ReadControlText(dialog, IDC_KIT_NAME, texts.name, Name_Limit);
    ReadControlText(dialog, IDC_KIT_GAIN, texts.gain, Gain_Limit);
    ReadControlText(dialog, IDC_KIT_FREQUENCY, texts.frequency, Frequency_Limit);
    ReadControlText(dialog, IDC_KIT_PATH, texts.path, Path_Limit);
    // Validation works on this copy. The record is written in one assignment after the verdict is
    // accepted, so a refused Done leaves the caller's values untouched and the dialog open for
    // correction.
    Kit_Dialog_Values values = *DialogRecord<Kit_Dialog_Values>(dialog);
    if (!ShowVerdict(dialog, ValidateKitDialog(texts, &values))) return TRUE;
    values.bypass = IsControlChecked(dialog, IDC_KIT_BYPASS) ? 1 : 0;
    values.family = ListBoxSelection(dialog, IDC_KIT_FAMILY);
    values.slope = ComboBoxSelection(dialog, IDC_KIT_SLOPE);
    *DialogRecord<Kit_Dialog_Values>(dialog) = values;
    EndDialog(dialog, IDOK);
    return TRUE;
}

BOOL OnCommand(HWND dialog, int id, int code) {
    switch (id) {
    // The edit sends other notifications under the same id, such as focus changes; these are taken
    // as handled without recomputing the label.
    case IDC_KIT_GAIN:   if (code == EN_CHANGE) OnGainChanged(dialog); return TRUE;
    case IDC_KIT_BYPASS: OnBypass(dialog); return TRUE;
    case IDC_KIT_BROWSE: OnBrowse(dialog); return TRUE;
    case IDOK:           return OnDone(dialog);
    // The close box arrives here as well: the system's default handling of WM_CLOSE in a dialog
    // sends IDCANCEL.
    case IDCANCEL:       EndDialog(dialog, IDCANCEL); return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK KitDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog, lp);
    case WM_COMMAND:    return OnCommand(dialog, LOWORD(wp), HIWORD(wp));
    }
    // FALSE leaves the message to the dialog manager, whose default handling includes the close
    // box and keyboard navigation.
    return FALSE;
}

// ---- The tests --------------------------------------------------------------------------------

constexpr const char* Kit_Template = "KIT_TEST_DIALOG";

Kit_Dialog_Values StartingValues() {
    // The braces zero the fields not set below, so bypass starts at 0, unchecked. Family 1 is
    // "Bessel" and slope 2 is "HP 6dB".
    Kit_Dialog_Values values{};
    std::strcpy(values.name, "Tweeter");
    values.gain = 1.5f;
    values.frequency = 2500.0f;
    values.family = 1;
    values.slope = 2;
    std::strcpy(values.path, "C:\\Drivers\\Old.WFR");
    return values;
}

// Replaces both kinds of blocking window, message boxes and file dialogs, so that a test can run
// without anyone to answer them.
class DialogKitTest : public testing::Test {
protected:
    void SetUp() override {
        InstallMessageBoxRecorder(Sx_Id_Ok);
        InstallFileDialogAnswerer();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        PumpMessages();
    }
};

TEST_F(DialogKitTest, OpensShowingItsRecordCutToTheFields) {
    Kit_Dialog_Values values = StartingValues();
    values.gain = FLT_MAX;   // 46 characters of "%f", of which the gain field shows 7
    Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(ControlText(window, IDC_KIT_NAME), "Tweeter");
    EXPECT_EQ(ControlText(window, IDC_KIT_GAIN), "3402823");
    EXPECT_EQ(ControlText(window, IDC_KIT_FREQUENCY), "2500.0");
    EXPECT_EQ(ControlText(window, IDC_KIT_PATH), "C:\\Drivers\\Old.WFR");
    EXPECT_EQ(EntryTexts(window, IDC_KIT_FAMILY),
              (std::vector<std::string>{"Butterworth", "Bessel", "Linkwitz", "Q-Parametric"}));
    EXPECT_EQ(EntryTexts(window, IDC_KIT_SLOPE),
              (std::vector<std::string>{"LP 6dB", "LP 12dB", "HP 6dB", "HP 12dB"}));
    EXPECT_EQ(SelectedEntry(window, IDC_KIT_FAMILY), 1);
    EXPECT_EQ(SelectedEntry(window, IDC_KIT_SLOPE), 2);
    EXPECT_FALSE(IsChecked(window, IDC_KIT_BYPASS));
    EXPECT_FALSE(dialog.Ended(0));
}

TEST_F(DialogKitTest, DoneReadsEveryControlWithinItsLimit) {
    Kit_Dialog_Values values = StartingValues();
    Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    // The typed texts exceed or just fill their limits. "12.5 dB" is exactly seven characters and
    // its number ends at the space; "3150.25xyz" is cut to "3150.25xy" and its number ends at the
    // x.
    SetControlText(window, IDC_KIT_NAME, "ABCDEFGHIJKL");   // twelve typed, nine kept
    SetControlText(window, IDC_KIT_GAIN, "12.5 dB");
    SetControlText(window, IDC_KIT_FREQUENCY, "3150.25xyz");
    ASSERT_TRUE(SelectEntry(window, IDC_KIT_FAMILY, 3));
    ASSERT_TRUE(SelectEntry(window, IDC_KIT_SLOPE, 0));
    ASSERT_TRUE(PressButton(window, IDC_KIT_BYPASS));
    EXPECT_TRUE(IsChecked(window, IDC_KIT_BYPASS));
    EXPECT_FALSE(SelectEntry(window, IDC_KIT_FAMILY, 4));   // no such entry
    EXPECT_EQ(ListBoxCaret(window, IDC_KIT_FAMILY), 3);

    ASSERT_TRUE(PressButton(window, IDOK));
    ASSERT_TRUE(dialog.Ended());
    EXPECT_EQ(dialog.Result(), IDOK);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_STREQ(values.name, "ABCDEFGHI");
    EXPECT_EQ(values.name[10], '\0');
    EXPECT_EQ(values.gain, 12.5f);
    EXPECT_EQ(values.frequency, 3150.25f);
    EXPECT_EQ(values.family, 3);
    EXPECT_EQ(values.slope, 0);
    EXPECT_EQ(values.bypass, 1);
}

TEST_F(DialogKitTest, ARefusalShowsItsMessageAndKeepsTheDialogOpen) {
    struct Case {
        const char* frequency;
        const char* message;
    };
    // The first two hold no number the reader accepts, "inf" included. The last two are numbers on
    // either side of the range, "1e39" after being held to the largest float.
    const Case cases[] = {
        {"abc", "Enter The Element Frequency"},
        {"inf", "Enter The Element Frequency"},
        {"1e39", "Frequency Is Out Of Range (1....40000)"},
        {"0.5", "Frequency Is Out Of Range (1....40000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        Kit_Dialog_Values values = StartingValues();
        const Kit_Dialog_Values before = values;
        Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
        HWND window = dialog.Window();
        ASSERT_NE(window, nullptr);
        ClearRecordedMessageBoxes();

        SetControlText(window, IDC_KIT_FREQUENCY, c.frequency);
        ASSERT_TRUE(PressButton(window, IDOK));
        EXPECT_FALSE(dialog.Ended(200));
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
        EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
        EXPECT_EQ(FocusedControl(window), IDC_KIT_FREQUENCY);
        // Validation had already stored the name, path and gain by now, so equal bytes show that
        // it wrote to the copy.
        EXPECT_EQ(std::memcmp(&values, &before, sizeof values), 0);   // nothing stored yet

        // The same dialog is corrected and accepted. The count of message boxes staying at one
        // shows that the second Done raised no refusal.
        SetControlText(window, IDC_KIT_FREQUENCY, "40000");
        ASSERT_TRUE(PressButton(window, IDOK));
        EXPECT_EQ(dialog.Result(), IDOK);
        EXPECT_EQ(values.frequency, 40000.0f);
        EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    }
}

TEST_F(DialogKitTest, CancelAndTheCloseBoxLeaveTheRecordAlone) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        Kit_Dialog_Values values = StartingValues();
        const Kit_Dialog_Values before = values;
        Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
        HWND window = dialog.Window();
        ASSERT_NE(window, nullptr);
        // Both edits change only the controls; the record could change only through Done.
        SetControlText(window, IDC_KIT_NAME, "Changed");
        SelectEntry(window, IDC_KIT_FAMILY, 0);
        if (closeBox) PressCloseBox(window);
        else ASSERT_TRUE(PressButton(window, IDCANCEL));
        EXPECT_EQ(dialog.Result(), IDCANCEL);
        EXPECT_EQ(std::memcmp(&values, &before, sizeof values), 0);
    }
}

// A modeless dialog on the test's own thread: the kit's reads and writes, one at a time.
class ModelessKitTest : public DialogKitTest {
protected:
    void SetUp() override {
        // The base goes first, so the recorder and the answerer are in place before the dialog's
        // procedure runs.
        DialogKitTest::SetUp();
        values_ = StartingValues();
        window_ = OpenModelessDialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values_));
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        // A failed assertion in SetUp still leads here, hence the null check. The window goes
        // before the base pumps the remaining messages and before values_, which the dialog points
        // to, is destroyed.
        if (window_) DestroyWindow(window_);
        DialogKitTest::TearDown();
    }
    Kit_Dialog_Values values_{};
    HWND window_ = nullptr;
};

TEST_F(ModelessKitTest, AReadKeepsTheLimitAndNeverMoreThanTheFieldHolds) {
    SetControlText(window_, IDC_KIT_NAME, "ABCDEFGHIJKL");
    char field[11];
    // Filled with x so that a byte the read leaves alone would show. The terminator lands at index
    // 9, so a zero at index 10 can come only from clearing.
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(ReadControlText(window_, IDC_KIT_NAME, field, 9), 9u);   // 11 bytes, limit 9
    EXPECT_STREQ(field, "ABCDEFGHI");
    EXPECT_EQ(field[10], '\0');   // the rest of the field cleared
    // The smaller bound wins: the limit allows nine characters, but five bytes hold four and a
    // terminator.
    char small[5];
    EXPECT_EQ(ReadControlText(window_, IDC_KIT_NAME, small, 9), 4u);   // the field decides
    EXPECT_STREQ(small, "ABCD");
    EXPECT_EQ(ReadControlText(window_, IDC_KIT_NAME, field, 0), 0u);
    EXPECT_STREQ(field, "");

    const std::string longPath = "C:\\" + std::string(2999, 'p');
    SetControlText(window_, IDC_KIT_PATH, longPath.c_str());
    char path[2048];
    EXPECT_EQ(ReadControlText(window_, IDC_KIT_PATH, path, 2046), 2046u);
    EXPECT_EQ(std::string(path), longPath.substr(0, 2046));

    EXPECT_EQ(ReadControlText(window_, 4242, field, 9), 0u);   // no such control
    EXPECT_STREQ(field, "");
}

TEST_F(ModelessKitTest, NumbersAreReadWithinTheLimitAndNeverNonFinite) {
    struct Case {
        const char* typed;
        size_t limit;
        double value;
        int32_t whole;
    };
    // The same text can give different numbers. "1e39" is the largest float as a decimal but 1 as
    // a whole number, whose digits end at the e. "99999999999" keeps its value as a double and is
    // held to INT32_MAX as an integer. The limit cuts before reading, so "1234567890" at 4 is
    // 1234.
    const Case cases[] = {
        {"12.5 dB", 7, 12.5, 12},
        {"1234567890", 4, 1234.0, 1234},
        {"1e39", 9, FLT_MAX, 1},
        {"-1e39", 9, -FLT_MAX, -1},
        {"99999999999", 19, 99999999999.0, INT32_MAX},
        {"inf", 9, 0.0, 0},
        {"0x10", 9, 0.0, 0},
        {"", 9, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SetControlText(window_, IDC_KIT_FREQUENCY, c.typed);
        EXPECT_EQ(ReadControlDecimal(window_, IDC_KIT_FREQUENCY, c.limit), c.value);
        EXPECT_EQ(ReadControlInt(window_, IDC_KIT_FREQUENCY, c.limit), c.whole);
    }
}

TEST_F(ModelessKitTest, WritesAreCutToTheirLimit) {
    WriteControlText(window_, IDC_KIT_NAME, "ABCDEFGHIJKL", 9);
    EXPECT_EQ(ControlText(window_, IDC_KIT_NAME), "ABCDEFGHI");
    // The 46 characters, 39 digits, a point and six decimals, fit in 60 and stay whole. Below,
    // "-0.125000" is cut to seven, the sign counted.
    WriteControlNumber(window_, IDC_KIT_GAIN, "%f", FLT_MAX, 60);
    EXPECT_EQ(ControlText(window_, IDC_KIT_GAIN), "340282346638528859811704183484516925440.000000");
    WriteControlNumber(window_, IDC_KIT_GAIN, "%f", -0.125, 7);
    EXPECT_EQ(ControlText(window_, IDC_KIT_GAIN), "-0.1250");
}

TEST_F(ModelessKitTest, AnEditsNotificationReachesItsHandler) {
    // Setting the text raises EN_CHANGE, which passes through OnCommand to OnGainChanged before
    // the label is read: 2 * 34.4 = 68.8.
    SetControlText(window_, IDC_KIT_GAIN, "2");
    EXPECT_EQ(ControlText(window_, IDC_KIT_GAIN_LABEL), "68.8000");
    SetControlText(window_, IDC_KIT_GAIN, "1e39");   // the largest float, never inf
    const std::string shown = ControlText(window_, IDC_KIT_GAIN_LABEL);
    EXPECT_EQ(shown.substr(0, 6), "117057");
    EXPECT_EQ(shown.substr(shown.size() - 5), ".0000");
}

TEST_F(ModelessKitTest, PressingAHiddenOrDisabledButtonDoesNothing) {
    EnableWindow(GetDlgItem(window_, IDC_KIT_BYPASS), FALSE);
    EXPECT_FALSE(PressButton(window_, IDC_KIT_BYPASS));
    EXPECT_FALSE(IsChecked(window_, IDC_KIT_BYPASS));
    EXPECT_FALSE(PressButton(window_, 4242));
}

// ---- The file-dialog seam ---------------------------------------------------------------------

TEST_F(DialogKitTest, AnAnsweredFileDialogHandsBackThePathAndRecordsTheRequest) {
    Kit_Dialog_Values values = StartingValues();
    Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    QueueFileDialogPath("C:\\Sorvanti\\Drivers\\Woofer 8in.WFR");
    ASSERT_TRUE(PressButton(window, IDC_KIT_BROWSE));
    // The full path goes to one control and its last component to the other, both written by
    // OnBrowse from what the answerer filled in.
    EXPECT_EQ(ControlText(window, IDC_KIT_PATH), "C:\\Sorvanti\\Drivers\\Woofer 8in.WFR");
    EXPECT_EQ(ControlText(window, IDC_KIT_FILE_TITLE), "Woofer 8in.WFR");

    const auto requests = RecordedFileDialogs();
    ASSERT_EQ(requests.size(), 1u);
    const File_Dialog_Request& asked = requests[0];
    EXPECT_EQ(asked.kind, File_Dialog_Kind::Open);
    EXPECT_EQ(asked.owner, window);
    EXPECT_EQ(asked.structSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(asked.filter, (std::vector<std::string>{"Woofer Files (*.WFR)", "*.WFR", "All Files (*.*)", "*.*"}));
    EXPECT_EQ(asked.filterIndex, 1u);
    EXPECT_EQ(asked.title, "Load Driver File");
    EXPECT_EQ(asked.flags, DWORD(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(asked.defaultExtension, "wfr");
    EXPECT_EQ(asked.initialFolder, "C:\\Sorvanti\\Drivers");
    // The initial name is the path the edit held when Browse was pressed, not the queued answer.
    EXPECT_EQ(asked.initialName, "C:\\Drivers\\Old.WFR");
    EXPECT_EQ(asked.maxFile, 2048u);
    EXPECT_TRUE(asked.answered);
}

TEST_F(DialogKitTest, ACancelledFileDialogChangesNothing) {
    Kit_Dialog_Values values = StartingValues();
    Modal_Dialog dialog(Kit_Template, KitDialogProc, reinterpret_cast<LPARAM>(&values));
    HWND window = dialog.Window();
    ASSERT_NE(window, nullptr);

    QueueFileDialogCancel();
    ASSERT_TRUE(PressButton(window, IDC_KIT_BROWSE));
    ASSERT_TRUE(PressButton(window, IDC_KIT_BROWSE));   // nothing queued: cancelled too
    // 3 + 2100 + 4 = 2107 characters, more than the 2048 bytes OnBrowse offers.
    QueueFileDialogPath(("C:\\" + std::string(2100, 'n') + ".WFR").c_str());   // beyond nMaxFile
    ASSERT_TRUE(PressButton(window, IDC_KIT_BROWSE));
    EXPECT_EQ(ControlText(window, IDC_KIT_PATH), "C:\\Drivers\\Old.WFR");
    EXPECT_EQ(ControlText(window, IDC_KIT_FILE_TITLE), "");

    const auto requests = RecordedFileDialogs();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& asked : requests) {
        EXPECT_FALSE(asked.answered);
        // Each request starts from the old path, so no earlier failed attempt had altered the
        // edit.
        EXPECT_EQ(asked.initialName, "C:\\Drivers\\Old.WFR");
    }
}

// Answers by kind alone and leaves the path untouched, so the result tells which kind each wrapper
// passed on.
BOOL SaveAnswer(File_Dialog_Kind kind, OPENFILENAMEA* ofn) { return kind == File_Dialog_Kind::Save; }

TEST(FileDialogSeam, EveryDialogGoesThroughTheInstalledFunction) {
    const File_Dialog_Function previous = SetFileDialogFunction(SaveAnswer);
    char path[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    EXPECT_TRUE(SxSaveFileDialog(&ofn));
    EXPECT_FALSE(SxOpenFileDialog(&ofn));
    // SaveAnswer would say yes to any Save, so FALSE shows that a null request is turned down
    // before it reaches the installed function.
    EXPECT_FALSE(SxFileDialog(File_Dialog_Kind::Save, nullptr));   // nothing to answer into
    // Puts the earlier function back for the tests that follow, and the returned value confirms
    // that SaveAnswer was the one installed until now.
    EXPECT_EQ(SetFileDialogFunction(previous), SaveAnswer);
}

}  // namespace
