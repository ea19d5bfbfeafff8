// measure/win32/mls_windows.cpp — the MLS control dialog, the frequency-domain window and the
// impulse-response window. Pages live in tab controls and are made anew on every tab change;
// their settings live in globals, so nothing is lost with a page.
#include "measure/win32/mls_windows.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/impulse_plot.h"
#include "measure/impulse_windows.h"
#include "measure/measure.h"
#include "platform/axis_label_paint.h"
#include "platform/dimensions.h"
#include "player/wasapi_format.h"
#include "shell/client_area.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

// Runs three windows that share their state through globals. In the two tabbed windows a
// TCN_SELCHANGE destroys the current page and creates the next from the page tables; the control
// dialog steers the frequency-domain window through SelectMlsSplPage, which sends that window the
// same notification. In the impulse window, scrolling, clicks and arrow keys change
// Impulse_View_Offset or Impulse_Marker_Bin, RefreshImpulseDisplay copies the visible stretch into
// display curves 20 to 22, and WM_PAINT draws from those copies. WM_SIZE has to record the sizes
// before a plot can be laid out.
HWND Mls_Control_Tab;
HWND Mls_Control_Page;
HWND Mls_Spl_Tab;
HWND Mls_Spl_Page;
int Mls_Spl_Page_Index;
int Mls_Imp_Size[2];
int Mls_Spl_Size[2];

namespace {

constexpr const char* Impulse_Class = "MLS_IMP_Child";
constexpr const char* Spl_Class = "MLS_SPL_Child";
constexpr const char* Creation_Title = "Setting Internal Fields....";
// Entries of Mls_Curve_Buffers that hold the impulse view. Each has Impulse_View_Samples values,
// followed by the words that say whether and how it is drawn.
constexpr int Ref_Curve = 20;
constexpr int In_Curve = 21;
constexpr int Window_Curve = 22;
// Curves 20 and 21 keep their show word two places earlier, at Impulse_View_Samples itself.
constexpr int Window_Curve_Show = Impulse_View_Samples + 2;   // the page's show word of curve 22

const char* const Control_Tab_Names[2] = {"MLS", "Processing"};
const char* const Spl_Tab_Names[4] = {"SPL + Phase", "Mike + Preamp", "Post Processing", "Overlaped Curves"};

int MeasurementRate() { return SamplingRateOfIndex(Mls_Rate_Index); }

void EnsureTabClass() {
    // The tab class must be registered before CreateWindowExA can find WC_TABCONTROLA.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
}

// The tabs take the small plot face, at the smallest height that still reads: at the plots'
// 6 pixels a tab's name is a row of dots.
HFONT TabFont() {
    // Made once and shared by the tab controls. A control does not own the font it is given, so
    // this one must outlive them and is kept for the whole run.
    static const HFONT font = CreateFontA(8, 0, 0, 0, 100, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | FIXED_PITCH, "Helv");
    return font;
}

HWND CreateTabControl(HWND parent, int x, int y, int width, int height, const char* const* names, int count) {
    EnsureTabClass();
    HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, x, y,
                               width, height, parent, nullptr, App_Instance, nullptr);
    if (!tab) return nullptr;
    SendMessageA(tab, WM_SETFONT, reinterpret_cast<WPARAM>(TabFont()), FALSE);
    for (int i = 0; i < count; ++i) {
        TCITEMA item{};
        // The tab's position i is also the index into the page table, so names and table entries
        // must stay in the same order. The cast only satisfies the structure's type; inserting an
        // item reads the text.
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(names[i]);
        SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    return tab;
}

// The tab is the page's parent, so destroying the tab destroys the page too. The result is null
// without a procedure or a tab, and callers treat that as having no page.
HWND CreatePage(const Mls_Page_Entry& entry, HWND tab) {
    if (!entry.procedure || !tab) return nullptr;
    return CreateDialogParamA(App_Instance, entry.templateName, tab, entry.procedure, 0);
}

// Clears the caller's handle as well, so PlaceSplPage does not move a window that is gone if no
// new page follows.
void DestroyPage(HWND& page) {
    if (page) DestroyWindow(page);
    page = nullptr;
}

// A missing array or a marker outside it reads as 0, which lets the title be built before any
// measurement exists.
float ImpulseAt(const float* array, int index) {
    return array && index >= 0 && index < Impulse_Floats ? array[index] : 0.0f;
}

void SetImpulseTitle(HWND window, bool compact) {
    char title[192];
    ImpulseWindowTitle(ImpulseAt(Ref_Impulse, Impulse_Marker_Bin), ImpulseAt(Meas_Impulse, Impulse_Marker_Bin),
                       Impulse_Marker_Bin, Impulse_View_Offset, compact, title, sizeof title);
    SetWindowTextA(window, title);
}

// ---------------------------------------------------------------- control dialog

void OpenMissingChildren() {
    // Tests each window first, because the open functions overwrite the stored handle.
    if (!Mls_Spl_Window) OpenMlsSplWindow();
    if (!Mls_Impulse_Window) OpenMlsImpWindow();
}

void OnControlInit(HWND dialog) {
    Mls_Control_Tab = CreateTabControl(dialog, 1, 1, 290, 741, Control_Tab_Names, 2);
    Mls_Control_Page = CreatePage(Mls_Control_Pages[0], Mls_Control_Tab);
    OpenMissingChildren();
}

void OnControlTabChange(HWND tab) {
    // The old page goes first, so two pages never share the tab. If no tab is selected (-1),
    // neither branch runs and the dialog stays without a page.
    DestroyPage(Mls_Control_Page);
    const int selected = static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    if (selected == 0) {
        Mls_Control_Page = CreatePage(Mls_Control_Pages[0], Mls_Control_Tab);
        SelectMlsSplPage(0);
    } else if (selected == 1) {
        Mls_Control_Page = CreatePage(Mls_Control_Pages[1], Mls_Control_Tab);
        // Must come before the selection: SelectMlsSplPage returns at once when the
        // frequency-domain window is closed.
        OpenMissingChildren();
        SelectMlsSplPage(2);
    }
}

// The slot keeps the outer top-left corner; a corner beyond the client area comes back at 0.
void OnControlMove(LPARAM lparam) {
    Placement& slot = Window_Placements[Mls_Control_Slot];
    // WM_MOVE reports the client corner, so border and caption are taken off to get the outer one.
    // LOWORD is unsigned: an x of -5 arrives as 65531, lies beyond the client width and becomes 0.
    slot.x = LOWORD(lparam) - GetSystemMetrics(SM_CXEDGE) - 1;
    slot.y = HIWORD(lparam) - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYEDGE) - 1;
    if (slot.x > Client_Width) slot.x = 0;
    if (slot.y > Client_Height) slot.y = 0;
}

