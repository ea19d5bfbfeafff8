// player/win32/playlist_editor.cpp — the Playlist Editor dialog.
#include "player/win32/playlist_editor.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/engine.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/win32/wav_check.h"
#include "resources/resource_ids.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Edits the WAV player's playlist in a list view that stores no cell texts: rows are inserted with
// a callback text, and each cell is fetched from Playlist_Display_Table when the list draws it. A
// command that changes songs therefore updates Playlist_Record, brings the display table in line
// and only then refills the list. Song_Index is the chosen row, counted from 0, and is shared with
// the player. Adding, deleting, loading, saving, clearing and closing are refused while
// Engine_Running is 1; a click on a row still works then and can raise New_Song_Flag.
OPENFILENAMEA Wav_Open_Dialog;
OPENFILENAMEA Playlist_Open_Dialog;
OPENFILENAMEA Playlist_Save_Dialog;
char Wav_Open_Path[Path_Text];
char Wav_Open_Title[Path_Text];
char Playlist_Open_Path[Path_Text];
char Playlist_Open_Title[Path_Text];
char Playlist_Save_Path[Path_Text];
char Playlist_Save_Title[Path_Text];

namespace {

constexpr const char* Message_Caption = "SX Message";
// A file dialog reads its filter as pairs of strings ended by an empty one; the \0 written at the
// end and the literal's own terminator supply that double null.
constexpr const char* Wav_Filter = "Wave Files (*.wav)\0*.wav\0ALAC (m4a) Files (*.m4a)\0*.m4a\0";
constexpr const char* Playlist_Filter = "Playlist Files (*.ply)\0*.ply\0";

struct List_Column {
    const char* name;
    int width;
};
constexpr List_Column Columns[] = {{"Title", 250}, {"Length", 70},   {"Size", 70},
                                   {"Type", 120},  {"Bit Rate", 90}, {"Location", 600}};

// Zeroing the record also drops its path and title pointers, so AskForFile has to set them after
// every setup. The path buffers themselves are not cleared and still hold the path chosen last
// time. Both length fields must match the Path_Text size of those buffers.
void SetupFileDialog(OPENFILENAMEA& record, HWND owner, const char* filter) {
    memset(&record, 0, sizeof record);
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.nMaxFile = Path_Text;
    record.nMaxFileTitle = Path_Text;
    record.lpstrDefExt = "*.*";
}

// Shows the prepared dialog with its buffers; the live hot keys rest while it is up.
BOOL AskForFile(OPENFILENAMEA& record, HWND owner, char* path, char* title, File_Dialog_Kind kind) {
    record.hwndOwner = owner;
    record.lpstrFile = path;
    record.lpstrFileTitle = title;
    record.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    Hotkeys_Suspended = 1;
    const BOOL chosen = SxFileDialog(kind, &record);
    Hotkeys_Suspended = 0;
    return chosen;
}

void Warn(const char* text) { SxMessageBox(Frame_Window, text, Message_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning); }

bool Playing() { return Engine_Running.load() == 1; }

// `selected` counts from 1, so callers pass Song_Index + 1; ClearSongs passes 0 because no song is
// left.
void ShowTitle(HWND dialog, int selected) {
    char title[128];
    FormatPlaylistTitle(title, sizeof title, Playlist_Record.Song_Count, selected);
    SetWindowTextA(dialog, title);
}

void ShowSongList(int rows) {
    LVITEMA item{};
    FillSongList(Playlist_List_View, &item, rows);
}

// Sets the selected bit of this row and clears no other row's, as the list allows several selected
// rows. After a refill no row is selected, so this one is then the only one.
void SelectRow(int row) { ListView_SetItemState(Playlist_List_View, row, LVIS_SELECTED, LVIS_SELECTED); }

HWND CreateSongListView(HWND dialog) {
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 2, 2, 820, 430, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PLAYLIST_LIST)), App_Instance,
                                nullptr);
    SendMessageA(list, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    LVCOLUMNA column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    for (int c = 0; c < static_cast<int>(std::size(Columns)); ++c) {
        column.pszText = const_cast<char*>(Columns[c].name);
        column.cx = Columns[c].width;
        // Position and subitem are the same number, so the iSubItem that OnCellText receives is an
        // index into Columns: 2 asks for the Size text.
        column.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

BOOL OnInitDialog(HWND dialog) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    Song_Index = 0;
    Playlist_List_View = CreateSongListView(dialog);
    CopyPlaylistToDisplayTable(Playlist_Record, Playlist_Display_Table);
    ShowSongList(Playlist_Slots);
    SelectRow(Song_Index);
    SetFocus(Playlist_List_View);
    ShowTitle(dialog, Song_Index + 1);
    return FALSE;   // the focus is set
}

// Answers the list's request by writing into the buffer the list supplies. lstrcpynA cuts at
// cchTextMax - 1 characters and ends the text; with no text for a cell the buffer stays as it
// came.
void OnCellText(NMLVDISPINFOA* info) {
    if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0) return;
    const char* text = PlaylistCellText(Playlist_Display_Table, info->item.iItem, info->item.iSubItem);
    if (text) lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
}

