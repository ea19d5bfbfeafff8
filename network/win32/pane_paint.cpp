// network/win32/pane_paint.cpp — the four passes of a pane's paint, on the lists of pane_labels.
#include "network/win32/pane_paint.h"

#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "network/win32/glyphs.h"
#include "network/network.h"
#include "network/pane_labels.h"
#include "shell/win32/gdi_set.h"

namespace {

// Paints one pane from its channel's record in layers: white sheet with optional raster, wires and
// element glyphs, then element labels, node numbers if switched on, and the title on top.
// PaintPane runs the passes in that order, which matters because the sheet covers the whole client
// area. Each pass can also be called alone, and numbered wrappers fix the channel from 1 to 9. The
// passes share the device context and put back the pens, brushes and fonts they select.
constexpr COLORREF Raster_Colour = RGB(112, 112, 112);
constexpr COLORREF Node_Number_Colour = RGB(128, 0, 0);
constexpr COLORREF Active_Title_Colour = RGB(228, 0, 0);
constexpr COLORREF Title_Colour = RGB(0, 128, 0);

Pane_Record* RecordOf(int channel) {
    // Channels count from 1 and the array from 0: channel 1 reads entry 0, and channel 0 gives
    // null. The entry itself may be null as well, so callers test the result.
    if (channel < 1 || channel > Channel_Count) return nullptr;
    return Pane_Records[channel - 1];
}

HFONT FontOf(Label_Font font) {
    switch (font) {
    case Label_Font::Title: return Gdi_Font_Title;
    case Label_Font::Label: return Gdi_Font_Label;
    case Label_Font::Small: return Gdi_Font_Small;
    }
    // Reached only by a value outside the enumeration; the label font then stands in.
    return Gdi_Font_Label;
}

void DrawSheet(HWND pane, HDC dc, const RECT& client) {
    HGDIOBJ previous = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The white brush fills the client area, while the border is drawn with whatever pen the
    // context holds.
    Rectangle(dc, client.left, client.top, client.right, client.bottom);
    SelectObject(dc, previous);
    if (Show_Raster != 1) return;
    const Raster_Grid grid = RasterGrid(client.right, client.bottom);
    // Dots start at 10, not at the edge: a lastColumn of 3 puts them at x = 10, 20 and 30. A last
    // column or row below 1 draws none.
    for (int i = 1; i <= grid.lastColumn; ++i)
        for (int j = 1; j <= grid.lastRow; ++j) SetPixel(dc, 10 * i, 10 * j, Raster_Colour);
}

void DrawWires(HDC dc, const Pane_Record& record) {
    HGDIOBJ previous = SelectObject(dc, Gdi_Pen_Blue);
    const int wires = BoundedCount(record.Wire_Count);
    for (int w = 0; w < wires; ++w) {
        const int32_t* wire = record.Wires[w];
        const int x1 = GdiCoordinate(wire[Wire_X1]), y1 = GdiCoordinate(wire[Wire_Y1]);
        const int x2 = GdiCoordinate(wire[Wire_X2]), y2 = GdiCoordinate(wire[Wire_Y2]);
        // The same route as DrawSelectionWire in the glyph code, across first and then up or down.
        // The two must bend alike, or a highlighted wire would not lie on the drawn one.
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y1);
        LineTo(dc, x2, y2);
    }
    SelectObject(dc, previous);
}

void DrawTitle(int channel, HDC dc, const RECT& client) {
    const char* title = PaneTitle(channel, Bass_Mode);
    HGDIOBJ previous = SelectObject(dc, Gdi_Font_Title);
    // The title of the current pane is red and the others are green, so a change of Current_Pane
    // shows only once both panes are repainted.
    SetTextColor(dc, Current_Pane == channel ? Active_Title_Colour : Title_Colour);
    SetBkMode(dc, TRANSPARENT);
    // The text starts 30 pixels above the lower edge: in a client area 400 high, at y = 370. A
    // channel without a title skips only this call.
    if (title) TextOutA(dc, 2, client.bottom - 30, title, static_cast<int>(std::strlen(title)));
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, Title_Colour);
    SelectObject(dc, previous);
}

}  // namespace

