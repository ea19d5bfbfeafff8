// measure/win32/mls_freq_pages.cpp — the frequency-domain pages: one plotter for all four, the
// readout in the window title and the click that copies a curve into the overlay store.
#include "measure/win32/mls_freq_pages.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_freq_pages_plot.h"
#include "measure/mls_spl.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "network/chart.h"
#include "network/win32/plot_window.h"
#include "platform/axis_label_paint.h"
#include "platform/decimal_text.h"
#include "player/wasapi_format.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr COLORREF Grid_Green = RGB(0, 128, 0);
constexpr COLORREF Shading_Grey = RGB(128, 128, 128);
constexpr COLORREF Marker_Blue = RGB(0, 64, 228);
constexpr int Bin_Markers = 50;
constexpr int Dial_Chars = 10;

// Indexed by page type, so the order of the titles has to follow the values of the Mls_Page_
// constants. DrawZeroLineAndTitle does no range check; it relies on PaintMlsSplPlot having turned
// away types outside 0..3.
const char* const Page_Titles[4] = {"Measured SPL / Phase", "Mike / Preamp Calibration",
                                    "Post Processing SPL / Phase", "Compare Plots"};

// Worked out anew at each paint and mouse message from the current window size, frequency range
// and the two dB texts. No cached copy has to be refreshed when one of them changes, but the
// result must pass MlsSplUsable before pixels are mapped to frequencies.
Mls_Spl_Geometry PageGeometry() {
    return MlsSplGeometry(Mls_Spl_Size[0], Mls_Spl_Size[1], Plot_Start_Freq_Index, Plot_Stop_Freq_Index,
                          ReadDecimalFloat(Chart_Top_Db_Text, Dial_Chars), ReadDecimalFloat(Chart_Db_Step_Text, Dial_Chars));
}

// The last bin to plot or read out, capped so that it can index an axis of Bin_Axis_Size entries
// even when 8 * Block_Frames reaches past its end.
int LastDrawnBin() {
    const int last = 8 * Block_Frames;
    return last < Bin_Axis_Size ? last : Bin_Axis_Size - 1;
}

// Null while the buffers do not exist. DrawCurve and CurvesReady test for it, so callers may pass
// the result on unchecked; `entry` itself is not range-checked.
float* MlsCurve(int entry) { return Mls_Curve_Buffers ? Mls_Curve_Buffers[entry] : nullptr; }
float* PostArray(int array) { return Post_Buffers ? Post_Buffers[array] : nullptr; }

void PutText(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(strlen(text))); }

// A curve's own pen from its header; a style outside 0..3 makes none.
HPEN HeaderPen(const float* record) {
    const int style = static_cast<int>(record[Curve_Style_Field]);
    if (style < 0 || style > 3) return nullptr;
    const int styles[4] = {PS_SOLID, PS_SOLID, PS_DOT, PS_DASH};
    // Only the low byte of each colour component counts, so 255 stays 255 while 256 wraps to 0.
    const COLORREF colour =
        RGB(static_cast<int>(record[Curve_Red_Field]) & 0xFF, static_cast<int>(record[Curve_Red_Field + 1]) & 0xFF,
            static_cast<int>(record[Curve_Red_Field + 2]) & 0xFF);
    return CreatePen(styles[style], static_cast<int>(record[Curve_Width_Field]), colour);
}

// A point with `move` set starts a new stroke; the others continue from the point before. If the
// first point lacked it, the curve would be joined to the DC's current position, which DrawCurve
// leaves at the end of the legend stroke.
void DrawPoints(HDC dc, const std::vector<Mls_Plot_Point>& points) {
    for (const Mls_Plot_Point& p : points) {
        if (p.move) MoveToEx(dc, p.x, p.y, nullptr);
        LineTo(dc, p.x, p.y);
    }
}

// Where a curve's legend goes. The strokes are drawn in the curve's own pen, which ties the text
// to the curve: one near the right edge and, for overlays, a second near the left.
struct Legend {
    const char* text;
    int textX, textY;
    int strokeY;
    int secondStrokeY;   // 0: none
};