// A click chooses the song the player plays next, also while it plays.
void OnSongClick(HWND dialog) {
    // Gives the first selected row, or -1 when the click left none selected; ChooseSong then
    // settles the index that is kept.
    Song_Index = ListView_GetNextItem(Playlist_List_View, -1, LVNI_SELECTED);
    if (Song_Index >= 0) SetFocus(Playlist_List_View);
    const Song_Choice choice = ChooseSong(Song_Index, Playlist_Record.Song_Count);
    Song_Index = choice.index;
    // New_Song_Flag is raised only for an accepted choice, after Song_Index already holds it, so
    // whoever sees the flag finds the new index.
    if (choice.refused)
        Warn("Unable To Select a Song");
    else
        New_Song_Flag.store(1);
    SelectRow(Song_Index);
    ShowTitle(dialog, Song_Index + 1);
}

BOOL OnNotify(HWND dialog, const NMHDR* header) {
    // Notifications sent while the list is still being created arrive before Playlist_List_View is
    // set and are passed over.
    if (!Playlist_List_View || header->hwndFrom != Playlist_List_View) return FALSE;
    switch (header->code) {
    case LVN_GETDISPINFOA: OnCellText(reinterpret_cast<NMLVDISPINFOA*>(const_cast<NMHDR*>(header))); return TRUE;
    case NM_CLICK: OnSongClick(dialog); return TRUE;
    }
    return FALSE;
}

void AddSong(HWND dialog) {
    if (!PlaylistHasRoom(Playlist_Record)) return;
    SetupWavOpenDialog(Frame_Window);
    if (!AskForFile(Wav_Open_Dialog, Frame_Window, Wav_Open_Path, Wav_Open_Title, File_Dialog_Kind::Open)) return;
    if (!EndsInWav(Wav_Open_Path)) {
        // The fixed words take 23 characters and the terminator one, so 32 extra bytes hold them
        // behind the longest path.
        char text[Path_Text + 32];
        snprintf(text, sizeof text, "%s file is not a WAV file", Wav_Open_Path);
        Warn(text);
        return;
    }
    // The entry is filled in place at Next_Slot; CommitAddedSong gets the record last, so the
    // entry and its display row are written to the same slot. A refused file returns before that
    // and the playlist gains no song.
    Playlist_Entry& entry = Playlist_Record.Entries[Playlist_Record.Next_Slot];
    Wav_File_Check check{};
    const bool passed = CheckWavFile(Wav_Open_Path, true, "Failed to open file", &check);
    // The size is kept as soon as the file opened, also for a file the test then refuses.
    if (check.fileBytes >= 0) entry.Song_File_Bytes = SongFileBytes(check.fileBytes);
    if (!passed) return;
    CloseWavFile(check);
    const Song_Format format{check.format.bitsPerSample, check.format.channels, check.format.samplesPerSec};
    FillSongEntry(entry, Wav_Open_Path, check.fileBytes, format);
    CopyEntryToDisplayRow(entry, Playlist_Display_Table[Playlist_Record.Next_Slot]);
    ShowSongList(Playlist_Slots);
    SelectRow(CommitAddedSong(Playlist_Record));
    ShowTitle(dialog, Song_Index + 1);
}

void DeleteSong(HWND dialog) {
    if (!DeletePlaylistSong(Playlist_Record, Playlist_Display_Table, Song_Index)) return;
    ShowSongList(Playlist_Slots);
    ShowTitle(dialog, Song_Index + 1);
}

void ClearSongs(HWND dialog) {
    if (!ClearPlaylist(Playlist_Record, Playlist_Display_Table)) return;
    Song_Index = 0;
    ShowSongList(Playlist_Slots);
    ShowTitle(dialog, Song_Index);
}

void SaveSongs(HWND dialog) {
    SetupPlaylistSaveDialog(dialog);
    if (AskForFile(Playlist_Save_Dialog, dialog, Playlist_Save_Path, Playlist_Save_Title, File_Dialog_Kind::Save))
        SavePlaylist(dialog, Playlist_Save_Path);
}