int DrawPaneNetwork(int channel, HWND pane, HDC dc) {
    const Pane_Record* record = RecordOf(channel);
    RECT client{};
    GetClientRect(pane, &client);
    DrawSheet(pane, dc, client);
    // A channel without a record still gets its empty sheet, because this test comes after
    // DrawSheet.
    if (!record) return 0;
    DrawWires(dc, *record);
    const int elements = BoundedCount(record->Element_Count);
    for (int slot = 0; slot < elements; ++slot) {
        // Slots without a glyph are passed over but keep their number, so slot goes on indexing
        // the layout directly.
        if (!ElementHasGlyph(*record, slot)) continue;
        const int32_t* layout = record->Element_Layout[slot];
        DrawPaletteSymbol(layout[Layout_Kind], dc, GdiCoordinate(layout[Layout_X1]), GdiCoordinate(layout[Layout_Y1]));
    }
    return 0;
}

int DrawPaneElementLabels(int channel, HDC dc) {
    // Not const, unlike in the other passes, since the record is also handed to
    // WritePaneNodeParams below. Leaving out this pass therefore leaves out that call too.
    Pane_Record* record = RecordOf(channel);
    if (!record) return 0;
    SetBkMode(dc, TRANSPARENT);
    // Labels may switch fonts many times, so the font found here is remembered once instead of
    // taking each SelectObject result.
    HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
    const int slots = LabelledSlotCount(*record);
    static Pane_Label labels[Max_Element_Labels];   // 22 KB: kept off the stack, UI thread only
    for (int slot = 0; slot < slots; ++slot) {
        // The array is reused for each slot, so only the first count entries belong to the current
        // one.
        const int count = ElementLabels(*record, slot, labels);
        for (int i = 0; i < count; ++i) {
            const Pane_Label& label = labels[i];
            SelectObject(dc, FontOf(label.font));
            SetTextColor(dc, RGB(label.colour.r, label.colour.g, label.colour.b));
            TextOutA(dc, label.x, label.y, label.text, static_cast<int>(std::strlen(label.text)));
        }
        SetTextColor(dc, RGB(0, 0, 0));
        SelectObject(dc, originalFont);
    }
    WritePaneNodeParams(*record);
    SetBkMode(dc, OPAQUE);
    // Unlike the other passes, this one returns the number of slots it went through, and 0 when
    // there is no record.
    return slots;
}

int DrawPaneNodeNumbers(int channel, HDC dc) {
    const Pane_Record* record = RecordOf(channel);
    if (!record) return 0;
    HGDIOBJ previous = SelectObject(dc, Gdi_Font_Label);
    SetTextColor(dc, Node_Number_Colour);
    SetBkMode(dc, TRANSPARENT);
    Node_Number numbers[Max_Node_Numbers];
    const int count = PaneNodeNumbers(*record, numbers);
    for (int i = 0; i < count; ++i) {
        char text[16];
        // The longest 32-bit value, -2147483648, takes 11 characters, so 16 bytes hold it with its
        // ending zero and length is the full text length.
        const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(numbers[i].node));
        TextOutA(dc, numbers[i].x, numbers[i].y, text, length);
    }
    SetTextColor(dc, RGB(0, 0, 0));
    SelectObject(dc, previous);
    return 0;
}

int PaintPane(int channel, HWND pane, HDC dc) {
    DrawPaneNetwork(channel, pane, dc);
    DrawPaneElementLabels(channel, dc);
    // Only the value 1 shows the numbers; they go over the glyphs and labels already drawn.
    if (Show_Nodes == 1) DrawPaneNodeNumbers(channel, dc);
    RECT client{};
    GetClientRect(pane, &client);
    DrawTitle(channel, dc, client);
    return 0;
}

