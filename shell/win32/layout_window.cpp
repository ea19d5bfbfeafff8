// shell/win32/layout_window.cpp — one window procedure serves the six layout classes; each class
// keeps its bars and drag state, since only one window of a class exists at a time.
#include "shell/win32/layout_window.h"

#include <windowsx.h>

#include <cstdio>
#include <initializer_list>

#include "shell/client_area.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// Runs the layout windows, whose movable bars divide the client area into panes. Each class
// procedure adds its layout index and hands over to LayoutWndProc, which works on that layout's
// entry in g_layouts. A press marks the bars under the pointer, moves with the left button shift
// them and draw feedback, and the release lets LayOutPanes move the panes, as a size change does.
// Bars and window placements are kept in Window_Placements, where the next opening finds them. The
// remaining functions create MDI children, keep placements and paint for a given slot or window.
struct Layout_Class_State {
    // Outlives the window: the next OnCreate passes the old bars to BarsFromSlot together with the
    // stored slot.
    Layout_Bars bars;
    // 1 while that bar is dragged: set or cleared anew by every press.
    int Drag_X1 = 0;
    int Drag_X2 = 0;
    int Drag_Y1 = 0;
    int Drag_Y2 = 0;
    // Shared system cursors, loaded anew at each creation; they need no release.
    HCURSOR sizeWestEast = nullptr;
    HCURSOR sizeNorthSouth = nullptr;
    HCURSOR arrow = nullptr;
};

Layout_Class_State g_layouts[Layout_Count];

// The two pairs of bars that a press, a drag step and a release handle in turn.
constexpr int Pair_Bars[2][2] = {{Bar_X1, Bar_Y1}, {Bar_X2, Bar_Y2}};

Child_Frame_Metrics MdiChildFrameMetrics() {
    return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION)};
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// Returns a reference so that a drag can write the new position. Pass a single bar, not a
// combination of bits: whatever is not one of the three named cases is taken as Bar_Y2.
int32_t& BarPosition(Layout_Bars& bars, int bar) {
    switch (bar) {
    case Bar_X1: return bars.X1;
    case Bar_X2: return bars.X2;
    case Bar_Y1: return bars.Y1;
    default: return bars.Y2;
    }
}

// Follows the same rule as BarPosition: one bar at a time, with Bar_Y2 as the default.
int& DragFlag(Layout_Class_State& state, int bar) {
    switch (bar) {
    case Bar_X1: return state.Drag_X1;
    case Bar_X2: return state.Drag_X2;
    case Bar_Y1: return state.Drag_Y1;
    default: return state.Drag_Y2;
    }
}

bool Dragging(Layout_Class_State& state, int bar) { return DragFlag(state, bar) == 1; }

bool IsVertical(int bar) { return bar == Bar_X1 || bar == Bar_X2; }

// DrawFocusRect inverts pixels, so drawing the same rectangle a second time restores what was
// there. That holds only if position and client size are the same both times.
void DrawBarFeedback(HDC dc, int bar, int32_t position, SIZE client) {
    const Bar_Feedback f = IsVertical(bar) ? VerticalBarFeedback(position, client.cy)
                                           : HorizontalBarFeedback(position, client.cx);
    const RECT rect = {f.left, f.top, f.right, f.bottom};
    DrawFocusRect(dc, &rect);
}

void OnCreate(int layout, HWND window, const CREATESTRUCTA* create) {
    Layout_Class_State& state = g_layouts[layout];
    const Layout_Entry& entry = Layout_Table[layout];
    state.bars = BarsFromSlot(layout, Window_Placements[BarSlotOf(layout)], state.bars);
    // A window destroyed in the middle of a drag would otherwise leave its flags to the next
    // window of the class.
    state.Drag_X1 = state.Drag_X2 = state.Drag_Y1 = state.Drag_Y2 = 0;
    // Created empty: the size message that follows the creation gives each pane its cell.
    for (int i = 0; i < entry.paneCount; ++i) {
        // Channels count from 1 and Pane_Windows from 0: channel 3 gets the class "Pane 3" and
        // entry 2.
        const int channel = entry.panes[i];
        char className[16], title[16];
        std::snprintf(className, sizeof className, "Pane %d", channel);
        std::snprintf(title, sizeof title, "Child %d", channel);
        Pane_Windows[channel - 1] =
            CreateWindowExA(WS_EX_WINDOWEDGE, className, title, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            0, 0, window, nullptr, create->hInstance, nullptr);
    }
    state.sizeWestEast = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEWE));
    state.sizeNorthSouth = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZENS));
    state.arrow = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
}

