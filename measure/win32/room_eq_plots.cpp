// measure/win32/room_eq_plots.cpp — the room equaliser's three panes and its location marks, drawn
// with GDI on the fixed layouts of measure/room_eq_plot_geometry.h. Each painter gives the
// context back with the pen, brush and font it found; curve pens are made per paint from the
// curve's header and deleted afterwards, the members of the GDI set are only selected.
#include <windows.h>

#include <cstring>

#include "measure/impulse_plot.h"
#include "measure/measure.h"
#include "measure/win32/room_eq_dialog.h"
#include "measure/room_eq_plot_geometry.h"
#include "measure/win32/room_eq_plots.h"
#include "network/axes.h"
#include "platform/axis_label_paint.h"
#include "player/wasapi_format.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"

namespace {

// Paints the equaliser's panes and location marks straight from Room_Eq_Buffers, the shared
// settings and the frequency axes, keeping no state between calls. A pane painter first lays down
// frame, grid, title and scales, then hands the same context to its curve painter, which adds
// curves and legends on top. The curve painters can also run alone, but they clear nothing except
// the legend box, so earlier curves stay visible beneath. Both halves take their coordinates from
// the same pane height, which keeps curves on their grid. Where a buffer carries a header, it
// follows the data and holds the show flag and pen fields.
const COLORREF Grid_Green = RGB(0, 128, 0);
constexpr int Grid_Capacity = 64;
constexpr int Mark_Size = 10;
constexpr int Measured_Brush = 2;        // Gdi_Led_Brushes: RGB(228, 0, 0)
constexpr int Empty_Brush = Gdi_Gradient_Steps - 1;   // RGB(0, 228, 0)

// The pen, brush and font a painter found, given back when it ends.
class Saved_Objects {
public:
    // Declare it before the first SelectObject of a scope. Locals are destroyed in reverse order,
    // so a Curve_Pen made later is already out of the context when the found pen returns. The
    // background mode is not saved: the TRANSPARENT set by DrawPaneFrame still holds when the
    // curve painters write their legends.
    explicit Saved_Objects(HDC dc)
        : dc_(dc), pen_(GetCurrentObject(dc, OBJ_PEN)), brush_(GetCurrentObject(dc, OBJ_BRUSH)),
          font_(GetCurrentObject(dc, OBJ_FONT)) {}
    ~Saved_Objects() {
        SelectObject(dc_, pen_);
        SelectObject(dc_, brush_);
        SelectObject(dc_, font_);
    }
    Saved_Objects(const Saved_Objects&) = delete;
    Saved_Objects& operator=(const Saved_Objects&) = delete;

private:
    HDC dc_;
    HGDIOBJ pen_, brush_, font_;
};

// A curve's own pen for the time it draws; a header without a usable style leaves the
// context's pen in place.
class Curve_Pen {
public:
    // The header pointer addresses the curve's show flag, with the pen fields behind it. When no
    // pen is made, or CreatePen fails, pen_ stays null and the destructor leaves the context
    // alone.
    Curve_Pen(HDC dc, const float* header) : dc_(dc) {
        const Room_Eq_Pen p = RoomEqPenOf(header);
        if (!p.made) return;
        // GDI honours dots and dashes only for pens up to one unit wide; a wider pen made by
        // CreatePen draws solid whatever its style.
        const int style = p.style == Room_Eq_Pen_Style::Dotted ? PS_DOT
                          : p.style == Room_Eq_Pen_Style::Dashed ? PS_DASH
                                                                  : PS_SOLID;
        pen_ = CreatePen(style, p.width, RGB(p.red, p.green, p.blue));
        if (pen_) old_ = SelectObject(dc, pen_);
    }
    ~Curve_Pen() {
        if (!pen_) return;
        // The old pen goes back first, because GDI does not delete a pen that is still selected
        // and the handle would leak with every paint.
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    // A copy would delete the same pen a second time.
    Curve_Pen(const Curve_Pen&) = delete;
    Curve_Pen& operator=(const Curve_Pen&) = delete;

private:
    HDC dc_;
    HPEN pen_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

void PutText(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(strlen(text))); }

// LineTo leaves out its end pixel, so a line to p.width - 20 ends at p.width - 21, inside the same
// limit as the grid dots.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Null while the store does not exist. The entry is not range-checked, so callers limit a location
// before adding it to an entry number.
float* Buffer(int entry) { return Room_Eq_Buffers ? Room_Eq_Buffers[entry] : nullptr; }

// The null test comes first, so a missing buffer counts as hidden. showField differs by kind of
// buffer: the flag lies behind the samples of a response or window, and at Curve_Visible_Field for
// curves on the bin axis.
bool Shown(const float* curve, int showField) { return curve && curve[showField] == 1.0f; }

// Frame and horizontal grid, common to the three panes.
void DrawPaneFrame(HDC dc, const Room_Eq_Pane& p, int rightInset) {
    SelectObject(dc, Gdi_Pen_Blue_2);
    SelectObject(dc, Gdi_Brush_White);
    // The filled rectangle wipes the plot area, so it has to come before grid, curves and legend.
    Rectangle(dc, 59, 18, p.width - rightInset, p.height - 20);
    SetBkMode(dc, TRANSPARENT);
    // The scales have 19 labels and therefore 18 steps; rows 1 to 17 are the inner ones, and row 9
    // is the middle.
    for (int i = 1; i <= 17; ++i)
        for (int x = 60, y = RoomEqGridRowY(p, i); x < p.width - 20; x += 2) SetPixelV(dc, x, y, Grid_Green);
}

void DrawTitleBox(HDC dc, const Room_Eq_Pane& p, const char* title, int titleOffset) {
    SelectObject(dc, Gdi_Pen_Black);
    SelectObject(dc, Gdi_Brush_Yellow);
    // The box reaches down to y 21 and overlaps the frame that starts at y 18, so it is drawn
    // after the frame. The title is not measured: titleOffset is the distance from the pane's
    // middle to the text's left edge and must be chosen anew when a title changes.
    RoundRect(dc, p.width / 2 - 120, 1, p.width / 2 + 135, 21, 15, 15);
    SelectObject(dc, Gdi_Font_System);
    PutText(dc, p.width / 2 - titleOffset, 2, title);
}

void DrawVerticalDots(HDC dc, const Room_Eq_Pane& p, int x) {
    for (int y = 19; y < p.height - 22; y += 2) SetPixelV(dc, x, y, Grid_Green);
}

// The logarithmic frequency axis of the level and delay panes: grid, labels and "Hz".
void DrawFrequencyAxis(HDC dc, const Room_Eq_Pane& p) {
    const Room_Eq_Frequency_Axis axis = RoomEqFrequencyAxis(Room_Eq_Start_Freq_Index, Room_Eq_Stop_Freq_Index);
    double hz[Grid_Capacity];
    // The grid starts from PlotStartFrequency, which replaces an index outside 0..7 by 10 Hz. The
    // returned count bounds both loops below.
    const int count = RoomEqGridFrequencies(PlotStartFrequency(Room_Eq_Start_Freq_Index), hz, Grid_Capacity);
    for (int i = 0; i < count; ++i) DrawVerticalDots(dc, p, RoomEqFrequencyX(axis, hz[i]));
    SelectObject(dc, Gdi_Font_Label);
    char text[16];
    Axis_Label_Row frequencyRow;
    DrawAxisUnit(dc, frequencyRow, p.width - 30, p.height - 20, "Hz");
    // A frequency for which RoomEqFrequencyLabel returns false keeps its grid dots but gets no
    // text.
    for (int i = 0; i < count; ++i)
        if (RoomEqFrequencyLabel(hz[i], text, sizeof text))
            DrawAxisLabel(dc, frequencyRow, RoomEqFrequencyX(axis, hz[i]) - 1, p.height - 20, text);
}

// The level and delay panes up to their scale labels, which the small Arial font then draws.
void DrawFrequencyPane(HDC dc, const Room_Eq_Pane& p, const char* title, int titleOffset, bool zeroLine) {
    DrawPaneFrame(dc, p, 19);
    DrawFrequencyAxis(dc, p);
    if (zeroLine) {
        // On the level pane row 9 means 180 - 9 × 20 = 0 degrees, and on the dB scale beside it
        // 125 - 9 × 5 = 80 dB.
        SelectObject(dc, Gdi_Pen_Blue);
        Line(dc, 60, RoomEqGridRowY(p, 9), p.width - 20, RoomEqGridRowY(p, 9));
    }
    DrawTitleBox(dc, p, title, titleOffset);
    // DrawTitleBox left the system font selected, and DrawScaleLabels selects none itself, so the
    // label font must be put back here.
    SelectObject(dc, Gdi_Font_Label);
}

// Writes top + step × i for i = 0..18, so a negative step counts downwards. yOf supplies the
// height of label i.
void DrawScaleLabels(HDC dc, const Room_Eq_Pane& p, int x, double top, double step, int (*yOf)(const Room_Eq_Pane&, int)) {
    char text[16];
    for (int i = 0; i <= 18; ++i) {
        RoomEqScaleLabel(top + step * i, text, sizeof text);
        PutText(dc, x, yOf(p, i), text);
    }
}

void DrawLegendBox(HDC dc, const Room_Eq_Pane& p, int bottom) {
    SelectObject(dc, Gdi_Pen_Black);
    SelectObject(dc, Gdi_Brush_White);
    // The white fill hides any curve beneath it, so the box follows the curves and precedes the
    // legend texts.
    RoundRect(dc, p.width - 133, 20, p.width - 22, bottom, 5, 5);
}

void DrawLegend(HDC dc, const Room_Eq_Pane& p, const float* header, const char* text, int textY, int strokeY) {
    // The sample stroke uses the curve's own pen and so matches it; without a usable style it
    // takes the black pen left by DrawLegendBox.
    const Curve_Pen pen(dc, header);
    PutText(dc, p.width - 130, textY, text);
    Line(dc, p.width - 50, strokeY, p.width - 25, strokeY);
}

// One curve of the level or delay pane on the bins up to 4B that land on the first 782
// grid points.
template <typename ValueOf, typename YOf>
void DrawBinCurve(HDC dc, const Room_Eq_Pane& p, ValueOf value, YOf yOf) {
    // Bin 4B is half the sampling rate: with B = 512 at 48000 Hz the bins are 11.71875 Hz apart
    // and bin 2048 is 24000 Hz. Without a usable B the loop stops at the last bin of the axis.
    const int last = Block_Frames > 0 && 4 * Block_Frames < Bin_Axis_Size ? 4 * Block_Frames : Bin_Axis_Size - 1;
    for (int k = 0; k <= last; ++k) {
        const int point = RoomEqPointOfBin(Room_Eq_Frequency_Grid, Bin_Frequency[k]);
        // Bins off the drawn grid are skipped. Several high bins may share one point and then draw
        // a vertical stroke there, while sparse low bins are joined by straight lines.
        if (point < 0) continue;
        const int x = RoomEqPointX(point), y = yOf(p, value(k));
        if (point == 0) MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x, y);
    }
}

void DrawStoredCurve(HDC dc, const Room_Eq_Pane& p, const float* curve, int (*yOf)(const Room_Eq_Pane&, float)) {
    // The curve must not be null: callers test it with Shown or ShownSplCurve first.
    const Curve_Pen pen(dc, curve + Curve_Visible_Field);
    DrawBinCurve(dc, p, [curve](int k) { return curve[k]; }, yOf);
}

// The level pane's curves in drawing order, each with the flag that lets it show.
struct Spl_Curve {
    int entry;
    // Held as a pointer, so the setting is read at each paint and not when the table is built.
    const int* enabled;   // null: always
    int (*yOf)(const Room_Eq_Pane&, float);
    const char* legend;
    // Fixed row of the legend text, with its stroke 5 pixels lower; a hidden curve leaves its row
    // empty.
    int legendY;
};
// Later entries paint over earlier ones. The legend rows are independent of this order: the EQ
// phase is drawn last but stands at 60, above the EQ level at 80.
const Spl_Curve Spl_Curves_Before_Threshold[] = {
    {Room_Eq_Average_Level, nullptr, RoomEqLevelY, "Measured SPL", 20},
    {Room_Eq_Average_Phase, &Show_Measured_Phase, RoomEqPhaseY, "Measured PH", 40},
    {Room_Eq_Eq_Level, &Show_Room_Eq_Spl, RoomEqLevelY, "Room EQ SPL", 80},
    {Room_Eq_Eq_Phase, &Show_Room_Eq_Phase, RoomEqPhaseY, "Room EQ PH", 60},
};
// Kept out of the table so that it is drawn after the threshold line and lies over it.
const Spl_Curve Spl_Curve_After_Threshold = {Room_Eq_Equalized, &Show_Equalized_Room, RoomEqLevelY, "Equalized Room", 100};

// A curve needs both its setting and the flag in its own header. Curves and legends both ask here,
// so a legend row cannot appear without its curve.
const float* ShownSplCurve(const Spl_Curve& c) {
    const float* curve = Buffer(c.entry);
    if (c.enabled && *c.enabled != 1) return nullptr;
    return Shown(curve, Curve_Visible_Field) ? curve : nullptr;
}

}  // namespace