int PaintPane1(HWND pane, HDC dc) { return PaintPane(1, pane, dc); }
int PaintPane2(HWND pane, HDC dc) { return PaintPane(2, pane, dc); }
int PaintPane3(HWND pane, HDC dc) { return PaintPane(3, pane, dc); }
int PaintPane4(HWND pane, HDC dc) { return PaintPane(4, pane, dc); }
int PaintPane5(HWND pane, HDC dc) { return PaintPane(5, pane, dc); }
int PaintPane6(HWND pane, HDC dc) { return PaintPane(6, pane, dc); }
int PaintPane7(HWND pane, HDC dc) { return PaintPane(7, pane, dc); }
int PaintPane8(HWND pane, HDC dc) { return PaintPane(8, pane, dc); }
int PaintPane9(HWND pane, HDC dc) { return PaintPane(9, pane, dc); }

// Each of these starts with the white sheet, so it must run before the label and number passes of
// the same pane, or it wipes them out.
int DrawPaneNetwork1(HWND pane, HDC dc) { return DrawPaneNetwork(1, pane, dc); }
int DrawPaneNetwork2(HWND pane, HDC dc) { return DrawPaneNetwork(2, pane, dc); }
int DrawPaneNetwork3(HWND pane, HDC dc) { return DrawPaneNetwork(3, pane, dc); }
int DrawPaneNetwork4(HWND pane, HDC dc) { return DrawPaneNetwork(4, pane, dc); }
int DrawPaneNetwork5(HWND pane, HDC dc) { return DrawPaneNetwork(5, pane, dc); }
int DrawPaneNetwork6(HWND pane, HDC dc) { return DrawPaneNetwork(6, pane, dc); }
int DrawPaneNetwork7(HWND pane, HDC dc) { return DrawPaneNetwork(7, pane, dc); }
int DrawPaneNetwork8(HWND pane, HDC dc) { return DrawPaneNetwork(8, pane, dc); }
int DrawPaneNetwork9(HWND pane, HDC dc) { return DrawPaneNetwork(9, pane, dc); }

// No window is needed here or in the node number wrappers: the positions come from the record, not
// from the client area.
int DrawPaneElementLabels1(HDC dc) { return DrawPaneElementLabels(1, dc); }
int DrawPaneElementLabels2(HDC dc) { return DrawPaneElementLabels(2, dc); }
int DrawPaneElementLabels3(HDC dc) { return DrawPaneElementLabels(3, dc); }
int DrawPaneElementLabels4(HDC dc) { return DrawPaneElementLabels(4, dc); }
int DrawPaneElementLabels5(HDC dc) { return DrawPaneElementLabels(5, dc); }
int DrawPaneElementLabels6(HDC dc) { return DrawPaneElementLabels(6, dc); }
int DrawPaneElementLabels7(HDC dc) { return DrawPaneElementLabels(7, dc); }
int DrawPaneElementLabels8(HDC dc) { return DrawPaneElementLabels(8, dc); }
int DrawPaneElementLabels9(HDC dc) { return DrawPaneElementLabels(9, dc); }

int DrawPaneNodeNumbers1(HDC dc) { return DrawPaneNodeNumbers(1, dc); }
int DrawPaneNodeNumbers2(HDC dc) { return DrawPaneNodeNumbers(2, dc); }
int DrawPaneNodeNumbers3(HDC dc) { return DrawPaneNodeNumbers(3, dc); }
int DrawPaneNodeNumbers4(HDC dc) { return DrawPaneNodeNumbers(4, dc); }
int DrawPaneNodeNumbers5(HDC dc) { return DrawPaneNodeNumbers(5, dc); }
int DrawPaneNodeNumbers6(HDC dc) { return DrawPaneNodeNumbers(6, dc); }
int DrawPaneNodeNumbers7(HDC dc) { return DrawPaneNodeNumbers(7, dc); }
int DrawPaneNodeNumbers8(HDC dc) { return DrawPaneNodeNumbers(8, dc); }
int DrawPaneNodeNumbers9(HDC dc) { return DrawPaneNodeNumbers(9, dc); }