// Clamps the bars into the client area, moves every pane to its cell and repaints the
// window, whose invalidation reaches the panes as well.
void LayOutPanes(int layout, HWND window) {
    Layout_Class_State& state = g_layouts[layout];
    const SIZE client = ClientSize(window);
    // The clamped bars replace the old ones, so a bar pushed inwards by a smaller window does not
    // return when the window grows again.
    state.bars = ClampLayoutBars(layout, state.bars, client.cx, client.cy);
    Pane_Cell cells[Channel_Count];
    const int count = LayoutPaneCells(layout, state.bars, client.cx, client.cy, cells);
    for (int i = 0; i < count; ++i) {
        const Pane_Cell& cell = cells[i];
        // Skips a channel without a pane window. The moves themselves repaint nothing; the single
        // invalidation after the loop does it for all panes together.
        if (HWND pane = Pane_Windows[cell.channel - 1])
            MoveWindow(pane, cell.x, cell.y, cell.width, cell.height, FALSE);
    }
    InvalidateRect(window, nullptr, TRUE);
}

void OnSize(int layout, HWND window) {
    // A minimised window keeps the user's placement, bars and cells for its restoring.
    if (!KeepPlacementOnSize(window, Layout_Table[layout].placementSlot, Minimised_Size::Kept)) return;
    // Not reached for a minimised window, whose empty client area would clamp the bars and lose
    // their places.
    LayOutPanes(layout, window);
}

void OnButtonDown(int layout, HWND window, int x, int y) {
    Layout_Class_State& state = g_layouts[layout];
    // A bit mask, so one press can take a vertical and a horizontal bar together, and both then
    // follow the pointer.
    const int taken = BarsTakenAt(layout, state.bars, x, y);
    for (int bar : {Bar_X1, Bar_X2, Bar_Y1, Bar_Y2}) DragFlag(state, bar) = (taken & bar) ? 1 : 0;
    for (const auto& pair : Pair_Bars) {
        if (!Dragging(state, pair[0]) && !Dragging(state, pair[1])) continue;
        // Capture keeps the moves and the release coming when the pointer leaves the window.
        // Without it a release outside would go unseen and the flags would stay set.
        SetCapture(window);
        // When both bars of a pair are taken, the west-east cursor wins; when both pairs are
        // taken, the second pair decides.
        SetCursor(Dragging(state, pair[0]) ? state.sizeWestEast : state.sizeNorthSouth);
    }
}

void ShowHoverCursor(int layout, int x, int y) {
    const Layout_Class_State& state = g_layouts[layout];
    const int over = BarsTakenAt(layout, state.bars, x, y);
    // Vertical bars are tested first, so they win where a vertical and a horizontal bar are both
    // under the pointer.
    HCURSOR wanted = over & (Bar_X1 | Bar_X2) ? state.sizeWestEast
                     : over & (Bar_Y1 | Bar_Y2) ? state.sizeNorthSouth
                                                : state.arrow;
    if (GetCursor() != wanted) SetCursor(wanted);
}

