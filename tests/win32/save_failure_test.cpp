// The files that only the program's windows read and write, on a disk that fails. "Save IR"
// and the room equaliser's location file meet a write that comes short, a full disk and a
// replace that is refused: each shows the path, keeps the previous file byte for byte and
// leaves nothing else in the folder. The MLS page's and the room equaliser's captures, the
// impulse imports, the converters' texts and the Playlist Editor's songs meet a read that
// stops short and a file one byte short: a refused file changes nothing the program held. (The saves and reads of pure code have their tables in the native
// tests/native/platform/save_failure_test.cpp.)
#include "mls_loopback_fixture.h"
#include "element_dialog_script.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driverdata/win32/import_dialog.h"
#include "measure/measure.h"
#include "measure/mls_capture.h"
#include "measure/mls_files.h"
#include "measure/room_eq.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_windows.h"
#include "platform/record_file.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/win32/playlist_editor.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/folder_listing.h"
#include "support/wav_builder.h"

namespace {

constexpr unsigned Ok_Warning = Sx_Mb_Ok | Sx_Mb_IconWarning;

// The boxes shown, as "caption: text (flags)", for one comparison that names them all.
std::vector<std::string> Boxes() {
    std::vector<std::string> shown;
    for (const Recorded_Message_Box& box : RecordedMessageBoxes())
        shown.push_back(box.caption + ": " + box.text + " (flags " + std::to_string(box.flags) + ")");
    return shown;
}
std::string Box(const std::string& caption, const std::string& text, unsigned flags) {
    return caption + ": " + text + " (flags " + std::to_string(flags) + ")";
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
        std::fclose(file);
    }
    return bytes;
}

// A save on a disk that works, and on one that fails it in each of its ways.
struct Save_Kind {
    const char* name;
    Save_Failure failure;
};
const Save_Kind Save_Kinds[] = {
    {"the disk works", Save_Failure::None},
    {"a short write", Save_Failure::Short_Write},
    {"a full disk", Save_Failure::Disk_Full},
    {"a refused replace", Save_Failure::Replace_Refused},
};

std::string Text(const wav_builder::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The frame started in a folder of its own with the MLS page open and the file dialogs
// answered by the test; no sound card is needed, as nothing here measures.
class FailingDisk : public MlsLoopbackTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        InstallFileDialogAnswerer();
        OpenMlsPage();
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        SetSaveFailure(Save_Failure::None);
        SetRecordReadLimit(-1);
        CancelDialogScript();
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }

};

TEST_F(FailingDisk, SaveIrShowsThePathKeepsThePreviousFileAndLeavesNothingElse) {
    // A finished 24-bit capture at 48 kHz, order 18, every byte telling its place.
    Mls_Run_Done = 1;
    Sample_24Bit_Flag = 1;
    Mls_Rate_Index = 1;
    Mls_Length_Index = 5;
    for (int i = 0; i < Mls_Saved_Bytes_24Bit; ++i) Mls_Saved_Buffer[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const std::string path = Dir() + "\\meas_48k.res";
    std::string previous;
    for (int line = 0; line < 40; ++line) previous += "the previous capture, line " + std::to_string(line) + "\r\n";
    for (const Save_Kind& kind : Save_Kinds) {
        SCOPED_TRACE(kind.name);
        WriteTestFile("meas_48k.res", previous);
        ClearRecordedMessageBoxes();
        SetSaveFailure(kind.failure);
        QueueFileDialogPath(path.c_str());
        Press(IDC_MLS_SAVE_IR);
        SetSaveFailure(Save_Failure::None);
        const std::string file = FileBytes(path);
        if (kind.failure == Save_Failure::None) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{});
            // 2,107,999 capture bytes, then the rate "1" and the length "5" in four bytes each.
            ASSERT_EQ(file.size(), 2108007u);
            EXPECT_EQ(std::memcmp(file.data(), Mls_Saved_Buffer, 2107999), 0);
            EXPECT_EQ(file.substr(2107999), std::string("1\0\0\0" "5\0\0\0", 8));
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{Box("SX Message", path, Ok_Warning)});
            EXPECT_TRUE(file == previous) << "the previous file is not whole: " << file.size() << " bytes";
        }
        EXPECT_EQ(FolderNames(Dir(), Preferences_File_Name), std::vector<std::string>{"meas_48k.res"});
    }
}

