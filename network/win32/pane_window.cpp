// network/win32/pane_window.cpp — the pane's window procedure: painting, closing, its handle, and
// the mouse: the tools of the active pane and the right click on any pane.
#include "network/win32/pane_window.h"

#include "engine/engine.h"
#include "measure/win32/room_eq_dialog.h"
#include "network/win32/element_dialog_windows.h"
#include "network/win32/glyphs.h"
#include "network/network.h"
#include "network/pane_edit.h"
#include "network/win32/pane_paint.h"
#include "network/pane_store.h"
#include "platform/message_box.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/shell.h"

namespace {

// The element dialogs a right click opens, by element kind.
struct Element_Dialog {
    int32_t kind;
    const char* templateName;
    DLGPROC procedure;
};
const Element_Dialog Element_Dialogs[] = {
    {Kind_Input, "EnterInputPort", InputPortDlgProc},
    {Kind_Filter, "EnterBehringer", ElementDlgProc},
    {Kind_Output, "EnterOutputPort", OutputPortDlgProc},
    {Kind_Room_Eq, "Room_EQ", RoomEqDlgProc},
};

const char* WarningCaption(int channel) { return channel <= 6 ? "Splitter W1" : "Splitter W7"; }

// Mouse positions are unsigned words.
int MouseX(LPARAM lparam) { return LOWORD(lparam); }
int MouseY(LPARAM lparam) { return HIWORD(lparam); }

void RepaintPane(int channel) {
    if (HWND pane = Pane_Windows[channel - 1]) InvalidateRect(pane, nullptr, TRUE);
}

void RepaintAllPanes() {
    for (HWND pane : Pane_Windows)
        if (pane) InvalidateRect(pane, nullptr, TRUE);
}

void CarryOut(int channel, HWND pane, const Pane_Edit& edit) {
    if (edit.warning) SxMessageBox(pane, edit.warning, WarningCaption(channel), Sx_Mb_Ok | Sx_Mb_IconWarning);
    if (edit.save) SavePaneRecord(channel);
    if (edit.repaint) RepaintPane(channel);
}

// Draws with a pen mixing mode on a context of the pane that lives for one message.
class Pane_Dc {
public:
    Pane_Dc(HWND pane, int mode) : pane_(pane), dc_(GetDC(pane)) { SetROP2(dc_, mode); }
    ~Pane_Dc() { ReleaseDC(pane_, dc_); }
    Pane_Dc(const Pane_Dc&) = delete;
    Pane_Dc& operator=(const Pane_Dc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND pane_;
    HDC dc_;
};

// The element's filled glyph in green, the mark of the element a double or right click took.
void HighlightElement(HWND pane, int slot) {
    Pane_Dc paint(pane, R2_COPYPEN);
    HGDIOBJ previous = SelectObject(paint.dc(), Gdi_Pen_Green_2);
    DrawPaletteSymbol(Work_Element_Layout[slot][Layout_Kind], paint.dc(), Work_Element_Layout[slot][Layout_X1],
                      Work_Element_Layout[slot][Layout_Y1]);
    SelectObject(paint.dc(), previous);
}

// The palette of the System Design dialog without its highlighted cell, on the dialog itself.
void RedrawDesignPalette() {
    if (!Design_Dialog) return;
    HDC dc = GetDC(Design_Dialog);
    DrawComponentPalette(dc);
    ReleaseDC(Design_Dialog, dc);
}

// The wire preview: across from the start to the target's x, then up or down to it.
void DrawWireL(HDC dc, int x, int y) {
    const int startX = 10 * Wire_Start_Point[0], startY = 10 * Wire_Start_Point[1];
    MoveToEx(dc, startX, startY, nullptr);
    LineTo(dc, x, startY);
    LineTo(dc, x, y);
}

void DrawPressed(int channel, HWND pane, LPARAM lparam) {
    const int gx = GridPoint(MouseX(lparam)), gy = GridPoint(MouseY(lparam));
    if (Placing_Flag == 1) {
        CarryOut(channel, pane, PlaceElement(Palette_Kind, gx, gy));
        Placing_Flag = 0;
        RedrawDesignPalette();
    } else {
        Wiring_Flag = 1;
        Wire_Start_Point[0] = gx;
        Wire_Start_Point[1] = gy;
    }
}

void MovePressed(HWND pane, LPARAM lparam) {
    Placing_Flag = 1;   // a drag is under way
    if (SelectForMove(SnapPixel(MouseX(lparam)), SnapPixel(MouseY(lparam))) < 0) return;
    Pane_Dc paint(pane, R2_NOTXORPEN);
    DrawMoveSelectionHighlighted(paint.dc());
}

void OnLeftButtonDown(int channel, HWND pane, LPARAM lparam) {
    LoadPaneRecordUnlessHeld(channel);
    Preview_Drawn_Flag = 0;
    if (Editor_Tool_Mode == Tool_Draw) DrawPressed(channel, pane, lparam);
    if (Editor_Tool_Mode == Tool_Move) MovePressed(pane, lparam);
}

void DrawMoved(HWND pane, LPARAM lparam) {
    const int x = SnapPixel(MouseX(lparam)), y = SnapPixel(MouseY(lparam));
    if (Placing_Flag == 1) {
        // NOT-XOR: drawing the outline twice on one spot leaves the pane as it was.
        Pane_Dc paint(pane, R2_NOTXORPEN);
        if (!Preview_Drawn_Flag) {
            Preview_Last_Point[0] = x;
            Preview_Last_Point[1] = y;
            DrawDiagramSymbol(Palette_Kind, paint.dc(), x, y);
            Preview_Drawn_Flag = 1;
        }
        DrawDiagramSymbol(Palette_Kind, paint.dc(), Preview_Last_Point[0], Preview_Last_Point[1]);
        DrawDiagramSymbol(Palette_Kind, paint.dc(), x, y);
    }
    if (Wiring_Flag == 1) {
        if (!Preview_Drawn_Flag) {
            Preview_Last_Point[0] = 10 * Wire_Start_Point[0];
            Preview_Last_Point[1] = 10 * Wire_Start_Point[1];
            Preview_Drawn_Flag = 1;
        }
        Pane_Dc paint(pane, R2_NOT);
        DrawWireL(paint.dc(), Preview_Last_Point[0], Preview_Last_Point[1]);
        DrawWireL(paint.dc(), x, y);
    }
    Preview_Last_Point[0] = x;
    Preview_Last_Point[1] = y;
}

void DrawSelectionAt(HDC dc, int x, int y) {
    PlaceSelection(x, y);
    DrawMoveSelection(dc);
}

// The drag follows the mouse to the pixel; the release snaps it.
void MoveMoved(HWND pane, LPARAM lparam) {
    if (Placing_Flag != 1) return;
    const int x = MouseX(lparam), y = MouseY(lparam);
    Pane_Dc paint(pane, R2_NOTXORPEN);
    if (!Preview_Drawn_Flag) {
        Preview_Last_Point[0] = x;
        Preview_Last_Point[1] = y;
        DrawSelectionAt(paint.dc(), x, y);
        Preview_Drawn_Flag = 1;
    }
    DrawSelectionAt(paint.dc(), Preview_Last_Point[0], Preview_Last_Point[1]);
    DrawSelectionAt(paint.dc(), x, y);
    Preview_Last_Point[0] = x;
    Preview_Last_Point[1] = y;
}

void OnMouseMove(HWND pane, LPARAM lparam) {
    if (Editor_Tool_Mode == Tool_Draw) DrawMoved(pane, lparam);
    if (Editor_Tool_Mode == Tool_Move) MoveMoved(pane, lparam);
}

void OnLeftButtonUp(int channel, HWND pane, LPARAM lparam) {
    LoadPaneRecordUnlessHeld(channel);
    Preview_Drawn_Flag = 0;
    if (Editor_Tool_Mode == Tool_Draw && Wiring_Flag == 1) {
        CarryOut(channel, pane,
                 FinishWire(Wire_Start_Point[0], Wire_Start_Point[1], GridPoint(MouseX(lparam)),
                            GridPoint(MouseY(lparam))));
        Wiring_Flag = 0;
        Placing_Flag = 0;
    }
    if (Editor_Tool_Mode == Tool_Move) {
        CarryOut(channel, pane, FinishMove(MouseX(lparam), MouseY(lparam)));
        Placing_Flag = 0;
    }
}

// The element under a Draw double click flips its by-pass or plot flag.
void ToggleUnderDoubleClick(int channel, HWND pane, int x, int y) {
    Current_Pane = channel;
    LoadPaneRecord(channel);
    Editor_Tool_Mode = Tool_Draw;
    SetEditToolChecks(Design_Dialog);
    if (const int slot = ElementUnder(x, y); slot >= 0) {
        HighlightElement(pane, slot);
        Current_Element = slot;
        ToggleElementFlag(slot);
        SavePaneRecord(channel);
    }
    RepaintAllPanes();
}

void OnDoubleClick(int channel, HWND pane, LPARAM lparam) {
    const int x = SnapPixel(MouseX(lparam)), y = SnapPixel(MouseY(lparam));
    if (Editor_Tool_Mode == Tool_Draw) {
        ToggleUnderDoubleClick(channel, pane, x, y);
        return;
    }
    LoadPaneRecordUnlessHeld(channel);
    Pane_Edit edit;
    if (Editor_Tool_Mode == Tool_Wipe_Wire) edit = WipeWiresAt(x, y);
    if (Editor_Tool_Mode == Tool_Wipe_Comp) edit = WipeElementsAt(x, y);
    CarryOut(channel, pane, edit);
    if (edit.save) {
        Placing_Flag = 0;
        Wiring_Flag = 0;
    }
}

const Element_Dialog* DialogOfKind(int32_t kind) {
    for (const Element_Dialog& entry : Element_Dialogs)
        if (entry.kind == kind && entry.procedure) return &entry;
    return nullptr;
}

// Any pane, any tool: the pane becomes the active one and the element under the mouse opens
// its dialog, which edits the Work_Network in place.
void OnRightButtonDown(int channel, HWND pane, LPARAM lparam) {
    Current_Pane = channel;
    LoadPaneRecord(channel);
    Editor_Tool_Mode = Tool_Draw;
    SetEditToolChecks(Design_Dialog);
    if (const int slot = ElementUnder(SnapPixel(MouseX(lparam)), SnapPixel(MouseY(lparam))); slot >= 0) {
        HighlightElement(pane, slot);
        Current_Element = slot;
        if (const Element_Dialog* dialog = DialogOfKind(Work_Element_Layout[slot][Layout_Kind])) {
            Hotkeys_Suspended = 1;
            DialogBoxParamA(App_Instance, dialog->templateName, pane, dialog->procedure, 0);
            SavePaneRecord(channel);   // whichever button ended it
            Hotkeys_Suspended = 0;
        }
    }
    RepaintAllPanes();   // the pane active before shows its title in green again
}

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
    case WM_LBUTTONDOWN:
        if (Current_Pane == channel) OnLeftButtonDown(channel, pane, lparam);
        break;
    case WM_MOUSEMOVE:
        if (Current_Pane == channel) OnMouseMove(pane, lparam);
        break;
    case WM_LBUTTONUP:
        if (Current_Pane == channel) OnLeftButtonUp(channel, pane, lparam);
        break;
    case WM_LBUTTONDBLCLK:
        if (Current_Pane == channel) OnDoubleClick(channel, pane, lparam);
        break;
    case WM_RBUTTONDOWN:
        OnRightButtonDown(channel, pane, lparam);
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
