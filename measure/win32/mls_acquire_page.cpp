// measure/win32/mls_acquire_page.cpp — the "MLS" page: its controls, the output level, the window
// width and time edits, and "Run MLS", which measures through the measurement threads or
// reads a file, then deconvolves and shows the two impulse responses.
#include "measure/win32/mls_acquire_page.h"

#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/impulse_plot.h"
#include "measure/win32/calibration_commands.h"
#include "measure/impulse_windows.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "measure/mls_files.h"
#include "measure/win32/mls_spl_command.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "player/win32/endpoints.h"
#include "player/wasapi_format.h"
#include "resources/resource_ids.h"
#include "shell/win32/pen_colour_window.h"
#include "shell/preferences.h"
#include "shell/win32/print.h"
#include "shell/win32/shell.h"

// Runs the acquisition page: preferences fill the controls at opening, and each later control
// message changes a global and redraws or rebuilds what depends on it. RunMls is the main path: it
// clears the arrays, obtains samples from the sound card or a file, then deconvolves and shows
// them as the returned Saved_Run_Step directs. The width and time edits are two views of one
// window length, kept in step by a pair of guards. Engine_Running blocks a new run or a rate
// change while a stream is busy. Measuring code draws on the page through Mls_Page_Display, valid
// from opening until destruction.
int Spl_Smoothing_Passes;
int Show_Template;
// 1 selects decimation and any other value linear interpolation for the conversion from 48 kHz.
int Resample_By_Decimation = 1;
int Wav_Channel_Choice = 1;
// The buffer size at the last opening of the page. It starts at 0, so the first opening with a
// non-zero size clears the measured curves.
int Mls_Last_Buffer_Size;
int Mls_Spl_Ring_Slot;
int Mls_Phase_Ring_Slot;
// 1 lets the time edit's handler rewrite the width edit. It drops to 0 only while the width
// handler itself is writing the time edit; Width_Edit_Guard is the mirror image.
int Time_Edit_Guard = 1;
int Width_Edit_Guard = 1;
HWND Mls_Meter;

