// measure/win32/mls_post_page.cpp — the "Processing" page: its controls bound to Post_Buffers, the
// driver record and the newest measured curves, and the buffers' thumbnails.
#include "measure/win32/mls_post_page.h"

#include <vector>

#include "driverdata/diffraction.h"
#include "driverdata/driverdata.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_freq_pages_plot.h"
#include "measure/mls_post.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/preferences.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

// Links the page's controls to the post-processing buffers: a command arrives in OnCommand by its
// control id, takes its numbers from text fields that OnEdit keeps current, runs a buffer
// operation and repaints. Results show in two places: the frequency-domain window, which is only
// invalidated, and the thumbnails, which DrawBufferThumbnail draws at once. Buffers, signs and
// driver curves are shared globals; the page's own state is the thumbnail handles, set in OnInit
// and cleared in OnDestroy. Post_Buffers must exist before the page opens, and Current_Driver_Data
// before a command that uses the driver.
HWND Post_Thumbnail_Windows[5];

namespace {

// Each edit and the characters its field keeps.
struct Post_Edit {
    int id;
    char* field;
    size_t fieldBytes;
    // The literal 4, 7 and 9 that OnCommand, CopyMaster and AddDiffraction pass to FieldInt and
    // FieldFloat repeat these limits. Change them together, or a number is read from fewer or more
    // characters than the edit keeps.
    size_t keptChars;
};
const Post_Edit Post_Edits[] = {
    {IDC_POST_DIFFRACTION_INDEX, Add_Diffraction_Buffer_Text, sizeof Add_Diffraction_Buffer_Text, 4},
    {IDC_POST_COPY_INDEX, Copy_Master_Buffer_Text, sizeof Copy_Master_Buffer_Text, 4},
    {IDC_POST_DB_TEXT, Buffer_Add_Db_Text, sizeof Buffer_Add_Db_Text, 4},
    {IDC_POST_DB_INDEX, Buffer_Add_Db_Index_Text, sizeof Buffer_Add_Db_Index_Text, 4},
    {IDC_POST_DELAY_TEXT, Buffer_Add_Delay_Text, sizeof Buffer_Add_Delay_Text, 7},
    {IDC_POST_DELAY_INDEX, Buffer_Add_Delay_Index_Text, sizeof Buffer_Add_Delay_Index_Text, 4},
    {IDC_POST_MERGE_FIRST, Merge_First_Buffer_Text, sizeof Merge_First_Buffer_Text, 4},
    {IDC_POST_MERGE_SECOND, Merge_Second_Buffer_Text, sizeof Merge_Second_Buffer_Text, 4},
    {IDC_POST_MERGE_FREQUENCY, Merge_Frequency_Text, sizeof Merge_Frequency_Text, 9},
    {IDC_POST_PHASE_FIRST, Phase_Diff_First_Text, sizeof Phase_Diff_First_Text, 4},
    {IDC_POST_PHASE_SECOND, Phase_Diff_Second_Text, sizeof Phase_Diff_Second_Text, 4},
};

int FieldInt(const char* field, size_t keptChars) { return ReadDecimalInt(field, keptChars); }
float FieldFloat(const char* field, size_t keptChars) { return ReadDecimalFloat(field, keptChars); }

Newest_Measured_Pair NewestPair() { return NewestMeasuredPair(Mls_Spl_Ring_Slot, Mls_Phase_Ring_Slot); }

float* NewestCurve(int entry) { return Mls_Curve_Buffers ? Mls_Curve_Buffers[entry] : nullptr; }

// Built afresh for each command, because the newest ring entries move on when another SPL is
// calculated. The last two pointers are null while Mls_Curve_Buffers is unallocated;
// Current_Driver_Data is dereferenced and must be set.
Post_Driver_View DriverView() {
    Driver_Record& d = *Current_Driver_Data;
    const Newest_Measured_Pair newest = NewestPair();
    return {d.Lin_Spl,           d.Lin_Phase,           d.Log_Spl, d.Log_Phase, Plot_Frequency_Grid,
            NewestCurve(newest.spl), NewestCurve(newest.phase)};
}

void RepaintSplWindow() {
    if (Mls_Spl_Window) InvalidateRect(Mls_Spl_Window, nullptr, TRUE);
}

void RepaintAll() {
    RepaintSplWindow();
    for (int k = 1; k <= Post_Slot_Count; ++k) DrawBufferThumbnail(k);
}

// A refusal, or the repaint that follows a change.
void Finish(const char* refusal, void (*repaint)()) {
    // The operation has already run as the caller's argument, so a null refusal means the new data
    // is in place and can be repainted.
    if (refusal) {
        ReportPostRefusal(Frame_Window, refusal);
        return;
    }
    repaint();
}

void ShowSigns(HWND page) {
    // Plus and minus ids alternate, so buffer k's pair lies 2 * (k - 1) above the first: buffer 3
    // sits at offset 4. OnBufferRow reverses this arithmetic.
    for (int k = 1; k <= Post_Slot_Count; ++k) {
        CheckControl(page, IDC_POST_PLUS_1 + 2 * (k - 1), Post_Buffer_Signs[k - 1][0] == 1);
        CheckControl(page, IDC_POST_MINUS_1 + 2 * (k - 1), Post_Buffer_Signs[k - 1][1] == 1);
    }
}

bool Shown(const float* curve) { return curve && curve[Curve_Visible_Field] == 1.0f; }

void OnInit(HWND page) {
    ShowSigns(page);
    // The last number, Post_Master_Number, is the master buffer, whose box has an id of its own
    // outside the numbered run.
    for (int n = 1; n <= Post_Master_Number; ++n) {
        const int box = n == Post_Master_Number ? IDC_POST_SHOW_MASTER : IDC_POST_SHOW_1 + n - 1;
        CheckControl(page, box, Shown(Post_Buffers[PostRealArray(n)]));
    }
    CheckControl(page, IDC_POST_SHOW_PHASE, Show_Measured_Phase == 1);
    CheckControl(page, IDC_POST_SHOW_DRIVER, Shown(NewestCurve(NewestPair().spl)));
    // DrawBufferThumbnail reaches its labels through these handles, so they are filled here,
    // before the page's first WM_PAINT.
    for (int k = 1; k <= Post_Slot_Count; ++k) Post_Thumbnail_Windows[k - 1] = GetDlgItem(page, IDC_POST_THUMB_1 + k - 1);
    for (const Post_Edit& edit : Post_Edits) WriteControlText(page, edit.id, edit.field, edit.keptChars);
}

void ToggleShowDriver(HWND page) {
    float* spl = NewestCurve(NewestPair().spl);
    float* phase = NewestCurve(NewestPair().phase);
    if (!spl || !phase) return;
    // The SPL flag alone decides and both curves take the result, which brings an uneven pair back
    // together: SPL 0 with phase 1 becomes 1 and 1.
    const float shown = spl[Curve_Visible_Field] == 1.0f ? 0.0f : 1.0f;
    spl[Curve_Visible_Field] = shown;
    phase[Curve_Visible_Field] = shown;
    CheckControl(page, IDC_POST_SHOW_DRIVER, shown == 1.0f);
    RepaintSplWindow();
}

void CopyMaster(HWND page) {
    const int target = FieldInt(Copy_Master_Buffer_Text, 4);
    const char* refusal =
        CopyMasterBuffer(Post_Buffers, target, Curve_Pens[1], Curve_Pens[2], Bin_Frequency, DriverView());
    // An accepted target below 1 has neither label nor box. The upper bound rests on
    // CopyMasterBuffer refusing numbers past the last buffer, since target - 1 indexes the handles
    // directly.
    if (!refusal && target >= 1) {
        SetFocus(Post_Thumbnail_Windows[target - 1]);
        CheckControl(page, IDC_POST_SHOW_1 + target - 1, true);
    }
    Finish(refusal, RepaintAll);
}

void SetWaitCursor(bool on) { SetCursor(LoadCursorA(nullptr, on ? IDC_WAIT : IDC_ARROW)); }

void AddDiffraction() {
    // The counts and enclosure sizes go in by address, so the calculation works on the shared
    // values themselves; SetWaitCursor goes in as a callback for it to switch the cursor.
    const Post_Diffraction_Inputs in{
        Baffle_Data,
        Current_Driver_Data,
        {Outline_Points, Edge_Points, Edge_Elements, &Edge_Element_Count, &Baffle_Segment_Count},
        {Edge_Type, Edge_Bevel_A, Edge_Bevel_B, Edge_Round_R, Directivity_Flag, Dipole_Flag, Piston_Model},
        Bin_Frequency,
        Baffle_Driver_Positions,
        &Enclosure_Width_Cm,
        &Enclosure_Height_Cm,
        Frame_Window,
        SetWaitCursor};
    if (AddPostDiffraction(in, Post_Buffers, FieldInt(Add_Diffraction_Buffer_Text, 4), DriverView())) RepaintSplWindow();
}

bool OnEdit(HWND page, int id) {
    // The notification code was dropped in MlsProcessDlgProc, so any message from an edit stores
    // its text. A change is therefore in the field before a button can use it.
    for (const Post_Edit& edit : Post_Edits)
        if (edit.id == id) {
            ReadControlText(page, id, edit.field, edit.fieldBytes, edit.keptChars);
            return true;
        }
    return false;
}

bool OnBufferRow(HWND page, int id) {
    if (id >= IDC_POST_PLUS_1 && id <= IDC_POST_MINUS_5) {
        // Even offsets are plus boxes, odd ones minus: offset 5 gives 5 / 2 + 1 = buffer 3 and 5 %
        // 2 = 1, its minus sign. Every sign box is then set from the table, so a change to the
        // partner sign shows too.
        TogglePostSign(Post_Buffer_Signs, (id - IDC_POST_PLUS_1) / 2 + 1, (id - IDC_POST_PLUS_1) % 2);
        ShowSigns(page);
        return true;
    }
    if (id >= IDC_POST_STORE_1 && id <= IDC_POST_CLEAR_5) {
        // Store and clear ids alternate in the same way. Buffer k takes pens 2k - 1 and 2k, so
        // buffer 3 is stored with pens 5 and 6.
        const int k = (id - IDC_POST_STORE_1) / 2 + 1;
        if ((id - IDC_POST_STORE_1) % 2 == 0)
            StoreDriverInPostBuffer(Post_Buffers, k, DriverView(), Curve_Pens[2 * k - 1], Curve_Pens[2 * k]);
        else
            ClearPostBuffer(Post_Buffers, k);
        RepaintSplWindow();
        DrawBufferThumbnail(k);
        return true;
    }
    if ((id >= IDC_POST_SHOW_1 && id <= IDC_POST_SHOW_5) || id == IDC_POST_SHOW_MASTER) {
        const int n = id == IDC_POST_SHOW_MASTER ? Post_Master_Number : id - IDC_POST_SHOW_1 + 1;
        CheckControl(page, id, TogglePostShow(Post_Buffers, n));
        RepaintSplWindow();
        return true;
    }
    return false;
}

void OnCommand(HWND page, int id) {
    if (OnEdit(page, id) || OnBufferRow(page, id)) return;
    switch (id) {
    case IDC_POST_SHOW_PHASE:
        Show_Measured_Phase = Show_Measured_Phase == 1 ? 0 : 1;
        CheckControl(page, id, Show_Measured_Phase == 1);
        RepaintSplWindow();
        break;
    case IDC_POST_SHOW_DRIVER: ToggleShowDriver(page); break;
    case IDC_POST_EXECUTE:
        SumPostBuffers(Post_Buffers, Post_Buffer_Signs, Curve_Pens[1], Curve_Pens[2]);
        RepaintSplWindow();
        break;
    case IDC_POST_MERGE:
        Finish(MergePostBuffers(Post_Buffers, FieldInt(Merge_First_Buffer_Text, 4), FieldInt(Merge_Second_Buffer_Text, 4),
                                FieldFloat(Merge_Frequency_Text, 9), Bin_Frequency),
               RepaintAll);
        break;
    case IDC_POST_ADD_DB:
        Finish(AddPostDb(Post_Buffers, FieldInt(Buffer_Add_Db_Index_Text, 4), FieldFloat(Buffer_Add_Db_Text, 4),
                         DriverView()),
               RepaintAll);
        break;
    case IDC_POST_ADD_DELAY:
        Finish(AddPostDelay(Post_Buffers, FieldInt(Buffer_Add_Delay_Index_Text, 4), FieldFloat(Buffer_Add_Delay_Text, 7),
                            Bin_Frequency, DriverView()),
               RepaintAll);
        break;
    case IDC_POST_ADD_DIFFRACTION: AddDiffraction(); break;
    case IDC_POST_COPY_MASTER: CopyMaster(page); break;
    case IDC_POST_PHASE_DIFF:
        Finish(ShowPostPhaseDifference(Post_Buffers, FieldInt(Phase_Diff_First_Text, 4),
                                       FieldInt(Phase_Diff_Second_Text, 4), Curve_Pens[2]),
               RepaintSplWindow);
        break;
    case IDC_POST_CLEAR_SCREEN:
        ClearPostScreen(Post_Buffers);
        RepaintSplWindow();
        break;
    case IDC_POST_PRINT:
        if (Frame_Window) PrintFrameWindow(Frame_Window, page);
        break;
    case IDC_POST_PEN_COLOURS: ShowPenColours(); break;
    default: break;
    }
}

void OnPaint(HWND page) {
    PAINTSTRUCT paint;
    // The empty paint pass validates the page; without it WM_PAINT would keep coming. The
    // thumbnails follow through the labels' own device contexts.
    BeginPaint(page, &paint);
    EndPaint(page, &paint);
    for (int k = 1; k <= Post_Slot_Count; ++k) DrawBufferThumbnail(k);
}

void OnDestroy() {
    // With a null handle DrawBufferThumbnail gets no device context and returns, so calls made
    // while the page is closed draw nothing.
    for (HWND& thumbnail : Post_Thumbnail_Windows) thumbnail = nullptr;
}

}  // namespace

