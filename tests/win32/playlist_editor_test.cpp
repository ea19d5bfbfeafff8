// The Playlist Editor driven as a user would: its list view, Add, Delete, Clear, Save and Load
// through the real dialog with the file dialogs answered, the song chosen by a click, and
// everything it refuses while a song plays.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "frame_fixture.h"
#include "playlist_click.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/win32/playlist_editor.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"
#include "support/wav_builder.h"

namespace {

// The title shows Song_Index plus one, so an editor just opened reads Selected = 1 with no song in
// it. After Clear the title reads Selected = 0 instead, so this text fits only a fresh start.
constexpr const char* Empty_Title = "Playlist Editor: Songs Total = 0, Selected = 1";

// The tests share the program's own globals: Playlist_Record, Song_Index, New_Song_Flag and
// Engine_Running. A test queues the answer to a file dialog, presses a button, then compares the
// record, the list view's cells, the title and the recorded message boxes. Setting Engine_Running
// to 1 is all it takes to put the editor in its playing state.
class PlaylistEditorTest : public FrameWithFileDialogsTest {
protected:
    // Song_Index and New_Song_Flag are globals that an earlier test may have left set, so they go
    // back to zero before the dialog is created. The recorded file dialogs are cleared last, so
    // that a test counts only the requests it caused itself.
    void SetUp() override {
        FrameWithFileDialogsTest::SetUp();
        Song_Index = 0;
        New_Song_Flag = 0;
        CreateFrameDialog(Frame_Dialog::Playlist, Frame_Window);
        ASSERT_NE(Playlist_Dialog, nullptr);
        ASSERT_NE(Playlist_List_View, nullptr);
        ClearRecordedFileDialogs();
    }
    // A test may end, or stop at a failed ASSERT, with Engine_Running still 1, and the editor
    // refuses to close while a song plays; the flag is therefore cleared before any window goes.
    // Playlist_Dialog is null when the test closed the editor itself.
    void TearDown() override {
        Engine_Running = 0;
        if (Playlist_Dialog) DestroyWindow(Playlist_Dialog);
        FrameWithFileDialogsTest::TearDown();
    }

    // A playable file in the test folder: `seconds` of silence in the given format.
    std::string WriteWav(const char* name, uint16_t channels, uint32_t rate, uint16_t bits, int frames = 4410) {
        // The length is set by frames, not by time: 4410 stereo 16-bit frames give 4410 * 2 * 2 =
        // 17640 bytes, a tenth of a second at 44100. The cast comes first so that the whole
        // product is computed as size_t.
        const wav_builder::Bytes samples(static_cast<size_t>(frames) * channels * (bits / 8), 0);
        const wav_builder::Bytes file = wav_builder::PcmWav(channels, rate, bits, samples);
        const std::string path = Dir() + "\\" + name;
        FILE* out = std::fopen(path.c_str(), "wb");
        // ASSERT_NE returns without a value and so cannot be used in a function that returns a
        // string; the check is an EXPECT and the write is guarded separately.
        EXPECT_NE(out, nullptr);
        if (out) {
            std::fwrite(file.data(), 1, file.size(), out);
            std::fclose(out);
        }
        return path;
    }

    // The path is queued first because the Add button asks for it while the press is being
    // handled. A failed ASSERT here leaves only this helper, and the calling test goes on.
    static void AddSong(const std::string& path) {
        QueueFileDialogPath(path.c_str());
        ASSERT_TRUE(PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD));
    }

    static int RowCount() { return static_cast<int>(SendMessageA(Playlist_List_View, LVM_GETITEMCOUNT, 0, 0)); }

