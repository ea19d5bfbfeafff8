// fuzz/playlist_fuzz.cpp — a *.ply image (a short file fills the blank record from its start)
// bounded as the loader bounds it, then shown as the editor shows it: the count indexes the
// entries, every text of the record and of the display table ends inside its field.
#include <algorithm>
#include <memory>

#include "fuzz_checks.h"
#include "player/playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static auto record = std::make_unique<Playlist>();
    static auto table = std::make_unique<Playlist_Display_Row[]>(Playlist_Slots);
    InitPlaylist(*record);
    std::memcpy(record.get(), data, std::min(size, sizeof(Playlist)));
    BoundLoadedPlaylist(*record);
    Require(record->Song_Count >= 0 && record->Song_Count <= Playlist_Slots, "song count");
    Require(record->Next_Slot >= 0 && record->Next_Slot <= Playlist_Slots, "next slot");
    for (const Playlist_Entry& e : record->Entries) {
        RequireTerminated(e.Song_Title, sizeof e.Song_Title, "title");
        RequireTerminated(e.Song_Length, sizeof e.Song_Length, "length");
        RequireTerminated(e.Song_Size, sizeof e.Song_Size, "size");
        RequireTerminated(e.Song_Type, sizeof e.Song_Type, "type");
        RequireTerminated(e.Song_Bit_Rate, sizeof e.Song_Bit_Rate, "bit rate");
        RequireTerminated(e.Song_Location, sizeof e.Song_Location, "location");
    }
    CopyPlaylistToDisplayTable(*record, table.get());
    for (int row = 0; row < Playlist_Slots; ++row)
        for (int column = 0; column < 6; ++column) {
            const char* cell = PlaylistCellText(table.get(), row, column);
            Require(cell != nullptr, "cell");
            Require(std::strlen(cell) < Song_Location_Chars, "cell text");
        }
    char title[96];
    FormatPlaylistTitle(title, sizeof title, record->Song_Count, record->Song_Count - 1);
    RequireTerminated(title, sizeof title, "editor title");
    const Song_Choice choice = ChooseSong(record->Song_Count - 1, record->Song_Count);
    Require(choice.index >= 0 && (choice.index < record->Song_Count || choice.index == 0), "chosen song");
    return 0;
}