namespace {

// The position in each of these lists is the index stored in the preferences, so reordering
// entries would change the meaning of saved settings.
const char* const Rate_Texts[3] = {"44100", "48000", "96000"};
const char* const Zoom_Texts[7] = {"1xAmpl", "2xAmpl", "4xAmpl", "8xAmpl", "16xAmpl", "32xAmpl", "64xAmpl"};
const char* const Window_Texts[10] = {"Blackmann-Harris",      "Hanning",
                                      "Rectangular",           "Kaiser-Bessel",
                                      "Semi-Rectangular",      "Blackmann-Harris Symm",
                                      "Hanning Symm",          "Kaiser-Bessel Symm",
                                      "Semi-Rectangular Symm", "Rectangular Symm"};
// The order also drives SetSmoothingPasses, which derives the number of passes from the position
// in this list.
const char* const Smoothing_Texts[6] = {"1/6 oct", "1/12 oct", "1/24 oct", "1/48 oct", "1/96 oct", "None"};
const char* const Complex_Texts[9] = {"None",    "Level 1", "Level 2", "Level 3", "Level 4",
                                      "Level 5", "Level 6", "Level 7", "Level 8"};

constexpr int Page_Order = 18;           // the page always measures with the longest sequence
constexpr int Page_Length_Index = 5;
constexpr int Cleared_Floats = 536000;   // of each response and work array at a run's start
// The same extent as the float arrays above: 536000 values of 4 bytes are 2144000 bytes.
constexpr int Cleared_Playback_Bytes = 2144000;
constexpr int Cleared_Spectrum_Floats = 268000;
constexpr int Edit_Chars = 10;
// An entry just past the plotted samples, which curve 22 uses as its visible flag: 1 shows the
// window shape, 0 hides it.
constexpr int Window_Curve_Show = Impulse_View_Samples + 2;
constexpr float Live_Meter_Scale = 1.0f / 1200.0f;

int MeasurementRate() { return SamplingRateOfIndex(Mls_Rate_Index); }

// A preferences file of unknown health: indices outside their lists take their defaults.
void KeepIndexInList(int& index, int count, int fallback) {
    // `count` itself is already out of range. The negative test also catches the -1 a combo box
    // reports when nothing is selected.
    if (index < 0 || index >= count) index = fallback;
}

void SanitiseIndices() {
    KeepIndexInList(Spl_Smoothing_Index, 6, 2);
    KeepIndexInList(Complex_Smoothing_Index, 9, 1);
    KeepIndexInList(Mls_Window_Type, Impulse_Window_Types, 1);
    KeepIndexInList(Impulse_Zoom, Impulse_Zoom_Steps, 0);
    KeepIndexInList(Mls_Length_Index, 6, 2);
    KeepIndexInList(Mls_Rate_Index, 3, 1);
}

// Each finer setting halves the passes: index 0 gives 32 / 2 = 16, index 2 gives 4, index 4 gives
// 1, and index 5, "None", gives 1 / 2 = 0. The index must be within 0 to 5, as a larger one would
// shift by a negative amount.
void SetSmoothingPasses() { Spl_Smoothing_Passes = (1 << (5 - Spl_Smoothing_Index)) / 2; }

void ShowOutputLevel(HWND page) {
    char text[32];
    std::snprintf(text, sizeof text, "Output = %d%%", Mls_Output_Level);
    SetDlgItemTextA(page, IDC_MLS_OUTPUT_TEXT, text);
}

void SetWindowCurveShown(float shown) {
    if (Mls_Curve_Buffers) Mls_Curve_Buffers[22][Window_Curve_Show] = shown;
}

void DrawDistanceOnImpulseWindow() {
    if (!Mls_Impulse_Window) return;
    HDC dc = GetDC(Mls_Impulse_Window);
    DrawAcousticDistance(dc);
    ReleaseDC(Mls_Impulse_Window, dc);
}

// ---------------------------------------------------------------- the display hooks

void DrawOnImpulseWindow(int x, int y, const char* text) { DrawTextOnWindow(Mls_Impulse_Window, x, y, text); }

void DrawPageMeter(float left, float right) { DrawMlsLedMeters(Mls_Meter, left, right); }

void SetImpulseWindowTitle(const char* text) {
    if (Mls_Impulse_Window) SetWindowTextA(Mls_Impulse_Window, text);
}

void SetSplWindowTitle(const char* text) {
    if (Mls_Spl_Window) SetWindowTextA(Mls_Spl_Window, text);
}

void ShowWaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }

// ---------------------------------------------------------------- opening

