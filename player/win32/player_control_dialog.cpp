// player/win32/player_control_dialog.cpp — the Player Control dialog: meters, volume, Play and STOP,
// the channel labels of the last compile, the timing texts and the loaded profile's name.
#include "player/win32/player_control_dialog.h"

#include <cmath>
#include <cstdio>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "platform/message_box.h"
#include "player/win32/endpoints.h"
#include "player/win32/hot_keys_hook.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// Timers on the dialog. The compile is also armed by the frame's autostart in Player Mode.
constexpr UINT_PTR Compile_Timer = 5040;
constexpr UINT_PTR Live_Start_Timer = 5044;
constexpr UINT_PTR After_Stop_Timer = 10110;
constexpr UINT_PTR Profile_Timer = 10111;
constexpr UINT Compile_Delay_Ms = 1000;
constexpr UINT Live_Start_Delay_Ms = 1000;
constexpr UINT After_Stop_Ms = 200;

constexpr int Player_Dialog_Slot = 14;   // Window_Placements slot of the dialog's x and y
constexpr int Room_Eq_Cleared_Points = 3100;
// The frame closes around the dialog: this much wider and taller, from this far above-left.
constexpr int Frame_Width = 290;
constexpr int Frame_Height = 525;
constexpr int Frame_Left_Of_Dialog = 5;
constexpr int Frame_Above_Dialog = 75;

bool EngineRunning() { return Engine_Running.load() == 1; }

void SetKzrCaption(HWND dialog) {
    const float gain = pr_file ? Live_KZR_Gain(pr_file).load() : 0.0f;
    char caption[64];
    snprintf(caption, sizeof caption, "KZR %.1fdB ", 20.0 * std::log10(gain + 0.0001));
    SetWindowTextA(dialog, caption);
}

void SetRestLabels(HWND dialog) {
    for (const Player_Channel& channel : Player_Channels) SetDlgItemTextA(dialog, channel.labelId, channel.restText);
}

void ShowProjectName(HWND dialog) {
    ProjectNameOfPath(Pref_Data->Last_Project_File, Loaded_Project_Name, sizeof Loaded_Project_Name);
    SetDlgItemTextA(dialog, IDC_PLAYER_PROFILE_NAME, Loaded_Project_Name);
}

// In Player Mode the dialog is all the program shows: the frame closes around it.
void ShrinkFrameAround() {
    if (!Frame_Window) return;
    const Placement& place = Window_Placements[Player_Dialog_Slot];
    MoveWindow(Frame_Window, place.x - Frame_Left_Of_Dialog, place.y - Frame_Above_Dialog, Frame_Width, Frame_Height,
               TRUE);
    InvalidateRect(Frame_Window, nullptr, TRUE);
    ShowWindow(Frame_Window, SW_SHOW);
}