void OnControlDestroy() {
    // Windows destroys the tab and its page along with the dialog, so only the handles are cleared
    // here.
    Mls_Control_Dialog = nullptr;
    Mls_Control_Tab = nullptr;
    Mls_Control_Page = nullptr;
    // A measurement replaced the record's curve with an SPL curve.
    if (Mls_Run_Done == 1 && Current_Driver_Data) Current_Driver_Data->dr.Curve_Kind = 0;
}

// ---------------------------------------------------------------- frequency-domain window

void SetSplTitle(HWND window) {
    char title[Path_Text + 64];
    const char* calibration = Pref_Data ? Pref_Data->Mike_Cal_File : "";
    // The precision stops the copy after Path_Text - 1 characters of the calibration name; the
    // extra 64 bytes of the buffer hold the fixed text.
    std::snprintf(title, sizeof title, "%s  %.*s", "MLS Frequency Domain", Path_Text - 1, calibration);
    SetWindowTextA(window, title);
}

void PlaceSplPage() {
    if (!Mls_Spl_Page) return;
    // The size comes from the stored placement, not from the client area, so the placement must be
    // up to date before this runs. Offset 27 leaves the tab strip visible above the page.
    const Placement& slot = Window_Placements[Mls_Spl_Slot];
    MoveWindow(Mls_Spl_Page, 3, 27, slot.width - 3 * GetSystemMetrics(SM_CXFRAME),
               slot.height - 3 * GetSystemMetrics(SM_CYFRAME) - 2 * GetSystemMetrics(SM_CYCAPTION), TRUE);
    ShowWindow(Mls_Spl_Page, SW_SHOW);
}

void OnSplCreate(HWND window) {
    // WM_CREATE arrives before OpenMlsSplWindow has stored its handle, so this works from the
    // parameter. OnSplSize later fits the tab and page to the window.
    RECT client{};
    GetClientRect(window, &client);
    Mls_Spl_Tab = CreateTabControl(window, 0, 0, client.right, client.bottom, Spl_Tab_Names, 4);
    Mls_Spl_Page_Index = 0;
    Mls_Spl_Page = CreatePage(Mls_Spl_Pages[0], Mls_Spl_Tab);
}