void FillControls(HWND page) {
    FillComboBox(page, IDC_MLS_RATE, Rate_Texts, 3);
    SelectComboBoxEntry(page, IDC_MLS_RATE, Mls_Rate_Index);
    FillComboBox(page, IDC_MLS_ZOOM, Zoom_Texts, 7);
    SelectComboBoxEntry(page, IDC_MLS_ZOOM, Impulse_Zoom);
    FillComboBox(page, IDC_MLS_WINDOW_TYPE, Window_Texts, 10);
    SelectComboBoxEntry(page, IDC_MLS_WINDOW_TYPE, Mls_Window_Type);
    FillComboBox(page, IDC_MLS_SPL_SMOOTHING, Smoothing_Texts, 6);
    SelectComboBoxEntry(page, IDC_MLS_SPL_SMOOTHING, Spl_Smoothing_Index);
    FillComboBox(page, IDC_MLS_CPLX_SMOOTHING, Complex_Texts, 9);
    SelectComboBoxEntry(page, IDC_MLS_CPLX_SMOOTHING, Complex_Smoothing_Index);

    SetDlgItemTextA(page, IDC_MLS_WINDOW_WIDTH, Mls_Window_Width_Text);
    SetDlgItemTextA(page, IDC_MLS_PULSE_DELAY, Pulse_Delay_Text);
    // The time is recomputed from the width instead of being taken as stored, so the two edits
    // agree at the current sampling rate.
    WindowTimeText(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, MeasurementRate(), Mls_Window_Time_Text);
    SetDlgItemTextA(page, IDC_MLS_WINDOW_TIME, Mls_Window_Time_Text);
    SetDlgItemTextA(page, IDC_MLS_DELAY_READ_TEXT, Delay_Read_Text);
    SetDlgItemTextA(page, IDC_MLS_PRE_EMPHASIS, Pre_Emphasis_Text);
    SetDlgItemTextA(page, IDC_MLS_ADD_DB, Add_Db_To_Spl_Text);
    if (Current_Driver_Data) WriteControlText(page, IDC_MLS_EFFICIENCY, Current_Driver_Data->Efficiency_Text);

    const struct {
        int id;
        int flag;
    } boxes[] = {{IDC_MLS_TEMPLATE, Show_Template},      {IDC_MLS_MIKE_USE, Mike_Cal_Use},
                 {IDC_MLS_PREAMP_USE, Preamp_Cal_Use},   {IDC_MLS_USE_SAVED, Use_Saved_Buffer},
                 {IDC_MLS_SHOW_PHASE, Show_Measured_Phase}, {IDC_MLS_SHOW_WINDOW, Show_Window_Shape},
                 {IDC_MLS_DELAY_READ, Delay_Read},       {IDC_MLS_BOTH_CHANNELS, Both_Channels}};
    // Only the value 1 ticks a box, the same test the handlers use.
    for (const auto& box : boxes) CheckControl(page, box.id, box.flag == 1);
    // The two tests are opposites, so exactly one button of the pair is set whatever value the
    // flag holds.
    CheckControl(page, IDC_MLS_DECIMATE, Resample_By_Decimation == 1);
    CheckControl(page, IDC_MLS_LINEAR_INTERP, Resample_By_Decimation != 1);
    CheckControl(page, IDC_MLS_WAV_CH1, Wav_Channel_Choice == 1);
    CheckControl(page, IDC_MLS_WAV_CH2, Wav_Channel_Choice != 1);

    HWND level = GetDlgItem(page, IDC_MLS_LEVEL);
    // The range goes in before the position, because a position is limited to the range in force
    // when it is set.
    SetScrollRange(level, SB_CTL, 0, 100, FALSE);
    SetScrollPos(level, SB_CTL, Mls_Output_Level, TRUE);
    ShowOutputLevel(page);
}

void OnInit(HWND page) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // A counter running at 10 MHz gives 1000 / 10000000 = 0.0001 ms per tick.
    Ms_Per_Tick = 1000.0f / static_cast<float>(frequency.QuadPart);
    // Must come before FillControls: the indices select list entries there, and writing the edits
    // already triggers handlers that rebuild the windows from them.
    SanitiseIndices();
    BuildPlotGrids();
    Mls_Meter = GetDlgItem(page, IDC_MLS_METER);
    Mls_Page_Display = Mls_User_Display{DrawOnImpulseWindow, DrawPageMeter, SetImpulseWindowTitle, SetSplWindowTitle,
                                        ShowWaitCursor, page};
    FillControls(page);
    ListCaptureEndpoints();
    ListRenderEndpoints();
    Engine_Running.store(0);
    Render_Running.store(0);
    SetSmoothingPasses();
    // Overrides the length kept in the preferences or left by a RES file. Index and order must
    // move together, as order is index plus 13.
    Mls_Length_Index = Page_Length_Index;
    Mls_Order = Page_Order;
    // Each of these arrays holds two runs of Log_Grid_Points floats, hence the factor 2.
    if (Mls_Ref_Grid_Response) std::memset(Mls_Ref_Grid_Response, 0, sizeof(float) * 2 * Log_Grid_Points);
    if (Mls_In_Grid_Response) std::memset(Mls_In_Grid_Response, 0, sizeof(float) * 2 * Log_Grid_Points);
    // The result can be ignored here, since a live run and the RES reader both ask again and stop
    // if the buffers are missing.
    EnsureMlsCaptureBuffers();
    BuildImpulseWindows();
    if (Show_Window_Shape == 1) SetWindowCurveShown(1.0f);
    RefreshImpulseDisplay();
    // Measured curves outlive the page, so closing and reopening it keeps them unless the buffer
    // size has changed in between.
    if (SX_Buffer_Size != Mls_Last_Buffer_Size) ClearMeasuredCurves(Mls_Curve_Buffers, Mls_Spl_Ring_Slot, Mls_Phase_Ring_Slot);
    Mls_Last_Buffer_Size = SX_Buffer_Size;
}

