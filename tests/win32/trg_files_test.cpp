// The TRG export command of the frame, the calibration export and the calibration imports,
// driven through the file-dialog and message-box seams on the real frame.
#include "frame_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "driverdata/driverdata.h"
#include "driverdata/win32/trg_files.h"
#include "measure/measure.h"
#include "platform/file_dialog.h"
#include "support/file_dialog_answerer.h"
#include "network/axes.h"
#include "resources/resource_ids.h"
#include "tests/native/driverdata/trg_fixture.h"

namespace {

// The kit's answerer answers the dialogs; this wrapper also notes whether the live level keys
// rested while a dialog was up, and the size of its file-title buffer.
File_Dialog_Function g_kitAnswerer = nullptr;
// -1 means that no dialog has come up since SetUp, so a missing dialog cannot pass for a resting
// or a live state.
int g_hotkeysDuringDialog = -1;
DWORD g_titleChars = 0;

// Takes its notes first and then hands both arguments on, so the kit's queue of answers and its
// record of requests work as before.
BOOL NoteHotkeysAndAnswer(File_Dialog_Kind kind, OPENFILENAMEA* ofn) {
    g_hotkeysDuringDialog = Hotkeys_Suspended;
    g_titleChars = ofn->nMaxFileTitle;
    return g_kitAnswerer(kind, ofn);
}

// Binary mode keeps the CR LF pairs, which the tests compare byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Replaces what the file held. The stream closes on return, so the text is on file before the code
// under test opens it.
void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class TrgFilesTest : public FrameWithFileDialogsTest {
protected:
    // The base SetUp must run first: SetFileDialogFunction returns the function it replaces, and
    // that has to be the kit's answerer for the wrapper to pass requests on.
    void SetUp() override {
        FrameWithFileDialogsTest::SetUp();
        g_kitAnswerer = SetFileDialogFunction(NoteHotkeysAndAnswer);
        g_hotkeysDuringDialog = -1;
        savedMike_ = Mike_Cal_Use;
        savedPreamp_ = Preamp_Cal_Use;
    }
    // The two use flags are globals that outlive the test, so the values found at the start are
    // put back.
    void TearDown() override {
        Mike_Cal_Use = savedMike_;
        Preamp_Cal_Use = savedPreamp_;
        FrameWithFileDialogsTest::TearDown();
    }
    std::string PathIn(const char* name) const { return Dir() + "\\" + name; }

private:
    int savedMike_ = 1, savedPreamp_ = 1;
};

}  // namespace

