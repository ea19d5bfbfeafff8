// engine/win32/ir_export_dialog.cpp — "Optimize / Export Impulse Response": the user compares the
// candidate window lengths of an output, keeps one length and type per output in the project
// and saves an output's taps. All its settings are the process-wide Ir_ variables, so they
// reappear when the dialog opens again.
#include "engine/win32/ir_export_dialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/ir_design.h"
#include "engine/win32/ir_draw.h"
#include "engine/ir_file.h"
#include "engine/ir_plot.h"
#include "engine/ir_sweep.h"
#include "engine/win32/ir_windows.h"
#include "engine/kernel_builder.h"
#include "network/axes.h"
#include "platform/dialog_kit.h"
#include "platform/file_dialog.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// The dialog procedure at the end hands each message to one handler, and the handlers change
// shared Ir_ variables before they redraw anything. Redrawing the impulse-response window is also
// what designs the taps, so a setting must be in place before the redraw, and the redraw must come
// before any analysis of Output_Fir_Table. AnalyseTaps turns taps into a level and a phase curve
// in Ir_Curve_Store, and the SPL window draws from there. Sweeps and summary analyses run only
// while the engine is stopped.
OPENFILENAMEA Ir_Save_Dialog;
char Ir_File_Path[Path_Text];
char Ir_File_Title[Ir_File_Title_Chars];