void DrawRoomEqImpulseCurves(HDC dc) {
    const Saved_Objects saved(dc);
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Impulse_Height);
    // The same fallback to 0 as in MeasureRoomEqLocation, so the pane shows the location that a
    // measurement would fill.
    const int location = Room_Eq_Location >= 0 && Room_Eq_Location < Room_Eq_Locations ? Room_Eq_Location : 0;
    const float* reference = Buffer(Room_Eq_Ref_Ir + location);
    const float* measured = Buffer(Room_Eq_Meas_Ir + location);
    const float* window = Buffer(Room_Eq_Window_Curve);
    // The zoom applies to the measured response alone; reference and window keep their scale.
    const int zoom = UsableImpulseZoom(Impulse_Zoom);
    auto polyline = [&](const float* v, auto yOf) {
        MoveToEx(dc, RoomEqImpulseX(0), yOf(v[0]), nullptr);
        for (int j = 1; j < Room_Eq_Impulse_Samples; ++j) LineTo(dc, RoomEqImpulseX(j), yOf(v[j]));
    };
    if (Shown(reference, Room_Eq_Ir_Samples)) {
        const Curve_Pen pen(dc, reference + Room_Eq_Ir_Samples);
        polyline(reference, [&](float v) { return RoomEqReferenceY(p, v); });
    }
    if (Shown(measured, Room_Eq_Ir_Samples)) {
        const Curve_Pen pen(dc, measured + Room_Eq_Ir_Samples);
        polyline(measured, [&](float v) { return RoomEqMeasuredY(p, zoom, v); });
    }
    if (Shown(window, Room_Eq_Window_Samples)) {
        SelectObject(dc, Gdi_Pen_Dark_Green);
        polyline(window, [&](float v) { return RoomEqWindowY(p, v); });
    }
    DrawLegendBox(dc, p, 70);
    SelectObject(dc, Gdi_Font_Small);
    // The stroke moves down 3 pixels per location, from y 30 at location 0 to y 33 at location 1,
    // while the text stays put.
    if (Shown(reference, Room_Eq_Ir_Samples))
        DrawLegend(dc, p, reference + Room_Eq_Ir_Samples, "Reference IR", 30, 3 * location + 30);
    if (Shown(measured, Room_Eq_Ir_Samples))
        DrawLegend(dc, p, measured + Room_Eq_Ir_Samples, "Measured IR", 50, 3 * location + 50);
}