// A cancelled dialog or a playlist file that cannot be read changes nothing: the playlist, the
// song chosen and the list view stay as they were. Every song of a loaded playlist must still
// open and pass the WAV test; the first that does not ends the command with the list view as it
// was.
void LoadSongs(HWND dialog) {
    SetupPlaylistOpenDialog(dialog);
    if (!AskForFile(Playlist_Open_Dialog, dialog, Playlist_Open_Path, Playlist_Open_Title, File_Dialog_Kind::Open))
        return;
    if (LoadPlaylist(dialog, Playlist_Open_Path) != 1) return;
    ShowTitle(dialog, Song_Index + 1);
    const int count = Playlist_Record.Song_Count;
    for (int j = 0; j < count; ++j) {
        char openFailure[64];
        snprintf(openFailure, sizeof openFailure, "Failed to open WAV file %d", j);
        if (!CheckWavFile(Playlist_Record.Entries[j].Song_Location, false, openFailure)) return;
        CopyEntryToDisplayRow(Playlist_Record.Entries[j], Playlist_Display_Table[j]);
    }
    // The rows behind the songs follow too, so that a later Add Song shows no earlier playlist.
    for (int j = count; j < Playlist_Slots; ++j)
        CopyEntryToDisplayRow(Playlist_Record.Entries[j], Playlist_Display_Table[j]);
    // Reached only when every song has passed. The list now gets `count` rows, unlike after the
    // other commands, which show all Playlist_Slots.
    Song_Index = 0;
    ShowSongList(count);
    SelectRow(0);
    ShowTitle(dialog, Song_Index + 1);
}

// The dialog is modeless, hence DestroyWindow and not EndDialog. While the engine runs the request
// is dropped without a message.
void Close(HWND dialog) {
    if (Playing()) return;
    DestroyWindow(dialog);
    Playlist_Dialog = nullptr;
}

BOOL OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDOK:
    case IDCANCEL: Close(dialog); return TRUE;
    }
    // Close makes its own check, so OK and Cancel count as handled even while playing; the
    // commands below are left unhandled then.
    if (Playing()) return FALSE;
    switch (id) {
    case IDC_PLAYLIST_ADD: AddSong(dialog); return TRUE;
    case IDC_PLAYLIST_DELETE: DeleteSong(dialog); return TRUE;
    case IDC_PLAYLIST_SAVE: SaveSongs(dialog); return TRUE;
    case IDC_PLAYLIST_LOAD: LoadSongs(dialog); return TRUE;
    case IDC_PLAYLIST_CLEAR: ClearSongs(dialog); return TRUE;
    }
    return FALSE;
}

}  // namespace

void SetupWavOpenDialog(HWND owner) { SetupFileDialog(Wav_Open_Dialog, owner, Wav_Filter); }
void SetupPlaylistOpenDialog(HWND owner) { SetupFileDialog(Playlist_Open_Dialog, owner, Playlist_Filter); }
void SetupPlaylistSaveDialog(HWND owner) { SetupFileDialog(Playlist_Save_Dialog, owner, Playlist_Filter); }

int FillSongList(HWND listView, LVITEMA* item, int count) {
    // One repaint at the end instead of one per row.
    SendMessageA(listView, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(listView);
    item->mask = LVIF_TEXT;
    item->iSubItem = 0;
    // No text is stored: the list asks for it by LVN_GETDISPINFO when it draws a cell, so a row
    // shows what the display table holds at that moment.
    item->pszText = LPSTR_TEXTCALLBACKA;
    for (int i = 0; i < count; ++i) {
        item->iItem = i;
        SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageA(listView, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(listView, nullptr, TRUE);
    return 1;
}

INT_PTR CALLBACK PlaylistEditorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_NOTIFY: return OnNotify(dialog, reinterpret_cast<const NMHDR*>(lparam));
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    case WM_CLOSE: Close(dialog); return TRUE;
    case WM_MOVE:
        if (!Playing()) KeepDialogPlacementOnMove(Playlist_Dialog_Slot, lparam);
        return FALSE;
    case WM_DESTROY:
        // Runs inside DestroyWindow. Clearing the list handle makes OnNotify ignore late
        // notifications; the dialog handle is cleared only if it is this window's.
        Playlist_List_View = nullptr;
        if (Playlist_Dialog == dialog) Playlist_Dialog = nullptr;
        return FALSE;
    }
    return FALSE;
}