// Command 501 through the seams writes exactly the bytes the native formatter writes.
TEST_F(TrgFilesTest, ExportCommandWritesTheModelAsTheNativeBuildDoes) {
    // The model replaces the frequency axis and the response of the current driver. The copies
    // check no bounds, so the fixture must not be longer than those arrays.
    std::vector<float> hz, re, im;
    TrgFixtureModel(hz, re, im);
    std::copy(hz.begin(), hz.end(), Bin_Frequency);
    std::copy(re.begin(), re.end(), Current_Driver_Data->Lin_Hbt_Re);
    std::copy(im.begin(), im.end(), Current_Driver_Data->Lin_Hbt_Im);
    // The answer is queued before the command, since the dialog is asked for and answered inside
    // it.
    QueueFileDialogPath(PathIn("model.trg").c_str());
    Command(IDM_EXPORT_SPL_PHASE);

    const std::vector<File_Dialog_Request> asked = RecordedFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, File_Dialog_Kind::Save);
    EXPECT_EQ(asked[0].owner, Frame_Window);
    EXPECT_EQ(asked[0].structSize, sizeof(OPENFILENAMEA));
    const std::vector<std::string> filter = {"Export SPL/Phase (*.TRG)", "*.trg", "Export SPL/Phase (*.TXT)",
                                             "*.txt", "All Files (*.*)", "*.*"};
    EXPECT_EQ(asked[0].filter, filter);
    EXPECT_TRUE(asked[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked[0].maxFile, 2048u);
    EXPECT_EQ(asked[0].defaultExtension, "*.*");
    EXPECT_EQ(g_titleChars, 256u);
    EXPECT_EQ(g_hotkeysDuringDialog, 1);
    EXPECT_EQ(Hotkeys_Suspended, 0);
    EXPECT_EQ(std::string(Export_File_Path), PathIn("model.trg"));
    EXPECT_EQ(std::string(Export_File_Title), "model.trg");

    const std::string written = ReadWhole(PathIn("model.trg"));
    // The size and fingerprint are fixed values, while the last comparison runs against the
    // fixture's own export. A format change that altered both sides alike would pass the last one
    // but not the first two.
    EXPECT_EQ(written.size(), Trg_Fixture_Size);
    EXPECT_EQ(Fnv1a(written), Trg_Fixture_Fingerprint);
    EXPECT_EQ(written, TrgFixtureExport());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(TrgFilesTest, CancelWritesNothingAndBusyFrameAsksNothing) {
    QueueFileDialogCancel();
    Command(IDM_EXPORT_SPL_PHASE);
    EXPECT_EQ(RecordedFileDialogs().size(), 1u);
    EXPECT_EQ(Hotkeys_Suspended, 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    Engine_Running = 1;
    // This answer must stay unused: the count of requests remains 1, left from the cancelled
    // export, and no file appears.
    QueueFileDialogPath(PathIn("refused.trg").c_str());
    Command(IDM_EXPORT_SPL_PHASE);
    Engine_Running = 0;
    EXPECT_EQ(RecordedFileDialogs().size(), 1u);
    EXPECT_EQ(GetFileAttributesA(PathIn("refused.trg").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TrgFilesTest, UnwritableTargetShowsItsPath) {
    // The parent folder does not exist, so the file cannot be created.
    const std::string target = PathIn("no such folder\\model.trg");
    QueueFileDialogPath(target.c_str());
    Command(IDM_EXPORT_SPL_PHASE);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, target);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

TEST_F(TrgFilesTest, CalibrationExportByTheUseBoxes) {
    BuildBinFrequency(Bin_Frequency, 1, 1024);
    // The two curves differ in every number, so the exported row shows which one was used.
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        Current_Driver_Data->Mike_Cal_Copy[k] = Cal_Pair{1.25f, -10.0f};
        Current_Driver_Data->Preamp_Cal_Copy[k] = Cal_Pair{-0.5f, 2.0f};
    }
    const std::string path = PathIn("cal.trg");
    // One ticked box exports its own curve and none exports zeros. With both ticked nothing is
    // written and the path is shown in a message box.
    struct Case {
        int mike, preamp;
        const char* secondLine;  // "" = the old file stays
    } cases[] = {{1, 0, "5.86    1.25    -10.00  "}, {0, 1, "5.86    -0.50    2.00  "},
                 {0, 0, "5.86    0.00    0.00  "},   {1, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mike << c.preamp);
        // The old text is put back each round; otherwise the refused case would find the export of
        // the round before.
        WriteWhole(path, "old file\r\n");
        ClearRecordedMessageBoxes();
        Mike_Cal_Use = c.mike;
        Preamp_Cal_Use = c.preamp;
        QueueFileDialogPath(path.c_str());
        InitSplExportDialog(Frame_Window);
        ChooseCalExportFile(Frame_Window, Export_File_Path, Export_File_Title);
        const std::string written = ReadWhole(path);
        if (*c.secondLine) {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
            // Cuts out the second line without its CR LF. The two trailing spaces stay in and are
            // part of the comparison.
            const size_t second = written.find("\r\n") + 2;
            EXPECT_EQ(written.substr(second, written.find("\r\n", second) - second), c.secondLine);
        } else {
            EXPECT_EQ(written, "old file\r\n");
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, path);
            // Called directly, the writer reports the refusal as 0. This comes after the box
            // count, which a further box would upset.
            EXPECT_EQ(WriteCalibrationExport(Frame_Window, path.c_str()), 0);
        }
    }
}

TEST_F(TrgFilesTest, CalibrationImportsFillTheirCurveOnly) {
    BuildBinFrequency(Bin_Frequency, 1, 1024);
    const std::string path = PathIn("mike.trg");
    WriteWhole(path, "0.01 3.0 200\r\n5.86 -1.5 -20\r\n");
    // The other curve is filled with 7 as a marker, so a write to the wrong curve would show.
    for (int k = 0; k < Bin_Axis_Size; ++k) Preamp_Cal_Data[k] = Cal_Pair{7.0f, 7.0f};
    char name[2048] = "", title[2048] = "";
    QueueFileDialogPath(path.c_str());
    InitMikeCalDialog(Frame_Window);
    OpenMikeCalFile(Frame_Window, name, title);
    const std::vector<File_Dialog_Request> asked = RecordedFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, File_Dialog_Kind::Open);
    const std::vector<std::string> filter = {"Target Files (*.TRG)", "*.trg", "Text Files (*.TXT)", "*.txt",
                                             "All Files (*.*)", "*.*"};
    EXPECT_EQ(asked[0].filter, filter);
    EXPECT_TRUE(asked[0].flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(asked[0].flags & OFN_CREATEPROMPT);
    EXPECT_EQ(g_titleChars, 2048u);
    EXPECT_EQ(std::string(title), "mike.trg");
    // No bin above 1 kHz holds data, so the reference level there is 0 and nothing moves.
    EXPECT_EQ(Mike_Cal_Data[0].db, 3.0f);
    // The file says 200 degrees. The phase is limited to 179.9, not wrapped round to -160.
    EXPECT_EQ(Mike_Cal_Data[0].degrees, 179.9f);
    EXPECT_EQ(Mike_Cal_Data[1].db, -1.5f);
    EXPECT_EQ(Preamp_Cal_Data[0].db, 7.0f);

    // A file that cannot be opened leaves the curve and names its path.
    InitPreampCalDialog(Frame_Window);
    QueueFileDialogPath(PathIn("missing.trg").c_str());
    OpenPreampCalFile(Frame_Window, name, title);
    // The marker is still there, so the failed import changed nothing.
    EXPECT_EQ(Preamp_Cal_Data[0].db, 7.0f);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, PathIn("missing.trg"));
    // The same file read as a preamp curve returns 1 and replaces the marker, which shows that the
    // curve could be written all along.
    EXPECT_EQ(ReadPreampCalFile(Frame_Window, path.c_str()), 1);
    EXPECT_EQ(Preamp_Cal_Data[1].degrees, -20.0f);
}