void PlotRoomEqImpulse(HDC dc) {
    {
        // The block ends before the curves are drawn, so the found objects are back when the curve
        // painter takes its own snapshot.
        const Saved_Objects saved(dc);
        const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Impulse_Height);
        DrawPaneFrame(dc, p, 18);
        DrawTitleBox(dc, p, "Impulse Response", 60);
        for (int i = 1; i <= 39; ++i) DrawVerticalDots(dc, p, RoomEqImpulseGridX(i));
        SelectObject(dc, Gdi_Pen_Dark_Red);
        Line(dc, 60, RoomEqGridRowY(p, 9), p.width - 20, RoomEqGridRowY(p, 9));
        SelectObject(dc, Gdi_Font_Label);
        DrawScaleLabels(dc, p, 30, 180, -20, RoomEqScaleLabelY);
        PutText(dc, 3, (p.height - 15) / 2, "DAC");
        // Loading a capture file also sets Mls_Rate_Index, so the time labels follow the file's
        // rate.
        const int fs = SamplingRateOfIndex(Mls_Rate_Index);
        char text[32];
        Axis_Label_Row timeRow;
        DrawAxisUnit(dc, timeRow, p.width - 30, p.height - 20, "ms");
        // Tries 44 sample positions; RoomEqTimeLabel sets both x and text, and a false return
        // skips the label.
        for (int j = -150, x = 0; j <= 2000; j += 50)
            if (RoomEqTimeLabel(j, fs, x, text, sizeof text)) DrawAxisLabel(dc, timeRow, x, p.height - 20, text);
    }
    DrawRoomEqImpulseCurves(dc);
}

