// player/win32/level_meters.cpp — the input and output level meters, painted on their static
// controls from the audio threads and the dialogs.
#include <atomic>

#include "player/win32/live_threads.h"
#include "player/player.h"
#include "shell/win32/gdi_set.h"

namespace {

std::atomic<int> Input_Meter_Calls{0};
std::atomic<int> Output_Meter_Calls{0};

HPEN PenOf(Meter_Pen pen) {
    switch (pen) {
    case Meter_Orange: return Gdi_Pen_Orange_5;
    case Meter_Blue: return Gdi_Pen_Azure_5;
    case Meter_Magenta: return Gdi_Pen_Magenta_5;
    case Meter_Purple: return Gdi_Pen_Purple_5;
    default: return Gdi_Pen_Green_5;
    }
}

// Erasing by InvalidateRect and UpdateWindow would send the control's paint to its own
// thread and hold the audio thread until the UI answers; filling the held context with the
// dialog's background looks the same and waits for nobody.
void EraseMeter(HDC dc, const RECT& r) { FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE)); }

// Counts the call; true on every tenth, which erases.
bool TenthCall(std::atomic<int>& calls) {
    if (calls.fetch_add(1, std::memory_order_relaxed) + 1 < 10) return false;
    calls.store(0, std::memory_order_relaxed);
    return true;
}

void Stroke(HDC dc, HPEN pen, int x, int y0, int y1) {
    if (!pen) return;
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, x, y0, nullptr);
    LineTo(dc, x, y1);
    SelectObject(dc, previous);
}

}  // namespace

void DrawInputLevelMeterArray(HWND meter, const float levels[8]) {
    if (!meter) return;
    const bool erase = TenthCall(Input_Meter_Calls) || levels[7] == -1.0f;
    HDC dc = GetDC(meter);
    if (!dc) return;
    RECT r;
    GetClientRect(meter, &r);
    if (erase) EraseMeter(dc, r);
    MoveToEx(dc, r.left, 23, nullptr);
    LineTo(dc, r.right, 23);
    for (int i = 1; i <= 8; ++i) {
        const float level = i == 8 && levels[7] == -1.0f ? 0.0f : levels[i - 1];
        const int x = r.left + 4 + 8 * (i - 1);
        Stroke(dc, PenOf(InputPortPen(i)), x, r.bottom - 2, r.bottom - 7 - InputBarHeight(level));
        if (level >= Input_Overload_Level) Stroke(dc, Gdi_Pen_Red_5, x, r.bottom - 172, r.bottom - 177);
    }
    ReleaseDC(meter, dc);
}

void DrawOutputLevelMeterArray(HWND meter, const float levels[16]) {
    if (!meter) return;
    const bool erase = TenthCall(Output_Meter_Calls) || levels[15] == -1.0f;
    HDC dc = GetDC(meter);
    if (!dc) return;
    RECT r;
    GetClientRect(meter, &r);
    if (erase) EraseMeter(dc, r);
    MoveToEx(dc, r.left, 23, nullptr);
    LineTo(dc, r.right, 23);
    const Output_Roles roles = CurrentOutputRoles();
    for (int n = 1; n <= 16; ++n) {
        const float level = n == 16 && levels[15] == -1.0f ? 0.0f : levels[n - 1];
        const int x = r.left + 4 + 8 * (n - 1);
        Stroke(dc, PenOf(OutputPen(n, roles)), x, r.bottom, r.bottom - 7 - OutputBarHeight(level));
        if (level >= Output_Overload_Level) Stroke(dc, Gdi_Pen_Red_5, x, r.bottom - 177, r.bottom - 184);
    }
    ReleaseDC(meter, dc);
}

void DrawInputLevelMeters(HWND meter, float l1, float l2, float l3, float l4, float l5, float l6,
                          float l7, float l8) {
    const float levels[8] = {l1, l2, l3, l4, l5, l6, l7, l8};
    DrawInputLevelMeterArray(meter, levels);
}

void DrawOutputLevelMeters(HWND meter, float l1, float l2, float l3, float l4, float l5, float l6,
                           float l7, float l8, float l9, float l10, float l11, float l12, float l13,
                           float l14, float l15, float l16) {
    const float levels[16] = {l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16};
    DrawOutputLevelMeterArray(meter, levels);
}

int InputMeterCallCount() { return Input_Meter_Calls.load(std::memory_order_relaxed); }
int OutputMeterCallCount() { return Output_Meter_Calls.load(std::memory_order_relaxed); }