void OnSplTabChange(const NMHDR* header, WPARAM wparam) {
    // A real tab is asked for its selection; for a notification from SelectMlsSplPage the index is
    // in wParam. The second test matters when there is no tab: that sender's null handle would
    // otherwise equal the null tab.
    const int index = header->hwndFrom == Mls_Spl_Tab && Mls_Spl_Tab
                          ? static_cast<int>(SendMessageA(Mls_Spl_Tab, TCM_GETCURSEL, 0, 0))
                          : LOWORD(wparam);
    // Set before the new page is created, so code that runs during its creation already sees the
    // new index.
    Mls_Spl_Page_Index = index;
    DestroyPage(Mls_Spl_Page);
    if (index >= 0 && index < 4) Mls_Spl_Page = CreatePage(Mls_Spl_Pages[index], Mls_Spl_Tab);
    PlaceSplPage();
}

void OnSplSize(HWND window, LPARAM lparam) {
    const int cw = LOWORD(lparam), ch = HIWORD(lparam);
    // Room for the plot inside the tab: a client area of 600 by 400 gives 595 by 367. Plot size
    // and placement are both stored before the tab and page are moved, since moving them causes
    // repaints that use the new values.
    Mls_Spl_Size[0] = cw - 5;
    Mls_Spl_Size[1] = ch - 33;
    KeepPlacementOnSize(window, Mls_Spl_Slot, Minimised_Size::Stored);
    SetSplTitle(window);
    if (Mls_Spl_Tab) {
        const Placement& slot = Window_Placements[Mls_Spl_Slot];
        MoveWindow(Mls_Spl_Tab, 0, 0, slot.width - 2 * GetSystemMetrics(SM_CXFRAME),
                   slot.height - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYFRAME), TRUE);
        ShowWindow(Mls_Spl_Tab, SW_SHOW);
    }
    PlaceSplPage();
}

void OnSplDestroy() {
    // A parent receives WM_DESTROY before its children are destroyed, so the tab still exists at
    // this point.
    if (Mls_Spl_Tab) DestroyWindow(Mls_Spl_Tab);   // the page goes with it
    Mls_Spl_Tab = nullptr;
    Mls_Spl_Page = nullptr;
    Mls_Spl_Window = nullptr;
}

// ---------------------------------------------------------------- impulse-response window

float* DisplayCurve(int entry) { return Mls_Curve_Buffers ? Mls_Curve_Buffers[entry] : nullptr; }

void DrawVerticalLine(HDC dc, int x, int top, int bottom) {
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
}

void PutText(HDC dc, int x, int y, const char* text) { TextOutA(dc, x, y, text, static_cast<int>(strlen(text))); }

void DrawFrameAndGrid(HDC dc, const Impulse_Plot_Geometry& g) {
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Blue_2);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 59, 18, g.width - 18, g.height - 20);
    const COLORREF green = RGB(0, 128, 0);
    // Setting every second pixel gives dotted lines. The 17 rows and 39 columns are the inner
    // lines only; the frame supplies the outer ones.
    for (int i = 1; i <= 17; ++i)
        for (int x = 60, y = ImpulseGridRowY(g, i); x < g.width - 20; x += 2) SetPixelV(dc, x, y, green);
    for (int i = 1; i <= 39; ++i)
        for (int y = 19, x = ImpulseGridColumnX(g, i); y < g.height - 22; y += 2) SetPixelV(dc, x, y, green);
    SelectObject(dc, Gdi_Pen_Dark_Red);
    MoveToEx(dc, 60, ImpulseZeroLineY(g), nullptr);
    LineTo(dc, g.width - 20, ImpulseZeroLineY(g));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawTitleAndLabels(HDC dc, const Impulse_Plot_Geometry& g) {
    // Stays in force for the curves drawn later, so legends and the gaps in dotted or dashed pens
    // let the grid show through. DrawAcousticDistance sets OPAQUE again at the end.
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Blue_2);
    HGDIOBJ oldBrush = SelectObject(dc, Gdi_Brush_Yellow);
    RoundRect(dc, g.width / 2 - 120, 1, g.width / 2 + 135, 21, 15, 15);
    PutText(dc, g.width / 2 - 80, 2, "Impulse Response vs. Time");
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);

    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_Small);
    char text[32];
    // Nineteen labels for 17 inner rows, because the top and bottom edges are labelled too; the 41
    // time labels match the 39 columns in the same way.
    for (int i = 0; i <= 18; ++i) {
        ImpulseLevelLabelText(i, text, sizeof text);
        PutText(dc, 30, i * g.dy + 10, text);
    }
    PutText(dc, 3, (g.height - 15) / 2, "DAC");
    // One row object is handed from label to label, so it must live outside the loop.
    Axis_Label_Row timeRow;
    for (int k = 0; k <= 40; ++k) {
        ImpulseTimeLabelText(k, Impulse_View_Offset, MeasurementRate(), text, sizeof text);
        DrawAxisLabel(dc, timeRow, ImpulseTimeLabelX(g, k), g.height - 15, text);
    }
    PutText(dc, g.width - 16, g.height - 28, "ms");
    SelectObject(dc, oldFont);
}