void DrawRoomEqSplCurves(HDC dc) {
    const Saved_Objects saved(dc);
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Spl_Height);
    for (const Spl_Curve& c : Spl_Curves_Before_Threshold)
        if (const float* curve = ShownSplCurve(c)) DrawStoredCurve(dc, p, curve, c.yOf);
    // The threshold line depends on no show flag and has no legend row. Its pen is selected after
    // the loop because each stored curve brings its own.
    SelectObject(dc, Gdi_Pen_Black);
    DrawBinCurve(dc, p, [](int k) { return static_cast<float>(Room_Eq_Threshold_Line[k]); }, RoomEqLevelY);
    if (const float* curve = ShownSplCurve(Spl_Curve_After_Threshold)) DrawStoredCurve(dc, p, curve, RoomEqLevelY);

    DrawLegendBox(dc, p, 116);
    SelectObject(dc, Gdi_Font_Small);
    for (const Spl_Curve& c : Spl_Curves_Before_Threshold)
        if (const float* curve = ShownSplCurve(c))
            DrawLegend(dc, p, curve + Curve_Visible_Field, c.legend, c.legendY, c.legendY + 5);
    if (const float* curve = ShownSplCurve(Spl_Curve_After_Threshold))
        DrawLegend(dc, p, curve + Curve_Visible_Field, Spl_Curve_After_Threshold.legend,
                   Spl_Curve_After_Threshold.legendY, Spl_Curve_After_Threshold.legendY + 5);
}

