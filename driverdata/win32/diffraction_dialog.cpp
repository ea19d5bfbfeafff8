// driverdata/win32/diffraction_dialog.cpp — the enclosure diffraction calculator dialog: the baffle
// drawn with the mouse on the canvas, the edge, driver and microphone settings, and Plot, which
// sweeps the diffraction engine over every bin into the curve rings the plot window shows.
// Its settings are the process-wide ones of driverdata/driverdata.h; the dialog keeps nothing.
#include <windowsx.h>

#include <cstdio>
#include <vector>

#include "driverdata/win32/baffle_canvas.h"
#include "driverdata/baffle_editing.h"
#include "driverdata/diffraction.h"
#include "driverdata/win32/diffraction_calculator.h"
#include "driverdata/diffraction_curves.h"
#include "driverdata/driverdata.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

namespace {

constexpr int Canvas_Left = 2, Canvas_Top = 2;          // dialog pixels
constexpr int Canvas_Width = 412, Canvas_Height = 472;  // what the canvas drawing needs
constexpr int Distance_Min = 1, Distance_Max = 2000;    // cm
constexpr size_t Edge_Size_Chars = 5;
constexpr size_t Diameter_Chars = 9;
constexpr size_t Raster_Chars = 9;
constexpr size_t Insert_Index_Chars = 7;
constexpr int Piston_Model_Count = 13;

const char* const Piston_Items[Piston_Model_Count] = {"1", "2", "3", "4", "5", "6", "7",
                                                      "8", "9", "10", "11", "12", "13"};
// The index is the Edge_Type value: 0 square, 1 bevel, 2 round. OnInitDialog and ChooseEdge both
// rely on this order.
const int Edge_Boxes[3] = {IDC_DIFF_SQUARE, IDC_DIFF_BEVEL, IDC_DIFF_ROUND};

// Ties a mode check box to the edit mode it selects and the title shown for it. OnCommand finds
// the entry by `control`, CheckMode by `mode`.
struct Mode_Box {
    int control;
    int mode;
    const char* title;
};
const Mode_Box Mode_Boxes[4] = {
    {IDC_DIFF_ADD, Baffle_Mode_Add, "ADDING NODE"},
    {IDC_DIFF_INSERT, Baffle_Mode_Insert, "INSERTING NODE"},
    {IDC_DIFF_DELETE, Baffle_Mode_Delete, "DELETING NODE"},
    {IDC_DIFF_MOVE, Baffle_Mode_Move, "MOVING NODE"},
};

HWND Canvas(HWND dialog) { return GetDlgItem(dialog, IDC_DIFF_CANVAS); }

Baffle_Record& Baffle() { return *Baffle_Data; }

double Raster() { return BaffleRaster(Baffle()); }

// Read afresh from the text of the driver record, which the diameter field writes into directly;
// the last character is kept for the terminator.
float DiameterCm() {
    return ReadDecimalFloat(Current_Driver_Data->Diameter_Text, sizeof Current_Driver_Data->Diameter_Text - 1);
}

// Clearing removes everything on the canvas, including the edge elements drawn by PreparePlot, and
// the scene does not bring those back. They reappear with the next Plot.
void RedrawCanvas(HWND dialog) {
    ClearBaffleCanvas(Canvas(dialog));
    DrawBaffleScene(Canvas(dialog), Piston_Model);
}

// Merely marks the window for painting; the curves are drawn when its WM_PAINT arrives. With no
// plot window open there is nothing to do.
void RepaintPlotWindow() {
    if (Diffraction_Window) InvalidateRect(Diffraction_Window, nullptr, TRUE);
}

// Outline editing and the presets speak to the user through the frame.
void FrameMessage(const char* text) {
    SxMessageBox(Frame_Window, text, Dialog_Message_Caption, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// Position and raster go into the text together, which is why RasterChanged has to rewrite the
// labels although nothing has moved on the grid.
void ShowPosition(HWND dialog, int control, const char* format, float x, float y) {
    char text[96];
    PositionText(text, sizeof text, format, x, y, Raster());
    SetDlgItemTextA(dialog, control, text);
}

void SetTitleAt(HWND dialog, const char* format, Grid_Point at) {
    char text[128];
    PositionText(text, sizeof text, format, static_cast<float>(at.x), static_cast<float>(at.y), Raster());
    SetWindowTextA(dialog, text);
}

void ShowMicrophone(HWND dialog) {
    const Baffle_Point mic = Baffle().Baffle_Mic_Position;
    ShowPosition(dialog, IDC_DIFF_MIC_LABEL, Mic_Label_Format, mic.x, mic.y);
}

// Any slot other than 0 lands on the label of driver 2, so callers must pass 0 or 1. The format is
// a parameter because driver 2 is worded differently on opening, on a raster change and on
// placing.
void ShowDriver(HWND dialog, int slot, const char* format) {
    const Baffle_Driver_Slot& driver = Baffle().Baffle_Driver_Slots[slot];
    ShowPosition(dialog, slot == 0 ? IDC_DIFF_DRIVER1_LABEL : IDC_DIFF_DRIVER2_LABEL, format, driver.x, driver.y);
}

// Labels 140 and 150 only speak of a placed driver.
void ShowPlacedDrivers(HWND dialog, const char* driver2Format) {
    if (Baffle().Baffle_Driver_Slots[0].placed == 1) ShowDriver(dialog, 0, Driver1_Label_Format);
    if (Baffle().Baffle_Driver_Slots[1].placed == 1) ShowDriver(dialog, 1, driver2Format);
}

// `on` is a control id, not an index. An id that is not among `boxes` clears them all.
void CheckOnly(HWND dialog, const int* boxes, int count, int on) {
    for (int i = 0; i < count; ++i) CheckControl(dialog, boxes[i], boxes[i] == on);
}

void CheckMode(HWND dialog, int mode) {
    for (const Mode_Box& box : Mode_Boxes) CheckControl(dialog, box.control, box.mode == mode);
}

// Centimetres in, metres shown: 250 becomes "2.50m".
void ShowDistance(HWND dialog, int cm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2fm", cm * 0.01);
    SetDlgItemTextA(dialog, IDC_DIFF_DISTANCE_LABEL, text);
}

// The placed flags follow the number of drivers; other values leave them.
void PlaceDriverSlots(int driverMode) {
    // -1 stands for a mode without a rule of its own. Otherwise the leading slots are set to 1 and
    // the rest to 0: mode 2 marks slots 0 and 1, mode 3 marks slots 0 to 3.
    int placedSlots = -1;
    if (driverMode == 0) placedSlots = 1;
    if (driverMode == 1 || driverMode == 2) placedSlots = 2;
    if (driverMode == 3) placedSlots = 4;
    if (placedSlots < 0) return;
    for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot)
        Baffle().Baffle_Driver_Slots[slot].placed = slot < placedSlots ? 1 : 0;
}

// The presets report their labels, checks and title through these.
Baffle_Dialog_Sink SinkOf(HWND dialog) {
    // The lambdas capture nothing; the window travels as `sink.dialog` and comes back as the first
    // argument `d`, so whoever calls them must pass that pointer.
    Baffle_Dialog_Sink sink{};
    sink.dialog = dialog;
    sink.SetLabel = [](void* d, int id, const char* text) { SetDlgItemTextA(static_cast<HWND>(d), id, text); };
    sink.SetCheck = [](void* d, int id, int checked) { CheckControl(static_cast<HWND>(d), id, checked != 0); };
    sink.SetTitle = [](void* d, const char* title) { SetWindowTextA(static_cast<HWND>(d), title); };
    return sink;
}

BOOL OnInitDialog(HWND dialog) {
    // The mouse mapping puts grid point (x, y) at dialog pixel (4x + 6, 470 − 4y).
    MoveWindow(Canvas(dialog), Canvas_Left, Canvas_Top, Canvas_Width, Canvas_Height, FALSE);
    // The mode lives in the baffle record and could still hold an earlier choice. Each opening
    // starts with moving, and the CheckMode call further down shows the same mode in the boxes.
    Baffle().Baffle_Edit_Mode = Baffle_Mode_Move;
    WriteControlText(dialog, IDC_DIFF_RASTER, Baffle().Baffle_Raster_Text, Raster_Chars);

    // A distance read from a file may be anything; the bar shows what the engine will use.
    const int distance = static_cast<int>(SafeMicDistanceCm(Current_Driver_Data->Diffraction_Mic_Distance));
    const HWND bar = GetDlgItem(dialog, IDC_DIFF_DISTANCE);
    // The range must be set before the position, because a scroll bar limits a new position to its
    // current range.
    SetScrollRange(bar, SB_CTL, Distance_Min, Distance_Max, FALSE);
    SetScrollPos(bar, SB_CTL, distance, TRUE);
    ShowDistance(dialog, distance);

    WriteControlText(dialog, IDC_DIFF_DIAMETER, Current_Driver_Data->Diameter_Text, Diameter_Chars);
    SetFocus(GetDlgItem(dialog, IDC_DIFF_RASTER));
    CheckControl(dialog, IDC_DIFF_DIRECTIVITY, Directivity_Flag == 1);
    CheckControl(dialog, IDC_DIFF_SHOW_PHASE, Show_Phase_Flag == 1);
    CheckControl(dialog, IDC_DIFF_DIPOLE, Dipole_Flag == 1);
    FillListBox(dialog, IDC_DIFF_PISTON_LIST, Piston_Items, Piston_Model_Count);
    SelectListBoxEntry(dialog, IDC_DIFF_PISTON_LIST, Piston_Model);
    // The test guards the array index; an Edge_Type outside 0 to 2 leaves the three boxes as they
    // are.
    if (Edge_Type >= 0 && Edge_Type < 3) CheckControl(dialog, Edge_Boxes[Edge_Type], true);
    WriteControlNumber(dialog, IDC_DIFF_BEVEL_A, "%.2f", Edge_Bevel_A);
    WriteControlNumber(dialog, IDC_DIFF_BEVEL_B, "%.2f", Edge_Bevel_B);
    WriteControlNumber(dialog, IDC_DIFF_ROUND_R, "%.2f", Edge_Round_R);

    ShowMicrophone(dialog);
    CheckControl(dialog, IDC_DIFF_TWO_DRIVERS, Current_Driver_Data->Driver_Mode == 1);
    // Has to run before ShowPlacedDrivers, which reads the placed flags that are set here from the
    // driver mode.
    PlaceDriverSlots(Current_Driver_Data->Driver_Mode);
    ShowPlacedDrivers(dialog, Driver2_Opening_Format);

    CheckMode(dialog, Baffle_Mode_Move);
    WriteControlNumber(dialog, IDC_DIFF_INSERT_INDEX, "%.0f", Baffle().Baffle_Insert_Index);
    return FALSE;   // the focus stays on the raster field
}

// Returning FALSE leaves the message to the default dialog handling, which validates the update
// region. The drawing here goes through GetDC and validates nothing in the dialog, so answering
// TRUE would keep WM_PAINT coming.
BOOL OnPaint(HWND dialog) {
    DrawEdgeProfileSketch(GetDlgItem(dialog, IDC_DIFF_EDGE_SKETCH), Edge_Type);
    RedrawCanvas(dialog);
    return FALSE;
}

// A line step is 1 cm and a page step 10 cm. A code without a case, such as SB_ENDSCROLL, keeps
// the current position and writes it back unchanged.
BOOL OnDistanceScroll(HWND dialog, int code, int thumb) {
    const HWND bar = GetDlgItem(dialog, IDC_DIFF_DISTANCE);
    int position = GetScrollPos(bar, SB_CTL);
    switch (code) {
    case SB_LINELEFT: position -= 1; break;
    case SB_LINERIGHT: position += 1; break;
    case SB_PAGELEFT: position -= 10; break;
    case SB_PAGERIGHT: position += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = thumb; break;
    case SB_LEFT: position = Distance_Min; break;
    case SB_RIGHT: position = Distance_Max; break;
    }
    // Steps can leave the range: a page right from 1995 gives 2005 and is held at 2000, a page
    // left from 6 gives -4 and is held at 1.
    if (position < Distance_Min) position = Distance_Min;
    if (position > Distance_Max) position = Distance_Max;
    // The setting is stored at once, but no curve is computed here; that waits for Plot.
    Current_Driver_Data->Diffraction_Mic_Distance = static_cast<float>(position);
    SetScrollPos(bar, SB_CTL, position, TRUE);
    ShowDistance(dialog, position);
    return TRUE;
}

// A toggle on Driver_Mode: 1 becomes 0, and any other value, including 2 and 3, becomes 1. It also
// puts the drivers back to fixed grid positions, so earlier placements are lost.
void SwitchDriverCount(HWND dialog) {
    const bool two = Current_Driver_Data->Driver_Mode != 1;
    Current_Driver_Data->Driver_Mode = two ? 1 : 0;
    CheckControl(dialog, IDC_DIFF_TWO_DRIVERS, two);
    Baffle_Driver_Slot* slots = Baffle().Baffle_Driver_Slots;
    SetWindowTextA(dialog, two ? "PLACING DRIVER 1 and 2" : "PLACING DRIVER 1");
    for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot) slots[slot].placed = slot < (two ? 2 : 1) ? 1 : 0;
    slots[0].x = 50.0f;
    slots[0].y = 55.0f;
    ShowDriver(dialog, 0, Driver1_Label_Format);
    if (two) {
        slots[1].x = 45.0f;
        slots[1].y = 50.0f;
        ShowDriver(dialog, 1, Driver2_Label_Format);
    } else {
        // Driver 2 is no longer placed, so its label is blanked; ShowPlacedDrivers would skip it
        // and leave the old position standing.
        SetDlgItemTextA(dialog, IDC_DIFF_DRIVER2_LABEL, "   ");
    }
    // Switches to moving so that the freshly placed drivers can be dragged straight away.
    Baffle().Baffle_Edit_Mode = Baffle_Mode_Move;
    CheckMode(dialog, Baffle_Mode_Move);
    RedrawCanvas(dialog);
}

void ChooseMode(HWND dialog, const Mode_Box& box) {
    Baffle().Baffle_Edit_Mode = box.mode;
    CheckMode(dialog, box.mode);
    SetWindowTextA(dialog, box.title);
}

// `edgeType` indexes Edge_Boxes and must be 0 to 2, as the loop in OnCommand ensures. The sketch
// is redrawn, while stored curves keep the edge they were computed with.
void ChooseEdge(HWND dialog, int edgeType) {
    Edge_Type = edgeType;
    CheckOnly(dialog, Edge_Boxes, 3, Edge_Boxes[edgeType]);
    DrawEdgeProfileSketch(GetDlgItem(dialog, IDC_DIFF_EDGE_SKETCH), Edge_Type);
}

// The check mark is set from the flag instead of being read from the control, so the two agree
// afterwards. A value other than 1 counts as off and turns to 1.
void ToggleFlag(HWND dialog, int control, int& flag) {
    flag = flag == 1 ? 0 : 1;
    CheckControl(dialog, control, flag == 1);
}

void RasterChanged(HWND dialog) {
    char typed[16];
    ReadControlText(dialog, IDC_DIFF_RASTER, typed, Raster_Chars);
    // When StoreRasterText refuses the typed text, the position labels stay as they are.
    if (!StoreRasterText(Baffle(), typed)) return;
    ShowMicrophone(dialog);
    ShowPlacedDrivers(dialog, Driver2_Raster_Format);
}

// Filled by position: the order must match the members of Diffraction_Settings, and a swap between
// fields of the same type would compile unnoticed.
Diffraction_Settings CurrentSettings() {
    return {Edge_Type, Edge_Bevel_A, Edge_Bevel_B, Edge_Round_R, Directivity_Flag, Dipole_Flag, Piston_Model};
}

// Pen values are turned into floats because they are kept with the curve's own float data, from
// which DrawCurve later creates its pen.
Diffraction_Pen PenOf(const Pen_Entry& entry) {
    return {static_cast<float>(entry.red), static_cast<float>(entry.green), static_cast<float>(entry.blue),
            static_cast<float>(entry.thickness), static_cast<float>(entry.type)};
}

// Called back by StoreDiffractionCurves. The plot window may be closed while the dialog stays
// open, so its handle is tested on each call. The context pointer and the integer are not needed
// here.
void ShowProgress(void*, int, float hz, float levelDb) {
    if (!Diffraction_Window) return;
    char title[128];
    DiffractionProgressTitle(title, sizeof title, hz, levelDb);
    SetWindowTextA(Diffraction_Window, title);
}

float TextCm(const char* text, size_t size) { return ReadDecimalFloat(text, size - 1); }

// Everything that can refuse a Plot, in its order; true when the sweep may run.
bool PreparePlot(HWND dialog, float& spacing) {
    // A non-zero result ends the Plot before the canvas is touched. On success the element table
    // is filled, and both DrawEdgeElements and the model built in Plot depend on it.
    if (BuildBaffleEdgeElements(Frame_Window) != 0) return false;
    ClearBaffleCanvas(Canvas(dialog));
    DrawEdgeElements(Canvas(dialog));
    BuildPlotFrequencyGrid(Plot_Frequency_Grid, Plot_Start_Freq_Index, Plot_Stop_Freq_Index);

    const Driver_Record& driver = *Current_Driver_Data;
    // Positions are packed as x, y pairs: slot 1 goes to entries 2 and 3. Unplaced slots are
    // copied as well.
    for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot) {
        Baffle_Driver_Positions[2 * slot] = Baffle().Baffle_Driver_Slots[slot].x;
        Baffle_Driver_Positions[2 * slot + 1] = Baffle().Baffle_Driver_Slots[slot].y;
    }
    Enclosure_Width_Cm = TextCm(driver.Enclosure_Width_Text, sizeof driver.Enclosure_Width_Text);
    Enclosure_Height_Cm = TextCm(driver.Enclosure_Height_Text, sizeof driver.Enclosure_Height_Text);
    const Diffraction_Plot_Check check = CheckDiffractionPlot(DiameterCm(), Enclosure_Width_Cm, Enclosure_Height_Cm,
                                                              driver.Driver_Mode, Baffle().Baffle_Driver_Slots);
    // A null message means that the plot is accepted. `spacing` is written in that case only, so
    // after a refusal the caller still has its initial 0.
    if (check.message) {
        DialogMessage(dialog, check.message);
        return false;
    }
    spacing = check.spacing;
    // Drawn after the edge elements and without clearing, so that both are visible together.
    DrawBaffleScene(Canvas(dialog), Piston_Model);
    return true;
}