    // The buffer starts empty, so a cell that could not be read gives an empty string, which
    // differs from the single space that a blank row holds.
    static std::string Cell(int row, int column) {
        char text[4096] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(Playlist_List_View, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }

    static std::vector<int> SelectedRows() {
        std::vector<int> rows;
        // The search looks at the rows after the given one, so starting from -1 includes row 0,
        // and the -1 returned when no selected row is left ends the loop.
        for (int row = -1; (row = ListView_GetNextItem(Playlist_List_View, row, LVNI_SELECTED)) >= 0;)
            rows.push_back(row);
        return rows;
    }


    static std::vector<std::string> MessageTexts() {
        std::vector<std::string> texts;
        for (const auto& box : RecordedMessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Without the environment variable it returns at once, so an ordinary run does not pay for the
    // half-second wait. Otherwise the dialog and its children are repainted and the drawing calls
    // still batched by GDI are flushed before the capture.
    static void Shot(const char* name) {
        const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR");
        if (!dir) return;
        RedrawWindow(Playlist_Dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        GdiFlush();
        Sleep(500);
        WriteScreenshot(Playlist_Dialog, (std::string(dir) + "/" + name).c_str());
    }
};

TEST_F(PlaylistEditorTest, FreshStartShowsBlankRowsTheColumnsAndTheTitle) {
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), Empty_Title);
    EXPECT_EQ(GetDlgItem(Playlist_Dialog, IDC_PLAYLIST_LIST), Playlist_List_View);
    ASSERT_EQ(RowCount(), 128);
    // The first two rows and the last one stand for all 128. A blank cell holds one space, not an
    // empty text.
    for (int row : {0, 1, 127})
        for (int column = 0; column < 6; ++column) EXPECT_EQ(Cell(row, column), " ") << row << "," << column;
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});

    const LONG_PTR style = GetWindowLongPtrA(Playlist_List_View, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SHOWSELALWAYS);
    // Several rows can be selected at once in this list, which is why SelectedRows returns a
    // vector and ClickPlaylistRow deselects every row before it selects one.
    EXPECT_FALSE(style & LVS_SINGLESEL);
    EXPECT_TRUE(GetWindowLongPtrA(Playlist_List_View, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    const DWORD extended = ListView_GetExtendedListViewStyle(Playlist_List_View);
    EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
    RECT place;
    GetWindowRect(Playlist_List_View, &place);
    // Passing 2 points converts the rectangle's two corners together from screen to dialog
    // coordinates, so the position is measured from the dialog's client area wherever the dialog
    // stands.
    MapWindowPoints(nullptr, Playlist_Dialog, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 2);
    EXPECT_EQ(place.top, 2);
    EXPECT_EQ(place.right - place.left, 820);
    EXPECT_EQ(place.bottom - place.top, 430);

    // The buttons stand beside the list, inside the dialog.
    RECT client;
    GetClientRect(Playlist_Dialog, &client);
    for (int id : {IDC_PLAYLIST_ADD, IDC_PLAYLIST_DELETE, IDC_PLAYLIST_SAVE, IDC_PLAYLIST_LOAD, IDC_PLAYLIST_CLEAR,
                   IDOK, IDCANCEL}) {
        RECT button;
        GetWindowRect(GetDlgItem(Playlist_Dialog, id), &button);
        MapWindowPoints(nullptr, Playlist_Dialog, reinterpret_cast<POINT*>(&button), 2);
        EXPECT_GE(button.left, place.right) << id;
        EXPECT_LE(button.right, client.right) << id;
        EXPECT_LE(button.bottom, client.bottom) << id;
    }

    const char* names[] = {"Title", "Length", "Size", "Type", "Bit Rate", "Location"};
    const int widths[] = {250, 70, 70, 120, 90, 600};
    for (int c = 0; c < 6; ++c) {
        char name[64] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = name;
        column.cchTextMax = sizeof name;
        ASSERT_TRUE(SendMessageA(Playlist_List_View, LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&column)));
        EXPECT_STREQ(name, names[c]);
        EXPECT_EQ(column.cx, widths[c]);
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    }
}

TEST_F(PlaylistEditorTest, WavePlayerModeOpensTheEditor) {
    // SetUp has already opened the editor. It must be gone, and its handle back to null, or the
    // check after the command would pass without the command opening anything.
    DestroyWindow(Playlist_Dialog);
    ASSERT_EQ(Playlist_Dialog, nullptr);
    Command(IDM_WAVE_PLAYER_MODE);
    ASSERT_NE(Playlist_Dialog, nullptr);
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), Empty_Title);
}