void PlotRoomEqSplPhase(HDC dc) {
    {
        const Saved_Objects saved(dc);
        const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Spl_Height);
        DrawFrequencyPane(dc, p, "Measured SPL / Phase", 80, true);
        DrawScaleLabels(dc, p, 3, 125, -5, RoomEqScaleLabelY);
        PutText(dc, 3, p.height - 15, "dB");
        DrawScaleLabels(dc, p, 30, 180, -20, RoomEqScaleLabelY);
        PutText(dc, 30, p.height - 15, "deg");
    }
    DrawRoomEqSplCurves(dc);
}

void DrawExcessGroupDelayCurve(HDC dc) {
    const Saved_Objects saved(dc);
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Delay_Height);
    const float* delay = Buffer(Room_Eq_Group_Delay);
    // Tested once for curve and legend; the empty legend box is drawn even when there is no curve.
    const bool shown = Shown(delay, Curve_Visible_Field);
    if (shown) DrawStoredCurve(dc, p, delay, RoomEqDelayY);
    DrawLegendBox(dc, p, 35);
    SelectObject(dc, Gdi_Font_Small);
    if (shown) DrawLegend(dc, p, delay + Curve_Visible_Field, "Excess Gr Del", 20, 25);
}

void PlotExcessGroupDelay(HDC dc) {
    {
        const Saved_Objects saved(dc);
        const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Delay_Height);
        DrawFrequencyPane(dc, p, "Excess Group Delay", 60, false);
        // These labels rise from -20 to -20 + 18 × 20 = 340 ms, unlike the falling scales of the
        // other panes.
        DrawScaleLabels(dc, p, 20, -20, 20, RoomEqDelayLabelY);
        PutText(dc, 20, p.height - 15, "ms");
    }
    DrawExcessGroupDelayCurve(dc);
}

void DrawLocationMarks(HDC dc) {
    const Saved_Objects saved(dc);
    for (int l = 0; l < Room_Eq_Locations; ++l) {
        const bool measured = RoomEqLocationMeasured(Room_Eq_Buffers, l);
        // Red stands for a measured location and green for one still empty. No pen is selected, so
        // the outline uses the context's own.
        SelectObject(dc, Gdi_Led_Brushes[measured ? Measured_Brush : Empty_Brush]);
        const int top = RoomEqMarkTop(l);
        Rectangle(dc, 0, top, Mark_Size, top + Mark_Size);
    }
}