// One curve: drawn while `shown` carries the show flag 1, in the pen of `pen`'s header.
void DrawCurve(HDC dc, const Mls_Spl_Geometry& g, const float* shown, const float* pen, const Mls_Curve_Values& values,
               const Legend& legend) {
    // The flag has to be exactly 1.0; with another value neither the curve nor its legend appears.
    // `shown` and `pen` are separate because a post-processing phase takes its visibility from one
    // array and its pen from the next.
    if (!shown || !pen || !values.values || shown[Curve_Visible_Field] != 1.0f) return;
    HPEN curvePen = HeaderPen(pen);
    // Without a pen of its own the curve is drawn with whatever pen the DC already holds, and the
    // clean-up below is skipped.
    HGDIOBJ oldPen = curvePen ? SelectObject(dc, curvePen) : nullptr;
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_Small);
    PutText(dc, legend.textX, legend.textY, legend.text);
    SelectObject(dc, oldFont);
    MoveToEx(dc, g.width - 50, legend.strokeY, nullptr);
    LineTo(dc, g.width - 25, legend.strokeY);
    if (legend.secondStrokeY) {
        MoveToEx(dc, 65, legend.secondStrokeY, nullptr);
        LineTo(dc, 100, legend.secondStrokeY);
    }
    std::vector<Mls_Plot_Point> points;
    MlsCurvePoints(g, Screen_Frequency_Grid, Bin_Frequency, LastDrawnBin(), values, points);
    DrawPoints(dc, points);
    if (curvePen) {
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a DC.
        SelectObject(dc, oldPen);
        DeleteObject(curvePen);
    }
}

Mls_Curve_Values Plain(Mls_Value_Rule rule, const float* values) { return {rule, values, nullptr, false}; }
// Post-processing arrays come in pairs, with `array` the first of the two. Level and phase are
// both computed from the whole pair; only the rule and the last flag differ.
Mls_Curve_Values PairOf(int array, bool phase) {
    return {phase ? Mls_Value_Rule::Phase : Mls_Value_Rule::Level, PostArray(array), PostArray(array + 1), phase};
}

void DrawMeasuredCurves(HDC dc, const Mls_Spl_Geometry& g) {
    const int right = g.width - 75;
    // The strokes sit 3 pixels apart, slot 0 at y 25 and slot 4 at y 37, while the text "SPL"
    // lands on the same spot for each slot.
    for (int i = 0; i < Mls_Ring_Slots; ++i)
        DrawCurve(dc, g, MlsCurve(i), MlsCurve(i), Plain(Mls_Value_Rule::Level, MlsCurve(i)), {"SPL", right, 25, 3 * i + 25, 0});
    if (Show_Measured_Phase != 1) return;
    for (int i = Mls_Ring_Phase_First; i < Mls_Ring_Phase_First + Mls_Ring_Slots; ++i)
        DrawCurve(dc, g, MlsCurve(i), MlsCurve(i), Plain(Mls_Value_Rule::Phase, MlsCurve(i)), {"PH", right, 45, 3 * i + 15, 0});
}

void DrawCalibrationCurves(HDC dc, const Mls_Spl_Geometry& g) {
    const int right = g.width - 75;
    // Draws a level curve and the phase stored directly after it. Unlike on the other pages, this
    // phase does not depend on Show_Measured_Phase.
    const auto pair = [&](int level, Mls_Value_Rule levelRule) {
        DrawCurve(dc, g, MlsCurve(level), MlsCurve(level), Plain(levelRule, MlsCurve(level)), {"SPL", right, 25, 25, 0});
        DrawCurve(dc, g, MlsCurve(level + 1), MlsCurve(level + 1), Plain(Mls_Value_Rule::Phase, MlsCurve(level + 1)),
                  {"PH", right, 45, 45, 0});
    };
    pair(Mike_Cal_Spl_Curve, Mls_Value_Rule::Level);
    pair(Preamp_Cal_Spl_Curve, Mls_Value_Rule::Level);
    if (Show_Template == 1) pair(Template_Spl_Curve, Mls_Value_Rule::Template);
}

void DrawPostCurves(HDC dc, const Mls_Spl_Geometry& g) {
    const int right = g.width - 75;
    for (int b = 0; b < Post_Master_Buffers; b += 2)
        DrawCurve(dc, g, PostArray(b), PostArray(b), PairOf(b, false), {"SPL", right, 25, 3 * b + 25, 0});
    // The phase follows the show flag of the pair's first array, so hiding the level hides the
    // phase too. The pen comes from the second array, which lets the two look different.
    if (Show_Measured_Phase == 1)
        for (int b = 0; b < Post_Master_Buffers; b += 2)
            DrawCurve(dc, g, PostArray(b), PostArray(b + 1), PairOf(b, true), {"PH", right, 75, 3 * b + 75, 0});
    // Array 12 supplies just the show flag here; the pen and the plotted values are those of array
    // 13. Show_Measured_Phase has no influence on this curve.
    DrawCurve(dc, g, PostArray(12), PostArray(13), Plain(Mls_Value_Rule::Difference, PostArray(13)),
              {"PH-DIF", g.width - 90, 111, 111, 0});
}