TEST_F(PlaylistEditorTest, AddSongFillsTheNextRowFromTheTestedFile) {
    // 441000 frames of 4 bytes plus the 44-byte header are 1764044 bytes, shown as 1.76Mb, so a
    // megabyte here is 1000000 bytes. The rate is 44100 * 2 * 16 = 1411200 bits a second, shown as
    // 1411.2kbps.
    const std::string first = WriteWav("first song.wav", 2, 44100, 16, 441000);   // 10 s
    // 9600 frames at 96000 last a tenth of a second, so the length shows 00:00:00. The capital
    // extension is accepted as well.
    const std::string second = WriteWav("Second.WAV", 6, 96000, 24, 9600);
    AddSong(first);
    AddSong(second);

    // The streamed text is evaluated only when the assertion fails, so indexing the first message
    // is valid: in that case there is at least one.
    ASSERT_TRUE(MessageTexts().empty()) << MessageTexts()[0];
    EXPECT_EQ(Playlist_Record.Song_Count, 2);
    EXPECT_EQ(Playlist_Record.Next_Slot, 2);
    EXPECT_EQ(RowCount(), 128);
    const std::vector<std::string> row0 = {"first song.wav", "00:00:10", "1.76Mb", "2CH 16/44.1 WAV",
                                           "1411.2kbps", first};
    const std::vector<std::string> row1 = {"Second.WAV", "00:00:00", "0.17Mb", "6CH 24/96 WAV", "13824.0kbps",
                                           second};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Cell(0, c), row0[c]) << c;
        EXPECT_EQ(Cell(1, c), row1[c]) << c;
        EXPECT_EQ(Cell(2, c), " ") << c;
    }
    EXPECT_EQ(Playlist_Record.Entries[0].Song_File_Bytes, 441000 * 4 + 44);
    EXPECT_EQ(Playlist_Record.Entries[1].Song_File_Bytes, 9600 * 18 + 44);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1}) << "the new row";
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 2, Selected = 1");
    EXPECT_EQ(Wav_24Bit, 1);
    EXPECT_EQ(Inputs_Mode, 3);

    const auto requests = RecordedFileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    // The second request is the one examined, because only it can show that the dialog starts from
    // an earlier choice.
    const File_Dialog_Request& asked = requests[1];
    EXPECT_EQ(asked.kind, File_Dialog_Kind::Open);
    EXPECT_EQ(asked.owner, Frame_Window);
    EXPECT_EQ(asked.structSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(asked.filter,
              (std::vector<std::string>{"Wave Files (*.wav)", "*.wav", "ALAC (m4a) Files (*.m4a)", "*.m4a"}));
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_CREATEPROMPT | OFN_HIDEREADONLY));
    EXPECT_EQ(asked.defaultExtension, "*.*");
    EXPECT_EQ(asked.maxFile, 2048u);
    EXPECT_EQ(asked.filterIndex, 0u);
    EXPECT_EQ(asked.initialName, first) << "the dialog starts on the path chosen last";
    EXPECT_EQ(Hotkeys_Suspended, 0);
}

TEST_F(PlaylistEditorTest, TypeAndLengthFollowTheFilesOwnFormat) {
    const std::string at48 = WriteWav("at48.wav", 2, 48000, 16, 96000);    // 2 s
    // 88200 frames of 18 bytes plus 44 are 1587644 bytes. The expected 1.59Mb shows that the size
    // is rounded to the nearest hundredth, not cut off.
    const std::string six = WriteWav("six.wav", 6, 44100, 24, 88200);      // 2 s
    AddSong(at48);
    AddSong(six);
    ASSERT_TRUE(MessageTexts().empty()) << MessageTexts()[0];
    const std::vector<std::string> rows[2] = {{"at48.wav", "00:00:02", "0.38Mb", "2CH 16/48 WAV", "1536.0kbps", at48},
                                              {"six.wav", "00:00:02", "1.59Mb", "6CH 24/44.1 WAV", "6350.4kbps", six}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(Cell(r, c), rows[r][c]) << r << "," << c;
}

TEST_F(PlaylistEditorTest, AddSongRefusalsLeaveThePlaylist) {
    const std::string mono = WriteWav("mono.wav", 1, 44100, 16, 100);
    // The content is a proper stereo WAV; only the name differs from an accepted song, so this
    // refusal comes from the extension and not from the bytes.
    const std::string notWav = WriteWav("tune.m4a", 2, 44100, 16);
    // Each Add gets one step further before it is refused: the first fails on its name, the second
    // on opening a file that was never written, the third on its channel count. The cancelled
    // fourth adds no message, hence three boxes for four presses.
    AddSong(notWav);
    AddSong(Dir() + "\\gone.wav");
    AddSong(mono);
    QueueFileDialogCancel();
    PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD);

    const auto boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, notWav + " file is not a WAV file");
    EXPECT_EQ(boxes[0].flags, Sx_Mb_IconWarning);
    EXPECT_EQ(boxes[1].text, "Failed to open file");
    EXPECT_EQ(boxes[1].flags, Sx_Mb_IconWarning);
    EXPECT_EQ(boxes[2].text, "Channels = 1");
    for (const auto& box : boxes) EXPECT_EQ(box.caption, "SX Message");
    EXPECT_EQ(Playlist_Record.Song_Count, 0);
    EXPECT_EQ(Playlist_Record.Next_Slot, 0);
    EXPECT_EQ(Cell(0, 0), " ");
    // The refused file's size was kept in the slot all the same.
    EXPECT_EQ(Playlist_Record.Entries[0].Song_File_Bytes, 100 * 2 + 44);
}