BOOL OnInitDialog(HWND dialog) {
    InitPlayerTiming();
    BuildPlotGrids();
    if (Room_Eq_Measurement)
        for (int i = 0; i < 2 * Room_Eq_Cleared_Points; ++i) Room_Eq_Measurement[i] = 0.0f;
    AttachLevelMeters(dialog);
    InitVolumeBar(dialog);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    Engine_Running.store(0);
    SetEngineBlockSizes();
    RebuildBinFrequency();
    const bool allocated = AllocateBlockBuffers(Player_Kind::Player_Control);
    SetKzrCaption(dialog);
    SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    SetRestLabels(dialog);
    InstallKeyHook(PlayerPanelKeyHook);
    ResetOutputGains();
    LoadHotkeyOutputs();
    ShowProjectName(dialog);
    ShrinkFrameAround();
    FitGainFont(dialog);
    if (!allocated)
        SxMessageBox(Frame_Window, "Unable To Allocate Working Memory", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return FALSE;
}

BOOL OnPaint(HWND dialog) {
    ResetLevelMeters();
    SetDlgItemTextA(dialog, IDC_PLAYER_PROFILE_NAME, Loaded_Project_Name);
    return FALSE;
}

// ---------------------------------------------------------------- Play, compile, start, STOP

BOOL OnPlay(HWND dialog) {
    if (EngineRunning() || !BlockBuffersReady(Player_Kind::Player_Control)) return FALSE;
    if (RunPlayChecks(Player_Kind::Player_Control) != 0) return TRUE;
    SetTimer(dialog, Compile_Timer, Compile_Delay_Ms, nullptr);
    return TRUE;
}

BOOL OnStop(HWND dialog) {
    if (!EngineRunning()) return FALSE;
    SetTimer(dialog, After_Stop_Timer, After_Stop_Ms, nullptr);
    Engine_Running.store(0);
    return TRUE;
}

// Every step that rewrites what a run reads waits (on its timer, the UI thread keeps pumping)
// until no thread of the previous run can touch it any more.
bool WaitForThePreviousRun(HWND dialog, UINT_PTR timer) {
    if (PreviousRunOver()) return false;
    SetTimer(dialog, timer, Play_Wait_Ms, nullptr);
    return true;
}

// The compile of every channel the configuration uses; a refused network check has said why
// and nothing starts.
void OnCompileTimer(HWND dialog) {
    KillTimer(dialog, Compile_Timer);
    if (Engine_Running.load() != 0 || WaitForThePreviousRun(dialog, Compile_Timer)) return;
    if (!BlockBuffersReady(Player_Kind::Player_Control)) return;
    if (CompileConfiguredChannels(dialog) != 0) return;
    BuildConvolutionKernels(dialog);
    ClearEngineBuffers(true);
    SetTimer(dialog, Live_Start_Timer, Live_Start_Delay_Ms, nullptr);
}

void OnLiveStartTimer(HWND dialog) {
    KillTimer(dialog, Live_Start_Timer);
    if (Engine_Running.load() != 0 || WaitForThePreviousRun(dialog, Live_Start_Timer)) return;
    if (StartLivePlayback(dialog)) SetTimer(dialog, Timing_Texts_Timer, Timing_Texts_Ms, nullptr);
}

void OnAfterStopTimer(HWND dialog) {
    KillTimer(dialog, After_Stop_Timer);
    ShowLiveTimingTexts(dialog);
    KillTimer(dialog, Timing_Texts_Timer);
    ResetAfterStop(dialog, Player_Kind::Player_Control);
}

// ---------------------------------------------------------------- profile load

void ShowLoadedProfile(HWND dialog) {
    SetRestLabels(dialog);
    ShowProfileInFrame();
    ShowProjectName(dialog);
    SetKzrCaption(dialog);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    ResetOutputGains();
    LoadHotkeyOutputs();
    SetEngineBlockSizes();
    RebuildBinFrequency();
    // The new project compiles and plays by itself.
    SetTimer(dialog, Compile_Timer, Compile_Delay_Ms, nullptr);
}

// A digit key has stopped playback; the project is replaced only once no thread of the run
// can read it any more. A profile that cannot be opened leaves even the meters as they were.
void LoadRequestedProfile(HWND dialog) {
    KillTimer(dialog, Profile_Timer);
    // A compile or start still pending from before the digit would play the old filters at
    // the new project's block size, or keep the run this load waits for from ever ending.
    KillTimer(dialog, Compile_Timer);
    KillTimer(dialog, Live_Start_Timer);
    Engine_Running.store(0);
    if (WaitForThePreviousRun(dialog, Profile_Timer)) return;
    KillTimer(dialog, Timing_Texts_Timer);
    SetVolumePosition(dialog, Volume_After_Stop);
    const Project_Read_Status status = ReadRequestedProfile();
    if (status == Project_Read_Status::Read) ShowLoadedProfile(dialog);
    SetFocus(dialog);
    if (status != Project_Read_Status::Not_Opened) ResetLevelMeters();
}

BOOL OnTimer(HWND dialog, UINT_PTR id) {
    switch (id) {
    case Compile_Timer:
        OnCompileTimer(dialog);
        return TRUE;
    case Live_Start_Timer:
        OnLiveStartTimer(dialog);
        return TRUE;
    case After_Stop_Timer:
        OnAfterStopTimer(dialog);
        return TRUE;
    case Profile_Timer:
        LoadRequestedProfile(dialog);
        return TRUE;
    case Timing_Texts_Timer:
        ShowLiveTimingTexts(dialog);
        return TRUE;
    }
    return FALSE;
}

// A face 67 pixels wide, each text centred by its own x.
constexpr Player_Button_Look Player_Button_Look_Wide = {67, 17, 10, 18, 12};

// ---------------------------------------------------------------- moving and closing

// The frame reopens the dialog where the user left it.
void OnMove(LPARAM lparam) { KeepDialogPlacementOnMove(Player_Dialog_Slot, lparam); }

// A modeless dialog is destroyed, not ended. The threads of a run use its block buffers, so it
// stays while one of them may still run.
void OnClose(HWND dialog) {
    if (EngineRunning() || !PreviousRunOver()) return;
    DestroyWindow(dialog);
    Player_Dialog = nullptr;
}

// Destroyed by the frame, perhaps while playing: playback ends with the dialog that runs it,
// and its buffers go once the threads have left.
void OnDestroy(HWND dialog) {
    RemoveKeyHook(PlayerPanelKeyHook);
    Engine_Running.store(0);
    for (UINT_PTR timer : {Compile_Timer, Live_Start_Timer, Timing_Texts_Timer, After_Stop_Timer, Profile_Timer})
        KillTimer(dialog, timer);
    ReleaseBlockBuffers();
    DeleteGainFont(dialog);
    if (Player_Dialog == dialog) Player_Dialog = nullptr;
}

}  // namespace

INT_PTR CALLBACK PlayerControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_PAINT:
        return OnPaint(dialog);
    case WM_DRAWITEM:
        return DrawPlayerButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), Player_Button_Look_Wide);
    case WM_CTLCOLORSTATIC:
        // The gain text in the bold title face, at the size that holds it.
        return PaintGainText(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam), nullptr);
    case WM_HSCROLL:
        return ScrollVolumeBar(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
    case WM_TIMER:
        return OnTimer(dialog, wparam);
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_PLAY: return OnPlay(dialog);
        case IDC_STOP: return OnStop(dialog);
        }
        return FALSE;
    case WM_MOVE:
        OnMove(lparam);
        return FALSE;
    case WM_CLOSE:
        OnClose(dialog);
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    }
    return FALSE;
}
