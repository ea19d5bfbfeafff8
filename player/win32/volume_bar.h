// player/win32/volume_bar.h — a player dialog's volume bar 5020 and the gain it sets. Win32 header;
// the dialogs and the live level keys call it on the UI thread.
#pragma once

#include <windows.h>

// Range 0..66 at Volume_Position, and Master_Gain of that position (a dialog's opening).
void InitVolumeBar(HWND dialog);

// Volume_Position = position, the dialog's bar 5020 there, Master_Gain, control 30 emptied
// so that it repaints with the new gain.
void SetVolumePosition(HWND dialog, int position);

// WM_HSCROLL of a player dialog: a scroll of its volume bar 5020 moves the volume.
BOOL ScrollVolumeBar(HWND dialog, HWND bar, int scrollCode, int thumbPosition);