TEST_F(PlaylistEditorTest, TheHundredTwentyEighthAddDoesNothing) {
    const std::string song = WriteWav("song.wav", 2, 48000, 16);
    // Setting both counters by hand saves 126 real Adds. The next song goes to row 126 and makes
    // the count 127, the most that Add allows, so row 127 stays blank although the list has 128
    // rows.
    Playlist_Record.Song_Count = Playlist_Record.Next_Slot = 126;
    AddSong(song);
    EXPECT_EQ(Playlist_Record.Song_Count, 127);
    EXPECT_EQ(Cell(126, 0), "song.wav");
    // Forgetting the request of the successful Add lets the empty list below prove that the
    // refused press never asked for a file.
    ClearRecordedFileDialogs();
    QueueFileDialogPath(song.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD);
    EXPECT_TRUE(RecordedFileDialogs().empty()) << "no dialog, no message";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Playlist_Record.Song_Count, 127);
    EXPECT_EQ(Cell(127, 0), " ");
}

TEST_F(PlaylistEditorTest, DeleteMovesLaterSongsUpAndClearEmptiesTheList) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) AddSong(WriteWav(name, 2, 44100, 16));
    // Song 1 is b.wav, so c.wav has to move up from row 2 to row 1 and row 2 has to turn blank.
    // The title then reads Selected = 2, which is the unchanged index plus one, although no row is
    // highlighted any more.
    ClickPlaylistRow(1);
    ASSERT_EQ(Song_Index, 1);
    PressButton(Playlist_Dialog, IDC_PLAYLIST_DELETE);
    EXPECT_EQ(Playlist_Record.Song_Count, 2);
    EXPECT_EQ(Cell(0, 0), "a.wav");
    EXPECT_EQ(Cell(1, 0), "c.wav");
    EXPECT_EQ(Cell(2, 0), " ");
    EXPECT_EQ(Cell(2, 5), " ");
    EXPECT_EQ(RowCount(), 128);
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_EQ(Song_Index, 1) << "the index stays";
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 2, Selected = 2");

    // Deleting the selected last song leaves the index on the new count; another Delete there
    // leaves the playlist alone.
    PressButton(Playlist_Dialog, IDC_PLAYLIST_DELETE);
    EXPECT_EQ(Playlist_Record.Song_Count, 1);
    EXPECT_EQ(Song_Index, 1);
    PressButton(Playlist_Dialog, IDC_PLAYLIST_DELETE);
    EXPECT_EQ(Playlist_Record.Song_Count, 1);
    EXPECT_EQ(Cell(0, 0), "a.wav");

    AddSong(WriteWav("d.wav", 2, 44100, 16));
    // The click puts Song_Index on 1, so the 0 checked after Clear can only come from Clear.
    ClickPlaylistRow(1);
    PressButton(Playlist_Dialog, IDC_PLAYLIST_CLEAR);
    EXPECT_EQ(Playlist_Record.Song_Count, 0);
    EXPECT_EQ(Playlist_Record.Next_Slot, 0);
    EXPECT_EQ(Song_Index, 0);
    EXPECT_EQ(Cell(0, 0), " ");
    EXPECT_EQ(Cell(1, 5), " ");
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 0, Selected = 0");

    // Both commands would rewrite the title if they did any work, and the new title could equal
    // the old one. A marker text makes even such a rewrite visible.
    SetWindowTextA(Playlist_Dialog, "unchanged");
    PressButton(Playlist_Dialog, IDC_PLAYLIST_CLEAR);
    PressButton(Playlist_Dialog, IDC_PLAYLIST_DELETE);
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "unchanged") << "an empty playlist: nothing to do";
}

