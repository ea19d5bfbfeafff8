// shell/win32/pen_controls.cpp — the pen editor's controls and rows on the screen.
#include "shell/win32/pen_controls.h"

#include <cstdio>

#include "shell/win32/gdi_set.h"
#include "shell/win32/shell.h"

// Turns preference table rows into child controls and keeps the bars, lists, swatches and curve
// table in step with the pen being edited. Each message reloads Edit_Pen from the selected pens,
// applies a scroll to one component, stores the colour in the pens the window may change and
// repaints their rows. Control handles belong to one window, but Edit_Pen, Curve_Pens and
// Curve_Select_Flags are shared, so two open windows edit the same pens. The asserts let Windows
// scroll codes reach ScrolledColour without conversion.
static_assert(Scroll_Line_Left == SB_LINELEFT && Scroll_Line_Right == SB_LINERIGHT &&
              Scroll_Page_Left == SB_PAGELEFT && Scroll_Page_Right == SB_PAGERIGHT &&
              Scroll_Thumb_Position == SB_THUMBPOSITION && Scroll_Thumb_Track == SB_THUMBTRACK &&
              Scroll_Left == SB_LEFT && Scroll_Right == SB_RIGHT && Scroll_End == SB_ENDSCROLL);

namespace {

constexpr int Pen_Value_X = 325;

int Component(const Pen_Entry& pen, int c) { return c == 0 ? pen.red : c == 1 ? pen.green : pen.blue; }
void SetComponent(Pen_Entry& pen, int c, int value) { (c == 0 ? pen.red : c == 1 ? pen.green : pen.blue) = value; }

void DrawNumber(HDC dc, int x, int y, const char* format, int value) {
    char text[32];
    // An int needs at most 11 characters, so even with five blanks the text takes 16 of the 32
    // bytes and the returned length is the real one.
    const int length = std::snprintf(text, sizeof text, format, value);
    TextOutA(dc, x, y, text, length);
}

}  // namespace

Pen_Editor_Controls FindPenEditorControls(HWND window) {
    return {{GetDlgItem(window, Pen_Red_Bar_Id), GetDlgItem(window, Pen_Green_Bar_Id), GetDlgItem(window, Pen_Blue_Bar_Id)},
            GetDlgItem(window, Pen_Thickness_List_Id),
            GetDlgItem(window, Pen_Type_List_Id)};
}

HWND CreateTableControl(HWND parent, const Preference_Control& control) {
    const char* className = "";
    DWORD style = WS_CHILD | WS_VISIBLE;
    switch (control.kind) {
    case Preference_Control_Kind::Scroll_Bar: className = "scrollbar"; style |= SBS_HORZ; break;
    case Preference_Control_Kind::List_Box:
        className = "Listbox";
        style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
        break;
    // BS_CHECKBOX does not toggle itself when clicked; the program has to set the mark after it
    // has stored the setting.
    case Preference_Control_Kind::Check_Box: className = "button"; style |= BS_CHECKBOX; break;
    // The boxes are narrower than the texts they take: the text scrolls as it is typed.
    case Preference_Control_Kind::Edit_Box: className = "edit"; style |= WS_BORDER | ES_AUTOHSCROLL; break;
    }
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wparam.
    const HWND child = CreateWindowA(className, control.text ? control.text : "", style, control.x, control.y,
                                     control.width, control.height, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), App_Instance, nullptr);
    if (!child) return nullptr;
    UseDialogFont(child);
    if (control.kind == Preference_Control_Kind::Scroll_Bar) {
        // The range goes first because a position outside the current range is clamped. The
        // subtraction below needs consecutive bar ids in the order red, green, blue:
        // Pen_Red_Bar_Id + 1 gives component 1, green.
        SetScrollRange(child, SB_CTL, 0, Colour_Max, TRUE);
        SetScrollPos(child, SB_CTL, Component(Edit_Pen, control.id - Pen_Red_Bar_Id), FALSE);
    }
    // Without LBS_SORT the rows keep their table order, so a row index can stand for a setting.
    // Controls other than list boxes need a rowCount of 0.
    for (int row = 0; row < control.rowCount; ++row)
        SendMessageA(child, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(control.rows[row]));
    return child;
}

