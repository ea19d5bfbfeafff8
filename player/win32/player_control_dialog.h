// player/win32/player_control_dialog.h — the Player Control dialog ("Player_SX"): the player for a
// finished system. Play compiles every channel of the configuration and starts the engine; a
// digit key switches the profile and starts it again by itself. Win32 header; the frame creates
// it into Player_Dialog (at start-up in Player Mode and from the menu) and destroys it.
#pragma once

#include <windows.h>

INT_PTR CALLBACK PlayerControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
