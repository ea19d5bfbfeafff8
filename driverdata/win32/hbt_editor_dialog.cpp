// driverdata/win32/hbt_editor_dialog.cpp — the HBT editor dialog. Its edits write straight into
// Current_Driver_Data at every notification: there is nothing to apply or cancel, and the
// frame re-initialises it from the record whenever a new driver arrives.
#include "driverdata/win32/hbt_editor.h"

#include <shellapi.h>

#include <cstdio>

#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_commands.h"
#include "driverdata/hbt_plot.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

namespace {

constexpr size_t Edit_Chars = 9;   // of the 11-byte text fields

// The record's text fields by their edit, in the order the focus visits them at init.
char* FieldOf(Driver_Record& record, int id) {
    // An id that is not one of the six edits gives null; OnCommand relies on that to tell the
    // edits from the buttons.
    switch (id) {
    case IDC_HBT_EFFICIENCY: return record.Efficiency_Text;
    case IDC_HBT_PIN: return record.Pin_Text;
    case IDC_HBT_HP_STOP: return record.Hp_Stop_Text;
    case IDC_HBT_HP_SLOPE: return record.Hp_Slope_Text;
    case IDC_HBT_LP_START: return record.Lp_Start_Text;
    case IDC_HBT_LP_SLOPE: return record.Lp_Slope_Text;
    }
    return nullptr;
}
// OnInitDialog passes FieldOf's result for each of these ids on unchecked, so an id added here
// needs its case in FieldOf as well.
constexpr int Edit_Ids[] = {IDC_HBT_EFFICIENCY, IDC_HBT_PIN, IDC_HBT_HP_STOP,
                            IDC_HBT_HP_SLOPE,   IDC_HBT_LP_START, IDC_HBT_LP_SLOPE};

// Shared by the init and the scroll handler, so that the label always follows the stored distance
// and not the bar's raw position.
void ShowDistance(HWND dialog, float metres) {
    char text[128];
    HbtDistanceLabel(metres, text, sizeof text);
    WriteControlText(dialog, IDC_HBT_DISTANCE_TEXT, text, sizeof text - 1);
}

// 1 becomes 0 and anything else 1, with the check mark following.
void ToggleFlag(HWND dialog, int id, int32_t& flag) {
    // Only 1 counts as set: a stored 0 or 2 both become 1, and the next click gives 0.
    flag = flag == 1 ? 0 : 1;
    CheckControl(dialog, id, flag == 1);
}

BOOL OnInitDialog(HWND dialog) {
    // The grids are built before the record is tested, so they are ready even when the dialog
    // opens without a driver.
    BuildPlotGrids();
    if (!Current_Driver_Data) return TRUE;
    Driver_Record& record = *Current_Driver_Data;
    // The texts have to be in the edits before the focus loop below. Focus changes send
    // notifications, and OnCommand answers each one by copying the edit's text back into the
    // record, so an edit still empty would blank its field.
    for (int id : Edit_Ids) WriteControlText(dialog, id, FieldOf(record, id), Driver_Text - 1);
    CheckControl(dialog, IDC_HBT_PHASE_DISTANCE, record.dr.Phase_Distance_Flag == 1);
    CheckControl(dialog, IDC_HBT_AMPLITUDE_DISTANCE, record.dr.Amplitude_Distance_Flag == 1);
    CheckControl(dialog, IDC_HBT_REFERENCE_PHASE, Show_Reference_Phase == 1);
    HWND bar = GetDlgItem(dialog, IDC_HBT_DISTANCE);
    // The range goes first because the position is only valid within it. This call does not
    // redraw; the SetScrollPos after it does, so the bar is painted once.
    SetScrollRange(bar, SB_CTL, 0, Hbt_Distance_Max_Position, FALSE);
    SetScrollPos(bar, SB_CTL, HbtDistancePosition(record.dr.Hbt_Distance), TRUE);
    ShowDistance(dialog, record.dr.Hbt_Distance);
    // DrawTitle picks the window's title by this value, so a newly shown driver starts with the
    // title of kind 0.
    record.dr.Curve_Kind = 0;
    for (int id : Edit_Ids) SetFocus(GetDlgItem(dialog, id));
    // At creation, TRUE lets the system give the focus to the dialog's default control, so it does
    // not stay on the last edit visited above.
    return TRUE;
}

// Both thumb codes become Thumb, so the distance changes while the thumb is being dragged and not
// just on release. A code without a case, such as SB_ENDSCROLL after the button is let go, becomes
// End.
Hbt_Scroll ScrollRequestOf(int code) {
    switch (code) {
    case SB_LINELEFT: return Hbt_Scroll::Line_Left;
    case SB_LINERIGHT: return Hbt_Scroll::Line_Right;
    case SB_PAGELEFT: return Hbt_Scroll::Page_Left;
    case SB_PAGERIGHT: return Hbt_Scroll::Page_Right;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return Hbt_Scroll::Thumb;
    case SB_LEFT: return Hbt_Scroll::Top;
    case SB_RIGHT: return Hbt_Scroll::Bottom;
    }
    return Hbt_Scroll::End;
}

// Takes the bar's present position and the request to a new position, stores the distance
// belonging to it, then moves the bar and rewrites the label. The record therefore only receives
// distances that correspond to a bar position.
BOOL OnHScroll(HWND dialog, WPARAM wparam, LPARAM lparam) {
    HWND bar = reinterpret_cast<HWND>(lparam);
    // lparam is null when the message comes from a window's own scroll bar and not from a control.
    if (!bar || GetDlgCtrlID(bar) != IDC_HBT_DISTANCE || !Current_Driver_Data) return TRUE;
    // The high word carries a position for the two thumb codes only; for the others the new
    // position has to come from the current one.
    const int position = HbtScrolledPosition(GetScrollPos(bar, SB_CTL), ScrollRequestOf(LOWORD(wparam)), HIWORD(wparam));
    Current_Driver_Data->dr.Hbt_Distance = HbtDistanceOfPosition(position);
    // A scroll bar control does not move its thumb by itself; without this call it would spring
    // back after each request.
    SetScrollPos(bar, SB_CTL, position, TRUE);
    ShowDistance(dialog, Current_Driver_Data->dr.Hbt_Distance);
    return TRUE;
}

// The dialog's drawings go into the window through a device context of its own; with the
// window closed nothing is drawn.
template <typename Draw>
void DrawIntoWindow(Draw draw) {
    if (!Hbt_Editor_Window) return;
    HDC dc = GetDC(Hbt_Editor_Window);
    if (!dc) return;
    draw(dc);
    // Each GetDC is paired with a release here, so the drawing passed in must neither release nor
    // keep the device context.
    ReleaseDC(Hbt_Editor_Window, dc);
}

// The result of the run is not looked at: after a refusal nothing was written, and the drawing
// shows the model curves the record already held.
void RunLinearHbt(HWND dialog) {
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    ComputeLinearFrequencyHbt(dialog);
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    DrawIntoWindow([](HDC dc) { DrawHbtCurves(dc, 1); });
}

void UseAsCalibration(Hbt_Cal_Target target) {
    if (!Current_Driver_Data) return;
    // The target and the working table must name the same calibration, so the table is derived
    // from the target here and callers pass the target alone.
    Cal_Pair* working = target == Hbt_Cal_Target::Mike ? Mike_Cal_Data : Preamp_Cal_Data;
    UseLinearHbtAsCalibration(*Current_Driver_Data, target, working, Mls_Curve_Buffers);
}

void OpenHilbertHelp(HWND dialog) {
    ProgramFilePath("HILBERT.CHM");
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteA(dialog, "open", Program_File_Path, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteA reports success with a value above 32; 32 and below are error codes, for
    // example 2 for a file not found.
    if (result <= 32) SxMessageBox(dialog, "HILBERT.CHM File", "SX MEssage", Sx_Mb_Ok);
}

BOOL OnCommand(HWND dialog, int id) {
    // The edits are handled before the switch, whatever their notification code, so a change of
    // text and a change of focus both store it. Without a driver the field is null, and an edit's
    // id falls through to the final FALSE.
    if (char* field = Current_Driver_Data ? FieldOf(*Current_Driver_Data, id) : nullptr) {
        ReadControlText(dialog, id, field, Driver_Text, Edit_Chars);
        return TRUE;
    }
    switch (id) {
    case IDC_HBT_LOG_RUN:
        // The curves go into the record first, then mode 0 draws them from there.
        ComputeLogFrequencyHbt();
        DrawIntoWindow([](HDC dc) { DrawHbtCurves(dc, 0); });
        return TRUE;
    case IDC_HBT_LINEAR_RUN: RunLinearHbt(dialog); return TRUE;
    case IDC_HBT_REFRESH: DrawIntoWindow([](HDC dc) { DrawMeasuredCurves(dc); }); return TRUE;
    // Draws the linear curves with the model already in the record, without running the transform
    // again; Refresh leaves the model out.
    case IDC_HBT_SHOW: DrawIntoWindow([](HDC dc) { DrawHbtCurves(dc, 1); }); return TRUE;
    case IDC_HBT_REFERENCE_PHASE:
        // This flag is a global and not part of the driver record, so it can be switched with no
        // driver present.
        Show_Reference_Phase = Show_Reference_Phase == 1 ? 0 : 1;
        CheckControl(dialog, id, Show_Reference_Phase == 1);
        if (Hbt_Editor_Window) InvalidateRect(Hbt_Editor_Window, nullptr, TRUE);
        return TRUE;
    case IDC_HBT_PHASE_DISTANCE:
        if (Current_Driver_Data) ToggleFlag(dialog, id, Current_Driver_Data->dr.Phase_Distance_Flag);
        return TRUE;
    case IDC_HBT_AMPLITUDE_DISTANCE:
        if (Current_Driver_Data) ToggleFlag(dialog, id, Current_Driver_Data->dr.Amplitude_Distance_Flag);
        return TRUE;
    case IDC_HBT_HELP: OpenHilbertHelp(dialog); return TRUE;
    case IDC_HBT_MIKE_CAL: UseAsCalibration(Hbt_Cal_Target::Mike); return TRUE;
    case IDC_HBT_PREAMP_CAL: UseAsCalibration(Hbt_Cal_Target::Preamp); return TRUE;
    case IDCANCEL:
        // The dialog is modeless, so it is ended with DestroyWindow and not EndDialog. WM_DESTROY
        // arrives during this call and already clears the handle.
        DestroyWindow(dialog);
        Hbt_Dialog = nullptr;
        return FALSE;
    }
    return FALSE;
}

}  // namespace

// FALSE leaves a message to the dialog manager's default handling, which is why the move, the
// right click and the destroy return it after doing their own part.
INT_PTR CALLBACK HbtEditorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_MOVE: KeepDialogPlacementOnMove(Hbt_Dialog_Slot, lparam); return FALSE;  // reopened there
    case WM_HSCROLL: return OnHScroll(dialog, wparam, lparam);
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return FALSE;
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    case WM_DESTROY:
        // The handle is cleared only when it names this dialog, so destroying one instance cannot
        // drop the handle of another.
        if (Hbt_Dialog == dialog) Hbt_Dialog = nullptr;
        return FALSE;
    }
    return FALSE;
}
