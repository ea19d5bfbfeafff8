// player/win32/system_design_dialog.cpp — the System Design + Player dialog: the palette, the tools
// and display switches of the panes, the plot commands and the channel buttons on the design
// side; Play, STOP, the volume, the meters, the Test Tones and the profile load on the player
// side.
#include "player/win32/system_design_dialog.h"

#include <windowsx.h>

#include <cmath>
#include <cstdio>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "network/check.h"
#include "network/win32/copy_speaker_dialog.h"
#include "network/win32/glyphs.h"
#include "network/network.h"
#include "network/pane_edit.h"
#include "network/glyph_shapes.h"
#include "network/win32/plot_window.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "player/win32/endpoints.h"
#include "player/win32/hot_keys_hook.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "player/win32/test_tones_dialog.h"
#include "resources/resource_ids.h"
#include "shell/client_area.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

int Channel_Button_Result = 0;

namespace {

constexpr int Palette_Width = 40;         // pixels: one column of cells
constexpr int Palette_Cell_Height = 40;
constexpr int Palette_Height = Palette_Cells * Palette_Cell_Height;
constexpr int Design_Dialog_Slot = 6;     // Window_Placements slot of the dialog's x and y
constexpr int Room_Eq_Cleared_Points = 3100;

struct Channel_Button {
    int controlId;
    int channel;
};
constexpr Channel_Button Channel_Buttons[] = {
    {IDC_FRONT_LEFT, 1}, {IDC_FRONT_RIGHT, 3}, {IDC_CENTRE, 2},   {IDC_REAR_LEFT, 4},  {IDC_REAR_RIGHT, 6},
    {IDC_SUB, 5},        {IDC_SUB_2, 7},       {IDC_SIDE_LEFT, 8}, {IDC_SIDE_RIGHT, 9},
};

struct Tool_Command {
    int controlId;
    int32_t tool;
};
constexpr Tool_Command Tool_Commands[] = {
    {IDC_TOOL_DRAW, Tool_Draw}, {IDC_TOOL_MOVE, Tool_Move}, {IDC_TOOL_WIPE_COMP, Tool_Wipe_Comp},
    {IDC_TOOL_WIPE_WIRE, Tool_Wipe_Wire},
};

bool EngineRunning() { return Engine_Running.load() == 1; }

void RepaintOpenPanes() {
    for (HWND pane : Pane_Windows)
        if (pane) InvalidateRect(pane, nullptr, TRUE);
}

// The plot window shows the curves of the last computation, on top.
void RefreshPlot() {
    if (Spl_Plot_Window)
        InvalidateRect(Spl_Plot_Window, nullptr, TRUE);
    else
        OpenSplPlotWindow();
    if (Spl_Plot_Window) BringWindowToTop(Spl_Plot_Window);
}

constexpr UINT_PTR After_Stop_Timer = 10112;
constexpr UINT_PTR Profile_Timer = 10111;
constexpr UINT Start_Delay_Ms = 2000;
constexpr UINT After_Stop_Ms = 200;
constexpr UINT_PTR Frame_Channel_Chain_Timer = 10101;   // the frame's: presses the channels, then Play
constexpr UINT Frame_Channel_Chain_Ms = 200;

void SetKzrCaption(HWND dialog, double floor) {
    const float gain = pr_file ? Live_KZR_Gain(pr_file).load() : 0.0f;
    char caption[64];
    snprintf(caption, sizeof caption, "KZR %.1fdB ", 20.0 * std::log10(gain + floor));
    SetWindowTextA(dialog, caption);
}

void CheckProjectBoxes(HWND dialog) {
    CheckControl(dialog, IDC_SPL_ONLY_EQ, pr_file && pr_file->tail.SPL_Only_EQ == 1);
    CheckControl(dialog, IDC_WIDE_WINDOW, Lp_Wide_Window == 1);
}

void PaintPalette(HWND dialog) {
    HWND palette = GetDlgItem(dialog, IDC_DESIGN_PALETTE);
    if (!palette) return;
    InvalidateRect(palette, nullptr, TRUE);
    UpdateWindow(palette);
    HDC dc = GetDC(palette);
    DrawComponentPalette(dc);
    ReleaseDC(palette, dc);
}

void HighlightPaletteCell(HWND dialog, int kind) {
    HWND palette = GetDlgItem(dialog, IDC_DESIGN_PALETTE);
    if (!palette) return;
    HDC dc = GetDC(palette);
    DrawComponentPalette(dc);
    const RECT cell = {0, Palette_Cell_Height * (kind - 1), Palette_Width, Palette_Cell_Height * kind};
    FillRect(dc, &cell, Gdi_Brush_Cyan);
    const Palette_Cell& glyph = Component_Palette[kind - 1];
    HGDIOBJ previous = SelectObject(dc, Gdi_Pen_Black);
    DrawPaletteSymbol(kind, dc, glyph.glyphAt.dx, glyph.glyphAt.dy);
    SelectObject(dc, previous);
    ReleaseDC(palette, dc);
}

BOOL OnInitDialog(HWND dialog) {
    InitPlayerTiming();
    Copy_Speaker_Selection[0] = 1;   // source Front Left
    Copy_Speaker_Selection[9] = 1;   // destination Front Left
    BuildPlotGrids();
    if (Room_Eq_Measurement)
        for (int i = 0; i < 2 * Room_Eq_Cleared_Points; ++i) Room_Eq_Measurement[i] = 0.0f;
    AttachLevelMeters(dialog);
    CheckControl(dialog, IDC_SHOW_NODES, Show_Nodes == 1);
    CheckControl(dialog, IDC_SHOW_RASTER, Show_Raster == 1);
    CheckProjectBoxes(dialog);
    InitVolumeBar(dialog);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    Engine_Running.store(0);
    SetEditToolChecks(dialog);
    SetEngineBlockSizes();
    RebuildBinFrequency();
    const bool allocated = AllocateBlockBuffers(Player_Kind::System_Design);
    SetKzrCaption(dialog, 0.00001);
    SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    InstallKeyHook(DesignPanelKeyHook);
    ResetOutputGains();
    LoadHotkeyOutputs();
    // The palette is drawn and hit-tested in client pixels, whatever the dialog units give.
    MoveWindow(GetDlgItem(dialog, IDC_DESIGN_PALETTE), 0, 0, Palette_Width, Palette_Height, FALSE);
    if (!allocated)
        SxMessageBox(Frame_Window, "Unable To Allocate Working Memory", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return FALSE;
}

BOOL OnPaint(HWND dialog) {
    PaintPalette(dialog);
    ResetLevelMeters();
    return FALSE;
}

// ---------------------------------------------------------------- player side

// Play clears and rebuilds what the threads of a run use, so it waits (on a timer, the
// UI thread keeps pumping) until no thread of the previous run can touch them.
void PreparePlay(HWND dialog) {
    if (!PreviousRunOver()) {
        SetTimer(dialog, Play_Wait_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    KillTimer(dialog, Play_Wait_Timer);
    ClearEngineBuffers(true);
    BuildConvolutionKernels(Spl_Plot_Window);
    SetTimer(dialog, Start_Timer, Start_Delay_Ms, nullptr);
}

BOOL OnPlay(HWND dialog) {
    if (!BlockBuffersReady(Player_Kind::System_Design)) return FALSE;
    if (RunPlayChecks(Player_Kind::System_Design) != 0) return TRUE;
    PreparePlay(dialog);
    return TRUE;
}

BOOL OnStop(HWND dialog) {
    if (!EngineRunning()) return FALSE;
    SetTimer(dialog, After_Stop_Timer, After_Stop_Ms, nullptr);
    Engine_Running.store(0);
    return TRUE;
}

void OnStartTimer(HWND dialog) {
    KillTimer(dialog, Start_Timer);
    if (Engine_Running.load() != 0) return;
    if (!PreviousRunOver()) {
        SetTimer(dialog, Start_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    if (StartLivePlayback(dialog)) SetTimer(dialog, Timing_Texts_Timer, Timing_Texts_Ms, nullptr);
}

void OnAfterStopTimer(HWND dialog) {
    KillTimer(dialog, After_Stop_Timer);
    ShowLiveTimingTexts(dialog);
    KillTimer(dialog, Timing_Texts_Timer);
    ResetAfterStop(dialog, Player_Kind::System_Design);
}

void CloseLayoutWindows() {
    for (HWND& layout : Layout_Windows) {
        if (layout) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(layout), 0);
        layout = nullptr;
    }
}

void ShowLoadedProfile(HWND dialog) {
    OpenSystemLayout(pr_file->tail.System_Config);
    CheckProjectBoxes(dialog);
    ShowProfileInFrame();
    SetKzrCaption(dialog, 0.0001);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    ResetOutputGains();
    LoadHotkeyOutputs();
    SetEngineBlockSizes();
    RebuildBinFrequency();
    // The frame presses the channel buttons of the new project and then Play.
    if (Frame_Window) SetTimer(Frame_Window, Frame_Channel_Chain_Timer, Frame_Channel_Chain_Ms, nullptr);
}

// The digit hot key has stopped playback; the project is replaced only once no thread of
// the run can read it any more.
void LoadRequestedProfile(HWND dialog) {
    KillTimer(dialog, Profile_Timer);
    if (!PreviousRunOver()) {
        SetTimer(dialog, Profile_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    KillTimer(dialog, Timing_Texts_Timer);
    SetVolumePosition(dialog, Volume_After_Stop);
    CloseLayoutWindows();
    if (ReadRequestedProfile() == Project_Read_Status::Read) ShowLoadedProfile(dialog);
    SetFocus(dialog);
    ResetLevelMeters();
}

BOOL OnTimer(HWND dialog, UINT_PTR id) {
    switch (id) {
    case Start_Timer:
        OnStartTimer(dialog);
        return TRUE;
    case Play_Wait_Timer:
        PreparePlay(dialog);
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

// A face 47 pixels wide, the texts of both buttons at the same x.
constexpr Player_Button_Look Design_Button_Look = {47, 8, 2, 8, 2};

void OpenTestTones(HWND dialog) {
    Hotkeys_Suspended = 1;
    if (DialogBoxParamA(App_Instance, "Corvane_Test_Tones", dialog, TestTonesDlgProc, 0) != 0) RefreshPlot();
    Hotkeys_Suspended = 0;
}

// Cell k spans the open interval (40(k - 1), 40k); a release on a border keeps the kind.
BOOL OnLeftButtonUp(HWND dialog, LPARAM lparam) {
    if (EngineRunning()) return FALSE;
    const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    if (x <= 0 || x >= Palette_Width || y <= 0 || y >= Palette_Height) return FALSE;
    Placing_Flag = 1;
    Wiring_Flag = 0;
    if (y % Palette_Cell_Height != 0) Palette_Kind = y / Palette_Cell_Height + 1;
    if (Palette_Kind >= 1 && Palette_Kind <= Palette_Cells) HighlightPaletteCell(dialog, Palette_Kind);
    Editor_Tool_Mode = Tool_Draw;
    SetEditToolChecks(dialog);
    return FALSE;
}

void ChooseTool(HWND dialog, int32_t tool) {
    Editor_Tool_Mode = tool;
    if (tool == Tool_Move) ClearMoveMarks();
    for (Pane_Record* record : Pane_Records)
        if (record) record->Tool_Mode = tool;
    SetEditToolChecks(dialog);
}

void ToggleDisplaySwitch(HWND dialog, int controlId, int32_t& flag) {
    flag = flag == 1 ? 0 : 1;
    CheckControl(dialog, controlId, flag == 1);
    RepaintOpenPanes();
}

void ToggleProjectSwitch(HWND dialog, int controlId, int32_t& flag) {
    flag = flag == 1 ? 0 : 1;
    CheckControl(dialog, controlId, flag == 1);
}

void ComputeChannel(int channel) {
    Channel_Button_Result = CompileChannel(channel);
    // A refused check has said why; nothing of the channel changed.
    if (Channel_Button_Result > 0) return;
    RefreshPlot();
    RepaintOpenPanes();   // the computed channel's title turns red
}

void OpenCurveSelection(HWND dialog) {
    Hotkeys_Suspended = 1;
    if (DialogBoxParamA(App_Instance, "Corvane_Plots", dialog, PlotControlDlgProc, 0) != 0) {
        CheckSystemNetwork();   // the visible flags follow the new choice
        RefreshPlot();
    }
    Hotkeys_Suspended = 0;
}

// The copy repaints the panes it wrote; its result changes nothing here.
void OpenCopySpeaker(HWND dialog) {
    Hotkeys_Suspended = 1;
    DialogBoxParamA(App_Instance, "Corvane_Copy_Speaker", dialog, CopySpeakerDlgProc, 0);
    Hotkeys_Suspended = 0;
}

void ClearPlots() {
    ClearPlotsAndSpectra();
    if (Spl_Plot_Window) InvalidateRect(Spl_Plot_Window, nullptr, TRUE);
}

BOOL OnCommand(HWND dialog, int id) {
    if (id == IDC_WIDE_WINDOW) {
        ToggleProjectSwitch(dialog, id, Lp_Wide_Window);
        return TRUE;
    }
    if (id == IDC_STOP) return OnStop(dialog);
    if (EngineRunning()) return FALSE;
    for (const Tool_Command& command : Tool_Commands)
        if (command.controlId == id) {
            ChooseTool(dialog, command.tool);
            return TRUE;
        }
    if (const int channel = ChannelOfButton(id)) {
        ComputeChannel(channel);
        return TRUE;
    }
    switch (id) {
    case IDC_SHOW_NODES:
        ToggleDisplaySwitch(dialog, id, Show_Nodes);
        return TRUE;
    case IDC_SHOW_RASTER:
        ToggleDisplaySwitch(dialog, id, Show_Raster);
        return TRUE;
    case IDC_SPL_ONLY_EQ:
        if (pr_file) ToggleProjectSwitch(dialog, id, pr_file->tail.SPL_Only_EQ);
        return TRUE;
    case IDC_CURVE_SELECTION:
        OpenCurveSelection(dialog);
        return TRUE;
    case IDC_CLEAR_PLOTS:
        ClearPlots();
        return TRUE;
    case IDC_COPY_SPEAKER:
        OpenCopySpeaker(dialog);
        return TRUE;
    case IDC_TEST_TONES:
        OpenTestTones(dialog);
        return TRUE;
    case IDC_PLAY:
        return OnPlay(dialog);
    }
    return FALSE;
}

// The frame reopens the dialog where the user left it.
void OnMove(LPARAM lparam) { KeepDialogPlacementOnMove(Design_Dialog_Slot, lparam); }

// A modeless dialog is destroyed, not ended: EndDialog would only hide it. The threads of a
// run use its block buffers, so it stays while one of them may still run.
void OnClose(HWND dialog) {
    if (EngineRunning() || !PreviousRunOver()) return;
    DestroyWindow(dialog);
    Design_Dialog = nullptr;
}

// Destroyed by the frame, perhaps while playing: playback ends with the dialog that runs it,
// and its buffers go once the threads have left.
void OnDestroy(HWND dialog) {
    RemoveKeyHook(DesignPanelKeyHook);
    Engine_Running.store(0);
    for (UINT_PTR timer : {Start_Timer, Play_Wait_Timer, Timing_Texts_Timer, After_Stop_Timer, Profile_Timer})
        KillTimer(dialog, timer);
    ReleaseBlockBuffers();
    if (Design_Dialog == dialog) Design_Dialog = nullptr;
}

}  // namespace

int ChannelOfButton(int controlId) {
    for (const Channel_Button& button : Channel_Buttons)
        if (button.controlId == controlId) return button.channel;
    return 0;
}

INT_PTR CALLBACK SystemDesignDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_PAINT:
        return OnPaint(dialog);
    case WM_LBUTTONUP:
        return OnLeftButtonUp(dialog, lparam);
    case WM_DRAWITEM:
        return DrawPlayerButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), Design_Button_Look);
    case WM_CTLCOLORSTATIC:
        // The gain text in the system font.
        return PaintGainText(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam), GetStockObject(SYSTEM_FONT));
    case WM_HSCROLL:
        return ScrollVolumeBar(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
    case WM_TIMER:
        return OnTimer(dialog, wparam);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wparam));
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
