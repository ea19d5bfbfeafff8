// driverdata/win32/hbt_editor_window.cpp — the HBT editor window and its drawing. The window keeps
// nothing of what was drawn into it: a paint draws the frame and the linear curves again, and
// the dialog's drawings last until then.
#include "driverdata/win32/hbt_editor.h"

#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/hbt_plot.h"
#include "network/axes.h"
#include "platform/axis_label_paint.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/shell.h"

namespace {

constexpr const char* Hbt_Window_Class = "Editor_Child";
// Seen only until the first move, size or curve drawing, each of which puts Hbt_Window_Title in
// its place.
constexpr const char* Hbt_Creation_Title = "Setting Internal Fields....";
constexpr const char* Hbt_Window_Title = "HBT Editor Window";

constexpr COLORREF Grid_Dot = RGB(0, 128, 0);
constexpr COLORREF Shade_Dot = RGB(128, 128, 128);

// Worked out afresh for each drawing from the client size OnSize stored last, so no layout has to
// be invalidated when the window changes.
Hbt_Plot_Layout CurrentLayout() { return HbtPlotLayout(Hbt_Plot_Width, Hbt_Plot_Height); }

// One curve as runs of points: a move starts a run, a line extends it. A run is drawn with a
// single Polyline, which paints what its moves and lines would, in one call.
class Polyline_Runs {
public:
    // The pen stays selected for the object's lifetime. Objects on one device context must
    // therefore end in reverse order of creation, as the scoped ones below do, or the wrong pen is
    // put back.
    Polyline_Runs(HDC dc, HPEN pen) : dc_(dc), previousPen_(SelectObject(dc, pen)) { points_.reserve(4096); }
    ~Polyline_Runs() {
        // The last run is still pending here and has to be painted before the old pen returns.
        Flush();
        SelectObject(dc_, previousPen_);
    }
    void MoveTo(int x, int y) {
        // Paints the run so far; without it the two runs would be joined by a line.
        Flush();
        points_.push_back({x, y});
    }
    void LineTo(int x, int y) {
        if (points_.empty()) {   // a line from where the pen stands: the run starts there
            POINT at;
            GetCurrentPositionEx(dc_, &at);
            points_.push_back(at);
        }
        const POINT& last = points_.back();
        // Neighbouring bins often fall on the same pixel, and such repeats are dropped. The second
        // point is kept even when equal, since Polyline needs two: a move to (60, 100) and two
        // lines to (60, 100) leave two points, not three.
        if (points_.size() > 1 && last.x == x && last.y == y) return;
        points_.push_back({x, y});
    }

private:
    void Flush() {
        if (points_.size() == 1) points_.push_back(points_.back());   // a move and a line to itself
        if (!points_.empty()) {
            Polyline(dc_, points_.data(), static_cast<int>(points_.size()));
            // Polyline neither uses nor moves the current position, so it is set by hand to the
            // run's end, where a LineTo without a move would pick it up.
            MoveToEx(dc_, points_.back().x, points_.back().y, nullptr);
        }
        points_.clear();
    }

