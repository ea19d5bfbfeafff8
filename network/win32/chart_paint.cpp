// network/win32/chart_paint.cpp — paints the frequency-response chart from the curve store. Every
// position comes from network/chart.h; here the device context only draws what it is given.
#include <cstring>

#include "network/axes.h"
#include "network/chart.h"
#include "network/network.h"
#include "network/win32/plot_window.h"
#include "platform/axis_label_paint.h"
#include "platform/dimensions.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// Draws the frequency-response chart into a given device context: white frame, grid, title, scales
// and channel name first, then the visible curves on top. PaintFrequencyPlot fixes that order,
// while PlotFrequencyCurves can also run alone over a chart already drawn. Drawing helpers put
// back the pen, brush or font they replace. All curves share one static point list, so two paints
// must not run at the same time.
constexpr COLORREF Grid_Green = RGB(0, 128, 0);
constexpr COLORREF Channel_Name_Red = RGB(228, 0, 0);
constexpr const char* Chart_Title = "SPL / Phase vs. Frequency";

// The longest curve: bins 0 .. 8B at the largest block, each bin of column 0 a move and a line.
constexpr int Curve_Point_Capacity = 2 * (8 * Max_Block_Frames + 1);
// A paint allocates nothing: every curve is traced into this one list in turn.
Chart_Point Curve_Points[Curve_Point_Capacity];

void Text(HDC dc, int x, int y, const char* text) {
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

void Text(HDC dc, const Chart_Label& label) { Text(dc, label.x, label.y, label.text); }

// Both paint functions take their geometry from here, so curves drawn alone still line up with the
// grid as long as size and frequency range are unchanged.
Chart_Geometry PaintGeometry() {
    return MakeChartGeometry(Spl_Plot_Size[0], Spl_Plot_Size[1], Plot_Start_Freq_Index, Plot_Stop_Freq_Index);
}

void DrawFrame(HDC dc, const Chart_Geometry& g) {
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Blue_2);
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The white brush fills the inside and wipes whatever was there, so the frame has to come
    // before grid and curves.
    Rectangle(dc, 59, 18, g.width - 19, g.height - 20);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
}

// Dotted lines: every second pixel.
void DrawGrid(HDC dc, const Chart_Geometry& g, const Chart_Grid& grid) {
    // Dots begin one pixel inside the frame's left and top edges, 59 and 18. At a width of 800 a
    // row runs from x 60 to 778.
    for (int y : grid.rowY)
        for (int x = 60; x < g.width - 20; x += 2) SetPixel(dc, x, y, Grid_Green);
    for (int line = 0; line < grid.lineCount; ++line)
        for (int y = 19; y < g.height - 22; y += 2) SetPixel(dc, grid.lineX[line], y, Grid_Green);
}

void DrawCentreLine(HDC dc, const Chart_Geometry& g, const Chart_Grid& grid) {
    const int y9 = grid.rowY[8];
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Blue);
    MoveToEx(dc, 60, y9, nullptr);
    // LineTo leaves out its end point, so the last pixel drawn is at width - 21, still inside the
    // frame.
    LineTo(dc, g.width - 20, y9);
    SelectObject(dc, previousPen);
}

void DrawTitle(HDC dc, const Chart_Geometry& g) { DrawPlotTitle(dc, g.width, Gdi_Pen_Black); }

void DrawScales(HDC dc, const Chart_Geometry& g, int dbStep) {
    Chart_Labels labels;
    BuildChartLabels(g, dbStep, labels);
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_Small);
    Axis_Label_Row frequencyRow;
    // The three units go with the scales in drawing order: units[0] frequency, units[1] level,
    // units[2] phase.
    DrawAxisUnit(dc, frequencyRow, labels.units[0].x, labels.units[0].y, labels.units[0].text);
    for (int i = 0; i < labels.frequencyCount; ++i)
        DrawAxisLabel(dc, frequencyRow, labels.frequency[i].x, labels.frequency[i].y, labels.frequency[i].text);
    for (const Chart_Label& label : labels.level) Text(dc, label);
    Text(dc, labels.units[1]);
    for (const Chart_Label& label : labels.phase) Text(dc, label);
    Text(dc, labels.units[2]);
    SelectObject(dc, previousFont);
}

void SetPlotCaption() {
    // The caption belongs to the window, not to the device context, so the chart can be painted
    // with no plot window open.
    if (!Spl_Plot_Window) return;
    char caption[64];
    BuildPlotCaption(Output_Layout, caption, sizeof caption);
    SetWindowTextA(Spl_Plot_Window, caption);
}

void DrawChannelName(HDC dc, const Chart_Geometry& g) {
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_Title);
    SetTextColor(dc, Channel_Name_Red);
    SetBkMode(dc, TRANSPARENT);
    Text(dc, 67, g.height - 45, ChartChannelName(Current_Pane));
    // Leaves the background mode opaque, so text drawn after this must ask for transparency again,
    // as PlotFrequencyCurves does.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(0, 0, 0));
    SelectObject(dc, previousFont);
}

