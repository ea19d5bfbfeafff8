// measure/win32/room_eq_dialog.cpp — the room equaliser dialog: opening, its edits, lists, check
// boxes and scroll bars, the pointer selection of the EQ band, "Clear All Data", Done and
// Cancel. The measurement of a location is in room_eq_measure_run.cpp; the EQ and the plots
// come through the calls declared in room_eq_dialog.h.
#include "measure/win32/room_eq_dialog.h"

#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "measure/win32/mls_windows.h"
#include "measure/room_eq_measure.h"
#include "network/axes.h"
#include "network/network.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "player/win32/endpoints.h"
#include "player/wasapi_format.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Runs the dialog as a set of message handlers over shared globals. The handles here are set while
// the dialog initialises and return to null when it is destroyed, so null means closed and the
// redraw calls then do nothing. Edits, lists and check boxes write straight into globals or into
// the array RoomEqElement returns, while plots are drawn directly on the child panes. Clicks on a
// location or in the SPL pane send the dialog a further command, so measuring and recalculating
// each have one entry point in OnCommand.
HWND Room_Eq_Dialog;
HWND Room_Eq_Spl_Pane;
HWND Room_Eq_Delay_Pane;
HWND Room_Eq_Meter;
HWND Room_Eq_Marks;

namespace {

const char* const Rate_Texts[3] = {"44100", "48000", "96000"};
const char* const Length_Texts[6] = {"8191", "16383", "32767", "65535", "131071", "262143"};
const char* const Zoom_Texts[7] = {"1xAmpl", "2xAmpl", "4xAmpl", "8xAmpl", "16xAmpl", "32xAmpl", "64xAmpl"};
const char* const Output_Port_Names[17] = {
    "Output Port 1",  "Output Port 2",  "Output Port 3",  "Output Port 4",  "Output Port 5",  "Output Port 6",
    "Output Port 7",  "Output Port 8",  "Output Port 9",  "Output Port 10", "Output Port 11", "Output Port 12",
    "Output Port 13", "Output Port 14", "Output Port 15", "Output Port 16", "No Correction"};

constexpr char Title[] = "Minimum-Phase Room Equalizer";
constexpr int Edit_Chars = 10;
// The threshold in dB is 70 minus the position, because a vertical bar counts downwards: the top,
// 35, gives +35 dB and the bottom, 125, gives -55 dB.
constexpr int Threshold_Zero = 70;   // position of the 0 dB threshold (90 dB)
constexpr int Threshold_Top = 35, Threshold_Bottom = 125;
constexpr float Lowest_From = 10.1f, Highest_To = 250.0f;
// Scales raw peaks to the meter's units, where LED k lights from 2k on. A 16-bit peak of 9100
// becomes about 10.07, enough for LED 5.
constexpr float Meter_Scale_16Bit = 1.0f / 904.0f, Meter_Scale_24Bit = 1.0f / 1200.0f;

int MeasurementRate() { return SamplingRateOfIndex(Mls_Rate_Index); }

void Warn(void* owner, const char* text) { SxMessageBox(owner, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning); }

// Draws outside the WM_PAINT cycle on a device context got for the call, which must be released on
// the same pane. A null pane is skipped, so callers need not check whether the dialog is open.
void DrawPane(HWND pane, void (*painter)(HDC)) {
    if (!pane) return;
    HDC dc = GetDC(pane);
    if (!dc) return;
    painter(dc);
    ReleaseDC(pane, dc);
}

// Setting an edit's text makes it notify the dialog, so that edit's handler runs before this
// returns and stores the rounded text. The largest float has 39 digits before the point, so 96
// characters hold it in the formats used here.
void ShowNumber(HWND dialog, int id, const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(dialog, id, text);
}

// ---------------------------------------------------------------- the display hooks

void DrawOnImpulsePane(int x, int y, const char* text) { DrawTextOnWindow(Room_Eq_Impulse_Pane, x, y, text); }

void DrawRoomEqMeter(float left, float right) { DrawMlsLedMeters(Room_Eq_Meter, left, right); }

void ShowWaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }

// ---------------------------------------------------------------- edits

double EditValue(HWND dialog, int id) { return ReadControlDecimal(dialog, id, Edit_Chars); }

// Limits only the stored value and leaves the typed text alone, so an entry can pass through small
// numbers: on the way to 100, the first "1" is stored as 10.1.
void OnFromEdit(HWND dialog) {
    float from = static_cast<float>(EditValue(dialog, IDC_ROOM_EQ_FROM));
    RoomEqElement()[Param_F1] = from < Lowest_From ? Lowest_From : from;
}

// The counterpart of OnFromEdit with an upper limit: 300 is stored as 250.
void OnToEdit(HWND dialog) {
    float to = static_cast<float>(EditValue(dialog, IDC_ROOM_EQ_TO));
    RoomEqElement()[Param_F2] = to > Highest_To ? Highest_To : to;
}

void OnPlainEdit(HWND dialog, int id, int param) {
    RoomEqElement()[param] = static_cast<float>(EditValue(dialog, id));
}

// Turns the time in the edit into a width text at the current sampling rate, then rebuilds the
// windows and refreshes the curve copied from Main_Impulse_Window. Keep that order, since the
// curve must be filled from the rebuilt window. Without buffers only the curve step is left out.
void OnWindowTimeEdit(HWND dialog) {
    ReadControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, Mls_Window_Time_Text, Edit_Chars);
    double time = ReadDecimal(Mls_Window_Time_Text, Edit_Chars);
    if (time < 1.0) {
        time = 1.0;
        std::snprintf(Mls_Window_Time_Text, sizeof Mls_Window_Time_Text, "%.1f", 1.0);
        // Changing the text notifies the dialog and enters this handler again. The nested run
        // reads 1.0, which is not below the limit, so it does not set the text a second time and
        // the recursion ends.
        SetDlgItemTextA(dialog, IDC_ROOM_EQ_WINDOW_TIME, Mls_Window_Time_Text);
    }
    RoomEqWindowWidthText(time, MeasurementRate(), Mls_Window_Width_Text);
    BuildImpulseWindows();
    if (Room_Eq_Buffers) FillRoomEqWindowCurve(Room_Eq_Buffers[Room_Eq_Window_Curve], Main_Impulse_Window, Impulse_Marker_Bin);
    RedrawRoomEqImpulse();
}

// Runs every edit's command once, as filling the edits does through their notifications.
void ReadAllEdits(HWND dialog) {
    OnWindowTimeEdit(dialog);
    OnPlainEdit(dialog, IDC_ROOM_EQ_ADD_DB, Param_Eq_Spl_Offset);
    OnPlainEdit(dialog, IDC_ROOM_EQ_ADD_DELAY, Param_Delay);
    OnFromEdit(dialog);
    OnToEdit(dialog);
    OnPlainEdit(dialog, IDC_ROOM_EQ_SLOPE, Param_Eq_Low_Slope);
}

// ---------------------------------------------------------------- scroll bars

void ShowVolume(HWND dialog) {
    char text[32];
    std::snprintf(text, sizeof text, "Volume = %d%%", Mls_Output_Level);
    SetDlgItemTextA(dialog, IDC_ROOM_EQ_VOLUME_TEXT, text);
}

void ShowThreshold(HWND dialog) {
    char text[40];
    std::snprintf(text, sizeof text, "EQ Threshold = %d dB", Threshold_Zero - Room_Eq_Threshold_Pos);
    SetDlgItemTextA(dialog, IDC_ROOM_EQ_THRESHOLD_TEXT, text);
}

// The line is flat: a position of 50 puts 20 in each entry. It has to be refilled after each
// change of the position, since it holds values and not a reference to it.
void FillThresholdLine() {
    for (int32_t& value : Room_Eq_Threshold_Line) value = Threshold_Zero - Room_Eq_Threshold_Pos;
}