// A pen from a curve header; a style outside 0..3 gives none.
HPEN CurvePen(const float* header) {
    // The header starts at the show word: 1 to 3 are the colour, 4 the width and 5 the style.
    // Styles 0 and 1 are both solid. The range test protects the table lookup, and the caller must
    // delete the pen.
    const int style = static_cast<int>(header[5]);
    if (style < 0 || style > 3) return nullptr;
    const int styles[4] = {PS_SOLID, PS_SOLID, PS_DOT, PS_DASH};
    const COLORREF colour = RGB(static_cast<int>(header[1]) & 0xFF, static_cast<int>(header[2]) & 0xFF,
                                static_cast<int>(header[3]) & 0xFF);
    return CreatePen(styles[style], static_cast<int>(header[4]), colour);
}

void DrawPolyline(HDC dc, const Impulse_Plot_Geometry& g, const float* values, int baseRow, float gain) {
    MoveToEx(dc, ImpulseCurveX(g, 0), ImpulseCurveY(g, baseRow, gain, values[0]), nullptr);
    for (int j = 1; j < Impulse_View_Samples; ++j)
        LineTo(dc, ImpulseCurveX(g, j), ImpulseCurveY(g, baseRow, gain, values[j]));
}

void DrawResponseCurve(HDC dc, const Impulse_Plot_Geometry& g, int entry, const char* legend, int legendY,
                       int baseRow, float gain) {
    const float* curve = DisplayCurve(entry);
    // Only an exact 1.0 in the show word draws the curve.
    if (!curve || curve[Impulse_View_Samples] != 1.0f) return;
    HPEN pen = CurvePen(curve + Impulse_View_Samples);
    // Without a pen of its own the curve is drawn in the one already selected, which is black when
    // called from DrawImpulseCurves.
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    PutText(dc, g.width - 75, legendY, legend);
    MoveToEx(dc, g.width - 50, legendY, nullptr);
    LineTo(dc, g.width - 25, legendY);
    DrawPolyline(dc, g, curve, baseRow, gain);
    if (pen) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void DrawImpulseCurves(HDC dc, const Impulse_Plot_Geometry& g) {
    const int markerX = ImpulseMarkerX(g, Impulse_Marker_Bin, Impulse_View_Offset);
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Black);
    // A negative position means there is no marker to draw in this view. R2_NOT inverts what lies
    // beneath, so the line shows on any colour; copy mode must return before the curves or they
    // would be inverted too.
    if (markerX >= 0) {
        SetROP2(dc, R2_NOT);
        DrawVerticalLine(dc, markerX, 19, g.height - 20);
        SetROP2(dc, R2_COPYPEN);
    }
    DrawResponseCurve(dc, g, Ref_Curve, "Ref", 30, 4, 1.0f);
    // The zoom is a power of two: a usable zoom of 3 draws the curve 8 times as high. The
    // reference above keeps gain 1.
    DrawResponseCurve(dc, g, In_Curve, "In", 50, 9, static_cast<float>(1 << UsableImpulseZoom(Impulse_Zoom)));
    const float* window = DisplayCurve(Window_Curve);
    if (Show_Window_Shape == 1 && window && window[Window_Curve_Show] == 1.0f) {
        SelectObject(dc, Gdi_Pen_Dark_Green);
        // Shares base row 9 with the input curve but keeps gain 1, so its height does not follow
        // the zoom.
        DrawPolyline(dc, g, window, 9, 1.0f);
    }
    SelectObject(dc, oldPen);
}