// ---------------------------------------------------------------- controls

void OnLevelScroll(HWND page, WPARAM wparam) {
    HWND level = GetDlgItem(page, IDC_MLS_LEVEL);
    Mls_Output_Level = ScrolledPosition(level, wparam, 0, 100);
    // A scroll bar control does not move its own thumb; without this call it would spring back
    // after the drag.
    SetScrollPos(level, SB_CTL, Mls_Output_Level, TRUE);
    ShowOutputLevel(page);
}

// Taking the array by reference ties the function to fields of exactly 11 characters, so a buffer
// of another size does not compile.
void ReadEdit(HWND page, int id, char (&field)[11]) {
    EnableWindow(GetDlgItem(page, id), TRUE);
    ReadControlText(page, id, field, Edit_Chars);
}

void RebuildWindows() {
    BuildImpulseWindows();
    // Only ever raises the flag. Hiding the curve is left to the handler of the show-window box.
    if (Show_Window_Shape == 1) SetWindowCurveShown(1.0f);
    RefreshImpulseDisplay();
}

// Writing the other edit makes it report at once: its handler runs nested, finds its
// guard down and recomputes its own text without writing back.
void WindowFromWidth(HWND page) {
    ReadEdit(page, IDC_MLS_WINDOW_WIDTH, Mls_Window_Width_Text);
    WindowTimeText(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, MeasurementRate(), Mls_Window_Time_Text);
    // Typing a width arrives here with the guard at 1. Writing the time edit then runs
    // WindowFromTime inside the call below, which sees its own guard at 0 and leaves the width
    // edit alone, so the user's typing is not overwritten.
    if (Width_Edit_Guard == 1) {
        Time_Edit_Guard = 0;
        SetDlgItemTextA(page, IDC_MLS_WINDOW_TIME, Mls_Window_Time_Text);
        // Can be restored straight away because the edit's notification has been handled by the
        // time the call returns.
        Time_Edit_Guard = 1;
    }
    // The nested handler has already rebuilt once; this second pass runs after both texts have
    // settled.
    RebuildWindows();
}

void WindowFromTime(HWND page) {
    ReadEdit(page, IDC_MLS_WINDOW_TIME, Mls_Window_Time_Text);
    WindowWidthText(Mls_Window_Time_Text, sizeof Mls_Window_Time_Text, MeasurementRate(), Mls_Window_Width_Text);
    // The same exchange in the other direction: the width handler runs nested with its guard down
    // and recomputes only the time text.
    if (Time_Edit_Guard == 1) {
        Width_Edit_Guard = 0;
        SetDlgItemTextA(page, IDC_MLS_WINDOW_WIDTH, Mls_Window_Width_Text);
        Width_Edit_Guard = 1;
    }
    RebuildWindows();
}

// The flag decides and the box follows, so the two cannot drift apart. Any value other than 1
// turns into 1.
void Toggle(HWND page, int id, int& flag) {
    flag = flag == 1 ? 0 : 1;
    CheckControl(page, id, flag == 1);
}

// A pair of radio buttons over one flag: `chosen` is one of them, `oneId` stands for 1.
void ChooseOfPair(HWND page, int chosen, int oneId, int zeroId, int& flag) {
    flag = chosen == oneId ? 1 : 0;
    CheckControl(page, oneId, flag == 1);
    CheckControl(page, zeroId, flag != 1);
}

void InvalidateSplWindow() {
    if (Mls_Spl_Window) InvalidateRect(Mls_Spl_Window, nullptr, TRUE);
}

// ---------------------------------------------------------------- Run MLS

