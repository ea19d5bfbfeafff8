// player/win32/hot_keys_hook.h — the live level keys on the UI thread: one message-filter hook per
// player dialog. Each dialog installs its own while it opens and removes it when it closes.
// Win32 header.
#pragma once

#include <windows.h>

#include "driverdata/project_file.h"

// The hook installed last; every message is handed on with it.
extern HHOOK Key_Hook_Handle;

// The three hooks: the System Design + Player dialog's, the Player Control dialog's and the
// WAV player's. Each acts for its own dialog only while that dialog is open, never consumes a
// key, and returns what handing the message on returns.
LRESULT CALLBACK DesignPanelKeyHook(int code, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PlayerPanelKeyHook(int code, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK WavPlayerKeyHook(int code, WPARAM wparam, LPARAM lparam);

// Installs `hook` (one of the three) as a message-filter hook of the calling (UI) thread into
// Key_Hook_Handle; a hook of the same kind still installed from before is removed first.
void InstallKeyHook(HOOKPROC hook);
// Removes `hook` if it is installed; Key_Hook_Handle then names a hook still installed, or null.
void RemoveKeyHook(HOOKPROC hook);

// The profile that the last digit asked for (Profile_Path slot of Profile_Request), read into
// the project and unpacked; Last_Project_File then names it. A refused file has been reported
// to the user and left the project in memory and Last_Project_File as they were. The previous
// run must be over: the threads read the project while they run.
Project_Read_Status ReadRequestedProfile();