    HDC dc_;
    HGDIOBJ previousPen_;
    std::vector<POINT> points_;
};

// The end is exclusive: from 60 to 70 in steps of 2 the dots are at 60, 62, 64, 66 and 68.
void DotRow(HDC dc, int y, int fromX, int toX, int stepX, COLORREF colour) {
    for (int x = fromX; x < toX; x += stepX) SetPixel(dc, x, y, colour);
}

void DotColumn(HDC dc, int x, int fromY, int toY, int stepY, COLORREF colour) {
    for (int y = fromY; y < toY; y += stepY) SetPixel(dc, x, y, colour);
}

void DrawGrid(HDC dc, const Hbt_Plot_Layout& layout) {
    const int w = layout.width, h = layout.height;
    // Rows are layout.a pixels apart, starting from 20 at the top; with a = 20, row 1 is at y = 40
    // and row 17 at y = 360. The box's own edges stand for rows 0 and 18, so they get no dots.
    for (int k = 1; k <= 17; ++k) DotRow(dc, static_cast<int>(k * layout.a + 20.0f), 60, w - 20, 2, Grid_Dot);
    Hbt_Frequency_Line lines[Hbt_Frequency_Lines];
    HbtFrequencyLines(lines);
    for (const Hbt_Frequency_Line& line : lines) DotColumn(dc, HbtFrequencyX(layout, line.hz), 19, h - 22, 2, Grid_Dot);
    int shaded[Hbt_Shaded_Columns];
    HbtShadedColumns(shaded);
    // Every fourth pixel instead of every second, so the shading is sparser than the grid lines.
    for (int index : shaded) DotColumn(dc, HbtGridX(layout, index), 19, h - 22, 4, Shade_Dot);
}

void DrawTitle(HDC dc, const Hbt_Plot_Layout& layout) {
    // Stays in force through DrawScales, so the scale texts do not paint background boxes either;
    // DrawHbtPlotFrame sets it back to opaque at the end.
    SetBkMode(dc, TRANSPARENT);
    const int middle = layout.width / 2;
    HGDIOBJ previousBrush = SelectObject(dc, Gdi_Brush_Yellow);
    HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Blue_2);
    // The box is placed from the middle of the window: a width of 800 gives 280 to 535.
    RoundRect(dc, middle - 120, 1, middle + 135, 21, 15, 15);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    const int kind = Current_Driver_Data ? Current_Driver_Data->dr.Curve_Kind : 0;
    const Hbt_Title title = HbtTitleOf(kind);
    // A kind without a title leaves the yellow box empty.
    if (!title.text) return;
    // The font is left selected; DrawScales replaces it and DrawHbtPlotFrame restores the
    // caller's.
    SelectObject(dc, Gdi_Font_System);
    TextOutA(dc, middle + title.offset, 2, title.text, lstrlenA(title.text));
}

void DrawScales(HDC dc, const Hbt_Plot_Layout& layout) {
    SelectObject(dc, Gdi_Font_Small);
    const int bottomText = layout.height - 15;
    Hbt_Frequency_Line lines[Hbt_Frequency_Lines];
    HbtFrequencyLines(lines);
    Axis_Label_Row frequencyRow;
    DrawAxisUnit(dc, frequencyRow, layout.width - 20, bottomText, "Hz");
    for (const Hbt_Frequency_Line& line : lines)
        if (line.label[0]) DrawAxisLabel(dc, frequencyRow, HbtFrequencyX(layout, line.hz) - 1, bottomText, line.label);
    // Nineteen labels for the eighteen intervals, both ends included. Each text starts ten pixels
    // above its row: with a = 20, label 9 is at y = 190 and its grid row at y = 200.
    for (int k = 0; k <= 18; ++k) {
        // Room for four characters and the terminator.
        char text[5];
        const int y = static_cast<int>(k * layout.a + 10.0f);
        HbtDbScaleLabel(k, text);
        TextOutA(dc, 3, y, text, lstrlenA(text));
        HbtPhaseScaleLabel(k, text);
        TextOutA(dc, 30, y, text, lstrlenA(text));
    }
    TextOutA(dc, 3, bottomText, "dB", 2);
    TextOutA(dc, 30, bottomText, "deg", 3);
}

