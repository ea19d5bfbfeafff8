// shell/win32/pen_colour_window.cpp — the Pen Colours window. It edits the pens of the curve kinds
// 1..18 in place; the plots take them at their next drawing.
#include "shell/win32/pen_colour_window.h"

#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/pen_controls.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

namespace {

// Runs the Pen Colours MDI child, in which one curve pen at a time is selected and its colour,
// thickness and type are edited. OpenPenColourWindow creates the window and then its controls, and
// PenColourWndProc sends paints to PaintPenColours and control messages to
// PenColourControlHandler. Both work from a device context and find the window through it. They
// share Edit_Pen, the pen being edited, Curve_Select_Flags, which marks the selected entry, and
// Curve_Pens, the pens themselves. Closing the window clears Pen_Colour_Window, which is how other
// code sees that it is gone.
constexpr const char* Pen_Colour_Class = "PenColour_Child";
// Shown until the first move, size or paint message replaces it with Pen_Colour_Title.
constexpr const char* Pen_Colour_Creation_Title = "Setting Internal Fields....";
constexpr const char* Pen_Colour_Title = "Pen Colours";
constexpr int First_Curve_Entry = 1;   // entry 0 is the preferences window's background colour

// The heights 35, 60 and 85 are also those of the three scroll bars and of their painted names in
// Labels, so a bar that moves must be changed in all three places.
constexpr Pen_Editor_Layout Pen_Layout{{35, 60, 85}, {First_Curve_Entry, 150}, {First_Curve_Entry, Pen_Count - 1}};

struct Painted_Label {
    int x, y;
    const char* text;
};
constexpr Painted_Label Labels[] = {
    {10, 10, "Colour Scheme [click on X to exit]"},
    {10, 35, "Red"},
    {10, 60, "Green"},
    {10, 85, "Blue"},
    {10, 110, "Thickness"},
    {185, 110, "Type"},
    {315, 130, "Thick / Type"},
};

// The accepted ids form two separate runs, so one test from the first box to the last would also
// let through whatever lies between them.
bool HandledId(int id) {
    return (id >= Pen_Check_Box_Ids[0] && id <= Pen_Check_Box_Ids[14]) ||
           (id >= Pen_Thickness_List_Id && id <= Pen_Check_Box_Ids[Pen_Count - 1]);
}

// The paint and control functions receive a device context and no window. WindowFromDC returns
// null for a context that belongs to no window, such as a memory one, and the open Pen Colours
// window is used then.
HWND WindowOf(HDC dc) {
    const HWND window = WindowFromDC(dc);
    return window ? window : Pen_Colour_Window;
}

// Sets marks but does not remove any; the old mark is cleared in PenColourControlHandler when
// another box is chosen.
void CheckSelectedBoxes(HWND window) {
    for (int k = First_Curve_Entry; k < Pen_Count; ++k)
        if (Curve_Select_Flags[k] == 1) CheckDlgButton(window, Pen_Check_Box_Ids[k], BST_CHECKED);
}

// A minimised window keeps its last normal placement, so that it reopens at a usable size.
LRESULT OnMove(HWND window, LPARAM lparam) {
    if (!IsIconic(window)) KeepPlacementOnMove(Pen_Colour_Slot, lparam);
    SetWindowTextA(window, Pen_Colour_Title);
    return 0;
}

LRESULT OnSize(HWND window) {
    SetWindowTextA(window, Pen_Colour_Title);
    KeepPlacementOnSize(window, Pen_Colour_Slot, Minimised_Size::Kept);
    return 0;
}

}  // namespace

int OpenPenColourWindow() {
    Pen_Colour_Window = CreateMdiChildAtSlot(Pen_Colour_Class, Pen_Colour_Creation_Title, Pen_Colour_Slot);
    // The controls take Pen_Colour_Window as their parent, so they can be created only after the
    // assignment above and only if the window exists.
    if (Pen_Colour_Window) CreatePenColourControls();
    return 0;
}

int CreatePenColourControls() {
    // Loads the working copy from the selected pen before any control exists, so the editor starts
    // with that pen's values.
    LoadEditPen(Edit_Pen, Curve_Select_Flags, Curve_Pens, Pen_Layout.coloured);
    using Kind = Preference_Control_Kind;
    const Preference_Control editor[] = {
        {Pen_Red_Bar_Id, Kind::Scroll_Bar, "", 60, 35, 255, 14, nullptr, 0, 0, 0},
        {Pen_Green_Bar_Id, Kind::Scroll_Bar, "", 60, 60, 255, 14, nullptr, 0, 0, 0},
        {Pen_Blue_Bar_Id, Kind::Scroll_Bar, "", 60, 85, 255, 14, nullptr, 0, 0, 0},
        {Pen_Thickness_List_Id, Kind::List_Box, "", 80, 110, 100, 40, Pen_Thickness_Items, 4, 0, 0},
        {Pen_Type_List_Id, Kind::List_Box, "", 220, 110, 90, 40, Pen_Type_Items, 3, 0, 0},
    };
    for (const Preference_Control& control : editor) CreateTableControl(Pen_Colour_Window, control);
    for (int k = First_Curve_Entry; k < Pen_Count; ++k) {
        const Pen_Row row = PenRowOf(Pen_Layout.rows, k);
        CreateTableControl(Pen_Colour_Window,
                           {Pen_Check_Box_Ids[k], Kind::Check_Box, Pen_Labels[k], 10, row.checkBoxY, 200, 20, nullptr, 0, 0, 0});
    }
    return 0;
}