// Checks and prepares, sweeps the engine over the frequency bins, then stores the curves. It runs
// synchronously within the button's message, hence the wait cursor and the progress shown in the
// plot window's title.
void Plot(HWND dialog) {
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    float spacing = 0.0f;
    if (PreparePlot(dialog, spacing)) {
        // Built after PreparePlot because it takes the edge elements which that call has just
        // produced.
        const Diffraction_Model model =
            DiffractionModelOf(Baffle(), *Current_Driver_Data, Edge_Elements, Edge_Element_Count);
        std::vector<Complex> pressure(Bin_Axis_Size);
        SweepBaffleDiffraction(model, CurrentSettings(), Bin_Frequency, Bin_Axis_Size, pressure.data());
        // The ring positions are copied in, handed to StoreDiffractionCurves and copied back
        // below, so that the next Plot carries on from where this one stopped.
        Diffraction_Curve_Slots slots{Spl_Curve_Slot, Phase_Curve_Slot, Coupling_Curve_Slot};
        // Entry 0 of Curve_Pens is the background colour used by ClearBaffleCanvas; the curves
        // take entries 1 to 3.
        const Diffraction_Pen pens[3] = {PenOf(Curve_Pens[1]), PenOf(Curve_Pens[2]), PenOf(Curve_Pens[3])};
        StoreDiffractionCurves(Diffraction_Plot_Buffers, slots, pressure.data(), Bin_Frequency,
                               model.driverCount == 2, spacing, pens, {nullptr, ShowProgress});
        Spl_Curve_Slot = slots.spl;
        Phase_Curve_Slot = slots.phase;
        Coupling_Curve_Slot = slots.coupling;
    }
    // SetCursor returns null when no cursor was showing; the arrow then takes the place of the
    // hourglass.
    SetCursor(previous ? previous : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    RepaintPlotWindow();
}

void Clear() {
    Diffraction_Curve_Slots slots{};
    ClearDiffractionCurves(Diffraction_Plot_Buffers, slots);
    // All three rings start again at slot 0, so the next Plot fills them from the beginning.
    Spl_Curve_Slot = Phase_Curve_Slot = Coupling_Curve_Slot = 0;
    RepaintPlotWindow();
}

void Close(HWND dialog) {
    // The dialog is modeless, so it is ended with DestroyWindow and not EndDialog.
    DestroyWindow(dialog);
    Diffraction_Dialog = nullptr;
}

// The two loops deal with the mode and edge boxes, whose ids have no case in the switch below.
// Apart from the piston list, controls are handled whatever their notification code is, so the
// work done here must bear repetition.
BOOL OnCommand(HWND dialog, int control, int code) {
    for (const Mode_Box& box : Mode_Boxes)
        if (control == box.control) ChooseMode(dialog, box);
    for (int type = 0; type < 3; ++type)
        if (control == Edge_Boxes[type]) ChooseEdge(dialog, type);
    switch (control) {
    case IDC_DIFF_BEVEL_A: Edge_Bevel_A = ReadControlDecimal(dialog, control, Edge_Size_Chars); break;
    case IDC_DIFF_BEVEL_B: Edge_Bevel_B = ReadControlDecimal(dialog, control, Edge_Size_Chars); break;
    case IDC_DIFF_ROUND_R: Edge_Round_R = ReadControlDecimal(dialog, control, Edge_Size_Chars); break;
    case IDC_DIFF_DIAMETER:
        ReadControlText(dialog, control, Current_Driver_Data->Diameter_Text, Diameter_Chars);
        break;
    case IDC_DIFF_INSERT_INDEX:
        Baffle().Baffle_Insert_Index = ReadControlInt(dialog, control, Insert_Index_Chars);
        break;
    case IDC_DIFF_RASTER: RasterChanged(dialog); break;
    case IDC_DIFF_TWO_DRIVERS: SwitchDriverCount(dialog); break;
    case IDC_DIFF_DIPOLE: ToggleFlag(dialog, control, Dipole_Flag); break;
    case IDC_DIFF_DIRECTIVITY:
        ToggleFlag(dialog, control, Directivity_Flag);
        DrawBaffleScene(Canvas(dialog), Piston_Model);
        break;
    case IDC_DIFF_SHOW_PHASE:
        ToggleFlag(dialog, control, Show_Phase_Flag);
        RepaintPlotWindow();
        break;
    case IDC_DIFF_PISTON_LIST:
        // A list box also reports other events, such as focus changes; reacting to those would
        // redraw the canvas for nothing.
        if (code != LBN_SELCHANGE) break;
        // A negative caret means that no entry is available, and the model in use is then kept.
        if (ListBoxCaret(dialog, control) >= 0) Piston_Model = ListBoxCaret(dialog, control);
        RedrawCanvas(dialog);
        break;
    case IDC_DIFF_EXAMPLE_1:
        LoadBaffleExample1(SinkOf(dialog));
        RedrawCanvas(dialog);
        break;
    case IDC_DIFF_EXAMPLE_2:
        LoadBaffleExample2(SinkOf(dialog));
        RedrawCanvas(dialog);
        break;
    case IDC_DIFF_PRINT:
        if (Frame_Window) PrintFrameWindow(Frame_Window, dialog);
        break;
    case IDC_DIFF_CLEAR: Clear(); break;
    case IDC_DIFF_PLOT: Plot(dialog); break;
    case IDCANCEL: Close(dialog); break;
    }
    return TRUE;
}

// --- The mouse on the canvas -------------------------------------------------------------

void AddNode(HWND dialog, Grid_Point at) {
    SetTitleAt(dialog, "PLACING NODE AT X=%.2f, Y=%.2f", at);
    const Baffle_Edit_Result result = AddBaffleNode(Baffle(), at);
    // The redraw comes before the message box, which blocks until it is closed, so the user reads
    // the message with the current picture behind it.
    if (result.redraw) RedrawCanvas(dialog);
    if (result.message) FrameMessage(result.message);
}

void InsertNode(HWND dialog, Grid_Point at) {
    SetTitleAt(dialog, "INSERTING ENCLOSURE NODE AT X=%.2f Y=%.2f", at);
    const Baffle_Edit_Result result = InsertBaffleNode(Baffle(), at);
    if (result.redraw) RedrawCanvas(dialog);
    if (result.message) FrameMessage(result.message);
}

void DeleteNode(HWND dialog, Grid_Point at) {
    // The title reports a deletion only when at least one node was removed. The canvas is redrawn
    // either way.
    if (DeleteBaffleNodes(Baffle(), at) > 0) SetTitleAt(dialog, "DELETING ENCLOSURE NODE AT X=%.2f, Y=%.2f", at);
    RedrawCanvas(dialog);
}

// The picks are process-wide, so they last from the button press through the moves to the release.
// A negative number means that nothing of that kind is held.
Baffle_Picks CurrentPicks() { return {Picked_Node, Picked_Driver, Picked_Mic}; }

void KeepPicks(const Baffle_Picks& picks) {
    Picked_Node = picks.node;
    Picked_Driver = picks.driver;
    Picked_Mic = picks.mic;
}

// Finds the item near the grid point, records it among the picks, then puts the mouse cursor on
// the item's own position so that a drag starts from there and not from the click.
void PickItem(HWND dialog, Grid_Point at) {
    const Baffle_Pick pick = PickBaffleItem(Baffle(), at);
    Baffle_Picks picks = CurrentPicks();
    KeepBafflePick(pick, picks);
    KeepPicks(picks);
    const Grid_Point pixel = GridCursorPixel(pick.at.x, pick.at.y);
    POINT cursor{pixel.x, pixel.y};
    // SetCursorPos expects screen coordinates, whereas GridCursorPixel works in those of the
    // dialog.
    ClientToScreen(dialog, &cursor);
    SetCursorPos(cursor.x, cursor.y);
    char title[128];
    PickTitleText(title, sizeof title, pick, Raster());
    SetWindowTextA(dialog, title);
}

void DragItem(HWND dialog, Grid_Point at) {
    const Baffle_Item moved = DragBafflePick(Baffle(), CurrentPicks(), at, DiameterCm(), static_cast<float>(Raster()));
    switch (moved) {
    // With nothing held only the title changes. Returning here spares a full canvas redraw for
    // each mouse move.
    case Baffle_Item::Nothing: SetTitleAt(dialog, "JUST MOVING AROUND AT X=%.2f, Y=%.2f", at); return;
    case Baffle_Item::Node: SetTitleAt(dialog, "MOVING ENCLOSURE NODE AT X=%.2f, Y=%.2f", at); break;
    case Baffle_Item::Driver:
        SetTitleAt(dialog, "MOVING DRIVER NODE AT X=%.2f, Y=%.2f", at);
        // There are labels for drivers 1 and 2 alone; a higher slot can be moved but has no label
        // to update.
        if (Picked_Driver <= 1) ShowDriver(dialog, Picked_Driver, Picked_Driver == 0 ? Driver1_Label_Format : Driver2_Label_Format);
        break;
    case Baffle_Item::Microphone:
        ShowMicrophone(dialog);
        SetTitleAt(dialog, "MOVING MICROPHONE NODE AT X=%.2f, Y=%.2f", at);
        break;
    }
    RedrawCanvas(dialog);
}

BOOL OnLeftButtonDown(HWND dialog, LPARAM lparam) {
    Grid_Point at;
    // Points outside the canvas grid are ignored. Inside it, pixel (46, 390) is grid point (10,
    // 20) by the mapping given in OnInitDialog: 4 * 10 + 6 and 470 - 4 * 20.
    if (!CanvasGridPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), at)) return FALSE;
    switch (Baffle().Baffle_Edit_Mode) {
    case Baffle_Mode_Add: AddNode(dialog, at); break;
    case Baffle_Mode_Insert: InsertNode(dialog, at); break;
    case Baffle_Mode_Delete: DeleteNode(dialog, at); break;
    case Baffle_Mode_Move: PickItem(dialog, at); break;
    }
    return FALSE;
}

