// player/win32/system_design_dialog.cpp — the System Design + Player dialog: the palette, the tools
// and display switches of the panes, the plot commands and the channel buttons on the design
// side; Play, STOP, the volume, the meters, the Test Tones and the profile load on the player
// side.
#include "player/win32/system_design_dialog.h"

#include <windowsx.h>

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
constexpr UINT_PTR Frame_Channel_Chain_Timer = 10101;   // the frame's: presses the channels, then Play
constexpr UINT Frame_Channel_Chain_Ms = 200;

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

// The design side's part of the opening.
void OpenDesignSide(HWND dialog) {
    Copy_Speaker_Selection[0] = 1;   // source Front Left
    Copy_Speaker_Selection[9] = 1;   // destination Front Left
    CheckControl(dialog, IDC_SHOW_NODES, Show_Nodes == 1);
    CheckControl(dialog, IDC_SHOW_RASTER, Show_Raster == 1);
    CheckProjectBoxes(dialog);
    SetEditToolChecks(dialog);
    // The palette is drawn and hit-tested in client pixels, whatever the dialog units give.
    MoveWindow(GetDlgItem(dialog, IDC_DESIGN_PALETTE), 0, 0, Palette_Width, Palette_Height, FALSE);
}

// ---------------------------------------------------------------- player side

// Play clears and rebuilds what the threads of a run use, so it waits (on a timer, the
// UI thread keeps pumping) until no thread of the previous run can touch them.
void PreparePlay(HWND dialog) {
    if (WaitForPreviousRun(dialog, Play_Wait_Timer)) return;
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

void CloseLayoutWindows() {
    for (HWND& layout : Layout_Windows) {
        if (layout) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(layout), 0);
        layout = nullptr;
    }
}

void ShowLoadedProfile(HWND dialog) {
    OpenSystemLayout(pr_file->tail.System_Config);
    CheckProjectBoxes(dialog);
    ApplyLoadedProfile(Player_Kind::System_Design, dialog);
    // The frame presses the channel buttons of the new project and then Play.
    if (Frame_Window) SetTimer(Frame_Window, Frame_Channel_Chain_Timer, Frame_Channel_Chain_Ms, nullptr);
}

// The digit hot key has stopped playback; the project is replaced only once no thread of
// the run can read it any more. The layouts of the old project stay until a new one was taken.
void LoadRequestedProfile(HWND dialog) {
    if (!BeginProfileLoad(dialog, Profile_Timer)) return;
    if (ReadRequestedProfile() == Project_Read_Status::Read) {
        CloseLayoutWindows();
        ShowLoadedProfile(dialog);
    }
    SetFocus(dialog);
    ResetLevelMeters();
}

void StartOnTimer(HWND dialog) { StartLivePlaybackOnTimer(dialog, Start_Timer); }

const Player_Dialog_Own Own = {
    .kind = Player_Kind::System_Design, .handle = &Design_Dialog, .keyHook = DesignPanelKeyHook,
    .timers = {{Start_Timer, StartOnTimer}, {Play_Wait_Timer, PreparePlay}, {Profile_Timer, LoadRequestedProfile}},
    .afterStopTimer = After_Stop_Timer, .placementSlot = Design_Dialog_Slot, .kzrFloor = 0.00001,
    .buttons = {47, 8, 2, 8, 2},   // a face 47 pixels wide, the texts of both buttons at the same x
    .openOwn = OpenDesignSide, .paintOwn = PaintPalette, .showTimingTexts = ShowLiveTimingTexts,
};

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
    if (id == IDC_STOP) return StopPlayback(Own, dialog);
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

}  // namespace

int ChannelOfButton(int controlId) {
    for (const Channel_Button& button : Channel_Buttons)
        if (button.controlId == controlId) return button.channel;
    return 0;
}

INT_PTR CALLBACK SystemDesignDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_LBUTTONUP:
        return OnLeftButtonUp(dialog, lparam);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wparam));
    }
    return PlayerDialogMessage(Own, dialog, message, wparam, lparam);
}