void DrawBufferThumbnail(int k) {
    if (k < 1 || k > Post_Slot_Count || !Post_Buffers) return;
    HWND control = Post_Thumbnail_Windows[k - 1];
    RECT r{};
    HDC dc = ErasedControlDc(control, r);
    if (!dc) return;
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const float* re = Post_Buffers[PostRealArray(k)];
    const float* im = Post_Buffers[PostImagArray(k)];
    const int type = static_cast<int>(re[Curve_Style_Field]);
    // GDI draws dots and dashes only with pens of width 1, hence the fixed width below. Colour
    // parts are cut to a byte: 300 would become 44.
    const int style = type == 2 ? PS_DOT : type == 3 ? PS_DASH : PS_SOLID;
    HPEN pen = CreatePen(style, 1,
                         RGB(static_cast<int>(re[Curve_Red_Field]) & 0xFF, static_cast<int>(re[Curve_Red_Field + 1]) & 0xFF,
                             static_cast<int>(re[Curve_Red_Field + 2]) & 0xFF));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    std::vector<Mls_Plot_Point> points;
    // The smaller of 8 * Block_Frames and Bin_Axis_Size - 1, which keeps the last bin within the
    // axis.
    const int lastBin = 8 * Block_Frames < Bin_Axis_Size ? 8 * Block_Frames : Bin_Axis_Size - 1;
    PostThumbnailPoints(Screen_Frequency_Grid, Bin_Frequency, lastBin, re, im, points);
    for (const Mls_Plot_Point& p : points) {
        // A point marked move begins a new stroke instead of being joined to the one before it.
        if (p.move) MoveToEx(dc, r.left + 2 + p.x, r.top + p.y, nullptr);
        LineTo(dc, r.left + 2 + p.x, r.top + p.y);
    }
    // A pen cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(control, dc);
}

INT_PTR CALLBACK MlsProcessDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: OnInit(page); return TRUE;
    case WM_PAINT: OnPaint(page); return TRUE;
    case WM_COMMAND: OnCommand(page, LOWORD(wparam)); return TRUE;
    case WM_RBUTTONDOWN: CopyWindowToClipboard(Frame_Window); return TRUE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    }
    return FALSE;
}