// One drag step: each dragged bar's rectangle is drawn away at its old place and again at the
// pointer. The panes follow only at the release.
void OnDrag(int layout, HWND window, int x, int y) {
    Layout_Class_State& state = g_layouts[layout];
    const SIZE client = ClientSize(window);
    Placement& barSlot = Window_Placements[BarSlotOf(layout)];
    for (const auto& pair : Pair_Bars) {
        if (!Dragging(state, pair[0]) && !Dragging(state, pair[1])) continue;
        HDC dc = GetDC(window);
        for (int bar : pair) {
            if (!Dragging(state, bar)) continue;
            int32_t& position = BarPosition(state.bars, bar);
            DrawBarFeedback(dc, bar, position, client);
            // Not clamped here: with the pointer captured, the position may be negative or beyond
            // the client area until LayOutPanes clamps it at the release.
            position = IsVertical(bar) ? x : y;
            DrawBarFeedback(dc, bar, position, client);
        }
        ReleaseDC(window, dc);
        // The slot is updated at each drag step, so the stored bars do not wait for the release.
        BarsToSlot(layout, state.bars, barSlot);
    }
}

void OnMouseMove(int layout, HWND window, WPARAM buttons, LPARAM lparam) {
    // A pointer captured left of or above the window arrives as negative 16-bit values.
    const int x = static_cast<short>(LOWORD(lparam));
    const int y = static_cast<short>(HIWORD(lparam));
    // Compares for equality, so a move with Shift, Ctrl or a second button also held counts as
    // hovering and shifts no bar. A left-button move that began away from the bars reaches OnDrag,
    // finds no flag set and changes nothing.
    if (buttons == MK_LBUTTON)
        OnDrag(layout, window, x, y);
    else
        ShowHoverCursor(layout, x, y);
}

// The re-layout runs here directly rather than through a posted restored-size message,
// which a maximised window would take for being restored.
void OnButtonUp(int layout, HWND window) {
    Layout_Class_State& state = g_layouts[layout];
    const SIZE client = ClientSize(window);
    for (const auto& pair : Pair_Bars) {
        if (!Dragging(state, pair[0]) && !Dragging(state, pair[1])) continue;
        ReleaseCapture();
        HDC dc = GetDC(window);
        for (int bar : pair)
            if (Dragging(state, bar)) DrawBarFeedback(dc, bar, BarPosition(state.bars, bar), client);
        ReleaseDC(window, dc);
        DragFlag(state, pair[0]) = 0;
        DragFlag(state, pair[1]) = 0;
    }
    // Runs after every release, even when no bar was dragged, and brings positions that the drag
    // left outside the client area back into range.
    LayOutPanes(layout, window);
}

// After their own handling, messages go on to DefMDIChildProcA, which MDI children need for
// moving, sizing and activation. WM_CLOSE alone ends here, since its window is destroyed through
// the MDI client.
LRESULT LayoutWndProc(int layout, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(layout, window, reinterpret_cast<const CREATESTRUCTA*>(lparam));
        break;
    case WM_MOVE:
        KeepPlacementOnMove(Layout_Table[layout].placementSlot, lparam);
        break;
    case WM_SIZE:
        OnSize(layout, window);
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(layout, window, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(layout, window, wparam, lparam);
        break;
    case WM_LBUTTONUP:
        OnButtonUp(layout, window);
        break;
    case WM_CLOSE:
        // An MDI child goes through its client, which takes the panes with it.
        SendMessageA(GetParent(window), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
        return 0;
    case WM_DESTROY:
        // Clears the handle whichever way the window goes; the bars stay in g_layouts.
        Layout_Windows[layout] = nullptr;
        break;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

}  // namespace

// A window procedure is not told which layout it serves, so each class has a thin wrapper like
// this one that supplies the index.
LRESULT CALLBACK HomeTheatreLayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Home_Theatre, w, m, wp, lp);
}
LRESULT CALLBACK StereoLayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Stereo, w, m, wp, lp);
}
LRESULT CALLBACK QuadroLayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Quadro, w, m, wp, lp);
}
LRESULT CALLBACK Kzr52LayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Kzr52, w, m, wp, lp);
}
LRESULT CALLBACK Kzr72LayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Kzr72, w, m, wp, lp);
}
LRESULT CALLBACK Kzr22LayoutWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return LayoutWndProc(Layout_Kzr22, w, m, wp, lp);
}

