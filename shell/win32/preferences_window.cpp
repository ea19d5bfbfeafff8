// shell/win32/preferences_window.cpp — the System-Wide Preferences window. It has no data of its
// own: every control writes its setting at once, and every repaint shows the settings again.
#include "shell/win32/preferences_window.h"

#include <cstdio>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/network.h"
#include "player/win32/endpoints.h"
#include "player/player.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/pen_controls.h"
#include "shell/preferences_controls.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

namespace {

// Shows the global settings in one MDI child window and passes each control message to
// ActOnPreferenceControl, which works through pointers gathered by StoreTargets. A message goes
// from the window procedure through HandleWithWindowDc to PreferenceControlHandler, which updates
// the check boxes and then finishes the pen editing. Painting reads the same settings, refreshes
// the endpoint lists and finally moves the focus, which sends further control messages. Controls
// are created during WM_CREATE, before the first paint needs them.
constexpr const char* Preferences_Class = "Preferences_Child";
constexpr const char* Preferences_Creation_Title = "Setting Internal Fields....";
constexpr const char* Preferences_Title = "System-Wide Preferences";

constexpr Pen_Editor_Layout Pen_Layout{{190, 210, 230}, Preference_Pen_Rows, All_Pens};

// The pointers are gathered anew at each call, so they follow pr_file, Pref_Data and
// Current_Driver_Data if these come to point elsewhere; all three must be set before the window is
// created. The initialisers are positional and must keep the field order of Preference_Targets.
Preference_Targets StoreTargets() {
    Project_Settings_Tail& tail = pr_file->tail;
    return {&Inputs_Mode, &Output_Layout, &Invert_Mls_Data, &Invert_Mls_Reference, Mls_Output_Delay,
            &Preferred_Capture_Device, &Preferred_Render_Device, &Wasapi_Debug_Mode, &Pref_Data->Autostart,
            &Pref_Data->Player_Mode, &tail.Fifo_Preroll_Blocks, &Bass_Mode, &tail.Render_Waits_First_Block,
            &tail.Capture_Waits_Render_Ready, &Sample_24Bit_Flag, tail.Hotkey_Output_Texts[0], Hotkey_Text_Size,
            Curve_Select_Flags, Curve_Pens, &Edit_Pen,
            {&tail.SX_Sampling, &SX_Buffer_Size, &Current_Driver_Data->dr.Sampling,
             &Current_Driver_Data->dr.Buffer_Size, &Block_Frames, &Block_Pad_Start, &Fft_Float_Count, Bin_Frequency,
             Output_Fir_Table, Plot_Curves, Output_Transfer_Spectra, Output_Phase_Reference, BlockFramesOf,
             BuildBinFrequency}};
}

// The handlers receive only a context, so the window is recovered from it. A context that belongs
// to no window, such as a memory context, falls back to the global handle.
HWND WindowOf(HDC dc) {
    const HWND window = WindowFromDC(dc);
    return window ? window : Preferences_Window;
}

void SelectRow(HWND window, int listId, int row) {
    SendDlgItemMessageA(window, listId, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// Rows beyond the listed endpoints show empty texts, not names an earlier listing left.
void FillEndpointRows(HWND list, const char (*names)[Endpoint_Name_Chars], int endpointCount) {
    const int named = NamedEndpointRows(endpointCount);
    // All Endpoint_List_Rows rows are added even when few endpoints exist, so later code can
    // replace a row by index without first checking that it is there.
    for (int row = 0; row < Endpoint_List_Rows; ++row)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row < named ? names[row] : ""));
}

// After a listing: rows from the count on are emptied, and rows a listing of more than 100
// endpoints appended are taken away again.
void ClearUnlistedRows(HWND list, int endpointCount) {
    // Deleting at the same index each time works because the rows after it move up. With two rows
    // too many, the first pass removes the nearer one and the second pass the other.
    while (SendMessageA(list, LB_GETCOUNT, 0, 0) > Endpoint_List_Rows)
        SendMessageA(list, LB_DELETESTRING, Endpoint_List_Rows, 0);
    for (int row = NamedEndpointRows(endpointCount); row < Endpoint_List_Rows; ++row) {
        // A row that is already empty is left alone, which spares the list needless redrawing on
        // each repaint.
        if (SendMessageA(list, LB_GETTEXTLEN, row, 0) == 0) continue;
        // A list box has no message to change a row's text, so the row is deleted and an empty one
        // inserted at the same index. The rows below keep their numbers.
        SendMessageA(list, LB_DELETESTRING, row, 0);
        SendMessageA(list, LB_INSERTSTRING, row, reinterpret_cast<LPARAM>(""));
    }
}

// A painted heading and the x where what stands to its right begins.
struct Heading_Room {
    const Painted_Text& heading;
    int endX;
};

// The texts are painted in the system font's face and weight, at the largest height at which
// every heading keeps clear of what follows it on its row: at the stock height the output
// heading runs under the endpoint count and the delay heading under its box.
HFONT PaintedTextFont(HDC dc) {
    // The font is worked out once, with the first context that asks, and kept for later paints;
    // callers must not delete it.
    static HFONT font = nullptr;
    if (font) return font;
    const Heading_Room rooms[] = {{Preference_Texts[2], 560}, {Preference_Texts[3], 850}};
    LOGFONTA face{};
    GetObjectA(Gdi_Font_System, sizeof face, &face);
    const HGDIOBJ previous = SelectObject(dc, Gdi_Font_System);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // Tries cell heights downwards from the stock font's height to 8 and stops at the first that
    // fits, which is therefore the largest.
    for (int height = metrics.tmHeight; height >= 8 && !font; --height) {
        face.lfHeight = height;
        // Width 0 lets the font mapper choose a width that suits the new height, so the text
        // narrows as it gets lower.
        face.lfWidth = 0;
        const HFONT candidate = CreateFontIndirectA(&face);
        SelectObject(dc, candidate);
        bool fits = true;
        for (const Heading_Room& room : rooms) {
            SIZE size{};
            GetTextExtentPoint32A(dc, room.heading.text, lstrlenA(room.heading.text), &size);
            // Two pixels are kept free: with an endX of 560, a heading at x 20 may be at most 537
            // wide, because 20 + 537 = 557 is still below 558.
            fits = fits && room.heading.x + size.cx < room.endX - 2;
        }
        // The candidate has to leave the context before it can be deleted.
        SelectObject(dc, Gdi_Font_System);
        if (fits) font = candidate;
        else DeleteObject(candidate);
    }
    SelectObject(dc, previous);
    // When no height fits, the stock font is used and cached, so the search is not repeated.
    if (!font) font = Gdi_Font_System;
    return font;
}

void PaintEndpointSide(HDC dc, HWND window, bool capture) {
    const int listId = capture ? Capture_Device_List_Id : Render_Device_List_Id;
    // The listing comes first because it refreshes the count that the clearing, the painted number
    // and the selected row go with.
    capture ? ListCaptureEndpoints() : ListRenderEndpoints();
    const int count = capture ? Capture_Endpoint_Count : Render_Endpoint_Count;
    ClearUnlistedRows(GetDlgItem(window, listId), count);
    char text[32];
    const int length = std::snprintf(text, sizeof text, capture ? "[out ot %d]" : "[out of %d]", count);
    TextOutA(dc, capture ? 250 : 560, 19, text, length);
    SelectRow(window, listId, EndpointRowOf(capture ? Preferred_Capture_Device : Preferred_Render_Device));
}

HPEN StrokePen(Stroke_Pen pen) {
    switch (pen) {
    case Stroke_Pen::Azure_5: return Gdi_Pen_Azure_5;
    case Stroke_Pen::Green_5: return Gdi_Pen_Green_5;
    case Stroke_Pen::Magenta_5: return Gdi_Pen_Magenta_5;
    case Stroke_Pen::Purple_5: return Gdi_Pen_Purple_5;
    }
    return Gdi_Pen_Black;
}

void PaintFramesAndTexts(HDC dc) {
    // RoundRect fills its inside with the current brush; the null brush leaves what is already
    // painted there.
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Painted_Frame& f : Preference_Frames) RoundRect(dc, f.left, f.top, f.right, f.bottom, 10, 10);
    SelectObject(dc, previousBrush);
    for (const Painted_Text& t : Preference_Texts) {
        SetTextColor(dc, t.colour);
        TextOutA(dc, t.x, t.y, t.text, lstrlenA(t.text));
    }
    SetTextColor(dc, RGB(0, 0, 0));
    for (const Painted_Stroke& s : Preference_Strokes) {
        SelectObject(dc, StrokePen(s.pen));
        MoveToEx(dc, 540, s.y, nullptr);
        LineTo(dc, 560, s.y);
    }
    // Black goes back in because the pen swatches painted later take their outline from the
    // current pen.
    SelectObject(dc, Gdi_Pen_Black);
}