namespace {

// RunSweep resets curves 0 to 98, so the summary level at 99 and its phase at 135 outlive a new
// sweep.
constexpr int Summary_Curve = 99;
constexpr int Summary_Phase_Curve = 135;
constexpr int Summary_Pen_Entry = 8;
// Equal to the largest entry of the preset tables in PresetTimeScale; a larger preset would fall
// outside the scroll range.
constexpr int Max_Time_Scale = 33000;
constexpr int Max_Magnitude_Gain = 10000;

// Ties a check box to the variable behind it. OnInitDialog reads the table to set the boxes and
// OnCommand to toggle them, so a new option needs only a new row here.
struct Option_Box {
    int id;
    int* value;
    bool redraws;   // the impulse-response view changes with it
};
const Option_Box Option_Boxes[] = {
    {IDC_IR_LONGER_FFT, &Ir_Longer_Fft, false},          {IDC_IR_SHOW_REFERENCE, &Ir_Show_Reference, false},
    {IDC_IR_TEMPORAL_MASK, &Ir_Show_Temporal_Mask, true}, {IDC_IR_MINIMUM_PHASE, &Ir_Show_Minimum_Phase, true},
    {IDC_IR_LOG_SCALE, &Ir_Log_Scale, true},              {IDC_IR_CONVOLVE_DRIVER, &Ir_Convolve_Driver, true},
    {IDC_IR_FROM_MLS, &Ir_From_Mls, true},                {IDC_IR_FINE_TIME, &Ir_Fine_Time_Scale, true},
};
// The view options a sweep switches off, so that every candidate is designed and drawn plainly.
const int Sweep_Cleared_Boxes[] = {IDC_IR_LOG_SCALE, IDC_IR_TEMPORAL_MASK, IDC_IR_MINIMUM_PHASE,
                                   IDC_IR_CONVOLVE_DRIVER, IDC_IR_FROM_MLS, IDC_IR_FINE_TIME};

// An unsupported Block_Frames is replaced by the smallest block, so lengths and transform sizes
// worked out here always rest on a valid engine size.
int BlockFrames() { return IsEngineBlockSize(Block_Frames) ? Block_Frames : Min_Block_Frames; }
bool ValidOutput(int output) { return output >= 0 && output < Output_Port_Count; }

// A redraw of the impulse-response window designs Output_Fir_Table of Ir_Output again.
void RedrawIrWindow(int frameOnly = 0) {
    if (!Ir_Window) return;
    const HDC dc = GetDC(Ir_Window);
    if (!dc) return;
    DrawImpulseResponse(dc, frameOnly);
    ReleaseDC(Ir_Window, dc);
}

// The SPL window's frame and then the given curves (-1 for none).
void RedrawIrSplWindow(int firstCurve, int secondCurve = -1) {
    if (!Ir_Spl_Window) return;
    const HDC dc = GetDC(Ir_Spl_Window);
    if (!dc) return;
    DrawIrSplFrame(dc);
    if (firstCurve >= 0) DrawIrSplCurve(dc, firstCurve, 0);
    // Drawn second, so that it lies over the first: ChooseCandidate passes the reference curve
    // first and the chosen candidate after it.
    if (secondCurve >= 0) DrawIrSplCurve(dc, secondCurve, 0);
    ReleaseDC(Ir_Spl_Window, dc);
}

// Leaves the frame alone, so curves add up on the window; RunSweep relies on this to keep earlier
// candidates visible while it adds the next.
void DrawIrSplCurveOnly(int curve) {
    if (!Ir_Spl_Window) return;
    const HDC dc = GetDC(Ir_Spl_Window);
    if (!dc) return;
    DrawIrSplCurve(dc, curve, 0);
    ReleaseDC(Ir_Spl_Window, dc);
}

// The texts are built from Ir_Opt_Start, which sweeps and choices move. Call SetMethodFromVariable
// first, or the list begins at a shifted length.
void FillCandidateList(HWND dialog) {
    const char* texts[Ir_Candidate_Count];
    for (int m = 0; m < Ir_Candidate_Count; ++m) {
        IrCandidateText(Ir_Opt_Start, Ir_Opt_Step, m, Ir_Candidate_Texts[m], sizeof Ir_Candidate_Texts[m]);
        texts[m] = Ir_Candidate_Texts[m];
    }
    FillListBox(dialog, IDC_IR_CANDIDATE_LIST, texts, Ir_Candidate_Count);
    SelectListBoxEntry(dialog, IDC_IR_CANDIDATE_LIST, Ir_Opt_Index);
}

// Reads pr_file without a test and indexes by output, so callers must have checked both.
void BuildSummaryText(int output) {
    const Project_Settings_Tail& tail = pr_file->tail;
    IrSummaryText(output, tail.SPL_Only_EQ, Ir_Opt_Method, tail.Output_Windows[output].Output_Window_Length,
                  tail.Output_Windows[output].Output_Window_Type, Lp_Wide_Window, Ir_Summary_Texts[output],
                  sizeof Ir_Summary_Texts[output]);
}

void FillSummaryList(HWND dialog) {
    const char* texts[Output_Port_Count];
    for (int o = 0; o < Output_Port_Count; ++o) {
        BuildSummaryText(o);
        texts[o] = Ir_Summary_Texts[o];
    }
    FillListBox(dialog, IDC_IR_SUMMARY_LIST, texts, Output_Port_Count);
}

// Puts the start back to candidate 0 of the current method. RunSweep leaves it beyond the last
// candidate and ChooseCandidate leaves it on the chosen one.
void SetMethodFromVariable() {
    Ir_Opt_Start = IrOptStartOf(Ir_Opt_Method, BlockFrames());
    Ir_Opt_Step = IrOptStepOf(Ir_Opt_Method, BlockFrames());
}

// The format must take exactly one int. The bar's range has to be set before the first call, as
// OnInitDialog does.
void ShowScale(HWND dialog, int scrollId, int textId, const char* format, int value) {
    SetScrollPos(GetDlgItem(dialog, scrollId), SB_CTL, value, TRUE);
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(dialog, textId, text);
}

void ShowTimeScale(HWND dialog) { ShowScale(dialog, IDC_IR_TIME_SCROLL, IDC_IR_TIME_TEXT, "IR Time Scale = %d", Ir_Time_Scale); }
void ShowGain(HWND dialog) { ShowScale(dialog, IDC_IR_GAIN_SCROLL, IDC_IR_GAIN_TEXT, "IR Mag. Gain = %d", Ir_Magnitude_Gain); }

// The time scale shows the whole response when the dialog opens: 8B frames in the linear-phase
// mode, 4B in the SPL-only mode, with a little room.
int PresetTimeScale(int splOnlyEq, int bufferSize) {
    // Each entry is slightly above the frames it must show: for B = 512, 8B is 4096 and fits 4110,
    // while 4B is 2048 and fits 2060.
    static const int Linear[4] = {4110, 8220, 16500, 33000};
    static const int SplOnly[4] = {2060, 4110, 8220, 16500};
    // An index outside the tables keeps the present scale.
    if (bufferSize < 0 || bufferSize > 3) return Ir_Time_Scale;
    return splOnlyEq ? SplOnly[bufferSize] : Linear[bufferSize];
}

void FillFixedLists(HWND dialog) {
    FillListBox(dialog, IDC_IR_FORMAT_LIST, Ir_Format_Names, Ir_Format_Count);
    SelectListBoxEntry(dialog, IDC_IR_FORMAT_LIST, Ir_Export_Format);
    char outputNames[Output_Port_Count][32];
    const char* outputs[Output_Port_Count];
    for (int o = 0; o < Output_Port_Count; ++o) {
        // Ports are numbered from 1 on screen but from 0 in the variables: entry 0 reads "Output
        // Port 1".
        std::snprintf(outputNames[o], sizeof outputNames[o], "Output Port %d", o + 1);
        outputs[o] = outputNames[o];
    }
    FillListBox(dialog, IDC_IR_OUTPUT_LIST, outputs, Output_Port_Count);
    SelectListBoxEntry(dialog, IDC_IR_OUTPUT_LIST, Ir_Output);
    FillListBox(dialog, IDC_IR_SECOND_OUTPUT_LIST, outputs, Output_Port_Count);
    SelectListBoxEntry(dialog, IDC_IR_SECOND_OUTPUT_LIST, Ir_Second_Output);
    FillListBox(dialog, IDC_IR_WINDOW_LIST, Ir_Window_Type_Names, Ir_Window_Type_Count);
    SelectListBoxEntry(dialog, IDC_IR_WINDOW_LIST, Ir_Window_Type);
}

INT_PTR OnInitDialog(HWND dialog) {
    SendDlgItemMessageA(dialog, IDC_IR_OFFSET_EDIT, EM_LIMITTEXT, Ir_Offset_Text_Chars, 0);
    SetDlgItemTextA(dialog, IDC_IR_OFFSET_EDIT, Ir_Offset_Text);
    for (const Option_Box& box : Option_Boxes) CheckControl(dialog, box.id, *box.value != 0);
    CheckControl(dialog, IDC_IR_METHOD_1, Ir_Opt_Method == 0);
    CheckControl(dialog, IDC_IR_METHOD_2, Ir_Opt_Method != 0);
    // FALSE skips repainting here, because the position set by the next call repaints the bar.
    SetScrollRange(GetDlgItem(dialog, IDC_IR_TIME_SCROLL), SB_CTL, 0, Max_Time_Scale, FALSE);
    ShowTimeScale(dialog);
    SetScrollRange(GetDlgItem(dialog, IDC_IR_GAIN_SCROLL), SB_CTL, 0, Max_Magnitude_Gain, FALSE);
    ShowGain(dialog);
    FillFixedLists(dialog);
    SetMethodFromVariable();
    FillCandidateList(dialog);
    FillListBox(dialog, IDC_IR_HIDE_PHASE_LIST, Ir_Hide_Level_Names, Ir_Hide_Level_Count);
    SelectListBoxEntry(dialog, IDC_IR_HIDE_PHASE_LIST, Ir_Hide_Phase_Index);
    // The preset replaces the scale already shown above, so it has to precede the redraw that uses
    // it, and the scale is shown a second time afterwards.
    if (pr_file) Ir_Time_Scale = PresetTimeScale(pr_file->tail.SPL_Only_EQ, SX_Buffer_Size);
    RedrawIrWindow();
    ShowTimeScale(dialog);
    if (pr_file) FillSummaryList(dialog);
    return TRUE;
}

// One candidate's taps (complex frames, 16B of them) onto curve `level` and `phase`.
void AnalyseTaps(const float* taps, int levelCurve, int phaseCurve) {
    // Works in a fixed order: transform the taps into Kernel_Shift_Buffer, place the spectrum on
    // the logarithmic grid as two curves, then fill the gaps in each curve. Needs a loaded project
    // and a stopped engine.
    const int b = BlockFrames();
    const float rate = SampleRateOfIndex(pr_file->tail.SX_Sampling);
    const Ir_Analysis analysis{IrAnalysisPoints(Ir_Longer_Fft), rate,
                               IrBulkDelay(pr_file->tail.SPL_Only_EQ, Ir_Opt_Method, b, rate), Plot_Frequency_Grid};
    // Clears what the previous analysis left, so that no old values mix with this one. The buffer
    // must hold at least these 536000 floats.
    std::memset(Kernel_Shift_Buffer, 0, sizeof(float) * 536000);
    TransformIrTaps(taps, 16 * b, analysis.points, Kernel_Shift_Buffer, FftArrays{Fft_Ip_Work, Fft_W_Table});
    PlaceIrSpectrum(Kernel_Shift_Buffer, analysis, Ir_Curve_Store[levelCurve], Ir_Curve_Store[phaseCurve]);
    FillIrLevelGaps(Ir_Curve_Store[levelCurve], Log_Grid_Points);
    FillIrPhaseGaps(Ir_Curve_Store[phaseCurve], Log_Grid_Points);
}

void SetCurveValues(int curve, float value) {
    for (int i = 0; i < Log_Grid_Points; ++i) Ir_Curve_Store[curve][i] = value;
}

// Colour and line style come from separate pen entries: sweep candidates differ in colour but
// share the line of entry 1, while the summary takes both from entry 8.
void SetCurveLook(int curve, int colourEntry, int lineEntry) {
    const Pen_Entry& colour = Curve_Pens[colourEntry];
    const Pen_Entry& line = Curve_Pens[lineEntry];
    SetIrCurveLook(Ir_Curve_Store[curve], colour.red, colour.green, colour.blue, line.thickness, line.type);
}

// The analyses transform with the tables the workers read: while audio plays nothing runs and
// the curves stay as they are.
bool AnalysisAllowed() { return Engine_Running.load() == 0 && pr_file && ValidOutput(Ir_Output); }

void RunSweep(HWND dialog) {
    if (!AnalysisAllowed()) return;
    for (const int id : Sweep_Cleared_Boxes) CheckControl(dialog, id, false);
    // These are the variables behind Sweep_Cleared_Boxes. The two lists must name the same
    // options, or a box and its variable would disagree.
    Ir_Log_Scale = Ir_Show_Temporal_Mask = Ir_Show_Minimum_Phase = Ir_Convolve_Driver = Ir_From_Mls =
        Ir_Fine_Time_Scale = 0;
    Ir_Curve_Index = 0;
    RedrawIrSplWindow(-1);
    // Candidate levels start at -160 and the other curves up to 98 at 0, so results of an earlier
    // sweep do not linger when this one has fewer candidates.
    for (int curve = 0; curve < Ir_Candidate_Count; ++curve) SetCurveValues(curve, -160.0f);
    for (int curve = Ir_Candidate_Count; curve <= 98; ++curve) SetCurveValues(curve, 0.0f);
    SetMethodFromVariable();
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    const int candidates = IrSweepCandidateCount(pr_file->tail.SPL_Only_EQ);
    for (int m = 0; m < candidates; ++m) {
        Ir_Curve_Index = m;
        // The redraw designs the taps for the current Ir_Opt_Start, and the next line reads them;
        // swapping the two would analyse the previous candidate.
        RedrawIrWindow();
        // Level goes to curve m and phase to curve m + 50, so candidate 3 fills curves 3 and 53.
        AnalyseTaps(Output_Fir_Table[Ir_Output], m, m + 50);
        SetCurveLook(m, IrCandidatePenEntry(m), 1);
        DrawIrSplCurveOnly(m);
        // Candidate m is therefore designed at start + m * step. A single candidate leaves the
        // start where it was.
        if (candidates > 1) Ir_Opt_Start += Ir_Opt_Step;
    }
    Ir_Curve_Index = candidates;
    SetCursor(previous);
}

void ChooseCandidate(HWND dialog) {
    const int index = ListBoxCaret(dialog, IDC_IR_CANDIDATE_LIST);
    if (index < 0 || index >= Ir_Candidate_Count) return;
    Ir_Opt_Index = Ir_Shown_Candidate = index;
    RedrawIrSplWindow(Ir_Show_Reference ? 0 : -1, index);
    // Only the SPL-only mode stores a length and type per output; otherwise the choice changes
    // just the selection and the drawn curves.
    if (!pr_file || !pr_file->tail.SPL_Only_EQ || !ValidOutput(Ir_Output)) return;
    Ir_Opt_Step = IrOptStepOf(Ir_Opt_Method, BlockFrames());
    // Computed from the method's own start, not from the moved Ir_Opt_Start. Index 3 gives start +
    // 3 steps, the length the sweep used for that candidate.
    Ir_Opt_Start = IrOptStartOf(Ir_Opt_Method, BlockFrames()) + Ir_Opt_Step * index;
    Output_Window_Entry& stored = pr_file->tail.Output_Windows[Ir_Output];
    stored.Output_Window_Length = Ir_Opt_Start;
    stored.Output_Window_Type = Ir_Window_Type;
    BuildSummaryText(Ir_Output);
    // Deleting and then inserting at the same index replaces the row in place, which keeps row
    // number and output number equal.
    SendDlgItemMessageA(dialog, IDC_IR_SUMMARY_LIST, LB_DELETESTRING, Ir_Output, 0);
    SendDlgItemMessageA(dialog, IDC_IR_SUMMARY_LIST, LB_INSERTSTRING, Ir_Output,
                        reinterpret_cast<LPARAM>(Ir_Summary_Texts[Ir_Output]));
    RedrawIrWindow();
}

void ChooseSummary(HWND dialog) {
    const int index = ListBoxCaret(dialog, IDC_IR_SUMMARY_LIST);
    if (index < 0 || index >= Output_Port_Count) return;
    Ir_Summary_Output = index;
    if (Engine_Running.load() != 0 || !pr_file) return;
    if (Ir_Window) {
        const HDC dc = GetDC(Ir_Window);
        if (dc) {
            // The design has to come before AnalyseTaps below, which reads Kernel_Scratch.
            DesignIrWindow(dc);
            ReleaseDC(Ir_Window, dc);
        }
    }
    Ir_Curve_Index = Summary_Curve;
    SetCurveValues(Summary_Curve, -160.0f);
    SetCurveValues(Summary_Phase_Curve, 0.0f);
    AnalyseTaps(Kernel_Scratch, Summary_Curve, Summary_Phase_Curve);
    SetCurveLook(Summary_Curve, Summary_Pen_Entry, Summary_Pen_Entry);
    RedrawIrSplWindow(Summary_Curve);
}

// The two boxes act as a radio pair. The method must be stored before the start and step are
// derived, and those before the list texts and the redraw.
void ChooseMethod(HWND dialog, int method) {
    CheckControl(dialog, IDC_IR_METHOD_1, method == 0);
    CheckControl(dialog, IDC_IR_METHOD_2, method != 0);
    Ir_Opt_Method = method;
    SetMethodFromVariable();
    FillCandidateList(dialog);
    RedrawIrWindow();
}

void ClearSplResponse() {
    ClearIrCandidateCurves(Ir_Curve_Store);
    RedrawIrSplWindow(0);
}

void SaveImpulseResponse(HWND dialog) {
    // Held at 1 while the file dialog is open. ChooseIrSaveFile also returns normally on cancel,
    // so the reset below is reached either way.
    Hotkeys_Suspended = 1;
    InitIrSaveDialog(dialog);
    ChooseIrSaveFile(dialog, Ir_File_Path, Ir_File_Title);
    Hotkeys_Suspended = 0;
    RedrawIrWindow();
    RedrawIrSplWindow(0);
}

// Output 1 and output 2 advanced by k samples, summed, drawn over the frame of output 1.
void ShowAdvancedSum(HWND dialog) {
    long long offset = 0;
    if (!ReadIrOffset(Ir_Offset_Text, offset)) {
        DialogMessage(dialog, "Time Offset Must Be Greater Than 0");
        return;
    }
    if (!Ir_Window || !Output_Fir_Table) return;
    // Each redraw designs only the output in Ir_Output, so both outputs are drawn once to fill
    // tables 0 and 1. The last call then draws just the frame for the sum.
    Ir_Output = 0;
    RedrawIrWindow();
    Ir_Output = 1;
    RedrawIrWindow();
    Ir_Output = 0;
    RedrawIrWindow(1);
    const int frames = 8 * BlockFrames();
    std::vector<float> sum(frames);
    SumAdvancedTaps(Output_Fir_Table[0], Output_Fir_Table[1], frames, offset, sum.data());
    const HDC dc = GetDC(Ir_Window);
    if (!dc) return;
    // Saving and restoring the device context puts the former pen back before the context is
    // released.
    const int saved = SaveDC(dc);
    SelectObject(dc, Gdi_Pen_Red_2);
    const Ir_Plot plot = MakeIrPlot(Ir_Window_Width, Ir_Window_Height, Ir_Time_Scale, Ir_Magnitude_Gain);
    IrPolyline line(dc);
    for (int n = 0; n < frames; ++n) {
        const double x = IrFrameX(plot, n);
        // Frames outside the plot are skipped. The first frame that is drawn only moves the pen,
        // so no stray line leads in from its old position.
        if (IrXDrawn(plot, x)) line.To(IrPixelX(x), IrTapY(plot, sum[n], Ir_Log_Scale));
    }
    RestoreDC(dc, saved);
    ReleaseDC(Ir_Window, dc);
}

void ToggleOption(HWND dialog, const Option_Box& box) {
    *box.value = *box.value ? 0 : 1;
    CheckControl(dialog, box.id, *box.value != 0);
    if (box.redraws) RedrawIrWindow();
}

// List boxes that only remember their caret, whatever they notify.
struct Caret_List {
    int id;
    int* value;
};
const Caret_List Caret_Lists[] = {{IDC_IR_OUTPUT_LIST, &Ir_Output},
                                  {IDC_IR_WINDOW_LIST, &Ir_Window_Type},
                                  {IDC_IR_HIDE_PHASE_LIST, &Ir_Hide_Phase_Index},
                                  {IDC_IR_FORMAT_LIST, &Ir_Export_Format},
                                  {IDC_IR_SECOND_OUTPUT_LIST, &Ir_Second_Output}};

INT_PTR OnCommand(HWND dialog, int id, int code) {
    for (const Caret_List& list : Caret_Lists)
        if (list.id == id) {
            const int caret = ListBoxCaret(dialog, id);
            // A negative caret means no entry, and the variable then keeps its last index.
            if (caret >= 0) *list.value = caret;
            return TRUE;
        }
    for (const Option_Box& box : Option_Boxes)
        if (box.id == id) {
            ToggleOption(dialog, box);
            return TRUE;
        }
    switch (id) {
    case IDC_IR_OPTIMIZE: RunSweep(dialog); break;
    case IDC_IR_METHOD_1: ChooseMethod(dialog, 0); break;
    case IDC_IR_METHOD_2: ChooseMethod(dialog, 1); break;
    case IDC_IR_CANDIDATE_LIST:
        // Single clicks only move the caret; storing a candidate in the project takes a double
        // click.
        if (code == LBN_DBLCLK) ChooseCandidate(dialog);
        break;
    case IDC_IR_SUMMARY_LIST:
        if (code == LBN_DBLCLK) ChooseSummary(dialog);
        break;
    case IDC_IR_CLEAR_SPL: ClearSplResponse(); break;
    case IDC_IR_SAVE: SaveImpulseResponse(dialog); break;
    case IDC_IR_OFFSET_EDIT:
        EnableWindow(GetDlgItem(dialog, IDC_IR_OFFSET_EDIT), TRUE);
        // Runs on every notification of the edit control, so Ir_Offset_Text is already current
        // when ShowAdvancedSum parses it.
        ReadControlText(dialog, IDC_IR_OFFSET_EDIT, Ir_Offset_Text, Ir_Offset_Text_Chars);
        break;
    case IDC_IR_ADVANCE: ShowAdvancedSum(dialog); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    }
    return TRUE;
}

// Both scroll bars: position read back, moved by the request, clamped, the view redrawn.
INT_PTR OnHScroll(HWND dialog, HWND bar, int request, int thumb) {
    const bool time = GetDlgCtrlID(bar) == IDC_IR_TIME_SCROLL;
    int& value = time ? Ir_Time_Scale : Ir_Magnitude_Gain;
    const int page = time ? 100 : 10, most = time ? Max_Time_Scale : Max_Magnitude_Gain;
    // A reference to the chosen variable, so each change below acts directly on the scale or gain
    // that the redraw uses.
    value = GetScrollPos(bar, SB_CTL);
    bool moved = true;
    switch (request) {
    case SB_LINELEFT: value -= 1; break;
    case SB_LINERIGHT: value += 1; break;
    case SB_PAGELEFT: value -= page; break;
    case SB_PAGERIGHT: value += page; break;
    case SB_THUMBTRACK: value = thumb; break;
    // Requests such as the end of a scroll change nothing and cause no redraw.
    default: moved = false; break;
    }
    if (moved) {
        // The lower bound is 1 although the bar's range begins at 0: a page left from 50 on the
        // time bar gives -50, which becomes 1.
        value = value < 1 ? 1 : value > most ? most : value;
        RedrawIrWindow();
    }
    if (time) ShowTimeScale(dialog);
    else ShowGain(dialog);
    return TRUE;
}

}  // namespace