// What the MLS page holds of a capture or an import: the saved capture, its rate and length,
// and the In channel from index 50, where a WAV import puts its samples.
struct Page_State {
    std::string saved;
    int rate, length;
    std::vector<float> in;
    bool operator==(const Page_State&) const = default;
};
Page_State PageState() {
    return {std::string(reinterpret_cast<const char*>(Mls_Saved_Buffer), Mls_Saved_Bytes_24Bit), Mls_Rate_Index,
            Mls_Length_Index, std::vector<float>(Meas_Impulse + 50, Meas_Impulse + 80)};
}

// A 24-bit capture at 44.1 kHz of order 17, two-field RES layout, written byte by byte.
std::string ResFile() {
    std::string file(2107999, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i % 253);
    return file + std::string("0\0\0\0" "4\0\0\0", 8);
}

// A mono 24-bit impulse of 300 samples at 48 kHz: sample j is (j + 1) * 1000.
std::string WavFile() {
    wav_builder::Bytes samples;
    for (int j = 0; j < 300; ++j) wav_builder::Put24(samples, (j + 1) * 1000);
    return Text(wav_builder::PcmWav(1, 48000, 24, samples));
}

// 300 numbers of an impulse response, one a line.
std::string ImpulseText() {
    std::string text;
    for (int j = 0; j < 300; ++j) text += std::to_string(0.001 * (j + 1)) + "\r\n";
    return text;
}

enum class Read_Kind { Whole, Short_Read, One_Byte_Short };