void ApplyChecks(HWND window, const Check_State* states, int count) {
    for (int i = 0; i < count; ++i)
        CheckDlgButton(window, states[i].id, states[i].checked ? BST_CHECKED : BST_UNCHECKED);
}

// A typed text, bounded to what its field keeps.
void ReadTyped(HWND control, int maxChars, char* text) { GetWindowTextA(control, text, maxChars + 1); }

LRESULT OnCreate(HWND window) {
    CreatePreferenceControls(window);
    return 0;
}

}  // namespace

int OpenPreferencesWindow() {
    // WM_CREATE runs inside this call, before Preferences_Window is assigned, which is why the
    // controls are created from the window handle passed along. The creation title lasts until the
    // first move, size or paint message sets the lasting one.
    Preferences_Window = CreateMdiChildAtSlot(Preferences_Class, Preferences_Creation_Title, Preferences_Slot);
    return 0;
}

int CreatePreferenceControls(HWND window) {
    // Edit_Pen must be loaded before the loop, since each colour bar takes its starting position
    // from it.
    LoadEditPen(Edit_Pen, Curve_Select_Flags, Curve_Pens, All_Pens);
    const Project_Settings_Tail& tail = pr_file->tail;
    for (const Preference_Control& control : Preference_Controls) {
        const HWND child = CreateTableControl(window, control);
        if (!child) continue;
        // A negative hotkey marks the delay box; any other value is the index of the hotkey text
        // the box shows.
        if (control.kind == Preference_Control_Kind::Edit_Box)
            SetWindowTextA(child, control.hotkey < 0 ? Mls_Output_Delay : tail.Hotkey_Output_Texts[control.hotkey]);
        if (control.id == Capture_Device_List_Id) FillEndpointRows(child, Capture_Device_Names, Capture_Endpoint_Count);
        if (control.id == Render_Device_List_Id) FillEndpointRows(child, Render_Device_Names, Render_Endpoint_Count);
    }
    // These settings are stored as row numbers, so each value goes to its list unchanged.
    SelectRow(window, Sampling_List, tail.SX_Sampling);
    SelectRow(window, Buffer_Size_List, SX_Buffer_Size);
    SelectRow(window, Output_Queue_List, tail.Fifo_Preroll_Blocks);
    return 0;
}