void OnVolumeScroll(HWND dialog, HWND bar, WPARAM wparam) {
    Mls_Output_Level = ScrolledPosition(bar, wparam, 0, 100);
    // A scroll bar control does not move its own thumb after a scroll message; without this call
    // it would spring back to the old position.
    SetScrollPos(bar, SB_CTL, Mls_Output_Level, TRUE);
    ShowVolume(dialog);
}

void OnThresholdScroll(HWND dialog, HWND bar, WPARAM wparam) {
    Room_Eq_Threshold_Pos = ScrolledPosition(bar, wparam, Threshold_Top, Threshold_Bottom);
    SetScrollPos(bar, SB_CTL, Room_Eq_Threshold_Pos, TRUE);
    ShowThreshold(dialog);
    FillThresholdLine();
}

// The message carries a control handle only when a scroll bar control sent it. For a window's own
// scroll bar the handle is null, and this gives 0.
int ControlId(LPARAM control) { return control ? GetDlgCtrlID(reinterpret_cast<HWND>(control)) : 0; }

// ---------------------------------------------------------------- opening

void PlacePanes(HWND dialog) {
    const struct {
        int id, top, height;
    } panes[] = {{IDC_ROOM_EQ_IMPULSE_PANE, Room_Eq_Impulse_Pane_Top, Room_Eq_Impulse_Pane_Height},
                 {IDC_ROOM_EQ_SPL_PANE, Room_Eq_Spl_Pane_Top, Room_Eq_Spl_Pane_Height},
                 {IDC_ROOM_EQ_DELAY_PANE, Room_Eq_Delay_Pane_Top, Room_Eq_Delay_Pane_Height}};
    for (const auto& pane : panes) MoveWindow(GetDlgItem(dialog, pane.id), 0, pane.top, Room_Eq_Plot_Width, pane.height, FALSE);
}

// Besides the handles, this installs the drawing and cursor hooks in Room_Eq_Display. OnDestroy
// must clear both, as the hooks refer to this dialog.
void FetchHandles(HWND dialog) {
    Room_Eq_Dialog = dialog;
    Room_Eq_Impulse_Pane = GetDlgItem(dialog, IDC_ROOM_EQ_IMPULSE_PANE);
    Room_Eq_Spl_Pane = GetDlgItem(dialog, IDC_ROOM_EQ_SPL_PANE);
    Room_Eq_Delay_Pane = GetDlgItem(dialog, IDC_ROOM_EQ_DELAY_PANE);
    Room_Eq_Meter = GetDlgItem(dialog, IDC_ROOM_EQ_METER);
    Room_Eq_Marks = GetDlgItem(dialog, IDC_ROOM_EQ_MARKS);
    Room_Eq_Display = Mls_User_Display{DrawOnImpulsePane, DrawRoomEqMeter, nullptr, nullptr, ShowWaitCursor, dialog};
}

// The indices must be settled before this runs, because each list shows what its variable holds.
// Only the zoom is checked here, falling back to entry 0; OnInit has just set the rate and length,
// and has sanitised the element that supplies the driver.
void FillLists(HWND dialog) {
    FillComboBox(dialog, IDC_ROOM_EQ_ZOOM, Zoom_Texts, 7);
    if (Impulse_Zoom < 0 || Impulse_Zoom > 6) Impulse_Zoom = 0;
    SelectComboBoxEntry(dialog, IDC_ROOM_EQ_ZOOM, Impulse_Zoom);
    FillComboBox(dialog, IDC_ROOM_EQ_RATE, Rate_Texts, 3);
    SelectComboBoxEntry(dialog, IDC_ROOM_EQ_RATE, Mls_Rate_Index);
    FillComboBox(dialog, IDC_ROOM_EQ_LENGTH, Length_Texts, 6);
    SelectComboBoxEntry(dialog, IDC_ROOM_EQ_LENGTH, Mls_Length_Index);
    FillComboBox(dialog, IDC_ROOM_EQ_DRIVER, Output_Port_Names, 17);
    SelectComboBoxEntry(dialog, IDC_ROOM_EQ_DRIVER, static_cast<int>(RoomEqElement()[Param_Eq_Driver]));
}