void ClearResponses() {
    float* const arrays[6] = {Hadamard_Work, Kernel_Shift_Buffer, Main_Impulse_Window,
                              Meas_Impulse_Window, Ref_Impulse, Meas_Impulse};
    // The readers depend on this: text and WAV imports write one pulse into Ref_Impulse and need
    // the rest to be zero. Arrays not allocated yet are skipped.
    for (float* a : arrays)
        if (a) std::memset(a, 0, sizeof(float) * Cleared_Floats);
    if (Mls_Playback_Buffer) std::memset(Mls_Playback_Buffer, 0, Cleared_Playback_Bytes);
    if (Current_Driver_Data)
        for (int i = 0; i < Log_Grid_Points; ++i) {
            Current_Driver_Data->Log_Spl[i] = 1.0f;
            Current_Driver_Data->Log_Phase[i] = 0.0f;
        }
    if (Mls_Ref_Grid_Response) std::memset(Mls_Ref_Grid_Response, 0, sizeof(float) * 2 * Log_Grid_Points);
    if (Mls_In_Grid_Response) std::memset(Mls_In_Grid_Response, 0, sizeof(float) * 2 * Log_Grid_Points);
}

// False when the run did not deliver a measurement: the responses stay cleared.
bool MeasureLive(HWND page) {
    // RunLiveMeasurement also generates the signal, so the playback buffer cleared beforehand is
    // filled again before the threads start.
    if (RunLiveMeasurement(Mls_User::Page, page)) return true;
    Ref_Peak_Index = 0;
    Meas_Peak_Index = 0;
    return false;
}

void RunMls(HWND page) {
    if (Mls_Spectrum_Re) std::memset(Mls_Spectrum_Re, 0, sizeof(float) * Cleared_Spectrum_Floats);
    if (Mls_Spectrum_Im) std::memset(Mls_Spectrum_Im, 0, sizeof(float) * Cleared_Spectrum_Floats);
    // Leaves before ClearResponses, which would wipe the playback buffer while a render thread may
    // still be reading it.
    if (Engine_Running.load() != 0) return;
    Mls_Run_Done = 1;
    ClearResponses();

    // The live path keeps this value; only a file can ask for Display, which skips the
    // deconvolution.
    Saved_Run_Step next = Saved_Run_Step::Deconvolve;
    if (Use_Saved_Buffer == 1) {
        next = ReadMeasurementFile(page);
        if (next == Saved_Run_Step::Stop) return;
    } else if (MeasureLive(page)) {
        // Needed on the live path only, because the RES reader converts the channels itself.
        ConvertMlsCapture(Mls_User::Page);
    } else {
        next = Saved_Run_Step::Stop;
    }
    // Text and WAV imports return Display, since deconvolving a finished impulse response would
    // destroy it.
    if (next == Saved_Run_Step::Deconvolve) DeconvolveMlsCapture(Mls_User::Page);
    if (next != Saved_Run_Step::Stop) ShowMeasuredResponses();
    Engine_Running.store(0);
    // In debug mode the window is not repainted, so the texts drawn on it during the run stay
    // readable.
    if (Wasapi_Debug_Mode != 1 && Mls_Impulse_Window) InvalidateRect(Mls_Impulse_Window, nullptr, TRUE);
}

// ---------------------------------------------------------------- commands

