// shell/win32/menu_commands.h — the frame's menu commands and the window operations that the
// commands, the presets and the autostart chain share. Win32 header; all on the UI thread.
#pragma once

#include <windows.h>

// WM_COMMAND of the frame: applies the busy rule, carries the command out, and passes
// every command that was carried out on to DefFrameProc.
LRESULT OnFrameCommand(HWND frame, WPARAM wparam, LPARAM lparam);

// The frame's modeless dialogs.
enum class Frame_Dialog { System_Design, Player, Wav_Player, Playlist, Hbt, Diffraction, Mls_Control };

// Creates the dialog when its handle is 0 and its procedure exists, places it at its
// remembered x and y with its fixed size, and shows it.
void CreateFrameDialog(Frame_Dialog dialog, HWND owner);

// Clears the handle of every tool window and dialog that no longer exists (after the frame
// took its children and owned dialogs with it).
void ForgetDestroyedWindows();

int OpenSystemDesignDialog(HWND owner);
int CloseToolWindows();
int CloseModelessDialogs();
void CloseMdiTools();

// Save Driver As starts its dialog on a name that says which block size and rate the
// curves belong to: Driver_File_Title, then Driver_File_Path, get the proposal of
// ProposeDriverFileName for SX_Buffer_Size and the project's SX_Sampling (each buffer keeps
// its name when no proposal can be made).
void ProposeDriverSaveName();

// The exit question, shared by the close box and File > Exit (it lives with the frame, which
// knows whether the quit is already on its way). Refused while audio runs; otherwise the
// preferences file is written first and then the user decides. Confirmed posts the quit
// message; the release follows in ShutDown.
enum class Exit_Answer { Refused, Declined, Confirmed };
Exit_Answer AskToExit(HWND frame);

// Frame_Title = base title + " - " + path, shown as the frame's caption.
void SetFrameTitleToPath(const char* path);
// Replaces the text of a File menu item (113 and 114 show the remembered files).
void RenameFileMenuItem(int command, const char* text);