// The linear curves: each drawn bin at the x of its grid index. Rows 1 and 2 are the measured
// level and phase; rows 3 and 4 the model's magnitude and phase.
void DrawLinearCurves(HDC dc, const Hbt_Plot_Layout& layout, bool withModel) {
    // The record is not tested here; both callers check it first.
    const Driver_Record& record = *Current_Driver_Data;
    std::vector<int> indices(Hbt_Drawn_Bins);   // grid index of each bin, -1 beyond the grid
    // The mapping from bins to grid indices is done once and serves up to four curves.
    HbtBinGridIndices(Bin_Frequency, Hbt_Drawn_Bins, Plot_Frequency_Grid, indices.data());
    auto draw = [&](HPEN pen, int limit, auto yOf) {
        Polyline_Runs runs(dc, pen);
        for (int b = 0; b < Hbt_Drawn_Bins; ++b) {
            const int j = indices[b];
            // Leaves out bins beyond the grid, marked -1, and those at or past the curve's own
            // limit, which for the model's phase is Hbt_Phase_Index_Limit.
            if (j < 0 || j >= limit) continue;
            const int x = HbtGridX(layout, j), y = yOf(b);
            // A bin on grid index 0 starts a new run at the left edge. When several low bins share
            // that index, each one starts again, and the curve goes on from the last of them.
            if (j == 0) runs.MoveTo(x, y);
            runs.LineTo(x, y);
        }
    };
    // Drawn in this order, the model's curves lie on top of the measured ones where they cross.
    draw(Gdi_Pen_Magenta_4, Log_Grid_Points, [&](int b) { return HbtSplY(layout, record.Lin_Spl[b]); });
    draw(Gdi_Pen_Green_2, Log_Grid_Points, [&](int b) { return HbtPhaseY(layout, record.Lin_Phase[b]); });
    if (!withModel) return;
    draw(Gdi_Pen_Red_2, Log_Grid_Points,
         [&](int b) { return HbtModelSplY(layout, record.Lin_Hbt_Re[b], record.Lin_Hbt_Im[b]); });
    draw(Gdi_Pen_Black, Hbt_Phase_Index_Limit,
         [&](int b) { return HbtModelPhaseY(layout, record.Lin_Hbt_Re[b], record.Lin_Hbt_Im[b]); });
}

void DrawLogCurves(HDC dc, const Hbt_Plot_Layout& layout) {
    // As in DrawLinearCurves, the caller has made sure there is a record.
    const Driver_Record& record = *Current_Driver_Data;
    auto draw = [&](HPEN pen, int first, int last, auto yOf) {
        Polyline_Runs runs(dc, pen);
        // The log curves are stored on the grid itself, so the index serves both as the x position
        // and as the place in the array, and one run covers the curve. Both first and last are
        // drawn.
        runs.MoveTo(HbtGridX(layout, first), yOf(first));
        for (int j = first + 1; j <= last; ++j) runs.LineTo(HbtGridX(layout, j), yOf(j));
    };
    const int last = Log_Grid_Points - 1;
    draw(Gdi_Pen_Magenta_4, 0, last, [&](int j) { return HbtSplY(layout, record.Log_Spl[j]); });
    // Only this view asks for the flag; the linear view draws its measured phase regardless.
    if (Show_Reference_Phase == 1)
        draw(Gdi_Pen_Green_2, 0, last, [&](int j) { return HbtPhaseY(layout, record.Log_Phase[j]); });
    draw(Gdi_Pen_Blue_2, 0, last,
         [&](int j) { return HbtModelSplY(layout, record.Log_Hbt_Re[j], record.Log_Hbt_Im[j]); });
    // The model's phase is drawn over a part of the grid only, from Hbt_Log_Phase_First to
    // Hbt_Log_Phase_Last inclusive.
    draw(Gdi_Pen_Dark_Red, Hbt_Log_Phase_First, Hbt_Log_Phase_Last,
         [&](int j) { return HbtModelPhaseY(layout, record.Log_Hbt_Re[j], record.Log_Hbt_Im[j]); });
}

void ShowWindowTitle() {
    // Drawing can be asked for on a device context while the window is closed, hence the test.
    if (Hbt_Editor_Window) SetWindowTextA(Hbt_Editor_Window, Hbt_Window_Title);
}

LRESULT OnMove(HWND window, LPARAM lparam) {
    KeepPlacementOnMove(Hbt_Window_Slot, lparam);
    SetWindowTextA(window, Hbt_Window_Title);
    return 0;
}