// "Run MLS" with "Use Saved Buffer" on a RES capture, a WAV impulse and an impulse text.
TEST_F(FailingDisk, TheMlsPageRefusesAShortReadAndChangesNothingHeld) {
    const std::string res = Dir() + "\\meas.res", wav = Dir() + "\\ir.wav", text = Dir() + "\\ir.txt";
    auto wavBox = [](int bytes) {
        char shown[128];
        std::snprintf(shown, sizeof shown, "WAV File %d Bytes, Channels = 1, Bits Per Channel = 24, Sampling = 48000 ",
                      bytes);
        return Box("SX Message", shown, Sx_Mb_Ok);
    };
    const std::string textBox = "Warning !! Importing Impulse Response TXT File";
    const struct {
        const char* name;
        std::string path, whole;
        Read_Kind kind;
        long long readLimit;                // bytes the read brings at most, for a short read
        std::vector<std::string> boxes;
        bool taken;
    } cases[] = {
        {"RES, whole", res, ResFile(), Read_Kind::Whole, -1, {}, true},
        // The read leaves out the last byte, a zero byte of the length field: only its count tells.
        {"RES, short read", res, ResFile(), Read_Kind::Short_Read, 2108006, {Box("Unable To Open", res, Ok_Warning)}, false},
        // A file of another size: the page goes on with the cleared channels, as it always has.
        {"RES, one byte short", res, ResFile(), Read_Kind::One_Byte_Short, -1, {}, false},
        {"WAV, whole", wav, WavFile(), Read_Kind::Whole, -1, {wavBox(900)}, true},
        {"WAV, short read in the data", wav, WavFile(), Read_Kind::Short_Read, 500,
         {Box("SX Message", "Failed to open WAV file 3", Ok_Warning)}, false},
        {"WAV, short read in the format", wav, WavFile(), Read_Kind::Short_Read, 30,
         {Box("SX Message", "Error reading 'fmt' chunk", Sx_Mb_Ok)}, false},
        // The data chunk is cut to what the file holds: 299 whole samples of the 300.
        {"WAV, one byte short", wav, WavFile(), Read_Kind::One_Byte_Short, -1, {wavBox(899)}, true},
        {"text, whole", text, ImpulseText(), Read_Kind::Whole, -1, {}, true},
        {"text, short read", text, ImpulseText(), Read_Kind::Short_Read, 1000,
         {Box("Unable To Open", text, Ok_Warning)}, false},
    };
    Use_Saved_Buffer = 1;
    Sample_24Bit_Flag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What the page holds before: a capture of its own at 48 kHz, order 18.
        for (int i = 0; i < Mls_Saved_Bytes_24Bit; ++i) Mls_Saved_Buffer[i] = static_cast<uint8_t>(0xA5 ^ (i % 241));
        Mls_Rate_Index = 1;
        Mls_Length_Index = 5;
        SendDlgItemMessageA(page, IDC_MLS_RATE, CB_SETCURSEL, 1, 0);
        const std::string name = c.path.substr(c.path.rfind('\\') + 1);
        WriteTestFile(name.c_str(), c.kind == Read_Kind::One_Byte_Short ? c.whole.substr(0, c.whole.size() - 1) : c.whole);
        ClearRecordedMessageBoxes();
        std::fill(Meas_Impulse + 50, Meas_Impulse + 80, 0.0f);   // what the run's clearing leaves
        const Page_State before = PageState();

        QueueFileDialogPath(c.path.c_str());
        SetRecordReadLimit(c.readLimit);
        {
            const Hang_Guard guard(std::string("Run MLS on ") + c.name);
            Press(IDC_MLS_RUN);
        }
        SetRecordReadLimit(-1);

        std::vector<std::string> boxes = Boxes();
        if (c.path == text && c.taken) {
            // The text import tells what it read: its own box, whatever it says.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].caption, textBox);
            boxes.clear();
        }
        EXPECT_EQ(boxes, c.boxes);
        const Page_State after = PageState();
        if (c.taken) {
            EXPECT_FALSE(after == before) << "the file was not taken";
        } else {
            EXPECT_TRUE(after == before) << "a refused file changed what the page held";
        }
        if (c.path == res && c.taken) {
            EXPECT_EQ(Mls_Rate_Index, 0);
            EXPECT_EQ(Mls_Length_Index, 4);
            EXPECT_EQ(std::memcmp(Mls_Saved_Buffer, c.whole.data(), 2107999), 0);
        }
        if (c.path == wav && c.taken) {
            EXPECT_EQ(Meas_Impulse[50 + 29], 30000.0f / 256.0f);
        }
    }
}

// The converters' texts: a short read shows the path and opens no converter; a text one byte
// short is a text, and opens it with its own length.
TEST_F(FailingDisk, TheConvertersRefuseAShortRead) {
    std::string text = "Freq(Hz)  SPL(dB)  Phase(deg)\r\n";
    for (int i = 0; i < 200; ++i) text += std::to_string(20 + 10 * i) + "\t85.0\t-45.0\r\n";
    const struct {
        const char* name;
        const char* file;
        int (*load)(HWND, const char*);
    } converters[] = {
        {"IMP", "speaker.frd", LoadImpFile},
        {"LMS", "speaker.txt", LoadLmsFile},
        {"CLIO", "speaker.dat", LoadClioFile},
    };
    for (const auto& converter : converters) {
        for (const Read_Kind kind : {Read_Kind::Whole, Read_Kind::Short_Read, Read_Kind::One_Byte_Short}) {
            const std::string bytes = kind == Read_Kind::One_Byte_Short ? text.substr(0, text.size() - 1) : text;
            SCOPED_TRACE(std::string(converter.name) + (kind == Read_Kind::Short_Read ? ", a short read of " : ", ") +
                         std::to_string(bytes.size()) + " bytes");
            const std::string path = WriteTestFile(converter.file, bytes);
            ClearRecordedMessageBoxes();
            std::string shownLength;   // what the converter showed as the text's length, if it opened
            ScriptDialogWhenUp(path.c_str(), [&](HWND dialog) {
                shownLength = ControlText(dialog, IDC_IMPORT_LENGTH);
                // Sent as the button sends it: the dialog may not be shown yet.
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            });
            if (kind == Read_Kind::Short_Read) SetRecordReadLimit(static_cast<long long>(bytes.size() / 2));
            {
                const Hang_Guard guard(std::string("the ") + converter.name + " converter's load");
                EXPECT_EQ(converter.load(Frame_Window, path.c_str()), 0);
            }
            SetRecordReadLimit(-1);
            if (kind == Read_Kind::Short_Read) {
                EXPECT_EQ(Boxes(), std::vector<std::string>{Box("SX Message", path, Ok_Warning)});
                EXPECT_EQ(shownLength, "") << "a converter opened on part of the file";
            } else {
                EXPECT_EQ(Boxes(), std::vector<std::string>{});
                EXPECT_EQ(shownLength, std::to_string(bytes.size()));
            }
            CancelDialogScript();
        }
    }
}