void FillEdits(HWND dialog) {
    const float* e = RoomEqElement();
    // The reverse of OnWindowTimeEdit: the time shown is derived from the stored width text and
    // the current rate, so the rate index must be set first.
    RoomEqWindowTimeText(ReadDecimal(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text), MeasurementRate(),
                         Mls_Window_Time_Text);
    SetDlgItemTextA(dialog, IDC_ROOM_EQ_WINDOW_TIME, Mls_Window_Time_Text);
    ShowNumber(dialog, IDC_ROOM_EQ_ADD_DB, "%.1f", e[Param_Eq_Spl_Offset]);
    ShowNumber(dialog, IDC_ROOM_EQ_ADD_DELAY, "%.4f", e[Param_Delay]);
    ShowNumber(dialog, IDC_ROOM_EQ_FROM, "%.1f", e[Param_F1]);
    ShowNumber(dialog, IDC_ROOM_EQ_TO, "%.1f", e[Param_F2]);
    ShowNumber(dialog, IDC_ROOM_EQ_SLOPE, "%.2f", e[Param_Eq_Low_Slope]);
    ReadAllEdits(dialog);
}

void FillCheckBoxes(HWND dialog) {
    const float* e = RoomEqElement();
    const struct {
        int id;
        bool on;
    } boxes[] = {{IDC_ROOM_EQ_USE_SAVED, Use_Saved_Buffer == 1},
                 {IDC_ROOM_EQ_SHOW_PHASE, Show_Measured_Phase == 1},
                 {IDC_ROOM_EQ_SHOW_EQ_PHASE, Show_Room_Eq_Phase == 1},
                 {IDC_ROOM_EQ_SHOW_EQ_SPL, Show_Room_Eq_Spl == 1},
                 {IDC_ROOM_EQ_SHOW_EQUALIZED, Show_Equalized_Room == 1},
                 {IDC_ROOM_EQ_BYPASS, e[Param_Bypass] == 1.0f},
                 {IDC_ROOM_EQ_AMPLITUDE_ONLY, e[Param_Eq_Amplitude_Only] == 1.0f},
                 {IDC_ROOM_EQ_SCALAR_AVERAGE, e[Param_Eq_Scalar_Average] == 1.0f}};
    for (const auto& box : boxes) CheckControl(dialog, box.id, box.on);
}

// An out-of-range volume becomes 10 and an out-of-range threshold goes to the 0 dB position. The
// range is set before the position because a scroll bar control starts with an empty range and
// Windows confines the position to it.
void FillScrollBars(HWND dialog) {
    HWND volume = GetDlgItem(dialog, IDC_ROOM_EQ_VOLUME);
    if (Mls_Output_Level < 0 || Mls_Output_Level > 100) Mls_Output_Level = 10;
    SetScrollRange(volume, SB_CTL, 0, 100, FALSE);
    SetScrollPos(volume, SB_CTL, Mls_Output_Level, TRUE);
    ShowVolume(dialog);
    HWND threshold = GetDlgItem(dialog, IDC_ROOM_EQ_THRESHOLD);
    if (Room_Eq_Threshold_Pos < Threshold_Top || Room_Eq_Threshold_Pos > Threshold_Bottom)
        Room_Eq_Threshold_Pos = Threshold_Zero;
    SetScrollRange(threshold, SB_CTL, Threshold_Top, Threshold_Bottom, FALSE);
    SetScrollPos(threshold, SB_CTL, Room_Eq_Threshold_Pos, TRUE);
    ShowThreshold(dialog);
}