BOOL OnMouseMove(HWND dialog, LPARAM lparam) {
    Grid_Point at;
    if (!CanvasGridPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), at)) return FALSE;
    const char* format = nullptr;
    switch (Baffle().Baffle_Edit_Mode) {
    case Baffle_Mode_Move: DragItem(dialog, at); return FALSE;
    case Baffle_Mode_Add: format = "PLACING NODE AT X=%.2f, Y=%.2f, Ns=%d"; break;
    case Baffle_Mode_Insert: format = "INSERTING NODE AT X=%.2f, Y=%.2f, Ns=%d"; break;
    case Baffle_Mode_Delete: format = "DELETING NODE AT X=%.2f, Y=%.2f, Ns=%d"; break;
    // An unknown mode returns here, before the null `format` could reach PositionCountText.
    default: return FALSE;
    }
    char title[128];
    PositionCountText(title, sizeof title, format, static_cast<float>(at.x), static_cast<float>(at.y), Raster(),
                      Baffle_Segment_Count);
    SetWindowTextA(dialog, title);
    return FALSE;
}

BOOL OnLeftButtonUp(HWND dialog, LPARAM lparam) {
    Grid_Point at;
    if (!CanvasGridPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), at)) return FALSE;
    // The picks are remembered as they were, since DropBafflePicks works on the copy. The test
    // below then redraws only when something was being held.
    const Baffle_Picks before = CurrentPicks();
    Baffle_Picks picks = before;
    DropBafflePicks(Baffle(), picks, at, DiameterCm(), static_cast<float>(Raster()));
    KeepPicks(picks);
    if (before.node >= 0 || before.driver >= 0 || before.mic >= 0) RedrawCanvas(dialog);
    return FALSE;
}

