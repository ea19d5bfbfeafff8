// driverdata/win32/diffraction_window.cpp — the MDI child that shows the diffraction calculator's
// curves: level, phase and two-driver coupling over the fixed logarithmic frequency axis.
// Every position comes from driverdata/diffraction_chart.h; here GDI only draws it.
#include <cstring>

#include "driverdata/win32/diffraction_calculator.h"
#include "driverdata/diffraction_chart.h"
#include "driverdata/diffraction_curves.h"
#include "driverdata/driverdata.h"
#include "network/axes.h"
#include "network/win32/plot_window.h"
#include "platform/axis_label_paint.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/win32/shell.h"

namespace {

constexpr const char* Diffraction_Class = "Diffraction_Child";
constexpr const char* Creation_Title = "Setting Internal Fields....";
constexpr COLORREF Grid_Green = RGB(0, 128, 0);
constexpr COLORREF Band_Grey = RGB(128, 128, 128);

// The longest curve: bins 0 .. 8B at the largest block, a bin at index 0 a move and a line.
constexpr int Curve_Point_Capacity = 2 * (8 * Max_Block_Frames + 1);
// A paint allocates nothing: every curve is traced into this one list in turn.
Diffraction_Curve_Point Curve_Points[Curve_Point_Capacity];

void Text(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text))); }
void Text(HDC dc, const Diffraction_Label& label) { Text(dc, label.x, label.y, label.text); }

// Rebuilt whenever it is asked for, from the last window size and the scale texts of the driver
// record. A resize or a changed scale therefore needs a repaint and nothing more.
Diffraction_Chart PaintChart() {
    const Driver_Record& driver = *Current_Driver_Data;
    return MakeDiffractionChart(Diffraction_Plot_Width, Diffraction_Plot_Height, driver.Plot_Top_Db_Text,
                                driver.Plot_Db_Step_Text, sizeof driver.Plot_Top_Db_Text - 1);
}

void DrawFrame(HDC dc, const Diffraction_Chart& c) {
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Blue_2);
    // Rectangle also fills its inside with the brush in the context. The frame must therefore come
    // first, or it would cover the grid and curves.
    Rectangle(dc, 59, 18, c.width - 19, c.height - 20);
    SelectObject(dc, previousPen);
}

// Dotted lines: every second pixel.
void DrawGrid(HDC dc, const Diffraction_Chart& c) {
    // Rows start at 1 and stop before Diffraction_Chart_Rows, because the frame already marks the
    // top and bottom. The dots begin at x = 60, one pixel inside the frame's left edge at 59.
    for (int row = 1; row < Diffraction_Chart_Rows; ++row) {
        const int y = DiffractionRowY(c, row);
        for (int x = 60; x < c.width - 20; x += 2) SetPixel(dc, x, y, Grid_Green);
    }
    Diffraction_Axis axis;
    BuildDiffractionAxis(c, axis);
    for (int line = 0; line < axis.lineCount; ++line)
        for (int y = 19; y < c.height - 22; y += 2) SetPixel(dc, axis.lineX[line], y, Grid_Green);
}

// The parts of the grid axis below the plot start and above the plot stop.
void DrawOutOfRangeBands(HDC dc, const Diffraction_Chart& c) {
    // Dots are 4 pixels apart here against 2 for the grid lines. The lower band includes
    // Band_Low_Last, and the upper one ends before Log_Grid_Points, one past the last grid index.
    for (int y = 19; y < c.height - 22; y += 4) {
        for (int g = 0; g <= Band_Low_Last; g += Band_Step) SetPixel(dc, DiffractionGridX(c, g), y, Band_Grey);
        for (int g = Band_High_First; g < Log_Grid_Points; g += Band_Step) SetPixel(dc, DiffractionGridX(c, g), y, Band_Grey);
    }
}

void DrawCentreLine(HDC dc, const Diffraction_Chart& c) {
    // Counted like the rows of DrawGrid. The solid line comes after the grid, so it covers the
    // dotted row at that height.
    const int y = DiffractionRowY(c, 9);
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Dark_Red);
    MoveToEx(dc, 60, y, nullptr);
    LineTo(dc, c.width - 20, y);
    SelectObject(dc, previousPen);
}

void DrawTitle(HDC dc, const Diffraction_Chart& c) {
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_System);
    DrawPlotTitle(dc, c.width, Gdi_Pen_Blue);
    SelectObject(dc, previousFont);
}

void DrawScales(HDC dc, const Diffraction_Chart& c) {
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_Small);
    Diffraction_Axis axis;
    BuildDiffractionAxis(c, axis);
    Diffraction_Scales scales;
    BuildDiffractionScales(c, scales);
    Axis_Label_Row frequencyRow;
    const Diffraction_Label& hz = scales.units[0];
    // The frequency unit enters the label row before the numbers, and the same row object goes
    // through all of these calls. This is also why the loop over `units` further down starts at 1.
    DrawAxisUnit(dc, frequencyRow, hz.x, hz.y, hz.text);
    for (int i = 0; i < axis.labelCount; ++i)
        DrawAxisLabel(dc, frequencyRow, axis.labels[i].x, axis.labels[i].y, axis.labels[i].text);
    for (const Diffraction_Label& label : scales.level) Text(dc, label);
    for (const Diffraction_Label& label : scales.phase) Text(dc, label);
    for (int i = 1; i < 3; ++i) Text(dc, scales.units[i]);
    SelectObject(dc, previousFont);
}