void DrawOverlayCurves(HDC dc, const Mls_Spl_Geometry& g) {
    const int right = g.width - 75;
    const int last = Overlay_First_Curve + Overlay_Capacity;
    const auto tagged = [](const float* curve, float tag) { return curve && curve[Mls_Curve_Tag_Field] == tag; };
    // Levels lie at even offsets from Overlay_First_Curve and phases at the odd ones after them.
    // The tag must match as well as the show flag, so an entry holding another kind of curve is
    // not drawn under the wrong rule. The legend heights use the absolute index: each pair moves
    // the left stroke down 24 pixels, with the phase stroke 12 below its level. Moving
    // Overlay_First_Curve would shift them all.
    for (int i = Overlay_First_Curve; i < last; i += 2)
        if (tagged(MlsCurve(i), Overlay_Level_Tag))
            DrawCurve(dc, g, MlsCurve(i), MlsCurve(i), Plain(Mls_Value_Rule::Level, MlsCurve(i)),
                      {"SPL", right, 25, 3 * i - 65, 12 * i - 330});
    if (Show_Measured_Phase != 1) return;
    for (int i = Overlay_First_Curve; i < last; i += 2)
        if (tagged(MlsCurve(i + 1), Overlay_Phase_Tag))
            DrawCurve(dc, g, MlsCurve(i + 1), MlsCurve(i + 1), Plain(Mls_Value_Rule::Phase, MlsCurve(i + 1)),
                      {"PH", right, 85, 3 * i - 2, 12 * i - 318});
}

// ---------------------------------------------------------------- the plot's furniture

void DrawFrameAndGrid(HDC dc, const Mls_Spl_Geometry& g) {
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Blue_2);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The white fill also wipes the previous curves, since the page's background erase is
    // suppressed in PageProc. That is why the frame has to be drawn before everything else.
    Rectangle(dc, 59, 18, g.width - 19, g.height - 20);
    SetBkMode(dc, TRANSPARENT);
    // The 17 inner lines divide the height into 18 steps. With a dy of 25 they run from y 45 to y
    // 445; steps 0 and 18 get no dots because the frame is there.
    for (int i = 1; i <= 17; ++i)
        for (int x = 60, y = i * g.dy + 20; x < g.width - 20; x += 2) SetPixelV(dc, x, y, Grid_Green);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawFrequencyAxis(HDC dc, const Mls_Spl_Geometry& g) {
    // The extra 1 Hz lets the grid line at the stop frequency itself be drawn. The label loop
    // below leaves that frequency out, as "Hz" takes the right end of the row.
    for (float f = g.start; f < g.stop + 1.0f; f = NextGridFrequency(f))
        for (int y = 19, x = MlsFrequencyX(g, f); y < g.height - 22; y += 2) SetPixelV(dc, x, y, Grid_Green);
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_Small);
    char text[16];
    Axis_Label_Row frequencyRow;
    DrawAxisUnit(dc, frequencyRow, g.width - 20, g.height - 15, "Hz");
    for (float f = g.start; f < g.stop; f = NextGridFrequency(f)) {
        MlsFrequencyLabel(f, text, sizeof text);
        // An empty text marks a grid line that carries no label.
        if (text[0]) DrawAxisLabel(dc, frequencyRow, MlsFrequencyX(g, f) - 1, g.height - 15, text);
    }
    SelectObject(dc, oldFont);
}

void DrawZeroLineAndTitle(HDC dc, const Mls_Spl_Geometry& g, int type) {
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Dark_Red);
    // Step 9 of 18 is the middle of the plot; with a dy of 25 the line lies at y 245.
    MoveToEx(dc, 60, 9 * g.dy + 20, nullptr);
    LineTo(dc, g.width - 20, 9 * g.dy + 20);
    SelectObject(dc, Gdi_Pen_Blue_2);
    HGDIOBJ oldBrush = SelectObject(dc, Gdi_Brush_Yellow);
    const int centre = g.width / 2;
    RoundRect(dc, centre - 120, 1, centre + 135, 21, 15, 15);
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_System);
    PutText(dc, centre - 80, 2, Page_Titles[type]);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawScales(HDC dc, const Mls_Spl_Geometry& g) {
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_Small);
    char text[32];
    // There are 19 labels for 18 steps, both ends included. Each text starts 10 pixels above its
    // grid line at i * dy + 20, so that it sits beside the line rather than under it.
    for (int i = 0; i <= 18; ++i) {
        MlsDbLabel(g, i, text, sizeof text);
        PutText(dc, 3, i * g.dy + 10, text);
        MlsDegreeLabel(i, text, sizeof text);
        PutText(dc, 30, i * g.dy + 10, text);
    }
    PutText(dc, 3, g.height - 15, "dB");
    PutText(dc, 30, g.height - 15, "deg");
    SelectObject(dc, oldFont);
}