TEST_F(PlaylistEditorTest, SaveThenLoadGivesBackTheSameBytesAndOneRowPerSong) {
    for (const char* name : {"one.wav", "two.wav"}) AddSong(WriteWav(name, 2, 96000, 24));
    const std::string path = Dir() + "\\list.ply";
    QueueFileDialogPath(path.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_SAVE);
    // The size is written as a number because a comparison with sizeof(Playlist) would silently
    // follow a change in the record's layout, while this one fails.
    ASSERT_EQ(FrameTest::FileSize(path.c_str()), 334896);
    std::vector<char> saved(sizeof(Playlist));
    {
        // Binary mode keeps the C runtime from translating line-end bytes or stopping at a Ctrl-Z
        // byte inside the record.
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(std::fread(saved.data(), 1, saved.size(), in), saved.size());
        std::fclose(in);
    }
    EXPECT_EQ(std::memcmp(saved.data(), &Playlist_Record, sizeof(Playlist)), 0);
    const auto saveRequest = RecordedFileDialogs().back();
    EXPECT_EQ(saveRequest.kind, File_Dialog_Kind::Save);
    EXPECT_EQ(saveRequest.owner, Playlist_Dialog);
    EXPECT_EQ(saveRequest.filter, (std::vector<std::string>{"Playlist Files (*.ply)", "*.ply"}));
    EXPECT_EQ(saveRequest.flags, static_cast<DWORD>(OFN_CREATEPROMPT | OFN_HIDEREADONLY));

    PressButton(Playlist_Dialog, IDC_PLAYLIST_CLEAR);
    // A click on the empty area is answered with a message, so the messages are cleared before
    // Load is judged. Song_Index is set to 1 by hand so that the 0 afterwards shows Load resetting
    // it.
    ClickPlaylistRow(-1);
    ClearRecordedMessageBoxes();
    Song_Index = 1;
    QueueFileDialogPath(path.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_LOAD);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(std::memcmp(saved.data(), &Playlist_Record, sizeof(Playlist)), 0);
    // A completed Load rebuilds the list with one row per song, unlike a fresh editor or Add,
    // which keep 128 rows. The row count therefore tells whether a Load went through.
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "two.wav");
    EXPECT_EQ(Cell(1, 3), "2CH 24/96 WAV");
    EXPECT_EQ(Song_Index, 0);
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 2, Selected = 1");
    const auto loadRequest = RecordedFileDialogs().back();
    EXPECT_EQ(loadRequest.kind, File_Dialog_Kind::Open);
    EXPECT_EQ(loadRequest.owner, Playlist_Dialog);
    EXPECT_EQ(loadRequest.filter, (std::vector<std::string>{"Playlist Files (*.ply)", "*.ply"}));

    // Saved again, the file is the same to the byte.
    const std::string again = Dir() + "\\again.ply";
    QueueFileDialogPath(again.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_SAVE);
    std::vector<char> resaved(sizeof(Playlist));
    FILE* in = std::fopen(again.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fread(resaved.data(), 1, resaved.size(), in), resaved.size());
    std::fclose(in);
    EXPECT_EQ(saved, resaved);
}