void DrawCurve(HDC dc, const Diffraction_Chart& c, int buffer) {
    const float* values = Diffraction_Plot_Buffers[buffer];
    // The pen is described in the curve's own buffer, so each curve keeps the look it was stored
    // with, whatever the pen settings are now.
    const HPEN pen = CreateCurvePen(values);   // pen types outside 1..3 draw solid
    if (!pen) return;
    const HGDIOBJ previousPen = SelectObject(dc, pen);

    // The legend line is drawn with the curve's pen, which is why the pen is selected first.
    const Diffraction_Legend legend = DiffractionLegendOf(c, buffer);
    Text(dc, legend.textX, legend.textY, legend.text);
    MoveToEx(dc, legend.lineX1, legend.lineY, nullptr);
    LineTo(dc, legend.lineX2, legend.lineY);

    const bool phase = buffer >= Diffraction_Phase_First && buffer < Diffraction_Coupling_First;
    // Positions are worked out before anything is drawn, and the capacity passed along bounds what
    // may be written to Curve_Points. The list is shared, so it holds just the curve traced last.
    const int count = TraceDiffractionCurve(c, phase, values, Bin_Frequency, DrawnBinCount(), Plot_Frequency_Grid,
                                            Curve_Points, Curve_Point_Capacity);
    for (int i = 0; i < count; ++i) {
        const Diffraction_Curve_Point& point = Curve_Points[i];
        // A move point lifts the pen and begins a new stretch; the others are joined to the point
        // before them.
        if (point.move)
            MoveToEx(dc, point.x, point.y, nullptr);
        else
            LineTo(dc, point.x, point.y);
    }
    // The pen was created for this curve alone. It is taken out of the context first, because a
    // selected pen cannot be deleted, and left undeleted it would leak with each paint.
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

LRESULT OnMove(HWND window, LPARAM lparam) {
    KeepPlacementOnMove(Diffraction_Window_Slot, lparam);
    // Replaces the creation title, and also a progress title that a Plot has left behind.
    SetWindowTextA(window, Diffraction_Window_Caption);
    return 0;
}

LRESULT OnSize(HWND window, LPARAM lparam) {
    // The size is kept here because PaintChart has no window handle to ask for it.
    Diffraction_Plot_Width = LOWORD(lparam);
    Diffraction_Plot_Height = HIWORD(lparam);
    SetWindowTextA(window, Diffraction_Window_Caption);
    KeepPlacementOnSize(window, Diffraction_Window_Slot, Minimised_Size::Stored);
    return 0;
}

// The Pen Colours window sets the pens of the next Plot; it opens only when neither it nor
// the preferences window is open.
LRESULT OnLeftButtonDown() {
    if (!Pen_Colour_Window && !Preferences_Window) OpenPenColourWindow();
    if (Frame_Window) UpdateWindow(Frame_Window);
    return 0;
}

LRESULT OnRightButtonDown(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    // Paints immediately instead of waiting until the message queue is empty.
    UpdateWindow(window);
    return 0;
}

}  // namespace

int Diffraction_Plot_Width;
int Diffraction_Plot_Height;

int OpenDiffractionWindow() {
    Diffraction_Window = CreateMdiChildAtSlot(Diffraction_Class, Creation_Title, Diffraction_Window_Slot);
    return 0;
}

// Messages that end in `break` still reach DefMDIChildProcA, which MDI requires for WM_MOVE and
// WM_SIZE among others. The two mouse handlers return their own result instead.
LRESULT CALLBACK DiffractionWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Diffraction_Window = nullptr; break;
    case WM_MOVE: OnMove(window, lparam); break;
    case WM_SIZE: OnSize(window, lparam); break;
    case WM_PAINT: PaintWholeClient(window, PaintDiffractionPlot); break;   // the plot whole every time
    case WM_LBUTTONDOWN: return OnLeftButtonDown();
    case WM_RBUTTONDOWN: return OnRightButtonDown(window);
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

// The order is that of layers: the filled frame, grid, bands and centre line, then the texts and
// finally the curves. The transparent mode keeps the text cells from blanking the lines beneath
// them.
int PaintDiffractionPlot(HDC dc) {
    const Diffraction_Chart c = PaintChart();
    DrawFrame(dc, c);
    DrawGrid(dc, c);
    DrawOutOfRangeBands(dc, c);
    DrawCentreLine(dc, c);
    SetBkMode(dc, TRANSPARENT);
    DrawTitle(dc, c);
    DrawScales(dc, c);
    SetBkMode(dc, OPAQUE);
    DrawDiffractionCurves(dc);
    return 0;
}

int DrawDiffractionCurves(HDC dc) {
    // Without buffers the plot is just an empty chart.
    if (!Diffraction_Plot_Buffers) return 0;
    // Builds its own chart so that it can also be called apart from PaintDiffractionPlot.
    const Diffraction_Chart c = PaintChart();
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_Small);
    for (int buffer = 0; buffer < Diffraction_Curve_Count; ++buffer) {
        // The buffer index tells the kind of curve: phases lie from Diffraction_Phase_First up to,
        // but not including, Diffraction_Coupling_First. Level and coupling curves are not
        // affected by the flag.
        const bool phase = buffer >= Diffraction_Phase_First && buffer < Diffraction_Coupling_First;
        if (phase && Show_Phase_Flag != 1) continue;
        // The pointer is tested before the field is read. Visibility is a float inside the curve's
        // data and must be exactly 1.0.
        if (Diffraction_Plot_Buffers[buffer] && Diffraction_Plot_Buffers[buffer][Curve_Visible_Field] == 1.0f)
            DrawCurve(dc, c, buffer);
    }
    SelectObject(dc, previousFont);
    SetBkMode(dc, OPAQUE);
    return 0;
}
