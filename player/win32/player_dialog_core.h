// player/win32/player_dialog_core.h — what the three player dialogs do alike: their opening and
// closing, the Play checks, the starts of a live and a WAV run, STOP and the reset after it,
// the profile load's shared steps, the volume, the gain text, the Play and STOP faces and the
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

// The Play and STOP faces of one dialog.
struct Player_Button_Look {
    int width;   // of the face; 38 pixels high
    int playX, startingX, stopX, willDoX;
};
// A timer of one dialog and what it runs.
struct Player_Timer {
    UINT_PTR id;
    void (*run)(HWND dialog);
};
constexpr int Player_Timer_Slots = 4;
// What is a player dialog's own. Everything else the three dialogs do alike, here: the
// opening's engine duties, the repaint, the Play and STOP faces, the gain text, the volume,
// the timing texts, the placement, closing and destroying.
struct Player_Dialog_Own {
    Player_Kind kind;
    HWND* handle = nullptr;          // Design_Dialog, Player_Dialog or Wav_Player_Dialog
    HOOKPROC keyHook = nullptr;      // installed while the dialog is open
    Player_Timer timers[Player_Timer_Slots] = {};   // its own timers with what each runs; then id 0
    UINT_PTR afterStopTimer = 0;     // armed by STOP, resets the dialog 200 ms later
    void (*afterStopped)(HWND dialog) = nullptr;    // its own part of that reset
    int placementSlot = 0;           // Window_Placements slot of its x and y
    double kzrFloor = 0.0;           // added to KZR_Gain before the opening caption's logarithm
    Player_Button_Look buttons = {};
    bool fittedGainFont = false;     // the gain text in the title face that fits; else the system font
    void (*openOwn)(HWND dialog) = nullptr;    // its own part of the opening, after the shared steps
    void (*paintOwn)(HWND dialog) = nullptr;   // its own part of a repaint, before the meters reset
    void (*showTimingTexts)(HWND dialog) = nullptr;
    void (*releaseOwn)(HWND dialog) = nullptr;  // what it holds besides the block buffers
};

// The message procedure's shared part: WM_INITDIALOG, WM_PAINT, WM_DRAWITEM, WM_CTLCOLORSTATIC,
// WM_HSCROLL, WM_TIMER, WM_MOVE, WM_CLOSE and WM_DESTROY. FALSE for the rest.
INT_PTR PlayerDialogMessage(const Player_Dialog_Own& own, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The engine duties of a dialog's opening, in their order: the counter frequency and the peak
// levels, the meter controls, the volume bar with Master_Gain, Engine_Running 0, the block sizes,
// Bin_Frequency, the block buffers of `kind`, every Output_Gain 1.0. False when a block buffer
// could not be allocated; the caller tells the user, and Play stays refused.
bool InitPlayerEngine(HWND dialog, Player_Kind kind);

// Every step that rewrites what a run reads waits until no thread of the previous run can
// touch it any more: true when it must wait, `timer` then comes again shortly (the UI thread
// keeps pumping meanwhile).
bool WaitForPreviousRun(HWND dialog, UINT_PTR timer);

// STOP: FALSE while stopped; otherwise Engine_Running 0 and the after-stop timer armed, which
// shows the last timing texts, sets volume position 9, repaints the layouts (System Design +
// Player) or turns the channel labels back to rest (the other two) and resets the meters.
BOOL StopPlayback(const Player_Dialog_Own& own, HWND dialog);

// The live start on `timer`, once the previous run is over; the timing texts follow it.
void StartLivePlaybackOnTimer(HWND dialog, UINT_PTR timer);

// A profile load on `profileTimer`: false while the last run's threads still run (the timer
// comes again); otherwise the volume is at position 9 and the profile may be read.
bool BeginProfileLoad(HWND dialog, UINT_PTR profileTimer);

// After a profile was read: the channel labels at rest, the frame's caption, the profile's
// name, the KZR caption, the endpoint lists, the output gains, the hot-key outputs, the block
// sizes and the bin axis of the new project.
void ApplyLoadedProfile(Player_Kind kind, HWND dialog);

// Control 35 shows Loaded_Project_Name.
void ShowLoadedProjectName(HWND dialog);

// Whether the block buffers that a dialog of `kind` plays through exist.
bool BlockBuffersReady(Player_Kind kind);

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
// itself and the user has been told. On success the timing texts' timer runs.
bool StartLivePlayback(HWND dialog);

// The WAV start: busy flags, priority, the four workers and `wavRenderThread` at time-
// critical priority. Engine_Running stays as Play set it; failure and success as above.
bool StartWavPlayback(HWND dialog, LPTHREAD_START_ROUTINE wavRenderThread);

// How many characters of a gain text show: the blanks behind it only paint background.
int GainTextVisibleChars(const char* text);

// Both meters erased and redrawn at level 0.
void ResetLevelMeters();

// Test seams. A start step that is made to fail (a creation that returns nothing; for the
// workers, fewer than four started) and block buffers that cannot be allocated.
enum class Start_Step { None, Render_Ready_Event, Capture_Ready_Event, First_Block_Event, Workers,
                        Capture_Thread, Render_Thread };
void SetPlaybackStartFault(Start_Step step);
void SetBlockBufferAllocationFault(bool fail);