void PaintImpulsePlot(HWND window, HDC dc) {
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(Mls_Imp_Size[0], Mls_Imp_Size[1]);
    DrawFrameAndGrid(dc, g);
    DrawTitleAndLabels(dc, g);
    SetImpulseTitle(window, true);
    // A window too small for curves still gets its frame, title and labels. The distance box comes
    // last and so lies on top of the curves.
    if (ImpulsePlotUsable(g)) DrawImpulseCurves(dc, g);
    DrawAcousticDistance(dc);
}

void OnImpulseSize(HWND window, LPARAM lparam) {
    Mls_Imp_Size[0] = LOWORD(lparam);
    Mls_Imp_Size[1] = HIWORD(lparam);
    // The correction applies only when the placement was taken over. A stored height of 400 with a
    // 17 pixel scroll bar becomes 417, capped at Client_Height.
    if (KeepPlacementOnSize(window, Mls_Impulse_Slot, Minimised_Size::Stored)) {
        Placement& slot = Window_Placements[Mls_Impulse_Slot];
        slot.height += GetSystemMetrics(SM_CYHSCROLL);   // the client area leaves out the scroll bar
        if (slot.height > Client_Height) slot.height = Client_Height;
    }
    SetImpulseTitle(window, false);
}

void OnImpulsePaint(HWND window) {
    // Widens the update region to the whole client area, so the complete plot is redrawn on a
    // fresh background. It has to precede BeginPaint, which validates the region; afterwards it
    // would ask for another paint without end.
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc) PaintImpulsePlot(window, dc);
    EndPaint(window, &paint);
}

void OnImpulseScroll(HWND window, WPARAM wparam) {
    // The thumb position is the unsigned high word: the range 0..50,000 fits it.
    const int next = ImpulseScrollOffset(Impulse_View_Offset, LOWORD(wparam), HIWORD(wparam));
    Impulse_View_Offset = next;
    // The bar already stands at this offset, so nothing needs redrawing.
    if (next == GetScrollPos(window, SB_HORZ)) return;
    RefreshImpulseDisplay();
    SetScrollPos(window, SB_HORZ, next, TRUE);
    SetImpulseTitle(window, false);
}

// The click and the keys draw their marker at once; the repaint they ask for draws it again.
void MarkMarker(HWND window, int x) {
    // The caller must store Impulse_Marker_Bin first, since the title and the distance are
    // computed from it. RefreshImpulseDisplay only requests a repaint, so the line and the
    // distance drawn here are visible until WM_PAINT arrives.
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(Mls_Imp_Size[0], Mls_Imp_Size[1]);
    HDC dc = GetDC(window);
    if (!dc) return;
    HGDIOBJ oldPen = SelectObject(dc, Gdi_Pen_Black);
    DrawVerticalLine(dc, x, 19, g.height - 20);
    SelectObject(dc, oldPen);
    SetImpulseTitle(window, true);
    RefreshImpulseDisplay();
    DrawAcousticDistance(dc);
    ReleaseDC(window, dc);
}

void SetImpulseCursorFromClick(HWND window, LPARAM lparam) {
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(Mls_Imp_Size[0], Mls_Imp_Size[1]);
    // The casts keep the sign of mouse coordinates, which LOWORD alone would turn into large
    // positive numbers.
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    int marker = Impulse_Marker_Bin;
    if (!ImpulseMarkerFromClick(g, Impulse_View_Offset, x, y, marker)) return;
    Impulse_Marker_Bin = marker;
    // The click is turned into a sample and back into a pixel, counted from the plot's left edge
    // at 60. With sx at 800, sample 1000 lands at 1000 * 0.0005 * 800 + 60 = 460.
    MarkMarker(window, static_cast<int>((Impulse_View_Samples * (x - 60) / g.sx) * 0.0005 * g.sx + 60));
}