void DrawCurve(HDC dc, const Chart_Geometry& g, int dbStep, int record, bool phase) {
    const float* values = Plot_Curves[record];
    // The record holds the pen's description as well as the values. If no pen can be made, the
    // curve is skipped along with its legend.
    const HPEN pen = CreateCurvePen(values);
    if (!pen) return;
    const HGDIOBJ previousPen = SelectObject(dc, pen);

    Chart_Legend legend;
    // The swatch is drawn with the curve's pen already selected, so it shows the same colour and
    // style. Records without a legend go straight to the curve.
    if (ChartLegendOf(record, g.width, legend)) {
        Text(dc, legend.textX, legend.textY, legend.text);
        MoveToEx(dc, legend.swatchX1, legend.swatchY, nullptr);
        LineTo(dc, legend.swatchX2, legend.swatchY);
    }

    const int count = TraceChartCurve(g, dbStep, phase, values, Bin_Frequency, DrawnBinCount(),
                                      Screen_Frequency_Grid, Curve_Points, Curve_Point_Capacity);
    for (int i = 0; i < count; ++i) {
        const Chart_Point& point = Curve_Points[i];
        if (point.move)
            MoveToEx(dc, point.x, point.y, nullptr);
        else
            LineTo(dc, point.x, point.y);
    }

    // The pen must be out of the device context before it is deleted: GDI does not delete a
    // selected pen, and each curve would leak a handle.
    SelectObject(dc, previousPen);
    DeleteObject(pen);
}

}  // namespace

const char Chart_Db_Step_Text[] = "5";

// The box is centred slightly right of the middle: at width 800 it spans 280 to 535 with the text
// at 320. The background mode is the caller's; it must be transparent, or the text covers the
// yellow with its own background.
void DrawPlotTitle(HDC dc, int width, HPEN outline) {
    const int middle = width / 2;
    const HGDIOBJ previousPen = SelectObject(dc, outline);
    const HGDIOBJ previousBrush = SelectObject(dc, Gdi_Brush_Yellow);
    RoundRect(dc, middle - 120, 1, middle + 135, 21, 15, 15);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    Text(dc, middle - 80, 2, Chart_Title);
}

// The caller owns the pen and must delete it. Windows draws dotted and dashed pens wider than one
// pixel as solid lines.
HPEN CreateCurvePen(const float* record) {
    const Chart_Pen style = ChartPenOf(record);
    int penStyle = PS_SOLID;
    if (style.style == Chart_Pen_Style::Dotted) penStyle = PS_DOT;
    if (style.style == Chart_Pen_Style::Dashed) penStyle = PS_DASH;
    return CreatePen(penStyle, style.width, style.colour);
}

// Bins 0 .. 8B of the curve records; Bin_Frequency has room for no more.
int DrawnBinCount() {
    // Widened to 64 bits so that a large block length cannot overflow before the limits below
    // apply. A block of 512 gives 4097 bins.
    const long long bins = 8LL * Block_Frames + 1;
    if (bins < 0) return 0;
    return bins > Bin_Axis_Size ? Bin_Axis_Size : static_cast<int>(bins);
}

int PaintFrequencyPlot(HDC dc) {
    const Chart_Geometry g = PaintGeometry();
    const int dbStep = ChartDbStep(Chart_Db_Step_Text);
    Chart_Grid grid;
    BuildChartGrid(g, grid);

    DrawFrame(dc, g);
    DrawGrid(dc, g, grid);
    DrawCentreLine(dc, g, grid);
    SetBkMode(dc, TRANSPARENT);
    DrawTitle(dc, g);
    DrawScales(dc, g, dbStep);
    SetPlotCaption();
    DrawChannelName(dc, g);
    PlotFrequencyCurves(dc);
    return 0;
}

int PlotFrequencyCurves(HDC dc) {
    const Chart_Geometry g = PaintGeometry();
    // Read from the same text as the scale's step, so the curves agree with the printed dB labels.
    const int dbStep = ChartDbStep(Chart_Db_Step_Text);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_Label);
    if (Plot_Curves) {
        // Groups are drawn in table order, later curves over earlier ones, and each group says
        // whether its records are phase. A record is shown only when its visibility field is
        // exactly 1.
        for (const Chart_Record_Group& group : Chart_Record_Groups)
            for (int record = group.first; record <= group.last; ++record)
                if (Plot_Curves[record] && Plot_Curves[record][Curve_Visible_Field] == 1.0f)
                    DrawCurve(dc, g, dbStep, record, group.phase);
    }
    SelectObject(dc, previousFont);
    SetBkMode(dc, OPAQUE);
    return 0;
}