// Dots every fourth pixel both ways cover the columns from the left edge up to the limit computed
// from the sampling rate and the window width. It reads Screen_Frequency_Grid, so the grid must be
// built first.
void DrawResolutionShading(HDC dc, const Mls_Spl_Geometry& g) {
    const int rate = SamplingRateOfIndex(Mls_Rate_Index);
    const int columns =
        MlsShadingColumns(Screen_Frequency_Grid, rate, ReadDecimal(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text - 1));
    for (int j = 0; j < columns; j += 4)
        for (int y = 19, x = MlsColumnX(g, j); y < g.height - 22; y += 4) SetPixelV(dc, x, y, Shading_Grey);
}

void DrawBassResolutionAndMarkers(HDC dc, const Mls_Spl_Geometry& g) {
    // Opaque text blanks the grid dots behind it and stays readable. The mode is not reset, so the
    // curves drawn next also get their legend text, and the gaps of dotted or dashed pens, filled
    // with the background colour.
    SetBkMode(dc, OPAQUE);
    char text[64];
    snprintf(text, sizeof text, "Bass Resolution = %.2f Hz", static_cast<double>(Bin_Frequency[1]));
    PutText(dc, 65, 25, text);
    for (int k = 0; k < Bin_Markers; ++k) {
        if (!MlsBinMarkerShown(Screen_Frequency_Grid, Bin_Frequency[k])) continue;
        // The tiny addend matters only close to zero, where it turns a frequency of 0 into a
        // positive one. At 10 Hz it is lost in float rounding.
        const int x = MlsFrequencyX(g, Bin_Frequency[k] + 1e-7f);
        for (int y = 20; y < g.height - 20; y += 4) SetPixelV(dc, x, y, Marker_Blue);
    }
}

// ---------------------------------------------------------------- mouse

void SetSplTitle(const char* text) {
    if (Mls_Spl_Window) SetWindowTextA(Mls_Spl_Window, text);
}

void ShowIdleTitle() {
    char title[Path_Text + 64];
    MlsIdleTitle(Pref_Data ? Pref_Data->Mike_Cal_File : "", title, sizeof title);
    SetSplTitle(title);
}

// What the readout and the pick look at on page `type`: the picked level and phase, or
// candidate c's level.
struct Page_Curves {
    Mls_Curve_Values level, phase;
};
// The meaning of `pick` depends on the page: a ring slot on the measured page, an offset of 0 or 2
// from Mike_Cal_Spl_Curve on the calibration page, and the first array of a pair on the
// post-processing page.
Page_Curves PickedCurves(int type, int pick) {
    switch (type) {
    case Mls_Page_Measured:
        return {Plain(Mls_Value_Rule::Level, MlsCurve(pick)), Plain(Mls_Value_Rule::Phase, MlsCurve(pick + Mls_Ring_Phase_First))};
    case Mls_Page_Calibration:
        return {Plain(Mls_Value_Rule::Level, MlsCurve(Mike_Cal_Spl_Curve + pick)),
                Plain(Mls_Value_Rule::Phase, MlsCurve(Mike_Cal_Spl_Curve + 1 + pick))};
    default: return {PairOf(pick, false), PairOf(pick, true)};
    }
}

// Candidates of a click in their order, and the pick index each stands for.
int Candidates(int type, Mls_Curve_Values* candidates, int* picks) {
    int count = 0;
    const auto add = [&](int pick) {
        candidates[count] = PickedCurves(type, pick).level;
        picks[count++] = pick;
    };
    if (type == Mls_Page_Measured)
        for (int i = 0; i < Mls_Ring_Slots; ++i) add(i);
    else if (type == Mls_Page_Calibration)
        for (int i : {0, 2}) add(i);
    else
        for (int b = 0; b < Post_Master_Buffers; b += 2) add(b);
    return count;
}

bool CurvesReady(const Page_Curves& c) { return c.level.values && c.phase.values; }