int PaintPenColours(HDC dc) {
    const HWND window = WindowOf(dc);
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Black);
    const HGDIOBJ previousFont = SelectObject(dc, Gdi_Font_System);
    SetBkMode(dc, OPAQUE);
    // With opaque text, the button-face colour fills the cell behind each character, so repainted
    // text covers what stood there before.
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    for (const Painted_Label& label : Labels) TextOutA(dc, label.x, label.y, label.text, lstrlenA(label.text));
    PaintEditPenValues(dc, Pen_Layout);
    // The earlier font is restored before the pen rows are painted, while the pen is put back
    // after them. A context must not be handed back with this function's objects still selected.
    SelectObject(dc, previousFont);
    SelectEditPenRows(FindPenEditorControls(window));
    CheckSelectedBoxes(window);
    for (int k = First_Curve_Entry; k < Pen_Count; ++k) PaintPenRow(dc, Pen_Layout.rows, k);
    SelectObject(dc, previousPen);
    SetWindowTextA(window, Pen_Colour_Title);
    return 0;
}

int PenColourControlHandler(HDC dc, WPARAM wparam, LPARAM lparam) {
    const HWND window = WindowOf(dc);
    const int id = LOWORD(wparam);
    const int entry = PenEntryOfCheckBox(id);
    // Entry 0 is not a curve, so an entry below 1 falls through to the list box test.
    if (entry >= First_Curve_Entry) {
        SelectSinglePen(Curve_Select_Flags, entry);
        // Makes the boxes act like radio buttons: a click on entry 3 checks box 3 and clears the
        // others.
        for (int k = 0; k < Pen_Count; ++k)
            CheckDlgButton(window, Pen_Check_Box_Ids[k], k == entry ? BST_CHECKED : BST_UNCHECKED);
    } else if (id == Pen_Thickness_List_Id || id == Pen_Type_List_Id) {
        // The caret index is the list row the user is on: 0 to 3 for thickness, 0 to 2 for type.
        // The notification code is not examined here, so each message that arrives from a list
        // applies its current row.
        const int row = static_cast<int>(SendDlgItemMessageA(window, id, LB_GETCARETINDEX, 0, 0));
        SetSelectedPenStyle(Edit_Pen, Curve_Select_Flags, Curve_Pens,
                            id == Pen_Thickness_List_Id ? Pen_Style_Field::Thickness : Pen_Style_Field::Type, row);
    }
    // Reached by every message, scroll bars included. For WM_HSCROLL the low word of wparam is a
    // scroll code from 0 to 8 and not a control id, so a pen control id in that range would be
    // mistaken above.
    FinishPenMessage(dc, FindPenEditorControls(window), Pen_Layout, wparam, lparam);
    return 0;
}

LRESULT CALLBACK PenColourWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    // Returning 1 tells Windows that the background is already erased.
    case WM_ERASEBKGND: EraseToButtonFace(window, reinterpret_cast<HDC>(wparam), true); return 1;
    case WM_PAINT:
        PaintWholeClient(window, PaintPenColours);
        return 0;
    case WM_COMMAND:
        if (HandledId(LOWORD(wparam))) HandleWithWindowDc(window, PenColourControlHandler, wparam, lparam);
        return 0;
    case WM_HSCROLL: return HandleWithWindowDc(window, PenColourControlHandler, wparam, lparam);
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return 0;
    // WM_MOVE and WM_SIZE go on to DefMDIChildProcA, which needs them to keep the MDI client's
    // scroll bars and the maximised state right.
    case WM_MOVE: OnMove(window, lparam); break;
    case WM_SIZE: OnSize(window); break;
    case WM_DESTROY: Pen_Colour_Window = nullptr; return 0;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

void ShowPenColours() {
    if (Pen_Colour_Window) {
        BringWindowToTop(Pen_Colour_Window);
        return;
    }
    OpenPenColourWindow();
    // Paints any pending area of the frame at once instead of waiting for the message loop.
    if (Frame_Window) UpdateWindow(Frame_Window);
}
