// player/playlist.cpp — the playlist record, its display table and the *.ply file.
#include "player/playlist.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/message_box.h"
#include "platform/record_file.h"

Playlist Playlist_Record;
Playlist_Display_Row Playlist_Display_Table[Playlist_Slots];
HWND__* Playlist_List_View = nullptr;

namespace {

constexpr const char* Message_Caption = "SX Message";

// Copies at most capacity - 1 characters of `from` (which need not be terminated inside
// `fromCapacity`) and terminates.
template <size_t N>
void CopyBounded(char (&to)[N], const char* from, size_t fromCapacity) {
    const size_t length = strnlen(from, fromCapacity < N - 1 ? fromCapacity : N - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

template <size_t N>
void CopyText(char (&to)[N], const char* from) {
    CopyBounded(to, from, N - 1);
}

// The whole field is cleared, so that no earlier text stays behind the blank in a saved file.
template <size_t N>
void Blank(char (&text)[N]) {
    memset(text, 0, N);
    text[0] = ' ';
    text[1] = '\0';
}

template <size_t N>
void Terminate(char (&text)[N]) {
    text[N - 1] = '\0';
}

// The six texts of an entry, in the order of the record.
template <typename Visit>
void ForEachSongText(Playlist_Entry& entry, Visit visit) {
    visit(entry.Song_Title);
    visit(entry.Song_Length);
    visit(entry.Song_Size);
    visit(entry.Song_Type);
    visit(entry.Song_Bit_Rate);
    visit(entry.Song_Location);
}

const char* FileNamePart(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Seconds of playing time from the file size: the three fixed byte rates, or the file's own
// rate for a 24-bit format that none of them describes.
// Timed at the file's own byte rate, so that a 48 kHz or a six-channel file shows how long it
// plays rather than how long a 44.1 kHz stereo file of its size would.
int SongSeconds(float size, const Song_Format& format) {
    const double bytesPerSecond = format.bitsPerSample / 8.0 * format.channels * format.samplesPerSecond;
    if (bytesPerSecond <= 0.0) return 0;
    const double seconds = static_cast<double>(size) / bytesPerSecond;
    return seconds < 2147483647.0 ? static_cast<int>(seconds) : 2147483647;
}

}  // namespace

void BlankPlaylistEntry(Playlist_Entry& entry) {
    ForEachSongText(entry, [](auto& text) { Blank(text); });
    entry.Song_File_Bytes = 0;
}

void InitPlaylist(Playlist& record) {
    memset(&record, 0, sizeof record);
    for (Playlist_Entry& entry : record.Entries) BlankPlaylistEntry(entry);
}

void CopyEntryToDisplayRow(const Playlist_Entry& entry, Playlist_Display_Row& row) {
    CopyBounded(row.title, entry.Song_Title, sizeof entry.Song_Title);
    CopyBounded(row.length, entry.Song_Length, sizeof entry.Song_Length);
    CopyBounded(row.size, entry.Song_Size, sizeof entry.Song_Size);
    CopyBounded(row.type, entry.Song_Type, sizeof entry.Song_Type);
    CopyBounded(row.bitRate, entry.Song_Bit_Rate, sizeof entry.Song_Bit_Rate);
    CopyBounded(row.location, entry.Song_Location, sizeof entry.Song_Location);
}

void CopyPlaylistToDisplayTable(const Playlist& record, Playlist_Display_Row* table) {
    for (int i = 0; i < Playlist_Slots; ++i) CopyEntryToDisplayRow(record.Entries[i], table[i]);
}

const char* PlaylistCellText(const Playlist_Display_Row* table, int row, int column) {
    if (row < 0 || row >= Playlist_Slots) return nullptr;
    const Playlist_Display_Row& r = table[row];
    switch (column) {
    case 0: return r.title;
    case 1: return r.length;
    case 2: return r.size;
    case 3: return r.type;
    case 4: return r.bitRate;
    case 5: return r.location;
    default: return nullptr;
    }
}

void FormatPlaylistTitle(char* out, size_t capacity, int songCount, int selected) {
    snprintf(out, capacity, "Playlist Editor: Songs Total = %d, Selected = %d", songCount, selected);
}

int32_t SongFileBytes(long long fileBytes) {
    const float size = static_cast<float>(fileBytes);
    if (size >= 2147483648.0f) return 2147483647;
    if (size <= 0.0f) return 0;
    return static_cast<int32_t>(size);
}

void FillSongEntry(Playlist_Entry& entry, const char* path, long long fileBytes, const Song_Format& format) {
    const float size = static_cast<float>(fileBytes);
    CopyText(entry.Song_Title, FileNamePart(path));

    const int seconds = SongSeconds(size, format);
    const int hours = seconds / 3600;
    const int minutes = (seconds - 3600 * hours) / 60;
    snprintf(entry.Song_Length, sizeof entry.Song_Length, "%02d:%02d:%02d", hours, minutes,
             seconds - 3600 * hours - 60 * minutes);
    snprintf(entry.Song_Size, sizeof entry.Song_Size, "%.2fMb", size * 0.000001);

    // The file's own channels, bits and rate in kHz: "2CH 16/44.1 WAV", "6CH 24/96 WAV".
    snprintf(entry.Song_Type, sizeof entry.Song_Type, "%uCH %u/%g WAV", unsigned(format.channels),
             unsigned(format.bitsPerSample), format.samplesPerSecond / 1000.0);
    // The product wraps as the format chunk's 32-bit arithmetic does.
    const uint32_t bitsPerSecond = format.bitsPerSample * format.channels * format.samplesPerSecond;
    snprintf(entry.Song_Bit_Rate, sizeof entry.Song_Bit_Rate, "%.1fkbps", bitsPerSecond * 0.001);
    CopyText(entry.Song_Location, path);
}

bool PlaylistHasRoom(const Playlist& record) { return record.Song_Count < Playlist_Add_Limit; }

int CommitAddedSong(Playlist& record) {
    const int row = record.Next_Slot;
    record.Next_Slot += 1;
    record.Song_Count += 1;
    return row;
}

bool DeletePlaylistSong(Playlist& record, Playlist_Display_Row* table, int index) {
    const int count = record.Song_Count;
    if (count < 1 || count > Playlist_Slots || index < 0 || index >= count) return false;
    for (int i = index; i < count - 1; ++i) {
        // The song moves with its texts and size; the reserved words stay with their place.
        Playlist_Entry& to = record.Entries[i];
        int32_t reserved[9];
        memcpy(reserved, to.reserved, sizeof reserved);
        to = record.Entries[i + 1];
        memcpy(to.reserved, reserved, sizeof reserved);
        CopyEntryToDisplayRow(to, table[i]);
    }
    // The freed row would otherwise go on showing the song that moved up out of it.
    BlankPlaylistEntry(record.Entries[count - 1]);
    CopyEntryToDisplayRow(record.Entries[count - 1], table[count - 1]);
    record.Song_Count = count - 1;
    record.Next_Slot = record.Song_Count;
    return true;
}

bool ClearPlaylist(Playlist& record, Playlist_Display_Row* table) {
    if (record.Song_Count < 1) return false;
    for (Playlist_Entry& entry : record.Entries) BlankPlaylistEntry(entry);
    CopyPlaylistToDisplayTable(record, table);
    record.Song_Count = 0;
    record.Next_Slot = 0;
    return true;
}

void BoundLoadedPlaylist(Playlist& record) {
    if (record.Song_Count < 0) record.Song_Count = 0;
    if (record.Song_Count > Playlist_Slots) record.Song_Count = Playlist_Slots;
    record.Next_Slot = record.Song_Count;
    for (Playlist_Entry& entry : record.Entries) ForEachSongText(entry, [](auto& text) { Terminate(text); });
}

Song_Choice ChooseSong(int selectedRow, int songCount) {
    if (selectedRow < 0 || selectedRow > songCount - 1) return {0, true};
    return {selectedRow, false};
}

int ReadPlaylistFile(Playlist& record, void* owner, const char* path) {
    // Read beside the record, so that a file that cannot be opened or read whole leaves it
    // untouched.
    auto loaded = std::make_unique<Playlist>();
    InitPlaylist(*loaded);
    if (ReadRecordFile(path, loaded.get(), sizeof *loaded) < 0) {
        SxMessageBox(owner, path, Message_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 0;
    }
    BoundLoadedPlaylist(*loaded);
    memcpy(&record, loaded.get(), sizeof record);
    return 1;
}

int WritePlaylistFile(const Playlist& record, void* owner, const char* path) {
    if (!WriteRecordFile(path, &record, sizeof record)) {
        SxMessageBox(owner, path, Message_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 0;
    }
    return 1;
}

int LoadPlaylist(void* owner, const char* path) { return ReadPlaylistFile(Playlist_Record, owner, path); }

int SavePlaylist(void* owner, const char* path) { return WritePlaylistFile(Playlist_Record, owner, path); }

bool EndsInWav(const char* path) {
    const size_t length = strlen(path);
    if (length < 3) return false;
    const char* end = path + length - 3;
    return (end[0] == 'w' || end[0] == 'W') && (end[1] == 'a' || end[1] == 'A') &&
           (end[2] == 'v' || end[2] == 'V');
}
