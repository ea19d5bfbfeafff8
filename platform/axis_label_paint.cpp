// platform/axis_label_paint.cpp — measures and draws scale labels.
#include "platform/axis_label_paint.h"

#include <cstring>

namespace {

// Measures a label in the font selected into the device context, asks the row about its box and
// then prints it. The row can turn a DrawAxisLabel text away, while DrawAxisUnit only records its
// box and prints regardless. Both end in Draw, so the single shared watcher, null until set, hears
// of printed texts only.
Axis_Label_Watcher Watcher = nullptr;

Axis_Label_Box BoxOf(HDC dc, int x, int y, const char* text, int length) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, length, &size);
    return {x, y, x + int(size.cx), y + int(size.cy)};
}

void Draw(HDC dc, const Axis_Label_Box& box, const char* text, int length) {
    TextOutA(dc, box.left, box.top, text, length);
    if (Watcher) Watcher(dc, RECT{box.left, box.top, box.right, box.bottom}, text);
}

}  // namespace

bool DrawAxisLabel(HDC dc, Axis_Label_Row& row, int x, int y, const char* text) {
    const int length = int(std::strlen(text));
    const Axis_Label_Box box = BoxOf(dc, x, y, text, length);
    SIZE blank{};
    GetTextExtentPoint32A(dc, " ", 1, &blank);
    // Admit raises the gap to its own minimum, so a blank measured as 0 still leaves space.
    if (!row.Admit(box, int(blank.cx))) return false;
    Draw(dc, box, text, length);
    return true;
}

void DrawAxisUnit(HDC dc, Axis_Label_Row& row, int x, int y, const char* text) {
    const int length = int(std::strlen(text));
    const Axis_Label_Box box = BoxOf(dc, x, y, text, length);
    row.Keep(box);
    Draw(dc, box, text, length);
}

void SetAxisLabelWatcher(Axis_Label_Watcher watcher) { Watcher = watcher; }
