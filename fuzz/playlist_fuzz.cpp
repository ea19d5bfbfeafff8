// fuzz/playlist_fuzz.cpp — a *.ply file (the input, written out; a short file fills the blank
// record from its start) read by the playlist reader the program uses, then shown as the
// editor shows it: the count indexes the entries, every text of the record and of the display
// table ends inside its field. Saved as the program saves it, the playlist opens again with
// the bytes it was saved with.
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_checks.h"
#include "player/playlist.h"

namespace {

void WriteInput(const std::string& path, const unsigned char* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    Require(f && std::fwrite(data, 1, size, f) == size, "writing the input");
    std::fclose(f);
}

struct State {
    std::string path = ScratchPath("playlist_fuzz.ply"), savedPath = ScratchPath("playlist_fuzz_saved.ply");
    std::unique_ptr<Playlist> record = std::make_unique<Playlist>(), again = std::make_unique<Playlist>();
    std::unique_ptr<Playlist_Display_Row[]> table = std::make_unique<Playlist_Display_Row[]>(Playlist_Slots);
    State() { RecordMessages(); }
    ~State() {
        std::remove(path.c_str());
        std::remove(savedPath.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static State s;
    Playlist& record = *s.record;
    WriteInput(s.path, data, size);
    g_told.Forget();
    Require(ReadPlaylistFile(record, nullptr, s.path.c_str()) == 1 && g_told.count == 0, "a playlist file refused");
    Require(record.Song_Count >= 0 && record.Song_Count <= Playlist_Slots, "song count");
    Require(record.Next_Slot >= 0 && record.Next_Slot <= Playlist_Slots, "next slot");
    for (const Playlist_Entry& e : record.Entries) {
        RequireTerminated(e.Song_Title, sizeof e.Song_Title, "title");
        RequireTerminated(e.Song_Length, sizeof e.Song_Length, "length");
        RequireTerminated(e.Song_Size, sizeof e.Song_Size, "size");
        RequireTerminated(e.Song_Type, sizeof e.Song_Type, "type");
        RequireTerminated(e.Song_Bit_Rate, sizeof e.Song_Bit_Rate, "bit rate");
        RequireTerminated(e.Song_Location, sizeof e.Song_Location, "location");
    }
    CopyPlaylistToDisplayTable(record, s.table.get());
    for (int row = 0; row < Playlist_Slots; ++row)
        for (int column = 0; column < 6; ++column) {
            const char* cell = PlaylistCellText(s.table.get(), row, column);
            Require(cell != nullptr, "cell");
            Require(std::strlen(cell) < Song_Location_Chars, "cell text");
        }
    char title[96];
    FormatPlaylistTitle(title, sizeof title, record.Song_Count, record.Song_Count - 1);
    RequireTerminated(title, sizeof title, "editor title");
    const Song_Choice choice = ChooseSong(record.Song_Count - 1, record.Song_Count);
    Require(choice.index >= 0 && (choice.index < record.Song_Count || choice.index == 0), "chosen song");

    Require(WritePlaylistFile(record, nullptr, s.savedPath.c_str()) == 1, "saving an accepted playlist");
    Require(ReadPlaylistFile(*s.again, nullptr, s.savedPath.c_str()) == 1, "a saved playlist refused");
    Require(std::memcmp(s.again.get(), &record, sizeof record) == 0 && g_told.count == 0,
            "a saved playlist opened otherwise");
    return 0;
}