void SelectEditPenRows(const Pen_Editor_Controls& controls) {
    // Thickness and type count from 1 but rows from 0, so thickness 3 selects row 2. LB_SETCURSEL
    // sends the parent no notification, so this starts no further message.
    SendMessageA(controls.thickness, LB_SETCURSEL, static_cast<WPARAM>(Edit_Pen.thickness - 1), 0);
    SendMessageA(controls.type, LB_SETCURSEL, static_cast<WPARAM>(Edit_Pen.type - 1), 0);
}

void PaintPenRow(HDC dc, const Pen_Row_Layout& rows, int entry) {
    const Pen_Entry& pen = Curve_Pens[entry];
    const Pen_Row row = PenRowOf(rows, entry);
    const HBRUSH brush = CreateSolidBrush(RGB(ColourByte(pen.red), ColourByte(pen.green), ColourByte(pen.blue)));
    const HGDIOBJ previous = SelectObject(dc, brush);
    Rectangle(dc, row.swatchLeft, row.swatchTop, row.swatchRight, row.swatchBottom);
    // The brush must be out of the context before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(brush);
    DrawNumber(dc, row.thicknessX, row.textY, "%d   ", pen.thickness);
    DrawNumber(dc, row.typeX, row.textY, "%d   ", pen.type);
}

void PaintEditPenValues(HDC dc, const Pen_Editor_Layout& layout) {
    for (int c = 0; c < 3; ++c) DrawNumber(dc, Pen_Value_X, layout.valuesY[c], "%d     ", Component(Edit_Pen, c));
}

void FinishPenMessage(HDC dc, const Pen_Editor_Controls& controls, const Pen_Editor_Layout& layout, WPARAM wparam,
                      LPARAM lparam) {
    LoadEditPen(Edit_Pen, Curve_Select_Flags, Curve_Pens, All_Pens);
    // The bars take the reloaded pen first, because the scroll below starts from the position read
    // back from the bar.
    for (int c = 0; c < 3; ++c) SetScrollPos(controls.bars[c], SB_CTL, Component(Edit_Pen, c), TRUE);
    SelectEditPenRows(controls);
    for (int c = 0; c < 3; ++c) {
        // The null test keeps a message whose lparam is 0 from matching a bar that could not be
        // created.
        if (reinterpret_cast<HWND>(lparam) != controls.bars[c] || !controls.bars[c]) continue;
        const int value = ScrolledColour(GetScrollPos(controls.bars[c], SB_CTL), LOWORD(wparam),
                                         static_cast<short>(HIWORD(wparam)));
        SetComponent(Edit_Pen, c, value);
        SetScrollPos(controls.bars[c], SB_CTL, value, TRUE);
    }
    // The blanks after each number erase old digits only when text is drawn with an opaque
    // background.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const unsigned written = StoreEditColour(Edit_Pen, Curve_Select_Flags, Curve_Pens, layout.coloured);
    // Bit k of the result stands for entry k, so rows whose bit is clear are not redrawn.
    for (int k = 0; k < Pen_Count; ++k)
        if (written & (1u << k)) PaintPenRow(dc, layout.rows, k);
    PaintEditPenValues(dc, layout);
}

LRESULT HandleWithWindowDc(HWND window, int (*handler)(HDC dc, WPARAM wparam, LPARAM lparam), WPARAM wparam,
                           LPARAM lparam) {
    const HDC dc = GetDC(window);
    handler(dc, wparam, lparam);
    ReleaseDC(window, dc);
    return 0;
}

void EraseToButtonFace(HWND window, HDC dc, bool outlined) {
    RECT client;
    GetClientRect(window, &client);
    const HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    // Rectangle also draws a border with the context's current pen; FillRect draws none.
    if (outlined) {
        const HGDIOBJ previous = SelectObject(dc, brush);
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
        SelectObject(dc, previous);
    } else {
        FillRect(dc, &client, brush);
    }
    DeleteObject(brush);
}