// Another block size puts the bins elsewhere: the locations and results no longer fit.
void ForgetLocationsOnNewBlockSize() {
    // Opening the dialog again with the same block size keeps the earlier locations. The size is
    // recorded even when there are no buffers to clear.
    if (Room_Eq_Last_Buffer_Size != SX_Buffer_Size && Room_Eq_Buffers) {
        for (int b = 0; b < Room_Eq_Cleared_On_Resize; ++b) std::memset(Room_Eq_Buffers[b], 0, sizeof(float) * Curve_Floats);
        std::memset(Room_Eq_Level_Work, 0, sizeof Room_Eq_Level_Work);
    }
    Room_Eq_Last_Buffer_Size = SX_Buffer_Size;
}

// Resets the measuring state first, then fills the controls from it. The element is sanitised
// before lists, edits and check boxes read it, handles are fetched before any handler may draw,
// and the threshold line comes after FillScrollBars has put the position in range.
void OnInit(HWND dialog) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Milliseconds per performance-counter tick: a 10 MHz counter gives 1000 / 10,000,000 =
    // 0.0001.
    Ms_Per_Tick = 1000.0f / static_cast<float>(frequency.QuadPart);

    Room_Eq_Start_Freq_Index = 3;
    Room_Eq_Stop_Freq_Index = 6;
    Room_Eq_Location = 0;
    Engine_Running.store(0);
    Render_Running.store(0);
    Mls_Rate_Index = 1;
    Mls_Length_Index = 5;
    // Must agree with the length index, as order = index + 13: index 5 gives 18, and 2^18 - 1 =
    // 262143 is the last entry of the length list.
    Mls_Order = 18;
    Impulse_Marker_Bin = 50;
    Show_Measured_Phase = 1;
    Mls_Window_Type = 0;
    // Bin 1 tells whether the table has been built; bin 0 would not, since its frequency is 0 Hz
    // in a filled table too.
    if (Bin_Frequency[1] == 0.0f) RebuildBinFrequency();
    SanitiseRoomEqElement(RoomEqElement());
    BuildRoomEqFrequencyGrid(Room_Eq_Frequency_Grid, PlotStartFrequency(Room_Eq_Start_Freq_Index),
                             PlotStopFrequency(Room_Eq_Stop_Freq_Index));

    PlacePanes(dialog);
    FetchHandles(dialog);
    FillScrollBars(dialog);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    FillLists(dialog);
    EnsureMlsCaptureBuffers();
    FillEdits(dialog);
    FillCheckBoxes(dialog);
    ForgetLocationsOnNewBlockSize();
    FillThresholdLine();
}

// ---------------------------------------------------------------- painting

void OnPaint() {
    const struct {
        HWND pane;
        void (*painter)(HDC);
    } panes[] = {{Room_Eq_Impulse_Pane, PlotRoomEqImpulse},
                 {Room_Eq_Spl_Pane, PlotRoomEqSplPhase},
                 {Room_Eq_Delay_Pane, PlotExcessGroupDelay},
                 {Room_Eq_Marks, DrawLocationMarks}};
    for (const auto& p : panes) {
        if (!p.pane) continue;
        // Lets the pane finish its own pending paint first. Otherwise that paint would come later
        // and cover the plot drawn next.
        UpdateWindow(p.pane);
        DrawPane(p.pane, p.painter);
    }
    const float scale = Sample_24Bit_Flag ? Meter_Scale_24Bit : Meter_Scale_16Bit;
    DrawMlsLedMeters(Room_Eq_Meter, Room_Eq_In_Peak * scale, Room_Eq_Ref_Peak * scale);
}

// ---------------------------------------------------------------- the pointer

struct Pointed {
    Room_Eq_Pane_Row row;
    int bin;   // -1: no valid grid point under the pointer
};

