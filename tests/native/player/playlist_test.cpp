// The playlist record, its display table, the editing operations and the *.ply file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/file_test_support.h"
#include "platform/record_fields.h"
#include "player/playlist.h"

namespace {

// Makes a fresh record on the heap, since it takes 334896 bytes, and the caller owns it. The tests
// that compare two records with memcmp rely on two calls giving the same bytes.
std::unique_ptr<Playlist> BlankPlaylist() {
    auto record = std::make_unique<Playlist>();
    std::memset(record.get(), 0x5A, sizeof *record);   // nothing of the blank state by chance
    InitPlaylist(*record);
    return record;
}

// Builds the table with one row per slot, not per song, so a test can also look at rows past the
// last song. The table is a copy: a later change to the record shows in it only after another
// CopyPlaylistToDisplayTable or an editing call that is given the table.
std::unique_ptr<Playlist_Display_Row[]> DisplayOf(const Playlist& record) {
    auto table = std::make_unique<Playlist_Display_Row[]>(Playlist_Slots);
    CopyPlaylistToDisplayTable(record, table.get());
    return table;
}

const Song_Format Stereo16{16, 2, 44100};
const Song_Format Stereo24{24, 2, 96000};
const Song_Format Six24{24, 6, 96000};

// Songs named "song<k>.wav" in C:\music\, each of a size of its own.
void AddSongs(Playlist& record, int count) {
    // A failed ASSERT here leaves AddSongs but not the test that called it, so the test goes on
    // with fewer songs than it asked for.
    for (int k = 0; k < count; ++k) {
        ASSERT_TRUE(PlaylistHasRoom(record));
        // The number comes from Song_Count rather than k, so a second call continues the
        // numbering: after 126 songs, AddSongs(record, 1) adds song126.wav.
        const std::string path = "C:\\music\\song" + std::to_string(record.Song_Count) + ".wav";
        // The new song is written into the entry at Next_Slot first and counted by CommitAddedSong
        // afterwards. Taking the reference after the commit would fill the wrong entry.
        Playlist_Entry& entry = record.Entries[record.Next_Slot];
        // 1000 plus the song's number gives the songs different sizes, so a delete that moves the
        // texts but not the sizes is noticed.
        entry.Song_File_Bytes = SongFileBytes(1000 + record.Song_Count);
        FillSongEntry(entry, path.c_str(), 1000 + record.Song_Count, Stereo16);
        CommitAddedSong(record);
    }
}

TEST(PlaylistRecord, InitWritesTheBlankState) {
    auto record = BlankPlaylist();
    for (const Playlist_Entry& e : record->Entries) {
        // A blank text is a single space, not an empty string.
        for (const char* text : {e.Song_Title, e.Song_Length, e.Song_Size, e.Song_Type, e.Song_Bit_Rate,
                                 e.Song_Location})
            ASSERT_STREQ(text, " ");
        ASSERT_EQ(e.Song_File_Bytes, 0);
        for (int32_t word : e.reserved) ASSERT_EQ(word, 0);
    }
    EXPECT_EQ(record->Next_Slot, 0);
    EXPECT_EQ(record->Song_Count, 0);
    for (int32_t word : record->reserved) EXPECT_EQ(word, 0);
}

TEST(PlaylistRecord, FreshDisplayShowsBlankRowsAndTheTitle) {
    auto record = BlankPlaylist();
    auto table = DisplayOf(*record);
    for (int row = 0; row < Playlist_Slots; ++row)
        for (int column = 0; column < 6; ++column) ASSERT_STREQ(PlaylistCellText(table.get(), row, column), " ");
    // Columns run from 0 to 5 and rows from 0 to Playlist_Slots - 1. One step outside in either
    // direction must give a null pointer instead of text from a neighbouring field.
    EXPECT_EQ(PlaylistCellText(table.get(), 0, 6), nullptr);
    EXPECT_EQ(PlaylistCellText(table.get(), -1, 0), nullptr);
    EXPECT_EQ(PlaylistCellText(table.get(), Playlist_Slots, 0), nullptr);
    char title[128];
    FormatPlaylistTitle(title, sizeof title, 0, 1);
    EXPECT_STREQ(title, "Playlist Editor: Songs Total = 0, Selected = 1");
}

TEST(PlaylistDisplay, ShortColumnsKeepFifteenCharactersAndUnterminatedTextsStopAtTheirField) {
    Playlist_Entry entry;
    // Without a terminator, a copy that trusts the source to end would run into the next field.
    // Building a std::string from each row field then proves both the length kept and that a
    // terminator was written after it.
    std::memset(&entry, 'x', sizeof entry);   // no terminator anywhere
    Playlist_Display_Row row;
    CopyEntryToDisplayRow(entry, row);
    EXPECT_EQ(std::string(row.length), std::string(15, 'x'));
    EXPECT_EQ(std::string(row.size), std::string(15, 'x'));
    EXPECT_EQ(std::string(row.type), std::string(15, 'x'));
    EXPECT_EQ(std::string(row.bitRate), std::string(15, 'x'));
    EXPECT_EQ(std::string(row.title), std::string(255, 'x'));
    EXPECT_EQ(std::string(row.location), std::string(2047, 'x'));

    // Only this field gets a terminator; the rest of the entry is still x's. The text sits on the
    // limit of fifteen, so a copy that kept one character fewer would lose the final V.
    std::strcpy(entry.Song_Type, "2CH 16/44.1 WAV");   // exactly 15: kept whole
    CopyEntryToDisplayRow(entry, row);
    EXPECT_STREQ(row.type, "2CH 16/44.1 WAV");
}

// One row of the table below: a file size and format going in, and the four texts FillSongEntry
// must derive from them. The name becomes part of the generated test's name, so it has to differ
// from row to row.
struct Derived_Case {
    const char* name;
    long long fileBytes;
    Song_Format format;
    const char* length;
    const char* size;
    const char* type;
    const char* bitRate;
};

class DerivedTexts : public ::testing::TestWithParam<Derived_Case> {};

TEST_P(DerivedTexts, OfANewEntry) {
    const Derived_Case& c = GetParam();
    Playlist_Entry entry;
    BlankPlaylistEntry(entry);
    // Text already in the entry must be replaced, not appended to or kept.
    std::strcpy(entry.Song_Type, "earlier type");
    // The folder has its own backslashes, and the file name has a space and an upper-case
    // extension. The title is what follows the last backslash, with spelling and case unchanged.
    FillSongEntry(entry, "D:\\Songs\\Live\\track one.WAV", c.fileBytes, c.format);
    EXPECT_STREQ(entry.Song_Title, "track one.WAV");
    EXPECT_STREQ(entry.Song_Location, "D:\\Songs\\Live\\track one.WAV");
    EXPECT_STREQ(entry.Song_Length, c.length);
    EXPECT_STREQ(entry.Song_Size, c.size);
    EXPECT_STREQ(entry.Song_Type, c.type);
    EXPECT_STREQ(entry.Song_Bit_Rate, c.bitRate);
}

// Length is file size over bytes per second: 17640044 / (44100 * 2 * 2) is just over 100, shown as
// 00:01:40. Size counts millions of bytes, giving 17.64Mb, and the rate is 44100 * 16 * 2 / 1000 =
// 1411.2kbps. In wrapping_rate, 65535 * 65535 * 4000000 modulo 2^32 is 3996977408, hence
// 3996977.4kbps. The no_bytes row has zero bytes per second, so the length must not be found by
// dividing by it.
INSTANTIATE_TEST_SUITE_P(
    Playlist, DerivedTexts,
    ::testing::Values(
        // 100 s of 16-bit stereo at 44100 Hz behind a 44-byte header.
        Derived_Case{"stereo16_100s", 17640044, Stereo16, "00:01:40", "17.64Mb", "2CH 16/44.1 WAV", "1411.2kbps"},
        // 100 s at 48 kHz: named and timed at its own rate.
        Derived_Case{"stereo16_48k", 19200044, {16, 2, 48000}, "00:01:40", "19.20Mb", "2CH 16/48 WAV",
                     "1536.0kbps"},
        // 2 s of six 24-bit channels at 44.1 kHz.
        Derived_Case{"six24_44k", 6LL * 3 * 44100 * 2 + 44, {24, 6, 44100}, "00:00:02", "1.59Mb", "6CH 24/44.1 WAV",
                     "6350.4kbps"},
        Derived_Case{"stereo24_96k", 576000044, Stereo24, "00:16:40", "576.00Mb", "2CH 24/96 WAV", "4608.0kbps"},
        Derived_Case{"six24_96k", 1728000044, Six24, "00:16:40", "1728.00Mb", "6CH 24/96 WAV", "13824.0kbps"},
        // Past an hour: the hours field.
        Derived_Case{"stereo16_long", 176400LL * 3725 + 44, Stereo16, "01:02:05", "657.09Mb", "2CH 16/44.1 WAV",
                     "1411.2kbps"},
        Derived_Case{"four24", 4LL * 3 * 96000 * 10, {24, 4, 96000}, "00:00:10", "11.52Mb", "4CH 24/96 WAV",
                     "9216.0kbps"},
        Derived_Case{"stereo16_22k", 2LL * 2 * 22050 * 3 + 44, {16, 2, 22050}, "00:00:03", "0.26Mb", "2CH 16/22.05 WAV",
                     "705.6kbps"},
        // A product past 32 bits wraps; a format without bytes plays no time.
        Derived_Case{"wrapping_rate", 100, {65535, 65535, 4000000}, "00:00:00", "0.00Mb", "65535CH 65535/4000 WAV",
                     "3996977.4kbps"},
        Derived_Case{"no_bytes", 100, {0, 2, 44100}, "00:00:00", "0.00Mb", "2CH 0/44.1 WAV", "0.0kbps"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaylistAdd, FileBytesGoThroughSinglePrecision) {
    EXPECT_EQ(SongFileBytes(0), 0);
    EXPECT_EQ(SongFileBytes(16777216), 16777216);
    // A float holds whole numbers exactly up to 2^24 = 16777216. The next one falls halfway
    // between two floats and rounds to the even neighbour, here downwards.
    EXPECT_EQ(SongFileBytes(16777217), 16777216);
    // Above 2^24 neighbouring floats are 2 apart, so this odd size is a tie as well and becomes
    // 17640044.
    EXPECT_EQ(SongFileBytes(17640045), 17640044);
    // Four thousand million is above the largest int32, so the result stops at 2147483647.
    EXPECT_EQ(SongFileBytes(4000000000LL), 2147483647) << "no conversion outside the int32 range";
}

TEST(PlaylistAdd, LongNamesAreCutToTheirFields) {
    Playlist_Entry entry;
    BlankPlaylistEntry(entry);
    const std::string name(400, 'n');
    // The path is 3 + 2100 + 1 + 400 = 2504 characters, and its first 2047 end among the p's,
    // before the last backslash. The title therefore has to be taken from the full path; searching
    // the shortened location would not find the file name.
    const std::string path = "C:\\" + std::string(2100, 'p') + "\\" + name;
    FillSongEntry(entry, path.c_str(), 1000, Stereo16);
    EXPECT_EQ(std::string(entry.Song_Title), name.substr(0, 255));
    EXPECT_EQ(std::string(entry.Song_Location), path.substr(0, 2047));
}

// The entries number 128, yet adding stops at 127 songs, which leaves the last entry blank. The
// test stops at 126 first to show that there is still room just below the limit.
TEST(PlaylistAdd, TheHundredTwentySeventhIsTheLast) {
    auto record = BlankPlaylist();
    AddSongs(*record, 126);
    ASSERT_TRUE(PlaylistHasRoom(*record));
    AddSongs(*record, 1);
    EXPECT_EQ(record->Song_Count, 127);
    EXPECT_EQ(record->Next_Slot, 127);
    EXPECT_STREQ(record->Entries[126].Song_Title, "song126.wav");
    EXPECT_FALSE(PlaylistHasRoom(*record)) << "a 128th Add Song does nothing";
    EXPECT_STREQ(record->Entries[127].Song_Title, " ");
}

TEST(PlaylistDelete, LaterSongsMoveUpAndTheFreedEntryIsBlank) {
    auto record = BlankPlaylist();
    AddSongs(*record, 4);
    // The word is set in slot 2, whose song moves to slot 1. It must still be in slot 2
    // afterwards, so the move copies the song's members and not the whole entry.
    record->Entries[2].reserved[0] = 77;   // reserved words are the entry's own, not the song's
    auto table = DisplayOf(*record);
    ASSERT_TRUE(DeletePlaylistSong(*record, table.get(), 1));
    EXPECT_EQ(record->Song_Count, 3);
    EXPECT_EQ(record->Next_Slot, 3);
    // Deleting index 1 of four songs moves song2 and song3 up one slot and blanks slot 3. The loop
    // checks record and table together, because DeletePlaylistSong updates both.
    const char* titles[] = {"song0.wav", "song2.wav", "song3.wav", " "};
    const int32_t bytes[] = {1000, 1002, 1003, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(record->Entries[i].Song_Title, titles[i]) << i;
        EXPECT_STREQ(PlaylistCellText(table.get(), i, 0), titles[i]) << i;
        EXPECT_EQ(record->Entries[i].Song_File_Bytes, bytes[i]) << i;
    }
    EXPECT_STREQ(record->Entries[3].Song_Location, " ");
    EXPECT_STREQ(PlaylistCellText(table.get(), 3, 5), " ");
    EXPECT_EQ(record->Entries[2].reserved[0], 77);
}

TEST(PlaylistDelete, TheLastSongAndIndicesOutsideTheSongs) {
    auto record = BlankPlaylist();
    auto table = DisplayOf(*record);
    EXPECT_FALSE(DeletePlaylistSong(*record, table.get(), 0)) << "empty playlist";

    AddSongs(*record, 3);
    // AddSongs changes the record but not the table, so the table is copied again before the
    // delete.
    CopyPlaylistToDisplayTable(*record, table.get());
    ASSERT_TRUE(DeletePlaylistSong(*record, table.get(), 2));
    EXPECT_EQ(record->Song_Count, 2);
    EXPECT_STREQ(record->Entries[2].Song_Title, " ");
    EXPECT_STREQ(PlaylistCellText(table.get(), 2, 0), " ");

    // A full copy lets memcmp show that a refused delete changes no byte, reserved words included.
    const Playlist before = *record;
    // With two songs left, 2 is the first index past them. 3 and 127 are blank entries inside the
    // array, while 128 and -1 lie outside it, so the limit is the song count and not the array
    // size.
    for (int index : {2, 3, 127, 128, -1}) {
        EXPECT_FALSE(DeletePlaylistSong(*record, table.get(), index)) << index;
        EXPECT_EQ(std::memcmp(&before, record.get(), sizeof before), 0) << index;
    }
}

TEST(PlaylistClear, BlanksEverySongButNotTheReservedWords) {
    auto record = BlankPlaylist();
    auto table = DisplayOf(*record);
    EXPECT_FALSE(ClearPlaylist(*record, table.get())) << "empty playlist";

    AddSongs(*record, 127);
    // One reserved word inside an entry and one in the tail are set, so that clearing by writing
    // the complete blank state again would be caught.
    record->Entries[5].reserved[3] = 9;
    record->reserved[1] = 4;
    CopyPlaylistToDisplayTable(*record, table.get());
    ASSERT_TRUE(ClearPlaylist(*record, table.get()));
    // The expected record is a blank one with the same two reserved words. As memcmp covers whole
    // fields, letters left behind the new terminator of a cleared text would also fail.
    auto blank = BlankPlaylist();
    blank->Entries[5].reserved[3] = 9;
    blank->reserved[1] = 4;
    EXPECT_EQ(std::memcmp(blank.get(), record.get(), sizeof *blank), 0);
    for (int row = 0; row < Playlist_Slots; ++row) ASSERT_STREQ(PlaylistCellText(table.get(), row, 0), " ");
}

TEST(PlaylistChoose, RowsOutsideTheSongsAreRefused) {
    struct Case { int row, count, index; bool refused; };
    // A row is accepted when 0 <= row < count and comes back as the index; a refused one gives
    // index 0. Row 127 of 128 is accepted because a loaded file may hold 128 songs, although
    // adding stops at 127.
    const Case cases[] = {{0, 3, 0, false}, {2, 3, 2, false}, {3, 3, 0, true},
                          {-1, 3, 0, true}, {0, 0, 0, true}, {127, 128, 127, false}};
    for (const Case& c : cases) {
        const Song_Choice choice = ChooseSong(c.row, c.count);
        EXPECT_EQ(choice.index, c.index) << c.row << " of " << c.count;
        EXPECT_EQ(choice.refused, c.refused) << c.row << " of " << c.count;
    }
}

TEST(PlaylistName, EndsInWavInAnyCase) {
    // Only the last three characters count, in any case and without a dot: both "wav" alone and
    // "song.mywav" pass.
    for (const char* yes : {"a.wav", "C:\\x\\Y.WAV", "wav", "b.WaV", "song.mywav"})
        EXPECT_TRUE(EndsInWav(yes)) << yes;
    // "" and "av" are shorter than the three characters compared, so the length has to be checked
    // before stepping back from the end. A trailing space also fails.
    for (const char* no : {"", "av", "a.wave", "a.m4a", "a.wav ", "a.wa"}) EXPECT_FALSE(EndsInWav(no)) << no;
}

// Captures message boxes so that the file tests can check the warnings shown. GoogleTest builds a
// new fixture object for each test, so each one also starts with its own folder.
class PlaylistFile : public ::testing::Test {
protected:
    void SetUp() override { RecordMessageBoxes(); }
    void TearDown() override { SetMessageBoxFunction(nullptr); }
    Test_Folder folder;
};

TEST_F(PlaylistFile, SaveThenLoadIsByteIdentical) {
    auto record = BlankPlaylist();
    AddSongs(*record, 5);
    // A different format and a size above one gigabyte give this slot texts unlike its
    // neighbours'.
    FillSongEntry(record->Entries[1], "C:\\m\\six.wav", 1728000044, Six24);
    auto table = DisplayOf(*record);
    // Deleting before the save puts moved songs and a freed entry into the file, not just freshly
    // added ones.
    ASSERT_TRUE(DeletePlaylistSong(*record, table.get(), 3));
    const std::string path = folder.File("list.ply");
    ASSERT_EQ(WritePlaylistFile(*record, nullptr, path.c_str()), 1);
    // An entry takes 256 + 48 + 48 + 128 + 48 + 2048 + 4 + 36 = 2616 bytes. 128 of them and a
    // 48-byte tail make 334896, the full record whatever the number of songs.
    EXPECT_EQ(RecordFileLength(path.c_str()), 334896);

    auto loaded = BlankPlaylist();
    ASSERT_EQ(ReadPlaylistFile(*loaded, nullptr, path.c_str()), 1);
    EXPECT_EQ(std::memcmp(record.get(), loaded.get(), sizeof(Playlist)), 0);
    const std::string again = folder.File("again.ply");
    ASSERT_EQ(WritePlaylistFile(*loaded, nullptr, again.c_str()), 1);
    EXPECT_TRUE(SameFileBytes(path, again));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(PlaylistFile, AShortFileOverlaysItsBytesOnTheBlankState) {
    std::vector<unsigned char> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>('A' + i % 26);
    // Ends the title after 99 letters, while more letters follow up to the end of its field.
    bytes[99] = '\0';
    const std::string path = folder.File("short.ply");
    MakeSparseFile(path, bytes.size(), 0, bytes.data(), bytes.size());

    auto record = BlankPlaylist();
    // These three songs must vanish. The read has to return the record to its blank state before
    // laying the file over it, or songs 1 and 2 would survive behind the 1000 bytes.
    AddSongs(*record, 3);
    ASSERT_EQ(ReadPlaylistFile(*record, nullptr, path.c_str()), 1);
    auto expected = BlankPlaylist();
    // The 1000 bytes cover the first five texts, which end at offset 528, and 472 characters of
    // Song_Location. The location ends where the blank state's zeros begin, and Song_Count, far
    // past the file's end, stays 0.
    std::memcpy(expected.get(), bytes.data(), bytes.size());
    // The file's letters ran through five fields without a terminator: each ends in its last byte.
    Playlist_Entry& first = expected->Entries[0];
    // Song_Title already ends at byte 99, yet its last byte is cleared too: the read writes the
    // final terminator without looking for an earlier one.
    for (char* last : {&first.Song_Title[255], &first.Song_Length[47], &first.Song_Size[47], &first.Song_Type[127], &first.Song_Bit_Rate[47]})
        *last = '\0';
    EXPECT_EQ(std::string(record->Entries[0].Song_Title), std::string(bytes.begin(), bytes.begin() + 99));
    EXPECT_EQ(std::memcmp(expected.get(), record.get(), sizeof(Playlist)), 0);
    EXPECT_EQ(record->Song_Count, 0);
}

TEST_F(PlaylistFile, ALongerFileIsReadAsFarAsTheRecordGoes) {
    auto source = BlankPlaylist();
    AddSongs(*source, 2);
    const std::string path = folder.File("long.ply");
    // The extra 5000 bytes have a value of their own, so the comparison would show if any of them
    // reached the record.
    std::vector<unsigned char> bytes(sizeof(Playlist) + 5000, 0xEE);
    std::memcpy(bytes.data(), source.get(), sizeof(Playlist));
    MakeSparseFile(path, bytes.size(), 0, bytes.data(), bytes.size());
    auto record = BlankPlaylist();
    ASSERT_EQ(ReadPlaylistFile(*record, nullptr, path.c_str()), 1);
    EXPECT_EQ(std::memcmp(source.get(), record.get(), sizeof(Playlist)), 0);
}

TEST_F(PlaylistFile, HostileFilesAreBoundedBeforeUse) {
    struct Case { int32_t count, nextSlot, boundedCount; };
    // The count is held to 0..128, and Next_Slot is then set from it whatever the file says: count
    // 7 with Next_Slot 100 gives 7 for both. The smallest int32 is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    const Case cases[] = {{-5, 40, 0}, {129, 3, 128}, {2147483647, -2147483647 - 1, 128},
                          {-2147483647 - 1, 9, 0}, {128, 0, 128}, {7, 100, 7}};
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes(sizeof(Playlist), 'z');   // no text terminated
        // The two numbers are placed by offset in a plain byte buffer, so the values reach the
        // file without passing through the editing functions.
        std::memcpy(bytes.data() + offsetof(Playlist, Next_Slot), &c.nextSlot, 4);
        std::memcpy(bytes.data() + offsetof(Playlist, Song_Count), &c.count, 4);
        const std::string path = folder.File("hostile.ply");
        MakeSparseFile(path, bytes.size(), 0, bytes.data(), bytes.size());

        auto record = BlankPlaylist();
        ASSERT_EQ(ReadPlaylistFile(*record, nullptr, path.c_str()), 1);
        EXPECT_EQ(record->Song_Count, c.boundedCount) << c.count;
        EXPECT_EQ(record->Next_Slot, c.boundedCount) << c.count;
        auto table = DisplayOf(*record);   // reads every field to its end under the sanitizer
        for (int row = 0; row < Playlist_Slots; ++row) {
            const Playlist_Entry& e = record->Entries[row];
            ASSERT_EQ(std::strlen(e.Song_Title), 255u);
            ASSERT_EQ(std::strlen(e.Song_Location), 2047u);
            ASSERT_EQ(std::strlen(PlaylistCellText(table.get(), row, 1)), 15u);
        }
        // Every song index the editor may now use stays inside the entries.
        if (record->Song_Count > 0) {
            // For a count held to 128 this deletes index 127, the last entry, where moving later
            // songs up must not read an entry 128.
            EXPECT_TRUE(DeletePlaylistSong(*record, table.get(), record->Song_Count - 1)) << c.count;
        }
        // Whenever PlaylistHasRoom says yes, Next_Slot must be a valid index, since the next song
        // is written straight into that entry.
        EXPECT_FALSE(PlaylistHasRoom(*record) && record->Next_Slot >= Playlist_Slots);
    }
}

TEST_F(PlaylistFile, AFileThatCannotBeOpenedLeavesTheRecordAndShowsThePath) {
    auto record = BlankPlaylist();
    AddSongs(*record, 2);
    // The unchanged record shows that the read does not blank anything until the file is open.
    const Playlist before = *record;
    const std::string missing = folder.File("missing.ply");
    EXPECT_EQ(ReadPlaylistFile(*record, nullptr, missing.c_str()), 0);
    EXPECT_EQ(std::memcmp(&before, record.get(), sizeof before), 0);
    ExpectOneWarning(missing);
}

TEST_F(PlaylistFile, AFailedSaveKeepsTheOldFileAndShowsThePath) {
    auto record = BlankPlaylist();
    AddSongs(*record, 2);
    const std::string path = folder.File("kept.ply");
    ASSERT_EQ(WritePlaylistFile(*record, nullptr, path.c_str()), 1);
    // The third song tells the two versions apart: a file that still reads as two songs is the one
    // saved first.
    AddSongs(*record, 1);
    {
        // The limit is below the 334896 bytes of a save, so the write fails part of the way
        // through. The inner block ends the limit before the file is read again.
        File_Size_Limit limit(100000);
        EXPECT_EQ(WritePlaylistFile(*record, nullptr, path.c_str()), 0);
    }
    ExpectOneWarning(path);
    auto reread = BlankPlaylist();
    ASSERT_EQ(ReadPlaylistFile(*reread, nullptr, path.c_str()), 1);
    EXPECT_EQ(reread->Song_Count, 2) << "the earlier file is whole";
    EXPECT_EQ(folder.EntryCount(), 1u) << "no temporary file stays behind";

    // The warning from the first failure must be dropped, or ExpectOneWarning would find two.
    ClearRecordedMessageBoxes();
    // The folder in this path does not exist, so this save fails because no file can be created
    // there, not because of its size.
    const std::string noFolder = folder.File("no such folder/x.ply");
    EXPECT_EQ(WritePlaylistFile(*record, nullptr, noFolder.c_str()), 0);
    ExpectOneWarning(noFolder);
}

}  // namespace

namespace {

// Every member of the record in file order: the six texts, the size and the reserved words of
// each entry, then Next_Slot, the song count and the reserved words of the tail.
std::vector<Record_Field> PlaylistFields() {
// Gives the offset of a member in the first entry. Every(Entry) then repeats the field at steps of
// sizeof(Playlist_Entry), once for each slot.
#define ENTRY(member) (offsetof(Playlist, Entries) + offsetof(Playlist_Entry, member))
    constexpr size_t Entry = sizeof(Playlist_Entry);
    // A field's position in this list also selects its seed, FieldSeed(i), when values are written
    // and when they are checked. Both sides must therefore use the same list in the same order.
    return {
        Texts("Song_Title", ENTRY(Song_Title), Song_Title_Chars, Playlist_Slots).Every(Entry),
        Texts("Song_Length", ENTRY(Song_Length), 48, Playlist_Slots).Every(Entry),
        Texts("Song_Size", ENTRY(Song_Size), 48, Playlist_Slots).Every(Entry),
        Texts("Song_Type", ENTRY(Song_Type), 128, Playlist_Slots).Every(Entry),
        Texts("Song_Bit_Rate", ENTRY(Song_Bit_Rate), 48, Playlist_Slots).Every(Entry),
        Texts("Song_Location", ENTRY(Song_Location), Song_Location_Chars, Playlist_Slots).Every(Entry),
        Ints("Song_File_Bytes", ENTRY(Song_File_Bytes), Playlist_Slots).Every(Entry),
        Bytes("Playlist_Entry reserved", ENTRY(reserved), 36, Playlist_Slots).Every(Entry),
        Ints("Next_Slot", offsetof(Playlist, Next_Slot)).Within(0, Playlist_Slots),
        Ints("Song_Count", offsetof(Playlist, Song_Count)).Within(0, Playlist_Slots),
        Bytes("reserved", offsetof(Playlist, reserved), 40),
    };
#undef ENTRY
}

// The song count's values, and Next_Slot with them: a saved playlist's next entry is the one
// after its songs.
void PutPlaylist(Playlist& record, const std::vector<Record_Field>& fields, Field_Values values) {
    for (size_t i = 0; i < fields.size(); ++i) PutField(InRecord(&record, fields[i]), fields[i], FieldSeed(i), values);
    // This replaces the value PutField has just written, so Next_Slot no longer matches its seed.
    // The checks leave it out through IsNextSlot and compare it with the song count instead.
    record.Next_Slot = record.Song_Count;
}

bool IsNextSlot(const Record_Field& f) { return f.offset == offsetof(Playlist, Next_Slot); }

}  // namespace

TEST_F(PlaylistFile, EveryFieldRoundTripsThroughTheFileAtItsOffset) {
    const std::vector<Record_Field> fields = PlaylistFields();
    // Checks first that the listed fields cover the record without gap or overlap; otherwise a
    // member missing from the list would go untested.
    ExpectFieldsTileTheRecord(fields, sizeof(Playlist));
    auto record = BlankPlaylist();
    PutPlaylist(*record, fields, Field_Values::Saved);
    const int32_t songs = record->Song_Count;
    const std::string path = folder.File("every.ply");
    ASSERT_EQ(WritePlaylistFile(*record, nullptr, path.c_str()), 1);
    EXPECT_EQ(RecordFileLength(path.c_str()), 334896);
    // Reading the raw bytes checks the layout on disk by itself. A save and a load that shared the
    // same wrong offset would still agree with each other.
    const std::vector<unsigned char> file = ReadBytes(path, 0, sizeof(Playlist));
    ASSERT_EQ(file.size(), sizeof(Playlist));
    for (size_t i = 0; i < fields.size(); ++i)
        if (!IsNextSlot(fields[i]))
            ExpectFieldInRecord(file.data(), fields[i], FieldSeed(i), Field_Values::Saved, "on disk");
    int32_t nextSlot;
    std::memcpy(&nextSlot, file.data() + offsetof(Playlist, Next_Slot), sizeof nextSlot);
    EXPECT_EQ(nextSlot, songs) << "Next_Slot on disk";

    auto loaded = BlankPlaylist();
    // The target starts with different values in its fields, so one that the read failed to fill
    // would keep its old value and be noticed.
    PutPlaylist(*loaded, fields, Field_Values::Other);
    ASSERT_EQ(ReadPlaylistFile(*loaded, nullptr, path.c_str()), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (size_t i = 0; i < fields.size(); ++i)
        if (!IsNextSlot(fields[i]))
            ExpectFieldInRecord(loaded.get(), fields[i], FieldSeed(i), Field_Values::Saved, "read");
    EXPECT_EQ(loaded->Song_Count, songs);
    EXPECT_EQ(loaded->Next_Slot, songs);
}

// Every text of every entry fills its field to the last byte, and the song count lies just
// outside the entries at either end: each text ends inside its field, the count and Next_Slot
// stay inside the entries, and no number beside a text changes.
TEST_F(PlaylistFile, EveryTextOfAFileWithoutTerminatorsEndsInItsFieldAndTheCountInTheEntries) {
    const std::vector<Record_Field> fields = PlaylistFields();
    // The counts are -1 and 129, one step outside 0..128 at each end.
    const struct { int32_t count, bounded; } counts[] = {{-1, 0}, {Playlist_Slots + 1, Playlist_Slots}};
    for (const auto& c : counts) {
        SCOPED_TRACE("song count " + std::to_string(c.count));
        auto image = BlankPlaylist();
        PutPlaylist(*image, fields, Field_Values::Unterminated);
        // Set after PutPlaylist, which would overwrite both. Next_Slot becomes -2 or 128, and
        // neither number agrees with the count stored beside it.
        image->Song_Count = c.count;
        image->Next_Slot = c.count - 1;
        const std::string path = folder.File("unterminated.ply");
        // The image is written as raw bytes instead of through WritePlaylistFile, so the file
        // holds exactly these texts and counts.
        MakeSparseFile(path, sizeof(Playlist), 0, image.get(), sizeof(Playlist));

        auto loaded = BlankPlaylist();
        ASSERT_EQ(ReadPlaylistFile(*loaded, nullptr, path.c_str()), 1);
        EXPECT_EQ(loaded->Song_Count, c.bounded);
        EXPECT_EQ(loaded->Next_Slot, c.bounded);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Record_Field& f = fields[i];
            // Texts are checked for their new ending, the other fields for their exact saved
            // values. Song_Count and Next_Slot are skipped because the image replaced their seeded
            // values; they were compared with the bounded count above.
            if (f.kind == Field_Kind::Text)
                ExpectTextsTerminated(InRecord(loaded.get(), f), f, FieldSeed(i), "read");
            else if (!IsNextSlot(f) && f.offset != offsetof(Playlist, Song_Count))
                ExpectFieldInRecord(loaded.get(), f, FieldSeed(i), Field_Values::Saved, "beside the texts");
        }
    }
}