void OnCommand(HWND page, int id) {
    switch (id) {
    case IDC_MLS_RATE:
        // The rate in use must hold still while a stream runs, because the threads and the later
        // conversion both take it from this index.
        if (Engine_Running.load() != 0) break;
        Mls_Rate_Index = ComboBoxSelection(page, IDC_MLS_RATE);
        KeepIndexInList(Mls_Rate_Index, 3, 1);
        DrawDistanceOnImpulseWindow();
        break;
    case IDC_MLS_ZOOM:
        Impulse_Zoom = ComboBoxSelection(page, IDC_MLS_ZOOM);
        KeepIndexInList(Impulse_Zoom, Impulse_Zoom_Steps, 0);
        RefreshImpulseDisplay();
        break;
    case IDC_MLS_WINDOW_TYPE:
        Mls_Window_Type = ComboBoxSelection(page, IDC_MLS_WINDOW_TYPE);
        KeepIndexInList(Mls_Window_Type, Impulse_Window_Types, 1);
        // Reads the width edit again and rebuilds, which is what applies the new window type.
        WindowFromWidth(page);
        break;
    case IDC_MLS_WINDOW_WIDTH: WindowFromWidth(page); break;
    case IDC_MLS_WINDOW_TIME: WindowFromTime(page); break;
    case IDC_MLS_SHOW_WINDOW:
        Toggle(page, IDC_MLS_SHOW_WINDOW, Show_Window_Shape);
        // Written directly because the rebuild that follows only ever sets the flag to 1; without
        // this line, unticking the box would leave the curve visible.
        SetWindowCurveShown(static_cast<float>(Show_Window_Shape));
        WindowFromWidth(page);
        break;
    case IDC_MLS_PULSE_DELAY:
        ReadEdit(page, IDC_MLS_PULSE_DELAY, Pulse_Delay_Text);
        DrawDistanceOnImpulseWindow();
        break;
    case IDC_MLS_SPL_SMOOTHING:
        Spl_Smoothing_Index = ComboBoxSelection(page, IDC_MLS_SPL_SMOOTHING);
        KeepIndexInList(Spl_Smoothing_Index, 6, 2);
        // Nothing is redrawn: the new pass count takes effect when the SPL is next calculated.
        SetSmoothingPasses();
        break;
    case IDC_MLS_CPLX_SMOOTHING:
        Complex_Smoothing_Index = ComboBoxSelection(page, IDC_MLS_CPLX_SMOOTHING);
        KeepIndexInList(Complex_Smoothing_Index, 9, 1);
        break;
    case IDC_MLS_ADD_DB: ReadEdit(page, IDC_MLS_ADD_DB, Add_Db_To_Spl_Text); break;
    case IDC_MLS_PRE_EMPHASIS: ReadEdit(page, IDC_MLS_PRE_EMPHASIS, Pre_Emphasis_Text); break;
    case IDC_MLS_DELAY_READ_TEXT: ReadEdit(page, IDC_MLS_DELAY_READ_TEXT, Delay_Read_Text); break;
    case IDC_MLS_EFFICIENCY:
        EnableWindow(GetDlgItem(page, IDC_MLS_EFFICIENCY), TRUE);
        if (Current_Driver_Data) ReadControlText(page, IDC_MLS_EFFICIENCY, Current_Driver_Data->Efficiency_Text, Edit_Chars);
        break;
    case IDC_MLS_DELAY_READ: Toggle(page, id, Delay_Read); break;
    case IDC_MLS_BOTH_CHANNELS: Toggle(page, id, Both_Channels); break;
    case IDC_MLS_USE_SAVED: Toggle(page, id, Use_Saved_Buffer); break;
    case IDC_MLS_SHOW_PHASE:
        Toggle(page, id, Show_Measured_Phase);
        InvalidateSplWindow();
        break;
    case IDC_MLS_MIKE_USE: Toggle(page, id, Mike_Cal_Use); break;
    case IDC_MLS_PREAMP_USE: Toggle(page, id, Preamp_Cal_Use); break;
    case IDC_MLS_WAV_CH1:
    // Both buttons share one handler; clicking the one already chosen leaves the flag as it was.
    case IDC_MLS_WAV_CH2: ChooseOfPair(page, id, IDC_MLS_WAV_CH1, IDC_MLS_WAV_CH2, Wav_Channel_Choice); break;
    case IDC_MLS_CLEAR_SPL:
        ClearMeasuredCurves(Mls_Curve_Buffers, Mls_Spl_Ring_Slot, Mls_Phase_Ring_Slot);
        InvalidateSplWindow();
        break;
    case IDC_MLS_RUN: RunMls(page); break;
    case IDC_MLS_SAVE_IR: SaveMeasurementFile(); break;
    case IDC_MLS_EXPORT_CAL: ExportCalibrationFile(); break;
    case IDC_MLS_PRINT:
        if (Frame_Window) PrintFrameWindow(Frame_Window, page);
        break;
    case IDC_MLS_PEN_COLOURS: ShowPenColours(); break;
    case IDC_MLS_CALCULATE_SPL:
        // The choices are gathered at the moment of the click, so the calculation uses the
        // smoothing now selected.
        CalculateSpl(page, Mls_Spl_Page_Choices{Spl_Smoothing_Passes, Mls_Spl_Ring_Slot, Mls_Phase_Ring_Slot});
        break;
    case IDC_MLS_CREATE_CAL: CreateCalibrationFiles(page); break;
    case IDC_MLS_IMPORT_MIKE: ImportMikeCalibration(); break;
    case IDC_MLS_IMPORT_PREAMP: ImportPreampCalibration(); break;
    case IDC_MLS_SHOW_CAL: ShowCalibrationFiles(); break;
    case IDC_MLS_RESET_CAL: ResetCalibrationFiles(); break;
    case IDC_MLS_TEMPLATE: ToggleTemplate(page, Show_Template); break;
    case IDC_MLS_DECIMATE:
    case IDC_MLS_LINEAR_INTERP:
        ChooseOfPair(page, id, IDC_MLS_DECIMATE, IDC_MLS_LINEAR_INTERP, Resample_By_Decimation);
        break;
    // ShowMeasuredResponses is passed along as a callback, so the conversion can refresh the
    // display without knowing this page.
    case IDC_MLS_FROM_48K: ConvertFrom48kHz(page, Resample_By_Decimation == 1, ShowMeasuredResponses); break;
    default: break;
    }
}