// An index out of range opens nothing. The result is 0 in every case and does not tell success;
// the entry in Layout_Windows does.
int OpenLayout(int layout) {
    if (layout < 0 || layout >= Layout_Count) return 0;
    const Layout_Entry& entry = Layout_Table[layout];
    // The entry is written after the creation has finished, so code that runs during WM_CREATE
    // still sees the old value.
    Layout_Windows[layout] = CreateMdiChildAtSlot(entry.className, entry.title, entry.placementSlot);
    return 0;
}

// Creates the child through the MDI client, which keeps the list of its children. Returns null
// while there is no client, as before the frame is created and after it is destroyed.
HWND CreateMdiChildAtSlot(const char* className, const char* title, int slot) {
    if (Mdi_Client == nullptr) return nullptr;
    const Placement& placement = Window_Placements[slot];
    MDICREATESTRUCTA create{};
    create.szClass = className;
    create.szTitle = title;
    create.hOwner = App_Instance;
    create.x = placement.x;
    create.y = placement.y;
    create.cx = placement.width;
    create.cy = placement.height;
    // With 0 the client gives the child the standard MDI child styles.
    create.style = 0;
    create.lParam = 0;
    // The message is sent, not posted, so the structure on the stack lives as long as the client
    // needs it.
    return reinterpret_cast<HWND>(SendMessageA(Mdi_Client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

int OpenHomeTheatreLayout() { return OpenLayout(Layout_Home_Theatre); }
int OpenStereoLayout() { return OpenLayout(Layout_Stereo); }
int OpenQuadroLayout() { return OpenLayout(Layout_Quadro); }
int OpenKzr52Layout() { return OpenLayout(Layout_Kzr52); }
int OpenKzr72Layout() { return OpenLayout(Layout_Kzr72); }
int OpenKzr22Layout() { return OpenLayout(Layout_Kzr22); }

// A negative layout opens nothing and is returned as it is, so the caller can tell. The autostart
// chain passes -1 when no project record exists.
int OpenSystemLayout(int32_t systemConfig) {
    const int layout = LayoutOfSystemConfig(systemConfig);
    if (layout >= 0) OpenLayout(layout);
    return layout;
}

// Refers to the live state: it changes while a bar is dragged and stays readable after the window
// has closed. The index is not checked.
const Layout_Bars& CurrentLayoutBars(int layout) { return g_layouts[layout].bars; }

// WM_MOVE reports the corner of the client area, so the border and caption sizes go along for
// working out the outer corner. LOWORD and HIWORD give unsigned values: -3 comes out of them as
// 65533.
void KeepPlacementOnMove(int slot, LPARAM lparam) {
    PlacementAfterMove(Window_Placements[slot], LOWORD(lparam), HIWORD(lparam), MdiChildFrameMetrics(),
                       {Client_Width, Client_Height});
}

// The result tells the caller whether to go on with its layout; OnSize stops on false.
bool KeepPlacementOnSize(HWND window, int slot, Minimised_Size minimised) {
    const SIZE client = ClientSize(window);
    return PlacementAfterSize(Window_Placements[slot], client.cx, client.cy, MdiChildFrameMetrics(),
                              {Client_Width, Client_Height}, minimised);
}

void KeepDialogPlacementOnMove(int slot, LPARAM lparam) {
    // Steps back from the client corner to the window corner: with an edge of 2, a client x of 103
    // gives 103 - 2 - 1 = 100. Unlike LOWORD, this macro keeps the sign.
    int x = GET_X_LPARAM(lparam) - GetSystemMetrics(SM_CXEDGE) - 1;
    int y = GET_Y_LPARAM(lparam) - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYEDGE) - 1;
    // A position beyond the measured client area becomes 0, each axis on its own; negative
    // positions are kept.
    if (x > Client_Width) x = 0;
    if (y > Client_Height) y = 0;
    Window_Placements[slot].x = x;
    Window_Placements[slot].y = y;
}

// Invalidates first, so that BeginPaint clips to the whole client area and not just to the damaged
// part. `draw` can then paint everything each time, on a background erased because of TRUE.
void PaintWholeClient(HWND window, int (*draw)(HDC dc)) {
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (dc) draw(dc);
    EndPaint(window, &paint);
}