// Add Song reads a song's chunks: a read that stops in its format refuses the song with the
// walk's own message; a file one byte short plays what it holds, as a cut-off file always has.
TEST_F(FailingDisk, AddSongRefusesAShortRead) {
    CreateFrameDialog(Frame_Dialog::Playlist, Frame_Window);
    ASSERT_NE(Playlist_Dialog, nullptr);
    const std::string song =
        Text(wav_builder::PcmWav(2, 48000, 16, wav_builder::Bytes(4 * 4800, 0)));
    for (const Read_Kind kind : {Read_Kind::Whole, Read_Kind::Short_Read, Read_Kind::One_Byte_Short}) {
        SCOPED_TRACE(kind == Read_Kind::Whole ? "whole" : kind == Read_Kind::Short_Read ? "short read" : "one byte short");
        const int count = Playlist_Record.Song_Count;
        const std::string path =
            WriteTestFile("song.wav", kind == Read_Kind::One_Byte_Short ? song.substr(0, song.size() - 1) : song);
        ClearRecordedMessageBoxes();
        QueueFileDialogPath(path.c_str());
        if (kind == Read_Kind::Short_Read) SetRecordReadLimit(30);   // inside the 16-byte format at 20
        ASSERT_TRUE(PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD));
        SetRecordReadLimit(-1);
        if (kind == Read_Kind::Short_Read) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{Box("SX Message", "Error reading 'fmt' chunk", Sx_Mb_Ok)});
            EXPECT_EQ(Playlist_Record.Song_Count, count);
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{});
            EXPECT_EQ(Playlist_Record.Song_Count, count + 1);
            EXPECT_STREQ(Playlist_Record.Entries[count].Song_Title, "song.wav");
        }
    }
    DestroyWindow(Playlist_Dialog);
}

// The room equaliser measures a location from a capture file and saves it as the location's
// own file in the program's folder: a failing disk keeps the location's previous file, and a
// capture read short or one byte short is refused and stores nothing.
class FailingDiskRoomEq : public element_dialog_script::ElementDialogsTest {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, L"{room-in}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.AddEndpoint(eRender, L"{room-out}", L"Outputs (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.Install();
        ElementDialogsTest::SetUp();
        SetCursorPos(1590, 990);   // off the plot: the title is the caption alone
        pr_file->tail.SX_Sampling = 1;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        InstallFileDialogAnswerer();
        Sample_24Bit_Flag = 1;
        Use_Saved_Buffer = 0;
        slot = PlaceRoomEq();
    }
    void TearDown() override {
        SetSaveFailure(Save_Failure::None);
        SetRecordReadLimit(-1);
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    // Measures location 1 from the capture file at `capture`, with `failure` and `readLimit` in force.
    static void MeasureFrom(HWND dialog, const std::string& capture, Save_Failure failure, long long readLimit) {
        ClearRecordedMessageBoxes();
        QueueFileDialogPath(capture.c_str());
        SetSaveFailure(failure);
        SetRecordReadLimit(readLimit);
        {
            const Hang_Guard guard("the room-EQ measurement of location 1 from a file");
            SendMessageA(dialog, WM_COMMAND, IDC_ROOM_EQ_LOCATION_1, 0);
        }
        SetRecordReadLimit(-1);
        SetSaveFailure(Save_Failure::None);
    }

    Virtual_Sound_Card card;
    int slot = 0;
};

// A 24-bit capture at 48 kHz of order 18, two-field RES layout.
std::string RoomCaptureFile() {
    std::string file(2107999, '\0');
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 13) % 251);
    return file + std::string("1\0\0\0" "5\0\0\0", 8);
}