Pointed PointedAt(LPARAM lparam) {
    // These macros keep the sign, so a position left of or above the client area stays negative
    // instead of turning into a large number as LOWORD would make it.
    const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
    const int point = RoomEqGridPointAt(x);
    // The x gives a point of the plot's frequency grid, and that point's frequency gives a bin.
    // Readouts and clicks therefore use the bin's frequency, not the exact one under the pointer.
    const int bin = point < 0 ? -1 : RoomEqBinAtOrAbove(Bin_Frequency, Block_Frames, Room_Eq_Frequency_Grid[point]);
    return {RoomEqPaneRowAt(y), bin};
}

// Gives 0 while no buffers exist, which the title shows as 90.00 dB. The bin is not checked here,
// so callers must have ruled out -1.
float BufferValue(int buffer, int bin) { return Room_Eq_Buffers ? Room_Eq_Buffers[buffer][bin] : 0.0f; }

void OnMouseMove(HWND dialog, LPARAM lparam) {
    const Pointed p = PointedAt(lparam);
    char text[400];
    if (p.row == Room_Eq_Pane_Row::Outside) {
        SetWindowTextA(dialog, Title);
        return;
    }
    // Inside a pane row but off the grid, the title keeps its last reading; only leaving the rows
    // restores the plain title.
    if (p.bin < 0) return;
    const double hz = Bin_Frequency[p.bin];
    if (p.row == Room_Eq_Pane_Row::Spl)
        std::snprintf(text, sizeof text, "%s: Ampl = %.2f dB, Phase = %.2f deg, Freq = %.1f Hz", Title,
                      BufferValue(Room_Eq_Average_Level, p.bin) + 90.0, static_cast<double>(BufferValue(Room_Eq_Average_Phase, p.bin)), hz);
    else
        std::snprintf(text, sizeof text, "%s: Excess Group Delay = %.1f ms,  Freq = %.1f Hz", Title,
                      static_cast<double>(BufferValue(Room_Eq_Group_Delay, p.bin)), hz);
    SetWindowTextA(dialog, text);
}

// Left click: From; right click: To. The edit's own command applies its limit to the shown value.
void OnClick(HWND dialog, LPARAM lparam, bool from) {
    const Pointed p = PointedAt(lparam);
    if (p.row != Room_Eq_Pane_Row::Spl || p.bin < 0) return;
    const float hz = Bin_Frequency[p.bin];
    float* e = RoomEqElement();
    // From must stay strictly below To. With From at 20 and To at 200, a left click at 200 Hz is
    // refused, and so is a right click at 20 Hz.
    if (from ? hz >= e[Param_F2] : e[Param_F1] >= hz) {
        Warn(Frame_Window, "Frequency Selection Error");
        return;
    }
    e[from ? Param_F1 : Param_F2] = hz;
    const int id = from ? IDC_ROOM_EQ_FROM : IDC_ROOM_EQ_TO;
    // The edit's text is read back into the element, so the value kept is the rounded one: a bin
    // at 46.875 Hz ends up as 46.9.
    ShowNumber(dialog, id, "%.1f", hz);
    if (from)
        OnFromEdit(dialog);
    else
        OnToEdit(dialog);
    // Sent, not posted, so the recalculation finishes before the click returns. It must follow the
    // edit handler to work with the limited frequency.
    SendMessageA(dialog, WM_COMMAND, IDC_ROOM_EQ_RECALCULATE, 0);
}

// ---------------------------------------------------------------- commands

void Toggle(HWND dialog, int id, int& flag) {
    // Any value other than 1 counts as off, as in FillCheckBoxes, so a stray value becomes 1 on
    // the first click.
    flag = flag == 1 ? 0 : 1;
    CheckControl(dialog, id, flag == 1);
}

void ToggleElement(HWND dialog, int id, int param) {
    float& flag = RoomEqElement()[param];
    flag = flag == 1.0f ? 0.0f : 1.0f;
    CheckControl(dialog, id, flag == 1.0f);
}

