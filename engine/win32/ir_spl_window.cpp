// engine/win32/ir_spl_window.cpp — the impulse-response SPL window: level and phase of candidate
// responses on the logarithmic grid, redrawn from the curve records on every paint.
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/win32/ir_draw.h"
#include "engine/ir_plot.h"
#include "engine/win32/ir_windows.h"
#include "network/axes.h"
#include "platform/axis_label_paint.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/shell.h"

namespace {

// Paints level and phase curves over a logarithmic frequency grid in an MDI child window. WM_SIZE
// stores the client size, and WM_PAINT then draws the frame followed by the shown candidate's
// curve, both laid out from that stored size. The frame has to come first because its filled
// rectangle covers what lies inside it. Curves are read straight from the records in
// Ir_Curve_Store. The driver curves are drawn on a caller's DC, outside this window's own paint,
// and the title, move and size helpers also serve the impulse window.
constexpr COLORREF Row_Green = RGB(0, 128, 0);
constexpr COLORREF Grid_Grey = RGB(128, 128, 128);
constexpr int Summary_Curve = 99;
// Does not follow the offset rule below: 99 + 50 would give 149.
constexpr int Summary_Phase_Curve = 135;
constexpr int Phase_Curve_Offset = 50;   // candidate c's phase is curve c + 50

Ir_Spl_Plot CurrentPlot() { return MakeIrSplPlot(Ir_Spl_Width, Ir_Spl_Height); }

void Text(HDC dc, const Ir_Label& label) { TextOutA(dc, label.x, label.y, label.text, int(std::strlen(label.text))); }

// The caller owns the pen and must select another one before deleting it. GDI draws dotted and
// dashed styles only at a width of 1 or less; a wider pen comes out solid.
HPEN CreateCurvePen(const Ir_Curve_Pen& pen) {
    const int style = pen.style == Ir_Pen_Style::Dotted ? PS_DOT : pen.style == Ir_Pen_Style::Dashed ? PS_DASH : PS_SOLID;
    return CreatePen(style, pen.width, RGB(pen.red, pen.green, pen.blue));
}

// A phase curve whose segment to point i is drawn only where the level at i + 1 passes the
// hiding level; elsewhere the pen moves.
void DrawHiddenPhase(HDC dc, const Ir_Spl_Plot& plot, const float* phase, const float* level, float hideLevel,
                     int pointCount) {
    IrPolyline line(dc);
    for (int i = 0; i < pointCount; ++i) {
        const int x = IrSplGridX(plot, i), y = IrSplPhaseY(plot, phase[i]);
        // Reads one level ahead, so pointCount may be at most Log_Grid_Points - 1. Written as a
        // negation, the test also lifts the pen for a level that is not a number.
        if (i == 0 || !(level[i + 1] > hideLevel)) line.MoveTo(x, y);
        else line.To(x, y);
    }
}

// Grid points below half the sampling rate: the driver analysis has nothing above it.
int PointsBelow(float frequency) {
    // Relies on the grid rising: the count stops at the first point that is not below the limit,
    // and a point equal to it is left out.
    int count = 0;
    while (count < Log_Grid_Points && Plot_Frequency_Grid[count] < frequency) ++count;
    return count;
}

LRESULT OnPaint(HWND window) {
    // Widens the update region to the whole client area, so BeginPaint does not clip the drawing
    // to the damaged part. BeginPaint validates the region again, so this does not set off endless
    // repaints.
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (dc) {
        DrawIrSplFrame(dc);
        DrawIrSplCurve(dc, Ir_Shown_Candidate, 0);
    }
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

// Leaves its brush, pen and font selected, so callers bracket it with SaveDC and RestoreDC. They
// also set the transparent background mode first, or the text would paint its own background over
// the yellow.
void IrTitleBox(HDC dc, int x1, int x2, int textX, const char* text) {
    SelectObject(dc, Gdi_Brush_Yellow);
    SelectObject(dc, Gdi_Pen_Blue_2);
    RoundRect(dc, x1, 1, x2, 21, 15, 15);
    SelectObject(dc, Gdi_Font_System);
    TextOutA(dc, textX, 2, text, int(std::strlen(text)));
}

void IrWindowMoved(HWND window, LPARAM lparam, int slot, const char* title) {
    KeepPlacementOnMove(slot, lparam);
    SetWindowTextA(window, title);
}

// The size type is not looked at: a minimised window stores its minimised size.
void IrWindowSized(HWND window, LPARAM lparam, int slot, const char* title, int& width, int& height) {
    // The references are the window's stored size, from which the next paint builds its plot.
    width = LOWORD(lparam);
    height = HIWORD(lparam);
    SetWindowTextA(window, title);
    KeepPlacementOnSize(window, slot, Minimised_Size::Stored);
}

int OpenIrSplWindow() {
    Ir_Spl_Window = CreateMdiChildAtSlot("szChild_IR_SPL", Ir_Spl_Window_Title, Ir_Spl_Window_Slot);
    return 0;
}

// Handled messages still go on to DefMDIChildProcA, which needs WM_MOVE and WM_SIZE for its own
// MDI bookkeeping. Clearing the handle on WM_DESTROY lets the window be opened again.
LRESULT CALLBACK IrSplWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Ir_Spl_Window = nullptr; break;
    case WM_MOVE: IrWindowMoved(window, lparam, Ir_Spl_Window_Slot, Ir_Spl_Window_Title); break;
    case WM_SIZE:
        IrWindowSized(window, lparam, Ir_Spl_Window_Slot, Ir_Spl_Window_Title, Ir_Spl_Width, Ir_Spl_Height);
        break;
    case WM_PAINT: OnPaint(window); break;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

int DrawIrSplFrame(HDC dc) {
    const Ir_Spl_Plot plot = CurrentPlot();
    const int w = plot.width, h = plot.height;
    const int saved = SaveDC(dc);
    SelectObject(dc, Gdi_Pen_Blue_2);
    Rectangle(dc, 59, 18, w - 19, h - 20);
    // Each row is computed from the top and then truncated, so rounding does not add up: a
    // rowHeight of 20.5 puts row 1 at 40 and row 2 at 61.
    for (int q = 1; q <= 17; ++q) IrDotsAcross(dc, int(20 + q * plot.rowHeight), 60, w - 20, Row_Green);
    Ir_Spl_Axis axis;
    BuildIrSplAxis(plot, axis);
    for (int i = 0; i < axis.lineCount; ++i) IrDotsDown(dc, axis.lineX[i], 19, h - 22, Row_Green);
    // The grid's parts below the plot range and from its stop on.
    for (int y = 19; y < h - 22; y += 4) {
        for (int i = 0; i <= 696; i += 4) SetPixel(dc, IrSplGridX(plot, i), y, Grid_Grey);
        for (int i = 2699; i < Log_Grid_Points; i += 4) SetPixel(dc, IrSplGridX(plot, i), y, Grid_Grey);
    }
    // Row 9 is the middle of rows 0 to 18; its solid line goes over the dots already drawn there.
    const int row9 = int(20 + 9 * plot.rowHeight);
    SelectObject(dc, Gdi_Pen_Dark_Red);
    MoveToEx(dc, 60, row9, nullptr);
    LineTo(dc, w - 20, row9);

    SetBkMode(dc, TRANSPARENT);
    IrTitleBox(dc, w / 2 - 120, w / 2 + 135, w / 2 - 80, "SPL / Phase vs. Frequency");
    SelectObject(dc, Gdi_Font_Small);
    Axis_Label_Row frequencyRow;
    DrawAxisUnit(dc, frequencyRow, w - 20, h - 15, "Hz");
    for (int i = 0; i < axis.labelCount; ++i)
        DrawAxisLabel(dc, frequencyRow, axis.labels[i].x, axis.labels[i].y, axis.labels[i].text);
    for (int q = 0; q <= 18; ++q) {
        Ir_Label db, degrees;
        IrSplRowLabels(plot, q, db, degrees);
        Text(dc, db);
        Text(dc, degrees);
    }
    TextOutA(dc, 3, h - 15, "dB", 2);
    TextOutA(dc, 30, h - 15, "deg", 3);
    RestoreDC(dc, saved);
    return 0;
}

int DrawIrSplCurve(HDC dc, int curve, int /*flag*/) {
    const bool candidate = curve >= 0 && curve < Ir_Candidate_Count;
    if ((!candidate && curve != Summary_Curve) || !Ir_Curve_Store) return 0;
    const Ir_Spl_Plot plot = CurrentPlot();
    const float* level = Ir_Curve_Store[curve];
    const int saved = SaveDC(dc);
    // Hides only the level line and its legend; the phase below is still drawn for a record that
    // is not visible.
    if (level[Ir_Curve_Visible_Field] == 1.0f) {
        const HPEN pen = CreateCurvePen(IrCurvePenOf(level));
        SelectObject(dc, pen);
        SelectObject(dc, Gdi_Font_Small);
        Ir_Legend legend{};
        if (candidate) {
            IrCandidateLegend(curve, Ir_Opt_Method, Block_Frames, plot.width, legend);
        } else if (pr_file) {
            // An output number out of range falls back to 0, so -1 reads entry 0 instead of
            // indexing before the array.
            const int o = Ir_Summary_Output >= 0 && Ir_Summary_Output < Output_Port_Count ? Ir_Summary_Output : 0;
            const Output_Window_Entry& stored = pr_file->tail.Output_Windows[o];
            IrSummaryLegend(o, pr_file->tail.SPL_Only_EQ, stored.Output_Window_Length, stored.Output_Window_Type,
                            Lp_Wide_Window, plot.width, legend);
        }
        TextOutA(dc, legend.textX, legend.textY, legend.text, int(std::strlen(legend.text)));
        MoveToEx(dc, legend.lineX1, legend.lineY, nullptr);
        LineTo(dc, legend.lineX2, legend.lineY);
        IrPolyline line(dc);
        for (int i = 0; i < Log_Grid_Points; ++i) line.To(IrSplGridX(plot, i), IrSplLevelY(plot, level[i]));
        // GDI does not delete a pen that is selected into a DC, so another one is selected first.
        SelectObject(dc, Gdi_Pen_Blue);
        DeleteObject(pen);
    }
    if (IrShowsPhase(Ir_Hide_Phase_Index)) {
        SelectObject(dc, Gdi_Pen_Blue);
        // Candidate 3 takes its phase from curve 53.
        const float* phase = Ir_Curve_Store[candidate ? curve + Phase_Curve_Offset : Summary_Phase_Curve];
        DrawHiddenPhase(dc, plot, phase, level, IrHideLevel(Ir_Hide_Phase_Index), Log_Grid_Points - 1);
    }
    RestoreDC(dc, saved);
    return 0;
}

// Ir_Curve_Store must exist and both driver curves must be filled before the call. The frame
// should already be on the DC, since this draws only legends and curves.
void DrawIrSplDriverCurves(HDC dc, float sampleRate) {
    const Ir_Spl_Plot plot = CurrentPlot();
    const float* level = Ir_Curve_Store[Ir_Driver_Level_Curve];
    const float* phase = Ir_Curve_Store[Ir_Driver_Phase_Curve];
    // At 48000 Hz this keeps the grid points below 24000 Hz.
    const int points = PointsBelow(sampleRate / 2);
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, Gdi_Font_System);
    TextOutA(dc, 70, 25, "SPL: EQ Filter (*) Driver", 25);
    SelectObject(dc, Gdi_Pen_Red_2);
    MoveToEx(dc, 250, 32, nullptr);
    LineTo(dc, 300, 32);
    IrPolyline line(dc);
    for (int j = 0; j < points; ++j) line.To(IrSplGridX(plot, j), IrSplLevelY(plot, level[j]));
    TextOutA(dc, 70, 45, "Phase: EQ Filter (*) Driver", 27);
    SelectObject(dc, Gdi_Pen_Blue_2);
    MoveToEx(dc, 250, 52, nullptr);
    LineTo(dc, 300, 52);
    // The whole grid may lie below half the sampling rate; the cap then keeps the look-ahead at
    // level[i + 1] inside the grid.
    DrawHiddenPhase(dc, plot, phase, level, IrHideLevel(Ir_Hide_Phase_Index),
                    points < Log_Grid_Points - 1 ? points : Log_Grid_Points - 1);
    RestoreDC(dc, saved);
}
