// network/pane_window.cpp — the pane's window procedure: painting, closing and its handle.
// The mouse editing of the active pane joins here with the pane editor.
#include "network/pane_window.h"

#include "engine/engine.h"
#include "network/pane_paint.h"
#include "shell/shell.h"

namespace {

void OnPaint(int channel, HWND pane) {
    // Every paint redraws the whole pane: the raster, the wires and the labels overlap.
    InvalidateRect(pane, nullptr, TRUE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(pane, &paint);
    PaintPane(channel, pane, dc);
    EndPaint(pane, &paint);
}

void OnDestroy(int channel) { Pane_Windows[channel - 1] = nullptr; }

}  // namespace

LRESULT PaneWndProc(int channel, HWND pane, UINT message, WPARAM wparam, LPARAM lparam) {
    if (Engine_Running.load() == 1) {
        // Nothing is edited or painted while audio runs; a pane that goes away meanwhile
        // (its layout closed during playback) still gives up its handle.
        if (message == WM_DESTROY) OnDestroy(channel);
        return DefWindowProcA(pane, message, wparam, lparam);
    }
    switch (message) {
    case WM_PAINT:
        OnPaint(channel, pane);
        break;
    case WM_CLOSE:
        DestroyWindow(pane);
        return 0;
    case WM_DESTROY:
        OnDestroy(channel);
        break;
    }
    return DefWindowProcA(pane, message, wparam, lparam);
}

LRESULT CALLBACK PaneWndProc1(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(1, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc2(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(2, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc3(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(3, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc4(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(4, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc5(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(5, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc6(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(6, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc7(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(7, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc8(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(8, w, m, wp, lp); }
LRESULT CALLBACK PaneWndProc9(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneWndProc(9, w, m, wp, lp); }