// For flags that change what is plotted: invalidating the dialog leads to WM_PAINT, where OnPaint
// redraws all the panes.
void ToggleShown(HWND dialog, int id, int& flag) {
    Toggle(dialog, id, flag);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Zeroes the whole set of curves, where a new block size clears only the first
// Room_Eq_Cleared_On_Resize of them. The peaks are reset before the repaint so that the meter is
// drawn empty.
void ClearAllData(HWND dialog) {
    if (Room_Eq_Buffers)
        for (int b = 0; b < Room_Eq_Curve_Count; ++b) std::memset(Room_Eq_Buffers[b], 0, sizeof(float) * Curve_Floats);
    Room_Eq_Location = 0;
    Engine_Running.store(0);
    Room_Eq_Ref_Peak = 0.0f;
    Room_Eq_In_Peak = 0.0f;
    InvalidateRect(dialog, nullptr, TRUE);
}

// Turns a missing or out-of-list selection into -1, on which callers leave their setting as it is.
int Selection(HWND dialog, int id, int count) {
    const int index = ComboBoxSelection(dialog, id);
    return index >= 0 && index < count ? index : -1;
}

// The notification code is not passed in, so a control's handler runs for each kind of
// notification it sends. Edit and list handlers therefore read the control's present state again,
// which makes repeated calls harmless.
void OnCommand(HWND dialog, int id) {
    if (id >= IDC_ROOM_EQ_LOCATION_1 && id <= IDC_ROOM_EQ_LOCATION_6) {
        // Needs the six location identifiers to be consecutive: the third button gives location 2.
        // The location is set before the measure command, which is sent and handled at once.
        Room_Eq_Location = id - IDC_ROOM_EQ_LOCATION_1;
        SendMessageA(dialog, WM_COMMAND, IDC_ROOM_EQ_MEASURE, 0);
        return;
    }
    switch (id) {
    case IDC_ROOM_EQ_MEASURE: MeasureRoomEqLocation(dialog); break;
    case IDC_ROOM_EQ_USE_SAVED: Toggle(dialog, id, Use_Saved_Buffer); break;
    case IDC_ROOM_EQ_RATE:
        // The rate and the output port stay as they are while the engine runs.
        if (Engine_Running.load() != 0) break;
        if (const int index = Selection(dialog, id, 3); index >= 0) Mls_Rate_Index = index;
        break;
    case IDC_ROOM_EQ_LENGTH:
        if (const int index = Selection(dialog, id, 6); index >= 0) {
            Mls_Length_Index = index;
            Mls_Order = index + 13;
        }
        break;
    case IDC_ROOM_EQ_WINDOW_TIME: OnWindowTimeEdit(dialog); break;
    case IDC_ROOM_EQ_ADD_DB: OnPlainEdit(dialog, id, Param_Eq_Spl_Offset); break;
    case IDC_ROOM_EQ_ADD_DELAY: OnPlainEdit(dialog, id, Param_Delay); break;
    case IDC_ROOM_EQ_ZOOM:
        if (const int index = Selection(dialog, id, 7); index >= 0) Impulse_Zoom = index;
        RedrawRoomEqImpulse();
        break;
    case IDC_ROOM_EQ_DRIVER:
        if (Engine_Running.load() != 0) break;
        if (const int index = Selection(dialog, id, 17); index >= 0) RoomEqElement()[Param_Eq_Driver] = static_cast<float>(index);
        break;
    case IDC_ROOM_EQ_SHOW_PHASE: ToggleShown(dialog, id, Show_Measured_Phase); break;
    case IDC_ROOM_EQ_SHOW_EQ_PHASE: ToggleShown(dialog, id, Show_Room_Eq_Phase); break;
    case IDC_ROOM_EQ_SHOW_EQ_SPL: ToggleShown(dialog, id, Show_Room_Eq_Spl); break;
    case IDC_ROOM_EQ_SHOW_EQUALIZED: ToggleShown(dialog, id, Show_Equalized_Room); break;
    case IDC_ROOM_EQ_FROM: OnFromEdit(dialog); break;
    case IDC_ROOM_EQ_TO: OnToEdit(dialog); break;
    case IDC_ROOM_EQ_SLOPE: OnPlainEdit(dialog, id, Param_Eq_Low_Slope); break;
    case IDC_ROOM_EQ_AMPLITUDE_ONLY: ToggleElement(dialog, id, Param_Eq_Amplitude_Only); break;
    case IDC_ROOM_EQ_SCALAR_AVERAGE: ToggleElement(dialog, id, Param_Eq_Scalar_Average); break;
    case IDC_ROOM_EQ_BYPASS: ToggleElement(dialog, id, Param_Bypass); break;
    case IDC_ROOM_EQ_RECALCULATE: RecalculateRoomEq(false); break;
    case IDC_ROOM_EQ_CLEAR_ALL: ClearAllData(dialog); break;
    case IDOK:
        // Only Done stores the correction, and it does so before the dialog closes. Cancel ends
        // with 2 instead of 1; edits were already written to the element as they were made, and
        // nothing here takes them back.
        StoreRoomEqCorrection();
        EndDialog(dialog, 1);
        break;
    case IDCANCEL: EndDialog(dialog, 2); break;
    default: break;
    }
}

// The capture buffers stay: the MLS page may be open, and both measure into the same two.
void OnDestroy() {
    // Emptying the hooks and handles keeps later drawing calls from reaching windows that no
    // longer exist.
    Room_Eq_Display = Mls_User_Display{};
    Room_Eq_Dialog = nullptr;
    Room_Eq_Impulse_Pane = nullptr;
    Room_Eq_Spl_Pane = nullptr;
    Room_Eq_Delay_Pane = nullptr;
    Room_Eq_Meter = nullptr;
    Room_Eq_Marks = nullptr;
}

}  // namespace