void MoveImpulseCursorByKey(HWND window, WPARAM key) {
    if (key != VK_LEFT && key != VK_RIGHT) return;
    int marker = Impulse_Marker_Bin;
    if (!ImpulseMarkerFromKey(Impulse_View_Offset, key == VK_LEFT ? -1 : +1, marker)) return;
    Impulse_Marker_Bin = marker;
    const Impulse_Plot_Geometry g = ImpulsePlotGeometry(Mls_Imp_Size[0], Mls_Imp_Size[1]);
    // The marker has already moved by now; in a window too small for the plot only the drawing is
    // left out.
    if (!ImpulsePlotUsable(g)) return;
    MarkMarker(window, ImpulseMarkerX(g, marker, Impulse_View_Offset));
}

}  // namespace

// ---------------------------------------------------------------- procedures

INT_PTR CALLBACK MlsControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: OnControlInit(dialog); break;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) OnControlTabChange(header->hwndFrom);
        break;
    }
    case WM_MOVE: OnControlMove(lparam); break;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by Windows itself: 0xF063 masked gives 0xF060,
        // which is SC_CLOSE.
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            DestroyWindow(dialog);
            Mls_Control_Dialog = nullptr;
        }
        break;
    case WM_DESTROY: OnControlDestroy(); break;
    }
    return 0;
}

// Each message handled here also goes on to DefMDIChildProcA, which needs WM_SIZE and WM_MOVE to
// keep the MDI frame in order.
LRESULT CALLBACK MlsSplWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: OnSplCreate(window); break;
    case WM_NOTIFY: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header && header->code == static_cast<UINT>(TCN_SELCHANGE)) OnSplTabChange(header, wparam);
        break;
    }
    case WM_SIZE: OnSplSize(window, lparam); break;
    case WM_MOVE:
        KeepPlacementOnMove(Mls_Spl_Slot, lparam);
        SetSplTitle(window);
        break;
    case WM_DESTROY: OnSplDestroy(); break;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK MlsImpWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        // The position comes from the global offset, so a reopened window shows the stretch last
        // viewed.
        SetScrollRange(window, SB_HORZ, 0, Impulse_View_Max_Offset, FALSE);
        SetScrollPos(window, SB_HORZ, Impulse_View_Offset, FALSE);
        break;
    case WM_SIZE: OnImpulseSize(window, lparam); break;
    case WM_MOVE:
        KeepPlacementOnMove(Mls_Impulse_Slot, lparam);
        SetImpulseTitle(window, false);
        break;
    case WM_PAINT: OnImpulsePaint(window); break;
    case WM_HSCROLL: OnImpulseScroll(window, wparam); return 0;
    case WM_KEYDOWN: MoveImpulseCursorByKey(window, wparam); break;
    case WM_LBUTTONDOWN: SetImpulseCursorFromClick(window, lparam); return 0;
    case WM_LBUTTONUP: return 0;
    case WM_MOUSEMOVE:
        // Shows the wait cursor while the engine runs on the saved buffer; it is set again with
        // each mouse move.
        if (Use_Saved_Buffer == 1 && Engine_Running.load() == 1) SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return 0;
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); break;
    case WM_DESTROY: Mls_Impulse_Window = nullptr; break;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

// Replaces the stored handle without looking at it, so the caller makes sure that no such window
// is open.
int OpenMlsImpWindow() {
    Mls_Impulse_Window = CreateMdiChildAtSlot(Impulse_Class, Creation_Title, Mls_Impulse_Slot);
    return 0;
}

int OpenMlsSplWindow() {
    Mls_Spl_Window = CreateMdiChildAtSlot(Spl_Class, Creation_Title, Mls_Spl_Slot);
    return 0;
}

void SelectMlsSplPage(int index) {
    if (!Mls_Spl_Window) return;
    // TCM_SETCURSEL moves the selection without raising TCN_SELCHANGE, so the notification has to
    // be sent by hand. SendMessageA returns only after it is handled: the local header stays valid
    // and the new page is in place on return.
    if (Mls_Spl_Tab) SendMessageA(Mls_Spl_Tab, TCM_SETCURSEL, index, 0);
    // A sender other than the tab: the page index travels in wParam.
    NMHDR header{};
    header.hwndFrom = nullptr;
    header.code = static_cast<UINT>(TCN_SELCHANGE);
    SendMessageA(Mls_Spl_Window, WM_NOTIFY, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&header));
}