TEST_F(PlaylistEditorTest, LoadStopsAtAMissingSongAndACancelledOrRefusedLoadChangesNothing) {
    const std::string keep = WriteWav("keep.wav", 2, 44100, 16);
    const std::string lost = WriteWav("lost.wav", 2, 44100, 16);
    AddSong(keep);
    AddSong(lost);
    AddSong(keep);
    const std::string path = Dir() + "\\three.ply";
    QueueFileDialogPath(path.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_SAVE);

    // A cancelled Load, and one of a playlist file that cannot be opened: the playlist, the song
    // chosen for the next Play, the rows and the title stay as they were.
    ClickPlaylistRow(2);
    ASSERT_EQ(Song_Index, 2);
    // The copy takes every byte of the record, up to the address one past it, so a change in any
    // field or unused slot would be noticed.
    const std::vector<char> record(reinterpret_cast<const char*>(&Playlist_Record),
                                   reinterpret_cast<const char*>(&Playlist_Record + 1));
    const std::string title = FrameTest::WindowText(Playlist_Dialog);
    ASSERT_EQ(RowCount(), 128);
    const std::string missing = Dir() + "\\missing.ply";
    for (const std::string& answer : {std::string(), missing}) {
        SCOPED_TRACE(answer.empty() ? "cancelled" : answer);
        ClearRecordedMessageBoxes();
        // The click on row 2 raises New_Song_Flag, so it is lowered before each answer; otherwise
        // a Load that wrongly left it raised could not be told from the click.
        New_Song_Flag = 0;
        if (answer.empty())
            QueueFileDialogCancel();
        else
            QueueFileDialogPath(answer.c_str());
        PressButton(Playlist_Dialog, IDC_PLAYLIST_LOAD);
        // For a playlist file that cannot be opened, the message is just the path itself.
        EXPECT_EQ(MessageTexts(), answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{missing});
        EXPECT_EQ(std::memcmp(record.data(), &Playlist_Record, record.size()), 0);
        EXPECT_EQ(Song_Index, 2);
        EXPECT_EQ(New_Song_Flag.load(), 0);
        EXPECT_EQ(RowCount(), 128);
        EXPECT_EQ(SelectedRows(), std::vector<int>{2});
        EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), title);
    }

    // The saved list still names lost.wav as song 1, counted from 0, so Load passes keep.wav and
    // stops there. By then the record has been replaced, hence three songs in the title, but the
    // rows have not been rebuilt: a finished Load would leave 3 rows, not 128.
    ASSERT_TRUE(DeleteFileA(lost.c_str()));
    PressButton(Playlist_Dialog, IDC_PLAYLIST_CLEAR);
    AddSong(keep);
    ASSERT_EQ(RowCount(), 128);
    ClearRecordedMessageBoxes();
    QueueFileDialogPath(path.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_LOAD);
    const auto boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to open WAV file 1");
    EXPECT_EQ(boxes[0].flags, Sx_Mb_IconWarning);
    EXPECT_EQ(Playlist_Record.Song_Count, 3) << "the loaded record stays";
    EXPECT_EQ(RowCount(), 128) << "the list view as it was";
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 3, Selected = 1");
}

TEST_F(PlaylistEditorTest, AHostilePlaylistFileLoadsBounded) {
    // With every byte set to the same letter, no text has a terminating zero and each number is
    // far out of range. Only the count is then overwritten, with 100000, which Load must cut to
    // the 128 entries the record holds.
    std::vector<char> bytes(sizeof(Playlist), 'q');   // no text ends in its field
    const int32_t count = 100000;
    std::memcpy(bytes.data() + offsetof(Playlist, Song_Count), &count, sizeof count);
    const std::string path = Dir() + "\\hostile.ply";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    QueueFileDialogPath(path.c_str());
    PressButton(Playlist_Dialog, IDC_PLAYLIST_LOAD);
    EXPECT_EQ(Playlist_Record.Song_Count, 128);
    EXPECT_EQ(Playlist_Record.Next_Slot, 128);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Failed to open WAV file 0");

    // Reopened, the editor shows every row of the bounded record.
    DestroyWindow(Playlist_Dialog);
    CreateFrameDialog(Frame_Dialog::Playlist, Frame_Window);
    ASSERT_EQ(RowCount(), 128);
    // The texts come back 255 and 15 characters long, so each one ends inside its own field; a
    // text running on into the next field would fill much more of the buffer in Cell.
    EXPECT_EQ(Cell(127, 0), std::string(255, 'q'));
    EXPECT_EQ(Cell(127, 1), std::string(15, 'q'));
    UpdateWindow(Playlist_List_View);
    // With a count of 128 the last row holds a song, so the click is accepted, unlike clicks on
    // rows at or beyond the count.
    ClickPlaylistRow(127);
    EXPECT_EQ(Song_Index, 127);
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 128, Selected = 128");
}

TEST_F(PlaylistEditorTest, AClickChoosesTheNextSongAlsoWhilePlaying) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) AddSong(WriteWav(name, 2, 44100, 16));
    Engine_Running = 1;
    ClickPlaylistRow(2);
    EXPECT_EQ(Song_Index, 2);
    EXPECT_EQ(New_Song_Flag.load(), 1);
    EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 3, Selected = 3");
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    // Below the last song, and on a blank row behind it.
    New_Song_Flag = 0;
    // With three songs, -1 is the empty area, 3 the first blank row and 127 the last. A refused
    // click does not keep the earlier choice of 2: the index and the highlight go back to song 0,
    // and New_Song_Flag stays down.
    for (int row : {-1, 3, 127}) {
        ClearRecordedMessageBoxes();
        ClickPlaylistRow(row);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << row;
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To Select a Song");
        EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_IconWarning);
        EXPECT_EQ(Song_Index, 0) << row;
        EXPECT_EQ(New_Song_Flag.load(), 0) << row;
        EXPECT_EQ(SelectedRows().front(), 0) << row;
        EXPECT_EQ(FrameTest::WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 3, Selected = 1");
    }
}