// Returns a pointer into the live table, so writes take effect at once. When no valid element is
// current it returns a spare array shared by such calls, so callers never get null, but what they
// write there belongs to no element.
float* RoomEqElement() {
    static float spare[Element_Param_Count];
    if (Current_Element < 0 || Current_Element >= Max_Elements) return spare;
    return Work_Element_Table[Current_Element];
}

void RedrawRoomEqImpulse() { DrawPane(Room_Eq_Impulse_Pane, PlotRoomEqImpulse); }
void RedrawRoomEqSplPhase() { DrawPane(Room_Eq_Spl_Pane, PlotRoomEqSplPhase); }
void RedrawExcessGroupDelay() { DrawPane(Room_Eq_Delay_Pane, PlotExcessGroupDelay); }
void RedrawLocationMarks() { DrawPane(Room_Eq_Marks, DrawLocationMarks); }

INT_PTR CALLBACK RoomEqDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return FALSE;
    // OnPaint does not call BeginPaint, so FALSE is needed to let the default dialog handling
    // validate the window. With TRUE the region would stay invalid and WM_PAINT would keep coming.
    case WM_PAINT: OnPaint(); return FALSE;
    case WM_HSCROLL:
        if (ControlId(lparam) == IDC_ROOM_EQ_VOLUME) OnVolumeScroll(dialog, reinterpret_cast<HWND>(lparam), wparam);
        return TRUE;
    case WM_VSCROLL:
        if (ControlId(lparam) == IDC_ROOM_EQ_THRESHOLD) OnThresholdScroll(dialog, reinterpret_cast<HWND>(lparam), wparam);
        return TRUE;
    case WM_MOUSEMOVE: OnMouseMove(dialog, lparam); return TRUE;
    case WM_LBUTTONDOWN: OnClick(dialog, lparam, true); return TRUE;
    case WM_RBUTTONDOWN: OnClick(dialog, lparam, false); return TRUE;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wparam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    }
    return FALSE;
}
