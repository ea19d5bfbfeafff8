// player/playlist.h — the playlist of WAV songs: its record (the raw image of a *.ply file),
// the table the editor's list view shows, and the operations on both. Pure: no <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int Playlist_Slots = 128;        // entries of the record, rows of the list view
constexpr int Playlist_Add_Limit = 127;    // Add Song stops here: one entry always stays blank
constexpr int Song_Title_Chars = 256;
constexpr int Song_Location_Chars = 2048;
constexpr int Display_Column_Chars = 16;   // the four short columns of the display table

struct Playlist_Entry {
    char Song_Title[Song_Title_Chars];        // file name without its folder
    char Song_Length[48];                     // "hh:mm:ss", estimated from the file size
    char Song_Size[48];                       // "%.2fMb"
    char Song_Type[128];                      // "2CH 16/44.1 WAV", "2CH 24/96 WAV", "6CH 24/96 WAV"
    char Song_Bit_Rate[48];                   // "%.1fkbps"
    char Song_Location[Song_Location_Chars];  // full path
    int32_t Song_File_Bytes;                  // file size when added, through single precision
    int32_t reserved[9];
};
static_assert(sizeof(Playlist_Entry) == 2616);
static_assert(offsetof(Playlist_Entry, Song_Length) == 256);
static_assert(offsetof(Playlist_Entry, Song_Size) == 304);
static_assert(offsetof(Playlist_Entry, Song_Type) == 352);
static_assert(offsetof(Playlist_Entry, Song_Bit_Rate) == 480);
static_assert(offsetof(Playlist_Entry, Song_Location) == 528);
static_assert(offsetof(Playlist_Entry, Song_File_Bytes) == 2576);

struct Playlist {
    Playlist_Entry Entries[Playlist_Slots];
    int32_t Next_Slot;    // the entry Add Song fills next; equal to Song_Count after each edit
    int32_t Song_Count;   // the songs are entries 0 .. Song_Count - 1
    int32_t reserved[10];
};
static_assert(sizeof(Playlist) == 334896);
static_assert(offsetof(Playlist, Next_Slot) == 334848);
static_assert(offsetof(Playlist, Song_Count) == 334852);
static_assert(offsetof(Playlist, reserved) == 334856);

// One row of the list view's texts, copied from its entry.
struct Playlist_Display_Row {
    char title[Song_Title_Chars];
    char length[Display_Column_Chars];
    char size[Display_Column_Chars];
    char type[Display_Column_Chars];
    char bitRate[Display_Column_Chars];
    char location[Song_Location_Chars];
};

// The playlist in memory, blank from start-up; a *.ply file is its image. UI thread, read by
// the WAV player's song loader.
extern Playlist Playlist_Record;
extern Playlist_Display_Row Playlist_Display_Table[Playlist_Slots];

// The editor's list view (child 2000 of the Playlist Editor), 0 while the editor is closed.
// HWND without <windows.h>.
struct HWND__;
extern HWND__* Playlist_List_View;

// Every text of every entry a single blank, every number 0.
void InitPlaylist(Playlist& record);
// Six blank texts and a file size of 0; the reserved words stay.
void BlankPlaylistEntry(Playlist_Entry& entry);

// Row `row` of `table` from `entry`: the short columns keep at most 15 characters; every text
// stops at its field's end even when the entry's text has no terminator there.
void CopyEntryToDisplayRow(const Playlist_Entry& entry, Playlist_Display_Row& row);
void CopyPlaylistToDisplayTable(const Playlist& record, Playlist_Display_Row* table);

// The text of a list-view cell: columns 0 title, 1 length, 2 size, 3 type, 4 bit rate,
// 5 location; nullptr for a row or column outside the table.
const char* PlaylistCellText(const Playlist_Display_Row* table, int row, int column);

// "Playlist Editor: Songs Total = %d, Selected = %d", bounded to `capacity`.
void FormatPlaylistTitle(char* out, size_t capacity, int songCount, int selected);

// The file size that a new entry keeps: through single precision and truncated back (sizes
// beyond 16,777,216 bytes lose their low bits); sizes past the int32 range keep its largest.
int32_t SongFileBytes(long long fileBytes);

// What a tested WAV file says about itself, for the texts of a new entry.
struct Song_Format {
    uint32_t bitsPerSample;
    uint32_t channels;
    uint32_t samplesPerSecond;
};

// Fills `entry` as Add Song does: the file name from `path` (after its last '\' or '/'),
// the length, size, type and bit rate derived from `fileBytes` and `format` (the length at the
// file's own byte rate, the type naming its channels, bits and rate), the full path.
// Every copy is cut to its field. Song_File_Bytes is left as it is (Add Song stores it
// before the file is tested).
void FillSongEntry(Playlist_Entry& entry, const char* path, long long fileBytes, const Song_Format& format);

// Add Song may run: fewer than 127 songs.
bool PlaylistHasRoom(const Playlist& record);
// After the entry at Next_Slot was filled: one more song. Returns the new song's row.
int CommitAddedSong(Playlist& record);

// Removes the song at `index`: later songs move up, the freed last entry is blanked, the
// count drops and Next_Slot follows; their display rows are rewritten. Nothing happens (and
// false is returned) when `index` is not a song.
bool DeletePlaylistSong(Playlist& record, Playlist_Display_Row* table, int index);
// Blanks all 128 entries and their rows, count and Next_Slot 0; false (nothing done) when the
// playlist is empty.
bool ClearPlaylist(Playlist& record, Playlist_Display_Row* table);

// A file's bytes are trusted only this far: the count is bounded to the entries, Next_Slot
// follows it, and every text ends inside its field. A playlist this program saved passes
// unchanged.
void BoundLoadedPlaylist(Playlist& record);

// Choosing a song by a click: the row the list view reports selected (-1 none) becomes the
// song index when it is a song; otherwise the index is 0 and the user is told.
struct Song_Choice {
    int index;
    bool refused;   // "Unable To Select a Song"
};
Song_Choice ChooseSong(int selectedRow, int songCount);

// Reads the *.ply at `path` into Playlist_Record: blank first, then the file's bytes (a short
// file overlays only its bytes, a longer one is read as far as the record goes), bounded.
// A file that cannot be opened or read whole leaves the record as it is, shows the path
// (caption "SX Message", warning icon, owned by `owner`) and returns 0; otherwise 1.
int LoadPlaylist(void* owner, const char* path);
// Writes Playlist_Record to `path` as a whole (the old file is replaced only after every
// byte was written). A failed write shows the path as LoadPlaylist does and returns 0.
int SavePlaylist(void* owner, const char* path);

// The same on a record of the caller's.
int ReadPlaylistFile(Playlist& record, void* owner, const char* path);
int WritePlaylistFile(const Playlist& record, void* owner, const char* path);

// A chosen path names a WAV file: it ends in "wav", each letter in either case.
bool EndsInWav(const char* path);
