// player/win32/live_threads.h — the threads of live playback and the meters they paint (Win32).
#pragma once

#include <windows.h>

#include "player/win32/wasapi_stream.h"

// Entry points; the parameter (the starting dialog) is not used. CaptureThread ends with 10,
// RenderThread with 20, or 1 when the capture stream never became ready.
DWORD WINAPI CaptureThread(LPVOID dialog);
DWORD WINAPI RenderThread(LPVOID dialog);

// What the live streams are opened with, read from the preferences, the project and the
// open dialogs when a thread starts.
Stream_Settings LiveStreamSettings();
Stream_Windows LiveStreamWindows();
Stream_Events LiveStreamEvents();

// Paints the meter control with the levels of input ports 1..8 (24-bit scale) or outputs
// 1..16 (int32 scale). A last level of -1.0 erases the control first; so does every tenth
// call. Callable from any thread: nothing here waits for the control's own thread.
void DrawInputLevelMeters(HWND meter, float l1, float l2, float l3, float l4, float l5, float l6,
                          float l7, float l8);
void DrawOutputLevelMeters(HWND meter, float l1, float l2, float l3, float l4, float l5, float l6,
                           float l7, float l8, float l9, float l10, float l11, float l12, float l13,
                           float l14, float l15, float l16);
// The same with the levels in an array (8 or 16 entries).
void DrawInputLevelMeterArray(HWND meter, const float levels[8]);
void DrawOutputLevelMeterArray(HWND meter, const float levels[16]);
// The top line and every bar's stub on a meter control (10128 or 10129) whose own paint has
// just cleared it: no erase, and not counted as a call.
void DrawLevelMeterAtRest(HWND meter);

// The calls each meter function has counted since its last erase (0..9).
int InputMeterCallCount();
int OutputMeterCallCount();

// Writes the latest timing texts into the controls of `dialog` (a player dialog's timer).
void ShowLiveTimingTexts(HWND dialog);
