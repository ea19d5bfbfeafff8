// player/win32/player_control_dialog.cpp — the Player Control dialog: meters, volume, Play and STOP,
// the channel labels of the last compile, the timing texts and the loaded profile's name.
#include "player/win32/player_control_dialog.h"

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "player/win32/hot_keys_hook.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "resources/resource_ids.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// Timers on the dialog. The compile is also armed by the frame's autostart in Player Mode.
constexpr UINT_PTR Compile_Timer = Start_Timer;
constexpr UINT_PTR Live_Start_Timer = 5044;
constexpr UINT_PTR After_Stop_Timer = 10110;
constexpr UINT_PTR Profile_Timer = 10111;
constexpr UINT Compile_Delay_Ms = 1000;
constexpr UINT Live_Start_Delay_Ms = 1000;

constexpr int Player_Dialog_Slot = 14;   // Window_Placements slot of the dialog's x and y
// The frame closes around the dialog: this much wider and taller, from this far above-left.
constexpr int Frame_Width = 290;
constexpr int Frame_Height = 525;
constexpr int Frame_Left_Of_Dialog = 5;
constexpr int Frame_Above_Dialog = 75;

// In Player Mode the dialog is all the program shows: the frame closes around it.
void ShrinkFrameAround(HWND) {
    if (!Frame_Window) return;
    const Placement& place = Window_Placements[Player_Dialog_Slot];
    MoveWindow(Frame_Window, place.x - Frame_Left_Of_Dialog, place.y - Frame_Above_Dialog, Frame_Width, Frame_Height,
               TRUE);
    InvalidateRect(Frame_Window, nullptr, TRUE);
    ShowWindow(Frame_Window, SW_SHOW);
}

// ---------------------------------------------------------------- Play, compile, start

BOOL OnPlay(HWND dialog) {
    if (Engine_Running.load() == 1 || !BlockBuffersReady(Player_Kind::Player_Control)) return FALSE;
    if (RunPlayChecks(Player_Kind::Player_Control) != 0) return TRUE;
    SetTimer(dialog, Compile_Timer, Compile_Delay_Ms, nullptr);
    return TRUE;
}

// The compile of every channel the configuration uses; a refused network check has said why
// and nothing starts.
void OnCompileTimer(HWND dialog) {
    KillTimer(dialog, Compile_Timer);
    if (Engine_Running.load() != 0 || WaitForPreviousRun(dialog, Compile_Timer)) return;
    if (!BlockBuffersReady(Player_Kind::Player_Control)) return;
    if (CompileConfiguredChannels(dialog) != 0) return;
    BuildConvolutionKernels(dialog);
    ClearEngineBuffers(true);
    SetTimer(dialog, Live_Start_Timer, Live_Start_Delay_Ms, nullptr);
}

// ---------------------------------------------------------------- profile load

// A digit key has stopped playback; the project is replaced only once no thread of the run
// can read it any more. A profile that cannot be opened leaves even the meters as they were.
void LoadRequestedProfile(HWND dialog) {
    // A compile or start still pending from before the digit would play the old filters at
    // the new project's block size, or keep the run this load waits for from ever ending.
    KillTimer(dialog, Compile_Timer);
    KillTimer(dialog, Live_Start_Timer);
    Engine_Running.store(0);
    if (!BeginProfileLoad(dialog, Profile_Timer)) return;
    const Project_Read_Status status = ReadRequestedProfile();
    if (status == Project_Read_Status::Read) {
        ApplyLoadedProfile(Player_Kind::Player_Control, dialog);
        // The new project compiles and plays by itself.
        SetTimer(dialog, Compile_Timer, Compile_Delay_Ms, nullptr);
    }
    SetFocus(dialog);
    if (status != Project_Read_Status::Not_Opened) ResetLevelMeters();
}

void StartOnTimer(HWND dialog) { StartLivePlaybackOnTimer(dialog, Live_Start_Timer); }

const Player_Dialog_Own Own = {
    .kind = Player_Kind::Player_Control, .handle = &Player_Dialog, .keyHook = PlayerPanelKeyHook,
    .timers = {{Compile_Timer, OnCompileTimer}, {Live_Start_Timer, StartOnTimer},
               {Profile_Timer, LoadRequestedProfile}},
    .afterStopTimer = After_Stop_Timer, .placementSlot = Player_Dialog_Slot, .kzrFloor = 0.0001,
    .buttons = {67, 17, 10, 18, 12},   // a face 67 pixels wide, each text centred by its own x
    .fittedGainFont = true, .openOwn = ShrinkFrameAround, .paintOwn = ShowLoadedProjectName,
    .showTimingTexts = ShowLiveTimingTexts,
};

}  // namespace

INT_PTR CALLBACK PlayerControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_PLAY) return OnPlay(dialog);
        return LOWORD(wparam) == IDC_STOP ? StopPlayback(Own, dialog) : FALSE;
    }
    return PlayerDialogMessage(Own, dialog, message, wparam, lparam);
}
