// tests/win32/playlist_click.h — a click on a row of the Playlist Editor's list view as the
// list view reports it to the dialog: the row under the mouse selected (none for an empty
// area, row -1), then NM_CLICK.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "player/playlist.h"
#include "resources/resource_ids.h"
#include "shell/win32/shell.h"

inline void ClickPlaylistRow(int row) {
    HWND list = reinterpret_cast<HWND>(Playlist_List_View);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_PLAYLIST_LIST;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    SendMessageA(Playlist_Dialog, WM_NOTIFY, IDC_PLAYLIST_LIST, reinterpret_cast<LPARAM>(&click));
}
