// player/win32/player_dialog_core.h — the player dialogs' side of the engine: their opening duties, the
// Play checks, the starts of a live and a WAV run, the volume, the reset after STOP and the
// block buffers. Win32 header; everything here runs on the UI thread.
#pragma once

#include <windows.h>

#include "player/play_protocol.h"

// Timers the player dialogs arm on themselves.
constexpr UINT_PTR Start_Timer = 5040;          // the start (System Design + Player, WAV player)
constexpr UINT_PTR Play_Wait_Timer = 5041;      // Play waits for the previous run to end
constexpr UINT_PTR Timing_Texts_Timer = 5046;   // the audio threads' timing texts
constexpr UINT Play_Wait_Ms = 20;
constexpr UINT Timing_Texts_Ms = 100;

// The engine duties of a dialog's opening, in order: counter frequency, peaks, meters, volume
// bar, Engine_Running 0, block sizes, bin axis, block buffers, output gains 1.0. False when a
// block buffer could not be allocated (the user has been told; Play stays refused).
bool InitPlayerEngine(HWND dialog, Player_Kind kind);

// The steps of that opening one by one, for the dialog that interleaves its own.
void InitPlayerTiming();                     // counter frequency, Ms_Per_Tick, peaks 0
void AttachLevelMeters(HWND dialog);         // Input_Meter_Window, Output_Meter_Window
void InitVolumeBar(HWND dialog);             // range 0..66, Volume_Position, Master_Gain
bool AllocateBlockBuffers(Player_Kind kind); // those of `kind` that are missing; false on failure
void ResetOutputGains();                     // all sixteen Output_Gain 1.0

// Whether the block buffers that a dialog of `kind` plays through exist.
bool BlockBuffersReady(Player_Kind kind);

// Frees the block buffers once no thread of the last run can touch them: now when the run is
// over, otherwise as soon as it is (a dialog opening meanwhile keeps them).
void ReleaseBlockBuffers();

// 0 when playback may start; otherwise the first refusing check's message was shown.
int RunPlayChecks(Player_Kind kind);

// Compiles every channel of System_Config, each success turning the channel's label in
// `dialog` to its "OK" text. 0, or the refusing network check's code (nothing further ran).
int CompileConfiguredChannels(HWND dialog);

// True when every stream thread of the last run has ended and no engine worker can still
// enter a block: only then may buffers be cleared, kernels rebuilt, devices reopened or
// buffers freed. Never waits.
bool PreviousRunOver();

// The live start: Engine_Running, busy flags, queue, priority, the three hand-shake events,
// the four workers, CaptureThread and RenderThread. The previous run must be over. False
// when something could not be created: Engine_Running is 0 again, what started leaves by
// itself and the user has been told.
bool StartLivePlayback(HWND dialog);

// The WAV start: busy flags, priority, the four workers and `wavRenderThread` at time-
// critical priority. Engine_Running stays as Play set it; failure as above.
bool StartWavPlayback(HWND dialog, LPTHREAD_START_ROUTINE wavRenderThread);

// Volume_Position = position, the dialog's bar 5020 there, Master_Gain, control 30 emptied
// so that it repaints with the new gain.
void SetVolumePosition(HWND dialog, int position);

// WM_HSCROLL of a player dialog: a scroll of its volume bar 5020 moves the volume.
BOOL ScrollVolumeBar(HWND dialog, HWND bar, int scrollCode, int thumbPosition);

// WM_CTLCOLORSTATIC of a player dialog: the gain text painted over the empty simple static 30
// in `font` (null: the control's own font), black on yellow; returns the control's brush, or
// FALSE for the other statics.
INT_PTR PaintGainText(HDC dc, HWND control, HGDIOBJ font);

// How many characters of a gain text show: the blanks behind it only paint background.
int GainTextVisibleChars(const char* text);

// The gain text of the Player Control and WAV player dialogs is drawn in control 30's own
// font: the title font's face and weight at the largest size, up to the title font's, whose
// widest gain text fits the control. FitGainFont makes it and gives it to the control when
// the dialog opens; DeleteGainFont takes it back when the dialog goes.
void FitGainFont(HWND dialog);
void DeleteGainFont(HWND dialog);

// WM_DRAWITEM of a player dialog's owner-drawn Play and STOP buttons: a face `width` pixels
// wide and 38 high, the text of each state at its x. FALSE for other controls.
struct Player_Button_Look {
    int width;
    int playX, startingX, stopX, willDoX;
};
BOOL DrawPlayerButton(const DRAWITEMSTRUCT* item, const Player_Button_Look& look);

// The reset 200 ms after STOP: volume position 9, layouts repainted (System Design + Player)
// or the channel labels back at rest (the other two), meters reset.
void ResetAfterStop(HWND dialog, Player_Kind kind);

// Both meters erased and redrawn at level 0.
void ResetLevelMeters();

// After a profile load: the frame's caption and the File menu's last-project item name the
// file, and Loaded_Project_Name is its name.
void ShowProfileInFrame();

// Test seams. A start step that is made to fail (a creation that returns nothing; for the
// workers, fewer than four started) and block buffers that cannot be allocated.
enum class Start_Step { None, Render_Ready_Event, Capture_Ready_Event, First_Block_Event, Workers,
                        Capture_Thread, Render_Thread };
void SetPlaybackStartFault(Start_Step step);
void SetBlockBufferAllocationFault(bool fail);
