// player/win32/wav_player_dialog.h — the WAV player: "WAVE_Player_SX" (Win32).
#pragma once

#include <windows.h>

// Window timers of the dialog (the start, 5040, is the players' Start_Timer).
constexpr UINT_PTR Song_Loader_Timer = 2005;
constexpr UINT_PTR Wav_After_Stop_Timer = 5044;
constexpr UINT_PTR Wav_Profile_Timer = 5045;

INT_PTR CALLBACK WavPlayerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