int PaintPreferences(HDC dc) {
    const HWND window = WindowOf(dc);
    const Pen_Editor_Controls pens = FindPenEditorControls(window);
    const HGDIOBJ previousPen = SelectObject(dc, Gdi_Pen_Black);
    const HGDIOBJ previousFont = SelectObject(dc, PaintedTextFont(dc));
    // The brush is only noted here, so that the context can be handed back with the one it came
    // with.
    const HGDIOBJ previousBrush = GetCurrentObject(dc, OBJ_BRUSH);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, RGB(0, 0, 0));
    SelectEditPenRows(pens);
    PaintFramesAndTexts(dc);
    PaintEditPenValues(dc, Pen_Layout);

    const Preference_Targets targets = StoreTargets();
    Check_State states[Preference_Check_State_Count];
    const int count = PreferenceCheckStates(targets, states);
    for (int k = 0; k < Pen_Count; ++k) PaintPenRow(dc, Pen_Layout.rows, k);
    ApplyChecks(window, states, count);

    PaintEndpointSide(dc, window, true);
    PaintEndpointSide(dc, window, false);
    SelectRow(window, Sampling_List, pr_file->tail.SX_Sampling);
    SelectRow(window, Buffer_Size_List, SX_Buffer_Size);

    // The context is restored before the focus walk, because the messages sent there run whole
    // control handlers, with contexts of their own, before SetFocus returns.
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousFont);
    SelectObject(dc, previousPen);
    // Each edit box gains and loses the focus in turn, and so stores what it shows.
    for (int id : Preference_Focus_Walk) SetFocus(GetDlgItem(window, id));
    SetWindowTextA(window, Preferences_Title);
    return 0;
}