BOOL OnRightButtonDown(HWND dialog) {
    // The canvas is painted directly and at once, so the scene is complete on the screen before
    // the frame is copied.
    RedrawCanvas(dialog);
    CopyWindowToClipboard(Frame_Window);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK DiffractionCalculatorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_MOVE: KeepDialogPlacementOnMove(Diffraction_Dialog_Slot, lparam); return FALSE;
    case WM_PAINT: return OnPaint(dialog);
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lparam) != GetDlgItem(dialog, IDC_DIFF_DISTANCE)) return TRUE;
        // The thumb position comes in the upper 16 bits of wparam; the range of 1 to 2000 fits
        // into the signed short.
        return OnDistanceScroll(dialog, LOWORD(wparam), static_cast<short>(HIWORD(wparam)));
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
    case WM_LBUTTONDOWN: return OnLeftButtonDown(dialog, lparam);
    case WM_MOUSEMOVE: return OnMouseMove(dialog, lparam);
    case WM_LBUTTONUP: return OnLeftButtonUp(dialog, lparam);
    case WM_RBUTTONDOWN: return OnRightButtonDown(dialog);
    case WM_DESTROY:
        // The comparison keeps a dialog that is being destroyed from clearing the handle of
        // another one.
        if (Diffraction_Dialog == dialog) Diffraction_Dialog = nullptr;
        return FALSE;
    }
    return FALSE;
}