void OnDestroy() {
    // The capture buffers stay: the room equaliser measures into the same two.
    Mls_Page_Display = Mls_User_Display{};
    Mls_Meter = nullptr;
}

}  // namespace

void ShowMeasuredResponses() {
    // With the impulse window closed the whole refresh is skipped, including the rebuild of the
    // impulse windows at the end.
    if (!Mls_Impulse_Window) return;
    char title[192];
    // The marker can lie outside the array; the title then shows 0 instead of reading beyond it.
    const float ref = Impulse_Marker_Bin >= 0 && Impulse_Marker_Bin < Impulse_Floats ? Ref_Impulse[Impulse_Marker_Bin] : 0.0f;
    const float in = Impulse_Marker_Bin >= 0 && Impulse_Marker_Bin < Impulse_Floats ? Meas_Impulse[Impulse_Marker_Bin] : 0.0f;
    ImpulseWindowTitle(ref, in, Impulse_Marker_Bin, Impulse_View_Offset, true, title, sizeof title);
    SetWindowTextA(Mls_Impulse_Window, title);
    DrawDistanceOnImpulseWindow();
    // Comes last, when the new responses are in place, so the windowed curves are built from them.
    BuildImpulseWindows();
}

INT_PTR CALLBACK MlsAcquireDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: OnInit(page); return TRUE;
    case WM_PAINT:
        DrawMlsLedMeters(Mls_Meter, Mls_In_Peak * Live_Meter_Scale, Mls_Ref_Peak * Live_Meter_Scale);
        // FALSE hands the message on to the default dialog handling, which validates the painted
        // area; otherwise Windows would keep sending WM_PAINT.
        return FALSE;
    case WM_HSCROLL:
        // lparam carries the handle of a scroll bar control and is 0 for a window's own scroll
        // bar, so it is tested before the id is looked up.
        if (lparam && GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == IDC_MLS_LEVEL) OnLevelScroll(page, wparam);
        return TRUE;
    case WM_MOUSEMOVE:
        // Moving the mouse resets the cursor to the window's own, so the hourglass is put back
        // while a saved run is processed.
        if (Use_Saved_Buffer == 1 && Engine_Running.load() == 1) ShowWaitCursor();
        return FALSE;
    // Only the control id is passed on, not the notification code. Gaining or losing focus
    // therefore runs an edit's handler too, so handlers must cope with being called when nothing
    // has changed.
    case WM_COMMAND: OnCommand(page, LOWORD(wparam)); return TRUE;
    case WM_DESTROY: OnDestroy(); return FALSE;
    }
    return FALSE;
}