int PreferenceControlHandler(HDC dc, WPARAM wparam, LPARAM lparam) {
    const HWND window = WindowOf(dc);
    const int id = LOWORD(wparam);
    // For a scroll message the low word is a scroll code from 0 to 8, not a control id. Control
    // ids must stay out of that range, or scrolling a bar would also act as a click on that
    // control.
    if (const Preference_Control* control = FindPreferenceControl(id)) {
        const HWND child = GetDlgItem(window, id);
        char typed[16] = "";   // the longest text a box keeps, and its terminator
        int focusedRow = 0;
        if (control->kind == Preference_Control_Kind::Edit_Box) ReadTyped(child, control->maxChars, typed);
        // The caret row is the one that has the focus in the list. It is read for any
        // notification, so a focus change applies it just as a click does.
        if (control->kind == Preference_Control_Kind::List_Box)
            focusedRow = static_cast<int>(SendMessageA(child, LB_GETCARETINDEX, 0, 0));
        const Preference_Checks checks = ActOnPreferenceControl(StoreTargets(), id, focusedRow, typed);
        ApplyChecks(window, checks.boxes, checks.count);
    }
    // This runs after the action, so a changed pen selection, thickness or type is already stored
    // when Edit_Pen is reloaded.
    FinishPenMessage(dc, FindPenEditorControls(window), Pen_Layout, wparam, lparam);
    return 0;
}

LRESULT CALLBACK PreferencesWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    // Clearing the handle tells callers that test Preferences_Window that the window may be opened
    // again.
    case WM_DESTROY: Preferences_Window = nullptr; break;
    // Move and size messages go on to DefMDIChildProcA after the placement is kept, because MDI
    // relies on seeing them.
    case WM_MOVE:
        KeepPlacementOnMove(Preferences_Slot, lparam);
        SetWindowTextA(window, Preferences_Title);
        break;
    case WM_SIZE:
        SetWindowTextA(window, Preferences_Title);
        KeepPlacementOnSize(window, Preferences_Slot, Minimised_Size::Stored);
        break;
    case WM_PAINT:
        PaintWholeClient(window, PaintPreferences);
        return 0;
    case WM_ERASEBKGND: {
        EraseToButtonFace(window, reinterpret_cast<HDC>(wparam), false);
        // A nonzero result tells Windows that the background is done, so it is not erased again.
        return 1;
    }
    case WM_COMMAND:
        if (FindPreferenceControl(LOWORD(wparam))) return HandleWithWindowDc(window, PreferenceControlHandler, wparam, lparam);
        return 0;
    case WM_HSCROLL: return HandleWithWindowDc(window, PreferenceControlHandler, wparam, lparam);
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return 0;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}
