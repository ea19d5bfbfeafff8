// player/win32/playlist_editor.h — the Playlist Editor: the modeless dialog "Play_List" beside the
// WAV player, its list view and its three file dialogs (Win32).
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "platform/dimensions.h"

constexpr int Playlist_Dialog_Slot = 22;   // Window_Placements slot of the editor's position

// The file dialogs of Add Song, Load Playlist and Save Playlist, and the buffers in which each
// keeps the path (and the file name alone) chosen last time.
extern OPENFILENAMEA Wav_Open_Dialog;
extern OPENFILENAMEA Playlist_Open_Dialog;
extern OPENFILENAMEA Playlist_Save_Dialog;
extern char Wav_Open_Path[Path_Text];
extern char Wav_Open_Title[Path_Text];
extern char Playlist_Open_Path[Path_Text];
extern char Playlist_Open_Title[Path_Text];
extern char Playlist_Save_Path[Path_Text];
extern char Playlist_Save_Title[Path_Text];

// Fill their records (size, owner, filter, buffer lengths, default extension; nothing else).
void SetupWavOpenDialog(HWND owner);
void SetupPlaylistOpenDialog(HWND owner);
void SetupPlaylistSaveDialog(HWND owner);

// Empties the list view and inserts `count` rows whose texts it asks for. Returns 1.
int FillSongList(HWND listView, LVITEMA* item, int count);

INT_PTR CALLBACK PlaylistEditorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