void OnMouseMove(int type, LPARAM lparam) {
    const Mls_Spl_Geometry g = PageGeometry();
    if (!MlsSplUsable(g)) return;
    // The coordinates are signed. Without the cast to short, a position of -5 would arrive as
    // 65531 and look like a point far to the right.
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    // A reference, so that a negative pick is stored back as 0 and the readout has a curve to
    // follow.
    int& pick = Mls_Page_Pick[type];
    if (pick < 0) pick = 0;
    const int column = MlsColumnOfX(g, x);
    const Page_Curves curves = PickedCurves(type, pick);
    if (column < 0 || !(y > 19 && y < g.height - 20) || !CurvesReady(curves)) {
        ShowIdleTitle();
        return;
    }
    const int k = MlsReadoutBin(Screen_Frequency_Grid, Bin_Frequency, LastDrawnBin(), column);
    char title[160];
    // Stored levels are 90 dB below what the title shows: a value of -10 reads as 80. The phase is
    // shown as it is.
    MlsReadoutTitle(MlsCurveValue(curves.level, k) + 90.0f, MlsCurveValue(curves.phase, k), Bin_Frequency[k], title,
                    sizeof title);
    SetSplTitle(title);
}

// Paints the copied level straight onto the page in magenta, as immediate feedback that lasts
// until the next repaint. It must run after the copy has raised Mls_Overlay_Count by 2: at a count
// of 2 the new level is at Overlay_First_Curve itself.
void DrawNewCopy(HWND page, const Mls_Spl_Geometry& g) {
    HDC dc = GetDC(page);
    if (!dc) return;
    std::vector<Mls_Plot_Point> points;
    MlsCurvePoints(g, Screen_Frequency_Grid, Bin_Frequency, LastDrawnBin(),
                   Plain(Mls_Value_Rule::Level, MlsCurve(Overlay_First_Curve + Mls_Overlay_Count - 2)), points);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Magenta_2);
    DrawPoints(dc, points);
    SelectObject(dc, oldPen);
    ReleaseDC(page, dc);
}

void OnLeftButtonDown(HWND page, int type, LPARAM lparam) {
    const Mls_Spl_Geometry g = PageGeometry();
    if (!MlsSplUsable(g) || !Mls_Curve_Buffers || !Post_Buffers) return;
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    const int column = MlsColumnOfX(g, x);
    if (!MlsPickAllowed(g, column, y, Mls_Overlay_Count)) {
        ShowIdleTitle();
        return;
    }
    const int k = MlsReadoutBin(Screen_Frequency_Grid, Bin_Frequency, LastDrawnBin(), column);
    Mls_Curve_Values candidates[Mls_Ring_Slots];
    int picks[Mls_Ring_Slots];
    // Candidates fills both arrays while the arguments are being evaluated, so they are ready when
    // MlsPickCandidate starts. The result indexes `picks`, and is not itself a curve number.
    const int hit = MlsPickCandidate(g, y, k, candidates, Candidates(type, candidates, picks));
    // A click that hits no curve leaves the pick, the overlays and the title untouched.
    if (hit < 0) return;
    const int pick = picks[hit];
    Mls_Page_Pick[type] = pick;
    if (type == Mls_Page_Post) {
        CopyPostPairToOverlay(Mls_Curve_Buffers, Mls_Overlay_Count, PostArray(pick), PostArray(pick + 1));
    } else {
        // Turns the pick into curve numbers: a measured phase lies Mls_Ring_Phase_First entries
        // after its level, a calibration phase directly after it.
        const int level = type == Mls_Page_Measured ? pick : Mike_Cal_Spl_Curve + pick;
        const int phase = type == Mls_Page_Measured ? pick + Mls_Ring_Phase_First : level + 1;
        CopyCurvesToOverlay(Mls_Curve_Buffers, Mls_Overlay_Count, MlsCurve(level), MlsCurve(phase));
    }
    DrawNewCopy(page, g);
    char title[160];
    MlsCopiedTitle(pick, Mls_Overlay_Count, title, sizeof title);
    SetSplTitle(title);
}

void InvalidateSplWindow() {
    if (Mls_Spl_Window) InvalidateRect(Mls_Spl_Window, nullptr, TRUE);
}

