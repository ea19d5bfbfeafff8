// Every window and dialog opened at its default size, as a new user meets it: each control's
// text measured in the control's own font against the room the control gives it, sibling
// controls that overlap, Done as the one default button, the level meters drawn at rest, and a
// screenshot of every window in the build folder (window_fit/<name>.bmp beside this program).
#include "element_dialog_script.h"

#include <commctrl.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driverdata/win32/file_dialogs.h"
#include "engine/win32/ir_export_dialog.h"
#include "measure/win32/calibration_dialog.h"
#include "measure/win32/mls_windows.h"
#include "network/win32/copy_speaker_dialog.h"
#include "network/win32/plot_window.h"
#include "player/player.h"
#include "player/win32/test_tones_dialog.h"
#include "shell/layout_geometry.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/menu_commands.h"
#include "shell/win32/print.h"
#include "support/screen_capture.h"
#include "support/wav_builder.h"
#include "support/virtual_sound_card.h"

namespace {

using namespace element_dialog_script;

// --- Measuring ----------------------------------------------------------------------------------

std::string ClassOf(HWND w) {
    // A failed call leaves the buffer empty, so a dead window has the class name "" and matches
    // none of the class tests below. Those tests are case-sensitive and expect the spelling under
    // which the system registers its classes, such as "Button" or "Edit".
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    return name;
}

std::string TextOf(HWND w) {
    char text[1024] = "";
    // Within one process this sends WM_GETTEXT, so an edit yields its contents and a button or
    // static its caption. Anything past 1023 characters is cut off.
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// The window's outer rectangle, borders included, in the client coordinates of `parent`. Left and
// top turn negative for a control that begins before the parent's client area.
RECT RectIn(HWND w, HWND parent) {
    RECT r;
    GetWindowRect(w, &r);
    // A null source window means screen coordinates. The count 2 treats the RECT as its two corner
    // points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The extent of `text` as `w` draws it: its own font, or the stock system font when it has none.
class Text_Measure {
public:
    // Holds the window's device context with the font selected for as long as the object lives, so
    // several texts can be measured with one set-up. `window_` is kept because ReleaseDC needs it
    // again.
    explicit Text_Measure(HWND w) : window_(w), dc_(GetDC(w)) {
        // WM_GETFONT answers null for a control that was never given a font and so draws in the
        // system font.
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
        previous_ = SelectObject(dc_, font ? font : GetStockObject(SYSTEM_FONT));
    }
    ~Text_Measure() {
        // The earlier font goes back before the context is released, so the control's font does
        // not stay selected in a context that is handed back.
        SelectObject(dc_, previous_);
        ReleaseDC(window_, dc_);
    }
    // Ascent plus descent of the selected font, which is independent of any text.
    int FontHeight() const {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc_, &metrics);
        return metrics.tmHeight;
    }
    // Measures one unwrapped line. With `prefix`, "&Done" is measured as "Done" and "A && B" as "A
    // & B", because the character after a mark is taken as it stands. A single mark at the very
    // end is kept.
    SIZE Line(const std::string& text, bool prefix) const {
        std::string shown;
        for (size_t i = 0; i < text.size(); ++i) {
            if (prefix && text[i] == '&' && i + 1 < text.size()) ++i;   // the mnemonic mark is not drawn
            shown += text[i];
        }
        SIZE size{0, 0};
        // The count is passed explicitly and the size starts at zero, so an empty text measures 0
        // wide.
        GetTextExtentPoint32A(dc_, shown.c_str(), static_cast<int>(shown.size()), &size);
        return size;
    }
    // The rectangle a word-wrapped text needs within `width`; wider than `width` when one word is.
    RECT Wrapped(const std::string& text, int width, bool prefix) const {
        RECT r{0, 0, width, 0};
        // DT_CALCRECT draws nothing and only adjusts `r`: the bottom grows with the number of
        // lines. DrawText interprets the mnemonic mark itself, so the text goes in unstripped,
        // unlike in Line.
        DrawTextA(dc_, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (prefix ? 0 : DT_NOPREFIX));
        return r;
    }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_;
};

// The width of the box plus 4 pixels between it and the text. CheckButton takes it from the room,
// and DrawnRect adds it to the text's width.
int CheckBoxRoom() { return GetSystemMetrics(SM_CXMENUCHECK) + 4; }

// The type is a number in the low style bits, not a set of flags, so it is masked and compared
// whole. The other static types, such as icons and frames, have no caption to measure.
bool IsTextStatic(LONG style) {
    const LONG type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

bool IsCheckLike(LONG style) {
    // A push-like check box or radio button is drawn as a push button without a box, so it must
    // get a push button's room.
    if (style & BS_PUSHLIKE) return false;
    const LONG type = style & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
           type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsGroupBox(HWND w) {
    return ClassOf(w) == "Button" && (GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// Gathers the faults of one window instead of stopping at the first, so that a single failure can
// report them together. Each line starts with the control's class, id and text.
struct Fault_List {
    std::vector<std::string> lines;
    void Add(HWND w, const std::string& what) {
        std::ostringstream line;
        line << ClassOf(w) << " " << GetDlgCtrlID(w) << " \"" << TextOf(w) << "\": " << what;
        lines.push_back(line.str());
    }
};

std::string NeedsRoom(const char* what, int need, int room) {
    return std::string(what) + " needs " + std::to_string(need) + " px, has " + std::to_string(room);
}

// Checks one unwrapped line against `room` in width and `height` in height. A height of 0 leaves
// the vertical check out, as the callers do for list entries, tabs and group box captions. `what`
// names the text in the report.
void CheckLine(Fault_List& faults, HWND w, const Text_Measure& m, const std::string& text, int room, int height,
               bool prefix, const char* what = "text") {
    if (text.empty()) return;
    const SIZE size = m.Line(text, prefix);
    // The width has no tolerance: 51 pixels in a room of 50 is a fault. The height has two pixels:
    // in a control 14 high, a line of 16 passes and one of 17 does not.
    if (size.cx > room) faults.Add(w, NeedsRoom(what, size.cx, room) + " (\"" + text + "\")");
    if (height > 0 && size.cy > height + 2) faults.Add(w, std::string(what) + " is " + std::to_string(size.cy) +
                                                              " px tall in " + std::to_string(height));
}

void CheckStatic(Fault_List& faults, HWND w, const RECT& client) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    if (!IsTextStatic(style)) return;
    const std::string text = TextOf(w);
    if (text.empty()) return;
    const Text_Measure m(w);
    const bool prefix = !(style & SS_NOPREFIX);
    const LONG type = style & SS_TYPEMASK;
    // These two types never wrap, so their text must fit on one line. The remaining text types
    // break at words and are judged by the wrapped height.
    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
        CheckLine(faults, w, m, text, client.right, client.bottom, prefix);
        return;
    }
    const RECT need = m.Wrapped(text, client.right, prefix);
    // Wrapping cannot help a single word wider than the control, and the measured rectangle then
    // grows past `client.right`. In that case the height is not reported as well.
    if (need.right > client.right) faults.Add(w, NeedsRoom("a word", need.right, client.right));
    else if (need.bottom > client.bottom + 2)
        faults.Add(w, "wraps to " + std::to_string(need.bottom) + " px in " + std::to_string(client.bottom));
}

void CheckButton(Fault_List& faults, HWND w, const RECT& client) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const LONG type = style & BS_TYPEMASK;
    // The parent paints these buttons, so the caption and font held by the control say nothing
    // about what appears.
    if (type == BS_OWNERDRAW || type == BS_USERBUTTON) return;
    const Text_Measure m(w);
    const std::string text = TextOf(w);
    // The room is the client width less what the button type spends on its own drawing. A plain
    // push button 75 pixels wide leaves 71 for its caption, and a group box of the same width
    // leaves 65.
    const int room = type == BS_GROUPBOX ? client.right - 10
                     : IsCheckLike(style) ? client.right - CheckBoxRoom()
                                          : client.right - 4;
    // A multi-line button may break its caption, so it is judged like a wrapping static. A group
    // box is kept out because its caption is a single line in the frame.
    if (type != BS_GROUPBOX && (style & BS_MULTILINE) && !text.empty()) {
        const RECT need = m.Wrapped(text, room, true);
        if (need.right > room) faults.Add(w, NeedsRoom("a word", need.right, room));
        else if (need.bottom > client.bottom + 2)
            faults.Add(w, "wraps to " + std::to_string(need.bottom) + " px in " + std::to_string(client.bottom));
        return;
    }
    // A group box is passed a height of 0 because its caption sits in the top edge of the frame,
    // and the height of the box has no bearing on it.
    CheckLine(faults, w, m, text, room, type == BS_GROUPBOX ? 0 : client.bottom, true);
}

void CheckEdit(Fault_List& faults, HWND w, const RECT& client) {
    // A multi-line edit can wrap or scroll its text, so a long line there is no sign of too little
    // room.
    if (GetWindowLongA(w, GWL_STYLE) & ES_MULTILINE) return;
    // The left margin is in the low word and the right one in the high word. With a client width
    // of 60 and margins of 3 and 3, the text has 60 - 3 - 3 - 1 = 53 pixels. An ampersand is drawn
    // as typed in an edit, hence no prefix handling.
    const DWORD margins = static_cast<DWORD>(SendMessageA(w, EM_GETMARGINS, 0, 0));
    const Text_Measure m(w);
    CheckLine(faults, w, m, TextOf(w), client.right - LOWORD(margins) - HIWORD(margins) - 1, client.bottom, false);
}

void CheckListBox(Fault_List& faults, HWND w, const RECT& client) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    // An owner-drawn list without LBS_HASSTRINGS stores a plain value for each item, so asking for
    // its text would not give a string.
    if ((style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS)) return;
    const Text_Measure m(w);
    const int count = static_cast<int>(SendMessageA(w, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = "";
        // LB_GETTEXT takes no buffer size, so the length has to be asked first. The reported
        // length leaves out the closing null, which is why 512 is already too long for this
        // buffer.
        if (SendMessageA(w, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(w, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        // The client area excludes a vertical scroll bar, so the room shrinks by itself when the
        // list has one.
        CheckLine(faults, w, m, text, client.right - 2, 0, false, ("entry " + std::to_string(i)).c_str());
    }
}

// Measures every entry that fits the buffer, not just the selected one, because whichever entry is
// chosen has to fit the closed box.
void CheckComboBox(Fault_List& faults, HWND w) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(w, &info)) return;
    const Text_Measure m(w);
    // `rcItem` is the part that shows the selection, without the drop-down button, in the combo
    // box's own client coordinates.
    const int room = info.rcItem.right - info.rcItem.left - 2;
    const int count = static_cast<int>(SendMessageA(w, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = "";
        if (SendMessageA(w, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
        SendMessageA(w, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        CheckLine(faults, w, m, text, room, 0, false, ("entry " + std::to_string(i)).c_str());
    }
}

// A report list: every heading and cell within its column, less the cell's margins.
void CheckListView(Fault_List& faults, HWND w) {
    // Only the report view lays its items out in columns, and the column widths are what this
    // check compares against.
    if ((GetWindowLongA(w, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return;
    const Text_Measure m(w);
    const int rows = static_cast<int>(SendMessageA(w, LVM_GETITEMCOUNT, 0, 0));
    // The number of columns is not asked for: the loop ends at the first index for which
    // LVM_GETCOLUMNA returns false. A list without columns therefore passes unchecked.
    for (int c = 0;; ++c) {
        char heading[256] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = heading;
        column.cchTextMax = sizeof heading;
        if (!SendMessageA(w, LVM_GETCOLUMNA, c, reinterpret_cast<LPARAM>(&column))) break;
        // A column 80 pixels wide leaves 68 for text. The same room is used for the heading and
        // the cells below it.
        const int room = column.cx - 12;
        const std::string where = "column " + std::to_string(c);
        CheckLine(faults, w, m, heading, room, 0, false, (where + " heading").c_str());
        for (int r = 0; r < rows; ++r) {
            char cell[512] = "";
            LVITEMA item{};
            item.iSubItem = c;
            item.pszText = cell;
            item.cchTextMax = sizeof cell;
            // The row travels in the message's wParam and the column in `iSubItem`, where column 0
            // is the item's own text.
            SendMessageA(w, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
            CheckLine(faults, w, m, cell, room, 0, false, (where + " row " + std::to_string(r)).c_str());
        }
    }
}

// What a control covers on the screen: a text control its text, a check box its box and text,
// every other control its window.
RECT DrawnRect(HWND w, HWND parent) {
    // Starts from the whole window and trims it to the text, so that a wide static with a short
    // caption does not count as covering its empty part.
    RECT r = RectIn(w, parent);
    const std::string cls = ClassOf(w);
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const bool text = cls == "Static" ? IsTextStatic(style) : cls == "Button" && IsCheckLike(style);
    if (!text) return r;
    const Text_Measure m(w);
    const std::string shown = TextOf(w);
    const int width = shown.empty() ? 0 : m.Line(shown, true).cx;
    if (cls == "Button") {
        // The text is clipped at the control's edge, so a caption that is too long does not extend
        // the rectangle. CheckButton reports that case.
        r.right = std::min<LONG>(r.right, r.left + CheckBoxRoom() + width);
        return r;
    }
    // An empty text shrinks to the control's top left corner, so that a neighbour lying over the
    // blank remainder is not taken for an overlap.
    if (shown.empty()) return RECT{r.left, r.top, r.left, r.top};
    const LONG type = style & SS_TYPEMASK;
    const LONG full = r.right - r.left;
    // The height is trimmed to the lines the text takes at the control's full width.
    r.bottom = std::min<LONG>(r.bottom, r.top + m.Wrapped(shown, full, true).bottom);
    // A text at least as wide as the control fills it or wraps, so its full width stays. A
    // narrower one is trimmed on the side its alignment leaves blank: centred, a 40 pixel text in
    // a control from 10 to 110 covers 40 to 80.
    if (width >= full) return r;
    if (type == SS_RIGHT) r.left = r.right - width;
    else if (type == SS_CENTER) r.left += (full - width) / 2, r.right = r.left + width;
    else r.right = r.left + width;
    return r;
}

// RECT edges on the right and bottom are exclusive, hence the strict comparisons: a control ending
// at 50 and one starting at 50 only touch.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// With a margin of 0, shared edges still count as inside, so a control may reach exactly to the
// edge of its parent's client area.
bool Inside(const RECT& in, const RECT& out, int margin) {
    return in.left >= out.left + margin && in.right <= out.right - margin && in.top >= out.top + margin &&
           in.bottom <= out.bottom - margin;
}

std::string Name(HWND w) { return ClassOf(w) + " " + std::to_string(GetDlgCtrlID(w)) + " \"" + TextOf(w) + "\""; }

// Lists direct children only, in z-order. CheckControls descends into containers itself.
std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetClientRect(c, &r);
        // IsWindowVisible also requires the parents to be visible, so the controls on a hidden tab
        // page drop out. Controls with no client area have nothing to measure.
        if (IsWindowVisible(c) && r.right > 0 && r.bottom > 0) children.push_back(c);
    }
    return children;
}

// Compares each pair of children once by what they draw. Group boxes are the exception to plain
// overlap, since they are meant to surround other controls.
void CheckSiblings(Fault_List& faults, HWND parent, const std::vector<HWND>& children) {
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j) {
            HWND a = children[i], b = children[j];
            // If just one of the two is a group box, it becomes `a`, so the branches below need to
            // handle one arrangement only.
            if (IsGroupBox(b) && !IsGroupBox(a)) std::swap(a, b);
            const RECT ra = DrawnRect(a, parent), rb = DrawnRect(b, parent);
            if (!Overlap(ra, rb)) continue;
            if (IsGroupBox(a) && IsGroupBox(b)) {
                // Two group boxes may be nested in either order but may not cross.
                if (Inside(ra, rb, 0) || Inside(rb, ra, 0)) continue;
            } else if (IsGroupBox(a)) {
                // Inside the frame and clear of its lines (the top line runs through the caption).
                const int line = Text_Measure(a).Line("X", false).cy / 2;
                // The frame's top line runs at half the height of a line of text: with a 16 pixel
                // font, 8 pixels below the top of the control. A surrounded control must start
                // below that line and stay clear of the other three sides.
                RECT frame = ra;
                frame.top += line;
                if (rb.left > frame.left + 1 && rb.right < frame.right - 2 && rb.bottom < frame.bottom - 2 &&
                    rb.top > frame.top + 1)
                    continue;
                if (rb.top < ra.top + line * 2 && !Overlap(rb, RECT{ra.left, ra.top, ra.right, ra.top + line * 2}))
                    continue;
                faults.Add(b, "touches the frame of " + Name(a));
                continue;
            }
            faults.Add(a, "overlaps " + Name(b));
        }
}

// Tabs size themselves to their texts; what can go wrong is a font too small to read.
void CheckTabs(Fault_List& faults, HWND w) {
    // Each label is compared with the rectangle the tab control reports for that tab, less 4
    // pixels.
    const Text_Measure m(w);
    const int count = static_cast<int>(SendMessageA(w, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(w, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        RECT tab{};
        SendMessageA(w, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab));
        CheckLine(faults, w, m, text, tab.right - tab.left - 4, 0, true, ("tab " + std::to_string(i)).c_str());
    }
}

// Text in a font under 8 pixels is not readable, whatever room it has.
void CheckFontHeight(Fault_List& faults, HWND w, const std::string& cls) {
    // Limited to classes that show text in the font they report. A dialog page, for example, has a
    // font but draws no caption through it.
    const bool shows = cls == "Static" || cls == "Button" || cls == "Edit" || cls == "ListBox" || cls == "ComboBox" ||
                       cls == WC_LISTVIEWA || cls == WC_TABCONTROLA;
    if (!shows) return;
    // Pictures, frames and other statics without text are exempt, because their font is never
    // seen.
    if (cls == "Static" && !IsTextStatic(GetWindowLongA(w, GWL_STYLE))) return;
    const int height = Text_Measure(w).FontHeight();
    if (height < 8) faults.Add(w, "its font is " + std::to_string(height) + " px tall");
}

// The part of a window's client area that can be seen: an MDI child's ends at the edges of
// the frame's client area.
RECT SeenClient(HWND window) {
    // Gives the visible area in the window's own client coordinates. For anything but an MDI child
    // this is simply the whole client area.
    RECT room;
    GetClientRect(window, &room);
    const HWND parent = GetParent(window);
    if (!parent || ClassOf(parent) != "MDIClient") return room;
    RECT frameClient;
    GetClientRect(parent, &frameClient);
    // Both rectangles must be in the same coordinates before they are intersected. A child of 800
    // pixels whose left edge stands 300 from the right edge of the MDI area gets a room 300 wide.
    MapWindowPoints(parent, window, reinterpret_cast<POINT*>(&frameClient), 2);
    IntersectRect(&room, &room, &frameClient);
    return room;
}

// `room`: what can be seen of the parent's client area, in its client coordinates.
void CheckControls(Fault_List& faults, HWND parent, const RECT& room) {
    // Checks the controls one by one, then against each other. It calls itself for containers, so
    // controls are compared only with siblings of the same parent, not across pages.
    const std::vector<HWND> children = VisibleChildren(parent);
    for (HWND w : children) {
        RECT client;
        GetClientRect(w, &client);
        const std::string cls = ClassOf(w);
        const bool container = cls == "#32770" || cls == WC_TABCONTROLA;
        // A container may reach past the visible area without being reported. The controls inside
        // it are held to that area when it is searched in turn.
        if (!container && !Inside(RectIn(w, parent), room, 0)) faults.Add(w, "lies outside what its window shows");
        CheckFontHeight(faults, w, cls);
        if (cls == WC_TABCONTROLA) CheckTabs(faults, w);
        if (cls == "Static") CheckStatic(faults, w, client);
        else if (cls == "Button") CheckButton(faults, w, client);
        else if (cls == "Edit") CheckEdit(faults, w, client);
        else if (cls == "ListBox") CheckListBox(faults, w, client);
        else if (cls == "ComboBox") CheckComboBox(faults, w);
        else if (cls == WC_LISTVIEWA) CheckListView(faults, w);
        // Pages stand inside tab controls and dialogs inside windows: their controls count too.
        if (container) {
            RECT inner = room;
            // The visible area is moved into the container's coordinates and then cut to the
            // container's own client area, so an inner control must be within both.
            MapWindowPoints(parent, w, reinterpret_cast<POINT*>(&inner), 2);
            IntersectRect(&inner, &inner, &client);
            CheckControls(faults, w, inner);
        }
    }
    CheckSiblings(faults, parent, children);
}

// --- The checks of one window -------------------------------------------------------------------

std::string ScreenshotFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the path up to and including the last separator, so "build\fit.exe" gives
    // "build\window_fit".
    folder = folder.substr(0, folder.find_last_of("\\/") + 1) + "window_fit";
    // The result is ignored because the folder is already there on every call after the first.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Runs the message loop for the given time instead of sleeping, since windows of this thread can
// paint only while their messages are being handled.
void Settle(DWORD ms = 150) { PumpMessagesFor(ms); }

void Screenshot(HWND window, const std::string& name) {
    // Raised so that other windows do not cover it, but not activated, which would move the focus
    // and change the look of the caption.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // RDW_UPDATENOW has the window and its children paint before the call returns. Settle then
    // lets messages posted by that painting run before the picture is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    WriteScreenshot(window, (ScreenshotFolder() + "\\" + name + ".bmp").c_str());
}

// Where a dialog has Done (or OK) and Cancel, Enter must press Done, and no other button may
// look like the default.
void CheckDefaultButton(HWND dialog, const std::string& name) {
    HWND done = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    if (!done || !cancel || !IsWindowVisible(done)) return;
    const std::string text = TextOf(done);
    // A dialog whose IDOK button carries another caption is not held to the rule.
    if (text != "Done" && text != "OK") return;
    // The high word says whether the dialog has a default button, and the low word gives its id.
    const LRESULT id = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    EXPECT_EQ(HIWORD(id), DC_HASDEFID) << name;
    EXPECT_EQ(LOWORD(id), IDOK) << name << ": Enter presses control " << LOWORD(id);
    // The default id and a button's default style are separate states: a second button can keep
    // the heavy border while Enter still presses Done. The styles are therefore looked at as well.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != done && ClassOf(c) == "Button" && (GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            ADD_FAILURE() << name << ": " << Name(c) << " is a default button too";
}

void CheckWindow(HWND window, const std::string& name) {
    // ASSERT_NE leaves this function only, so the calling test goes on to its next window.
    ASSERT_NE(window, nullptr) << name << " did not open";
    // The picture comes before the checks, so it exists for a window that fails them. The raised
    // window is also what the pixel checks called afterwards rely on.
    Screenshot(window, name);
    Fault_List faults;
    CheckControls(faults, window, SeenClient(window));
    std::string all;
    for (const std::string& line : faults.lines) all += "\n  " + line;
    EXPECT_TRUE(faults.lines.empty()) << name << ":" << all;
    // DM_GETDEFID lies in the WM_USER range, where another window class may give the number a
    // different meaning, so only windows of the dialog class are asked.
    if (ClassOf(window) == "#32770") CheckDefaultButton(window, name);
}

// A modal dialog opened on a thread of its own, checked and cancelled.
void CheckModal(const char* templateName, DLGPROC procedure, const std::string& name, LPARAM param = 0) {
    // The dialog belongs to another thread, so the checks reach it through messages sent across
    // threads. The pause gives it time to appear and paint.
    Modal_Dialog dialog(templateName, procedure, param);
    Settle(200);
    CheckWindow(dialog.Window(), name);
}

// A modal dialog the program opens itself: checked from inside its own message loop.
Dialog_Script CheckAndCancel(const std::string& name) {
    // The name is captured by value because the script runs after this function has returned.
    return [name](HWND dialog) {
        Settle(150);
        CheckWindow(dialog, name);
        // Posted, not sent, so that the script returns to the dialog's message loop before the
        // dialog starts to close.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    };
}

// --- The meters at rest -------------------------------------------------------------------------

COLORREF MeterPixel(HWND meter, int x, int y) {
    // Reads the pixel the window is showing, so the meter must be visible and uncovered. The
    // callers run CheckWindow on the dialog first, which raises it.
    HDC dc = GetDC(meter);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(meter, dc);
    return c;
}

// In silence every bar keeps its stub at the foot and the top line stays drawn, after the
// dialog's own paint and again after a repaint of the whole dialog.
void CheckMetersAtRest(HWND dialog, const std::string& name) {
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // Erasing everything removes whatever was drawn outside the normal paint handling, so
            // the second pass shows whether the meters come back after a repaint.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            Settle(200);
        }
        const COLORREF face = GetSysColor(COLOR_3DFACE);
        for (int id : {Input_Meter_Control, Output_Meter_Control}) {
            HWND meter = GetDlgItem(dialog, id);
            // Not every dialog has both meters, and one that is missing or hidden is passed over.
            if (!meter || !IsWindowVisible(meter)) continue;
            RECT r;
            GetClientRect(meter, &r);
            const char* which = id == Input_Meter_Control ? " input meter" : " output meter";
            EXPECT_EQ(MeterPixel(meter, r.right / 2, 23), RGB(0, 0, 0)) << name << which << ": the top line, pass " << pass;
            const int bars = id == Input_Meter_Control ? 8 : 16;
            int stubs = 0;
            for (int i = 0; i < bars; ++i) {
                // Bars repeat every 8 pixels, so x = 4, 12, 20 and so on meets each once. At 4
                // pixels above the bottom, any colour other than the dialog face counts as a stub.
                const int x = 4 + 8 * i;
                if (x < r.right && MeterPixel(meter, x, r.bottom - 4) != face) ++stubs;
            }
            // A narrow meter shows fewer bars, so the expected count is the number of sample
            // points left of its edge, rounded up: a width of 68 gives 71 / 8 = 8, and a width of
            // 60 gives 63 / 8 = 7.
            EXPECT_EQ(stubs, std::min(bars, static_cast<int>((r.right - 4 + 7) / 8)))
                << name << which << ": stubs at rest, pass " << pass;
        }
    }
}

// The gain text is painted by its dialog into an empty static; a text cut at the static's edge
// leaves its strokes in the last columns.
void CheckGainText(HWND dialog, const std::string& name) {
    // CheckStatic finds no text in this control and passes it, so the painted result is examined
    // instead.
    HWND gain = GetDlgItem(dialog, IDC_GAIN_TEXT);
    if (!gain || !IsWindowVisible(gain)) return;
    RECT r;
    GetClientRect(gain, &r);
    int inked = 0;
    // Looks at the last two columns over the full height. Only pure black counts as ink.
    for (int x = r.right - 2; x < r.right; ++x)
        for (int y = 0; y < r.bottom; ++y) inked += MeterPixel(gain, x, y) == RGB(0, 0, 0);
    EXPECT_EQ(inked, 0) << name << ": the gain text runs to the edge of its control";
}

// --- The fixture ----------------------------------------------------------------------------------

class WindowFitTest : public ElementDialogsTest {
protected:
    void SetUp() override {
        // The virtual endpoints are in place before the base set-up runs, so that anything it
        // starts can already find them.
        card.AddEndpoint(eCapture, L"{fit-capture}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, L"{fit-render}", L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.Install();
        ElementDialogsTest::SetUp();
        InstallFileDialogAnswerer();
        Settle(200);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp.
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    // Asks the MDI client to destroy the child, which keeps its own record of children correct. A
    // null handle only pumps messages, and the handle is not cleared here.
    static void CloseMdi(HWND& window) {
        if (window) SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
        PumpMessages();
    }
    static void CloseDialog(HWND dialog) {
        // IsWindow covers a handle whose dialog has already gone. WM_CLOSE leaves the closing to
        // the dialog's own procedure.
        if (dialog && IsWindow(dialog)) SendMessageA(dialog, WM_CLOSE, 0, 0);
        PumpMessages();
    }

    Virtual_Sound_Card card;
};

TEST_F(WindowFitTest, FrameLayoutsSystemDesignAndPlots) {
    CheckWindow(Frame_Window, "frame");
    ASSERT_NE(Design_Dialog, nullptr);
    CheckWindow(Design_Dialog, "system_design");
    CheckMetersAtRest(Design_Dialog, "System Design");
    CheckGainText(Design_Dialog, "System Design");
    if (!Spl_Plot_Window) OpenSplPlotWindow();
    CheckWindow(Spl_Plot_Window, "plot_window");
    CloseDialog(Design_Dialog);
    CloseMdi(Spl_Plot_Window);
    for (int layout = 0; layout < Layout_Count; ++layout) {
        // The layout windows still open are closed first, so each layout is measured and pictured
        // without the others over it.
        for (HWND& open : Layout_Windows) CloseMdi(open);
        OpenLayout(layout);
        CheckWindow(Layout_Windows[layout], "layout_" + std::to_string(layout));
    }
}

TEST_F(WindowFitTest, DialogsOfTheDesignAndTheFileMenus) {
    CheckModal("Corvane_Plots", PlotControlDlgProc, "plot_control");
    CheckModal("Corvane_Copy_Speaker", CopySpeakerDlgProc, "copy_speaker");
    CheckModal("Corvane_Test_Tones", TestTonesDlgProc, "test_tones");
    CheckModal("ProjectFile", ProfileListDlgProc, "profile_list");
    CheckModal("EnterScales", PrintoutControlDlgProc, "printout_control");
    CheckModal("EnterCreateCalibration", CreateCalibrationDlgProc, "calibration");
}

TEST_F(WindowFitTest, ElementDialogsAndTheRoomEqualizer) {
    RightClick(SlotOfKind(Kind_Input), Input_Caption, CheckAndCancel("input_port"));
    // Enter in the port box presses Done: the typed port is kept.
    const int input = SlotOfKind(Kind_Input);
    RightClick(input, Input_Caption, [](HWND dialog) {
        const HWND port = GetDlgItem(dialog, IDC_PORT_EDIT);
        SetControlText(dialog, IDC_PORT_EDIT, "2.5");
        SetFocus(port);
        // The key is posted so that it passes through the dialog's message loop, which turns Enter
        // into a press of the default button. Sent directly to the edit, it would bypass that
        // step.
        PostMessageA(port, WM_KEYDOWN, VK_RETURN, 0);
    });
    // Read straight after RightClick, so this relies on the dialog having closed by then. 2.5 is
    // exact in binary, which makes the plain comparison sound.
    EXPECT_EQ(Params(input)[Param_Input_Port], 2.5f);
    RightClick(SlotOfKind(Kind_Filter), Filter_Caption, CheckAndCancel("filter_element"));
    RightClick(SlotOfKind(Kind_Output), Output_Caption, CheckAndCancel("output_port"));

    SetCursorPos(1590, 990);   // the pointer's place shows in the title, by which the script finds it
    const int s = PlaceRoomEq();
    RightClick(s, "Minimum-Phase Room Equalizer", CheckAndCancel("room_equalizer"));
}

TEST_F(WindowFitTest, PreferencesAndPenColours) {
    Command(IDM_PREFERENCES);
    Settle(300);
    CheckWindow(Preferences_Window, "preferences");
    // Closed before the pen colours open, so the two do not lie over each other.
    CloseMdi(Preferences_Window);
    Command(IDM_PEN_COLOURS);
    CheckWindow(Pen_Colour_Window, "pen_colours");
}

TEST_F(WindowFitTest, HbtEditorDiffractionAndImpulseResponseWindows) {
    Command(IDM_FILE_EDITOR);
    CheckWindow(Hbt_Editor_Window, "hbt_window");
    CheckWindow(Hbt_Dialog, "hbt_editor");
    // The editor's dialog and window are both closed before the next command, which keeps them out
    // of the later pictures.
    CloseDialog(Hbt_Dialog);
    CloseMdi(Hbt_Editor_Window);

    Command(IDM_DIFFRACTION_MODEL);
    CheckWindow(Diffraction_Dialog, "diffraction_calculator");
    CheckWindow(Diffraction_Window, "diffraction_plot");
    CloseDialog(Diffraction_Dialog);
    CloseMdi(Diffraction_Window);

    Command(IDM_POSITION_IR_WINDOWS);
    CheckWindow(Ir_Window, "ir_window");
    CheckWindow(Ir_Spl_Window, "ir_spl_window");
    CheckModal("ExportImpulseResponse", ExportImpulseResponseDlgProc, "ir_export");
}

TEST_F(WindowFitTest, TheThreeConverters) {
    std::string text = "Freq(Hz)\tSPL(dB)\tPhase(deg)\r\n";
    // Forty rows, 50 Hz apart from 20 to 1970 Hz, with tabs between the columns. The same file
    // serves all three converters.
    for (int i = 0; i < 40; ++i) text += std::to_string(20 + 50 * i) + ".000\t85.0\t-45.0\r\n";
    const std::string path = WriteTestFile("measured.txt", text);
    const struct {
        int command;
        const char* name;
    } converters[] = {{IDM_IMPORT_IMP, "converter_imp"}, {IDM_IMPORT_LMS, "converter_lms"}, {IDM_IMPORT_CLIO, "converter_clio"}};
    for (const auto& converter : converters) {
        // The file answer and the dialog script must both be waiting before the command runs,
        // because the dialogs are handled while it is still in progress.
        QueueFileDialogPath(path.c_str());
        ScriptDialogWhenUp(path.c_str(), CheckAndCancel(converter.name));
        Command(converter.command);
        // The window checks run inside the script. If the converter did not open they would be
        // skipped without a failure, so a script still pending is reported here.
        EXPECT_FALSE(ScriptPending()) << converter.name << " opened";
    }
}

TEST_F(WindowFitTest, PlayersAndThePlaylistEditor) {
    Command(IDM_PLAYER_MODE);
    Settle(300);
    CheckWindow(Player_Dialog, "player_control");
    CheckMetersAtRest(Player_Dialog, "Player Control");
    CheckGainText(Player_Dialog, "Player Control");
    // Closed before the WAV player is opened, so that the pixels of its meters are read without
    // this dialog in the way.
    CloseDialog(Player_Dialog);

    Command(IDM_WAVE_PLAYER_MODE);
    Settle(300);
    CheckWindow(Wav_Player_Dialog, "wav_player");
    CheckMetersAtRest(Wav_Player_Dialog, "WAV player");
    CheckGainText(Wav_Player_Dialog, "WAV player");
    if (!Playlist_Dialog) CreateFrameDialog(Frame_Dialog::Playlist, Frame_Window);
    ASSERT_NE(Playlist_Dialog, nullptr);
    // Rows of the widest types the list shows.
    for (const auto& song : {std::pair{"stereo.wav", 2}, std::pair{"surround six.wav", 6}}) {
        // Silence of 4800 frames, 50 ms at 96 kHz, with 3 bytes per sample: 28800 bytes for the
        // stereo file and 86400 for the six-channel one.
        const wav_builder::Bytes samples(static_cast<size_t>(4800) * song.second * 3, 0);
        const wav_builder::Bytes file = wav_builder::PcmWav(static_cast<uint16_t>(song.second), 96000, 24, samples);
        const std::string path = WriteTestFile(song.first, std::string(file.begin(), file.end()));
        // The path is queued before Add is pressed, because the file dialog that takes it opens in
        // response to the button.
        QueueFileDialogPath(path.c_str());
        PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD);
    }
    CheckWindow(Playlist_Dialog, "playlist_editor");
}

// The pause lets the new page appear before it is measured, since the checks see visible controls
// only.
void ShowTab(HWND tab, int index) {
    ClickTab(tab, index);
    Settle(100);
}

TEST_F(WindowFitTest, MeasurementDialogPagesAndWindows) {
    Command(IDM_DIGITAL_MLS);
    Settle(300);
    ASSERT_NE(Mls_Control_Dialog, nullptr);
    // One page is visible at a time, so each needs its own CheckWindow call and its own picture
    // name.
    ShowTab(Mls_Control_Tab, 0);
    CheckWindow(Mls_Control_Dialog, "mls_control_mls");
    ShowTab(Mls_Control_Tab, 1);
    CheckWindow(Mls_Control_Dialog, "mls_control_processing");
    CheckWindow(Mls_Impulse_Window, "mls_impulse");
    // Stops the test here if the window is missing, before its tabs are clicked.
    ASSERT_NE(Mls_Spl_Window, nullptr);
    for (int page = 0; page < 4; ++page) {
        ShowTab(Mls_Spl_Tab, page);
        CheckWindow(Mls_Spl_Window, "mls_spl_page_" + std::to_string(page));
    }
}

}  // namespace
