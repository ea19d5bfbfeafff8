// player/win32/wav_render.h — the WAV render thread: one song from memory through the engine to the
// render endpoint (Win32).
#pragma once

#include <windows.h>

// Posted to the WAV player dialog when a song's thread ends while playback is still on: the
// dialog arms its song loader (a timer belongs to the window's own thread).
constexpr UINT Wav_Song_Ended_Message = WM_APP + 33;

// Entry point; the parameter is not used. Plays Wav_Data, frees it, and ends with 20.
DWORD WINAPI WavRenderThread(LPVOID);