void InitIrSaveDialog(HWND owner) {
    std::memset(&Ir_Save_Dialog, 0, sizeof Ir_Save_Dialog);
    Ir_Save_Dialog.lStructSize = sizeof(OPENFILENAMEA);
    Ir_Save_Dialog.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a null, with an extra null closing the list.
    Ir_Save_Dialog.lpstrFilter = "Text Files (*.txt)\0*.txt\0WAV Files (*.wav)\0*.wav\0All Files (*.*)\0*.*\0\0";
    Ir_Save_Dialog.nFilterIndex = 0;
    // These limits must match the buffers passed to ChooseIrSaveFile, which need Path_Text and
    // Ir_File_Title_Chars characters.
    Ir_Save_Dialog.nMaxFile = Path_Text;
    Ir_Save_Dialog.nMaxFileTitle = Ir_File_Title_Chars;
    Ir_Save_Dialog.Flags = OFN_OVERWRITEPROMPT;
    Ir_Save_Dialog.lpstrDefExt = "*.*";
}

// Needs InitIrSaveDialog first, which sets the structure's size, filter and limits; this sets only
// the owner, buffers and flags.
void ChooseIrSaveFile(HWND owner, char* path, char* title) {
    Ir_Save_Dialog.hwndOwner = owner;
    Ir_Save_Dialog.lpstrFile = path;
    Ir_Save_Dialog.lpstrFileTitle = title;
    Ir_Save_Dialog.Flags = OFN_OVERWRITEPROMPT;
    // On cancel or failure no file is written.
    if (!SxSaveFileDialog(&Ir_Save_Dialog)) return;
    path[Path_Text - 1] = '\0';
    WriteImpulseResponseFile(owner, path);
}

INT_PTR CALLBACK ExportImpulseResponseDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam), HIWORD(wparam));
    // HIWORD yields an unsigned 16-bit value, so a thumb position up to 33000 arrives intact; as a
    // signed short it would turn negative above 32767.
    case WM_HSCROLL: return OnHScroll(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}