TEST_F(PlaylistEditorTest, CommandsMovesAndClosingAreRefusedWhilePlaying) {
    AddSong(WriteWav("a.wav", 2, 44100, 16));
    const std::string path = Dir() + "\\list.ply";
    Engine_Running = 1;
    ClearRecordedFileDialogs();
    // The record is over 300000 bytes, so the copy is kept on the heap rather than on the stack.
    const auto before = std::make_unique<Playlist>(Playlist_Record);
    // If Save did get through, it would find this path and create the file; the size of -1 below
    // shows that no file exists.
    QueueFileDialogPath(path.c_str());
    for (int id : {IDC_PLAYLIST_ADD, IDC_PLAYLIST_DELETE, IDC_PLAYLIST_SAVE, IDC_PLAYLIST_LOAD, IDC_PLAYLIST_CLEAR})
        PressButton(Playlist_Dialog, id);
    EXPECT_TRUE(RecordedFileDialogs().empty());
    EXPECT_EQ(std::memcmp(before.get(), &Playlist_Record, sizeof(Playlist)), 0);
    EXPECT_EQ(FrameTest::FileSize(path.c_str()), -1);

    // This has to be a copy: a reference would follow a change made by the move and then be
    // compared with itself.
    const Placement kept = Window_Placements[Playlist_Dialog_Slot];
    SetWindowPos(Playlist_Dialog, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Window_Placements[Playlist_Dialog_Slot].x, kept.x);
    EXPECT_EQ(Window_Placements[Playlist_Dialog_Slot].y, kept.y);

    PressButton(Playlist_Dialog, IDOK);
    PressButton(Playlist_Dialog, IDCANCEL);
    PressCloseBox(Playlist_Dialog);
    // Any close that was posted rather than carried out at once runs here, before the window is
    // checked.
    PumpMessages();
    ASSERT_NE(Playlist_Dialog, nullptr);
    EXPECT_TRUE(IsWindow(Playlist_Dialog));

    ClickPlaylistRow(0);
    EXPECT_EQ(New_Song_Flag.load(), 1) << "clicks still choose";

    // The same close box now works, which shows that the running engine alone was holding the
    // editor open. Both handles return to null with the window.
    Engine_Running = 0;
    PressCloseBox(Playlist_Dialog);
    PumpMessages();
    EXPECT_EQ(Playlist_Dialog, nullptr);
    EXPECT_EQ(Playlist_List_View, nullptr);
    EXPECT_EQ(Playlist_Record.Song_Count, 1) << "the playlist outlives its editor";
}

TEST_F(PlaylistEditorTest, AMoveIsRemembered) {
    SetWindowPos(Playlist_Dialog, nullptr, 120, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // A reference is right here, since the placement is read after the move has updated it.
    const Placement& kept = Window_Placements[Playlist_Dialog_Slot];
    POINT origin{0, 0};
    ClientToScreen(Playlist_Dialog, &origin);
    // The remembered place is worked out from the client area's origin, less the edge, the caption
    // for y, and one more pixel. With an edge of 2 and a caption of 19, x is the origin minus 3
    // and y the origin minus 22.
    EXPECT_EQ(kept.x, origin.x - GetSystemMetrics(SM_CXEDGE) - 1);
    EXPECT_EQ(kept.y, origin.y - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYEDGE) - 1);
    PressButton(Playlist_Dialog, IDOK);
    EXPECT_EQ(Playlist_Dialog, nullptr);
}

TEST_F(PlaylistEditorTest, Screenshot) {
    // The three songs differ in channels, rate and length (10 s, 1 s and half a second), so the
    // picture shows varied cells. Without a screenshot folder the test still checks that the click
    // chose song 1.
    AddSong(WriteWav("Opening Theme.wav", 2, 44100, 16, 441000));
    AddSong(WriteWav("Second Movement.wav", 2, 96000, 24, 96000));
    AddSong(WriteWav("Surround Finale.wav", 6, 96000, 24, 48000));
    ClickPlaylistRow(1);
    EXPECT_EQ(Song_Index, 1);
    Shot("playlist_editor.bmp");
}

}  // namespace