LRESULT OnSize(HWND window, LPARAM lparam) {
    // CurrentLayout reads these two, so they must be stored before the next paint. lparam holds
    // the client size, not that of the window with its border.
    Hbt_Plot_Width = LOWORD(lparam);
    Hbt_Plot_Height = HIWORD(lparam);
    // Uses the message's own window, because the first WM_SIZE comes during creation, before
    // OpenHbtEditorWindow has assigned Hbt_Editor_Window.
    SetWindowTextA(window, Hbt_Window_Title);
    KeepPlacementOnSize(window, Hbt_Window_Slot, Minimised_Size::Stored);
    return 0;
}

// Gives DrawHbtCurves the signature with a device context alone, as PaintWholeClient is handed it.
int DrawLinearMode(HDC dc) { return DrawHbtCurves(dc, 1); }

}  // namespace

int OpenHbtEditorWindow() {
    Hbt_Editor_Window = CreateMdiChildAtSlot(Hbt_Window_Class, Hbt_Creation_Title, Hbt_Window_Slot);
    return 0;
}

LRESULT CALLBACK HbtEditorWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Hbt_Editor_Window = nullptr; break;
    case WM_MOVE: OnMove(window, lparam); break;
    case WM_SIZE: OnSize(window, lparam); break;
    case WM_PAINT: PaintWholeClient(window, DrawLinearMode); break;
    }
    // Every message goes on to the default procedure, the handled ones too: MDI children need it
    // to see WM_MOVE and WM_SIZE, for instance to keep the client area's scroll bars right.
    return DefMDIChildProcA(window, message, wparam, lparam);
}

int DrawHbtPlotFrame(HDC dc) {
    const Hbt_Plot_Layout layout = CurrentLayout();
    if (!HbtPlotDrawable(layout)) return 0;
    // The font and pen are saved once here, because DrawTitle and DrawScales leave theirs
    // selected.
    HGDIOBJ previousFont = GetCurrentObject(dc, OBJ_FONT);
    HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Blue_2);
    // Rectangle also fills its inside with the current brush, which wipes the curves of an earlier
    // drawing. The grid, the title and the curves must therefore come after it.
    Rectangle(dc, 59, 18, layout.width - 19, layout.height - 20);
    DrawGrid(dc, layout);
    // The middle of the eighteen rows, so the line covers the dots of row 9: with a = 20 it is at
    // y = 200.
    const int zeroPhase = static_cast<int>(9.0f * layout.a + 20.0f);
    SelectObject(dc, Gdi_Pen_Dark_Red);
    MoveToEx(dc, 60, zeroPhase, nullptr);
    LineTo(dc, layout.width - 20, zeroPhase);
    DrawTitle(dc, layout);
    DrawScales(dc, layout);
    SelectObject(dc, previousFont);
    SelectObject(dc, previousPen);
    SetBkMode(dc, OPAQUE);
    return 0;
}

int DrawHbtCurves(HDC dc, int mode) {
    DrawHbtPlotFrame(dc);
    const Hbt_Plot_Layout layout = CurrentLayout();
    // The frame returns 0 whether it drew or not, so the size is tested again before the curves.
    if (Current_Driver_Data && HbtPlotDrawable(layout)) {
        if (mode == 0) DrawLogCurves(dc, layout);
        if (mode == 1) DrawLinearCurves(dc, layout, true);
    }
    ShowWindowTitle();
    return 0;
}

int DrawMeasuredCurves(HDC dc) {
    // Must precede the frame, since DrawTitle reads the kind while the frame is being drawn.
    if (Current_Driver_Data) Current_Driver_Data->dr.Curve_Kind = 0;
    DrawHbtPlotFrame(dc);
    const Hbt_Plot_Layout layout = CurrentLayout();
    if (Current_Driver_Data && HbtPlotDrawable(layout)) DrawLinearCurves(dc, layout, false);
    return 0;
}