void OnPaint(HWND page, int type) {
    // BeginPaint clips to the update region, so the whole page is invalidated first; otherwise a
    // partly uncovered page would be redrawn only in part. It has to come before BeginPaint, which
    // validates the region again.
    InvalidateRect(page, nullptr, TRUE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    if (dc) PaintMlsSplPlot(dc, type);
    EndPaint(page, &paint);
}

void OnOverlayInit(HWND page) {
    const HWND clear = CreateWindowExA(0, "BUTTON", "Clear", WS_CHILD | WS_VISIBLE, 60, 1, 40, 16, page,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_OVERLAY_CLEAR)),
                                       App_Instance, nullptr);
    // A button made in code starts with the system font, so it is given the one the dialog uses.
    SendMessageA(clear, WM_SETFONT, SendMessageA(page, WM_GETFONT, 0, 0), FALSE);
}

// Hides the copies through their show flags and leaves their data in place. With the count at 0
// the next copy starts again at the first overlay entry.
void ClearOverlays() {
    for (int i = Overlay_First_Curve; i < Overlay_First_Curve + Overlay_Capacity; ++i)
        if (float* curve = MlsCurve(i)) curve[Curve_Visible_Field] = 0.0f;
    Mls_Overlay_Count = 0;
    InvalidateSplWindow();
}

// What all four pages share; pages 0..2 also take the mouse.
INT_PTR PageProc(int type, HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        if (type == Mls_Page_Overlay) OnOverlayInit(page);
        return TRUE;
    case WM_PAINT: OnPaint(page, type); return TRUE;
    case WM_ERASEBKGND:
        // A dialog procedure hands back a message result through DWLP_MSGRESULT, and TRUE tells
        // Windows to use it. The 1 claims the background as erased, which avoids a flash before
        // the plot is painted.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, 1);
        return TRUE;
    case WM_COMMAND:
        if (type == Mls_Page_Overlay && LOWORD(wparam) == IDC_OVERLAY_CLEAR) ClearOverlays();
        return TRUE;
    }
    if (type == Mls_Page_Overlay) return FALSE;
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(type, lparam); return TRUE;
    case WM_LBUTTONDOWN: OnLeftButtonDown(page, type, lparam); return TRUE;
    // The repaint on release replaces the magenta feedback of the click.
    case WM_LBUTTONUP: InvalidateSplWindow(); return TRUE;
    }
    return FALSE;
}

}  // namespace

// The frame, title and scales are drawn even when the geometry is unusable, so the page is not
// left blank. The frequency grid is built before the shading, markers and curves that read it; the
// mouse handlers later use that same grid from the last paint.
void PaintMlsSplPlot(HDC dc, int type) {
    if (type < 0 || type > 3) return;
    const Mls_Spl_Geometry g = PageGeometry();
    DrawFrameAndGrid(dc, g);
    if (MlsSplUsable(g)) {
        BuildMlsScreenGrid(g, Screen_Frequency_Grid);
        DrawFrequencyAxis(dc, g);
    }
    DrawZeroLineAndTitle(dc, g, type);
    DrawScales(dc, g);
    if (!MlsSplUsable(g)) return;
    // On the measured page the shading is optional; the other pages have it regardless of
    // Show_Window_Shape.
    if (type != Mls_Page_Measured || Show_Window_Shape == 1) DrawResolutionShading(dc, g);
    DrawBassResolutionAndMarkers(dc, g);
    DrawMlsSplCurves(dc, type);
}

// Draws the curves alone and works out the geometry itself. It does not build
// Screen_Frequency_Grid, so PaintMlsSplPlot must have done that for the current size and range.
void DrawMlsSplCurves(HDC dc, int type) {
    const Mls_Spl_Geometry g = PageGeometry();
    if (!MlsSplUsable(g)) return;
    switch (type) {
    case Mls_Page_Measured: DrawMeasuredCurves(dc, g); break;
    case Mls_Page_Calibration: DrawCalibrationCurves(dc, g); break;
    case Mls_Page_Post: DrawPostCurves(dc, g); break;
    case Mls_Page_Overlay: DrawOverlayCurves(dc, g); break;
    }
}

// Windows passes no page type to a dialog procedure, so each page has its own thin entry that adds
// the type and leaves the rest to PageProc.
INT_PTR CALLBACK MlsSplPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return PageProc(Mls_Page_Measured, page, message, wparam, lparam);
}
INT_PTR CALLBACK MlsCalPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return PageProc(Mls_Page_Calibration, page, message, wparam, lparam);
}
INT_PTR CALLBACK MlsPostPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return PageProc(Mls_Page_Post, page, message, wparam, lparam);
}
INT_PTR CALLBACK MlsOverlayPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    return PageProc(Mls_Page_Overlay, page, message, wparam, lparam);
}