TEST_F(FailingDiskRoomEq, ALocationsFileAndItsCaptureOnAFailingDisk) {
    const std::string capture = Dir() + "\\capture.res";
    const std::string location = Dir() + "\\Front_Left_L1.res";
    std::string previous;
    for (int line = 0; line < 40; ++line) previous += "the location's previous file, line " + std::to_string(line) + "\r\n";
    RightClick(slot, "Minimum-Phase Room Equalizer", [&](HWND dialog) {
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        PressButton(dialog, IDC_ROOM_EQ_USE_SAVED);
        ASSERT_EQ(Use_Saved_Buffer, 1);
        WriteTestFile("capture.res", RoomCaptureFile());
        for (const Save_Kind& kind : Save_Kinds) {
            SCOPED_TRACE(kind.name);
            WriteTestFile("Front_Left_L1.res", previous);
            MeasureFrom(dialog, capture, kind.failure, -1);
            const std::string file = FileBytes(location);
            if (kind.failure == Save_Failure::None) {
                EXPECT_EQ(Boxes(), std::vector<std::string>{});
                EXPECT_EQ(file.size(), 2108007u);
            } else {
                EXPECT_EQ(Boxes(), std::vector<std::string>{Box("SX Message", location, Ok_Warning)});
                EXPECT_TRUE(file == previous) << "the previous file is not whole: " << file.size() << " bytes";
            }
            EXPECT_EQ(FolderNames(Dir(), Preferences_File_Name), (std::vector<std::string>{"Front_Left_L1.res", "capture.res"}));
        }

        // A capture read short, or one byte short: refused, and the location keeps its curve and file.
        const std::vector<float> level(Room_Eq_Buffers[Room_Eq_Level], Room_Eq_Buffers[Room_Eq_Level] + Curve_Floats);
        const std::string file = FileBytes(location);
        for (const Read_Kind kind : {Read_Kind::Short_Read, Read_Kind::One_Byte_Short}) {
            SCOPED_TRACE(kind == Read_Kind::Short_Read ? "a short read" : "one byte short");
            const std::string whole = RoomCaptureFile();
            WriteTestFile("capture.res", kind == Read_Kind::One_Byte_Short ? whole.substr(0, whole.size() - 1) : whole);
            // The read stops one byte before the end: the byte it leaves out is a zero byte of
            // the length field, so only the read's own count tells the file was not read whole.
            const long long readLimit = kind == Read_Kind::Short_Read ? static_cast<long long>(whole.size()) - 1 : -1;
            MeasureFrom(dialog, capture, Save_Failure::None, readLimit);
            EXPECT_EQ(Boxes(), std::vector<std::string>{Box("SX Message", "This IR File is NOT Recognized", Ok_Warning)});
            EXPECT_TRUE(std::equal(level.begin(), level.end(), Room_Eq_Buffers[Room_Eq_Level]));
            EXPECT_TRUE(FileBytes(location) == file);
        }
        PressButton(dialog, IDCANCEL);
    });
}

}  // namespace
