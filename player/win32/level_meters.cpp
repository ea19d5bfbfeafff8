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

// The two meters differ only in these.
struct Meter_Kind {
    bool input;
    int bars;
    int stubBottom;          // pixels above the client bottom where a bar starts
    int tickLow, tickHigh;   // the overload tick, pixels above the client bottom
    float overload;
};
constexpr Meter_Kind Input_Meter = {true, 8, 2, 172, 177, Input_Overload_Level};
constexpr Meter_Kind Output_Meter = {false, 16, 0, 177, 184, Output_Overload_Level};

int BarHeight(const Meter_Kind& kind, float level) {
    return kind.input ? InputBarHeight(level) : OutputBarHeight(level);
}

// The top line and every bar on the meter's client area; `levels` null draws them at rest.
// A last level of -1.0 stands for 0.
void PaintMeter(HWND meter, const Meter_Kind& kind, const float* levels, bool erase) {
    HDC dc = GetDC(meter);
    if (!dc) return;
    RECT r;
    GetClientRect(meter, &r);
    if (erase) EraseMeter(dc, r);
    MoveToEx(dc, r.left, 23, nullptr);
    LineTo(dc, r.right, 23);
    const Output_Roles roles = kind.input ? Output_Roles{} : CurrentOutputRoles();
    for (int n = 1; n <= kind.bars; ++n) {
        float level = levels ? levels[n - 1] : 0.0f;
        if (n == kind.bars && level == -1.0f) level = 0.0f;
        const Meter_Pen pen = kind.input ? InputPortPen(n) : OutputPen(n, roles);
        const int x = r.left + 4 + 8 * (n - 1);
        Stroke(dc, PenOf(pen), x, r.bottom - kind.stubBottom, r.bottom - 7 - BarHeight(kind, level));
        if (level >= kind.overload) Stroke(dc, Gdi_Pen_Red_5, x, r.bottom - kind.tickLow, r.bottom - kind.tickHigh);
    }
    ReleaseDC(meter, dc);
}

void DrawMeter(HWND meter, const Meter_Kind& kind, std::atomic<int>& calls, const float* levels) {
    if (!meter) return;
    const bool erase = TenthCall(calls) || levels[kind.bars - 1] == -1.0f;
    PaintMeter(meter, kind, levels, erase);
}

}  // namespace

void DrawInputLevelMeterArray(HWND meter, const float levels[8]) {
    DrawMeter(meter, Input_Meter, Input_Meter_Calls, levels);
}

void DrawOutputLevelMeterArray(HWND meter, const float levels[16]) {
    DrawMeter(meter, Output_Meter, Output_Meter_Calls, levels);
}

void DrawLevelMeterAtRest(HWND meter) {
    if (!meter) return;
    const int id = GetDlgCtrlID(meter);
    if (id == Input_Meter_Control) PaintMeter(meter, Input_Meter, nullptr, false);
    if (id == Output_Meter_Control) PaintMeter(meter, Output_Meter, nullptr, false);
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