void RefreshImpulseDisplay() {
    float* ref = DisplayCurve(Ref_Curve);
    float* in = DisplayCurve(In_Curve);
    float* window = DisplayCurve(Window_Curve);
    if (ref && in && window) {
        // The two-sided windows start one (capped) width before the marker.
        const int shift = Mls_Window_Type > 4 && Mls_Window_Type < Impulse_Window_Types
                              ? ImpulseWindowWidths(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, Mls_Order).twoSided
                              : 0;
        // The window's start in view samples: marker 1200, view offset 1000 and shift 50 give 150.
        // A negative start lies left of the view. The wide type and the lower clamp keep the value
        // within int.
        const long long start = static_cast<long long>(Impulse_Marker_Bin) - Impulse_View_Offset - shift;
        const int windowStart = start < -Impulse_Floats ? -Impulse_Floats : static_cast<int>(start);
        FillImpulseDisplayCurves({Ref_Impulse, Meas_Impulse, Meas_Impulse_Window, Impulse_Floats,
                                  Impulse_View_Offset, windowStart},
                                 ref, in, window);
    }
    // Runs even when the curves are missing, so a changed marker or offset still repaints the
    // window.
    if (Mls_Impulse_Window) InvalidateRect(Mls_Impulse_Window, nullptr, TRUE);
}

void DrawAcousticDistance(HDC dc) {
    if (!dc) return;
    char text[96];
    std::snprintf(text, sizeof text, "Acoustical Distance: %.3f cm",
                  AcousticDistanceCm(Impulse_Marker_Bin, MeasurementRate(), Speed_Of_Sound_Text,
                                     sizeof Speed_Of_Sound_Text, Pulse_Delay_Text, sizeof Pulse_Delay_Text));
    HGDIOBJ oldBrush = SelectObject(dc, Gdi_Brush_Yellow);
    // May be called on a device context in another drawing mode, so it sets copy mode itself. With
    // a height of 400 the box spans rows 353 to 373.
    SetROP2(dc, R2_COPYPEN);
    const int h = Mls_Imp_Size[1];
    Rectangle(dc, 65, h - 47, 293, h - 27);
    HGDIOBJ oldFont = SelectObject(dc, Gdi_Font_System);
    SetBkMode(dc, TRANSPARENT);
    PutText(dc, 70, h - 45, text);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    SetBkMode(dc, OPAQUE);
}

void DrawTextOnWindow(HWND window, int x, int y, const char* text) {
    if (!window) return;
    // Draws straight onto the window and stores nothing, so the text lasts only until that area is
    // next repainted.
    HDC dc = GetDC(window);
    if (!dc) return;
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    ReleaseDC(window, dc);
}

HDC ErasedControlDc(HWND control, RECT& client) {
    if (!control) return nullptr;
    InvalidateRect(control, nullptr, TRUE);
    // Forces the pending paint through now, so the control is cleared before the caller draws.
    // Left pending, it would wipe the drawing later. A non-null result must be released by the
    // caller, and the rectangle is filled only in that case.
    UpdateWindow(control);
    HDC dc = GetDC(control);
    if (dc) GetClientRect(control, &client);
    return dc;
}

void DrawMlsLedMeters(HWND control, float left, float right) {
    RECT r{};
    HDC dc = ErasedControlDc(control, r);
    if (!dc) return;
    const float levels[2] = {left, right};
    for (int column = 0; column < 2; ++column) {
        const int x0 = r.left + 5 + 17 * column, x1 = r.left + 18 + 17 * column;
        // LEDs stack upwards in steps of 10 pixels: with the bottom at 100, LED 3 reaches from 68
        // up to 57. All are drawn unlit first, and the lit ones are painted over them.
        for (int k = 0; k < Mls_Led_Count; ++k) Rectangle(dc, x0, r.bottom - 2 - 10 * k, x1, r.bottom - 13 - 10 * k);
        if (column == 0) {
            MoveToEx(dc, r.left, 11, nullptr);
            LineTo(dc, r.right + 5, 11);
        }
        // Must not exceed Mls_Led_Count, because the brush index below counts down from the last
        // brush.
        const int lit = LitMlsLeds(levels[column]);
        for (int k = 0; k < lit; ++k) {
            // The gradient runs from dark red to green; LED 0 is the green end.
            HGDIOBJ oldBrush = SelectObject(dc, Gdi_Led_Brushes[Mls_Led_Count - 1 - k]);
            Rectangle(dc, x0, r.bottom - 2 - 10 * k, x1, r.bottom - 13 - 10 * k);
            SelectObject(dc, oldBrush);
        }
    }
    ReleaseDC(control, dc);
}
