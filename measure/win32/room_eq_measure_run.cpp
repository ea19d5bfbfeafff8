// measure/win32/room_eq_measure_run.cpp — measuring one location of the room equaliser: a live run
// through the room-EQ thread pair or a capture file, the two aligned impulse responses, the
// location's level and phase on the project's bin axis, the recalculation and the location
// file.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/measurement_run.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_capture.h"
#include "measure/mls_files.h"
#include "measure/win32/room_eq_dialog.h"
#include "measure/room_eq_measure.h"
#include "network/axes.h"
#include "network/network.h"
#include "platform/decimal_text.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/record_file.h"
#include "player/wasapi_format.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr int Cleared_Floats = 536000;   // of each response and work array at a run's start
constexpr int Cleared_Playback_Bytes = 2144000;
constexpr int Level_Pen = 1;             // Curve_Pens entry "Filter SPL Curve"
constexpr int Phase_Pen = 2;             // Curve_Pens entry "Driver SPL Curve"

void Warn(void* owner, const char* text) { SxMessageBox(owner, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning); }

void ClearRunArrays() {
    if (Mls_Spectrum_Re) std::memset(Mls_Spectrum_Re, 0, sizeof(float) * Mls_Channel_Span);
    if (Mls_Spectrum_Im) std::memset(Mls_Spectrum_Im, 0, sizeof(float) * Mls_Channel_Span);
}

void ClearResponses() {
    for (float* a : {Hadamard_Work, Kernel_Shift_Buffer, Main_Impulse_Window, Ref_Impulse, Meas_Impulse})
        if (a) std::memset(a, 0, sizeof(float) * Cleared_Floats);
    if (Mls_Playback_Buffer) std::memset(Mls_Playback_Buffer, 0, Cleared_Playback_Bytes);
}

// The capture of a RES file into Mls_Capture_Buffer with its rate and length; false (after
// its box) when the file cannot be used.
bool ReadCaptureFile(HWND dialog) {
    Record_File_Reader file(Mls_File_Name);
    if (!file.Opened()) {
        Warn(Frame_Window, Mls_File_Name);
        return false;
    }
    const long long length = file.Length();
    std::vector<uint8_t> bytes;
    Res_Kind kind = Res_Kind::Unrecognised;
    Res_Fields fields{};
    if (length > 0 && length <= Res_Max_File_Bytes) {
        bytes.resize(static_cast<size_t>(length));
        if (file.ReadAll(bytes.data(), bytes.size()))
            kind = ParseResImage(bytes.data(), bytes.size(), Sample_24Bit_Flag, fields);
    }
    switch (kind) {
    case Res_Kind::Is_16Bit_Two_Fields: Warn(Frame_Window, "MLS  Is Set To 24bit"); return false;
    case Res_Kind::Is_16Bit_Three_Fields: Warn(Frame_Window, "MLS Is Set To 24bit"); return false;
    case Res_Kind::Is_24Bit: Warn(Frame_Window, "MLS  Is Set To 16bit"); return false;
    case Res_Kind::Unrecognised: Warn(Frame_Window, "This IR File is NOT Recognized"); return false;
    case Res_Kind::Recognised: break;
    }
    if (!EnsureMlsCaptureBuffers()) return false;
    std::memset(Mls_Capture_Buffer, 0, Mls_Capture_Bytes);
    std::memcpy(Mls_Capture_Buffer, bytes.data(), static_cast<size_t>(fields.captureBytes));
    Mls_Rate_Index = fields.rateIndex;
    Mls_Length_Index = fields.lengthIndex;
    Mls_Order = Mls_Length_Index + 13;
    GenerateMlsSequence(Mls_Order);
    SendDlgItemMessageA(dialog, IDC_ROOM_EQ_RATE, CB_SETCURSEL, Mls_Rate_Index, 0);
    SendDlgItemMessageA(dialog, IDC_ROOM_EQ_LENGTH, CB_SETCURSEL, Mls_Length_Index, 0);
    return true;
}

void WriteTrailer(float* curve, int pen) {
    const Pen_Entry& p = Curve_Pens[pen];
    curve[Curve_Visible_Field] = 1.0f;
    curve[Curve_Red_Field] = static_cast<float>(p.red);
    curve[Curve_Red_Field + 1] = static_cast<float>(p.green);
    curve[Curve_Red_Field + 2] = static_cast<float>(p.blue);
    curve[Curve_Width_Field] = static_cast<float>(p.thickness);
    curve[Curve_Style_Field] = static_cast<float>(p.type);
}

// Returns false when the window is wider than the sequence (after its box).
bool MapSpectrum(HWND dialog) {
    const float* e = RoomEqElement();
    ResetRoomEqMeasurement(Room_Eq_Measurement);
    std::memset(Ref_Correction_Db, 0, sizeof Ref_Correction_Db);
    std::memset(Ref_Phase_Rad, 0, sizeof Ref_Phase_Rad);
    const int sequenceLength = (1 << Mls_Order) - 1;
    if (ReadDecimal(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text) > sequenceLength) {
        Warn(dialog, "Please reduce Timw Window Length");
        return false;
    }
    BuildImpulseWindows();
    if (Room_Eq_Buffers) FillRoomEqWindowCurve(Room_Eq_Buffers[Room_Eq_Window_Curve], Main_Impulse_Window, Impulse_Marker_Bin);

    const Room_Eq_Spectrum_Settings settings{Mls_Order,      SamplingRateOfIndex(Mls_Rate_Index),
                                             Impulse_Marker_Bin, e[Param_Delay],
                                             e[Param_Eq_Spl_Offset], Bin_Frequency[1]};
    const Room_Eq_Spectrum_Arrays arrays{Ref_Impulse,       Meas_Impulse,  Main_Impulse_Window,
                                         Kernel_Shift_Buffer, Mls_Spectrum_Re, Mls_Spectrum_Im,
                                         Ref_Correction_Db, Ref_Phase_Rad, Room_Eq_Measurement,
                                         Fft_Ip_Work,       Fft_W_Table};
    if (RoomEqSpectrumOnBins(settings, arrays) == 0)
        Warn(dialog, "The project's bin spacing does not suit this measurement's rate and length: "
                     "the location holds no level or phase.");
    return true;
}

void StoreLocationCurves(int location) {
    float* level = Room_Eq_Buffers[Room_Eq_Level + location];
    float* phase = Room_Eq_Buffers[Room_Eq_Phase + location];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        level[k] = Room_Eq_Measurement[2 * k] - 90.0f;
        phase[k] = Room_Eq_Measurement[2 * k + 1];
    }
    WriteTrailer(level, Level_Pen);
    WriteTrailer(phase, Phase_Pen);
    level[Room_Eq_Data_Field] = 1.0f;
}

void WriteLocationFile(int location) {
    if (!Mls_Saved_Buffer) return;
    char path[Path_Text + 32];
    RoomEqLocationFilePath(Program_Dir, Current_Pane, location, path, sizeof path);
    if (!WriteResFile(path)) Warn(Frame_Window, path);
}

// The converted capture into the location: responses, curves, the EQ and the file. Each step
// that ends with a box leaves what comes after it as it was.
void StoreLocation(HWND dialog, int location) {
    if (!DeconvolveMlsCapture(Mls_User::Room_Eq, location)) return;
    RedrawRoomEqImpulse();
    if (!MapSpectrum(dialog)) return;
    StoreLocationCurves(location);
    RedrawLocationMarks();
    RecalculateRoomEq(true);
    WriteLocationFile(location);
}

void EndMeasurement(HWND dialog) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    SetFocus(dialog);
    Engine_Running.store(0);
    Render_Running.store(0);
}

}  // namespace

void MeasureRoomEqLocation(HWND dialog) {
    ClearRunArrays();
    if (Engine_Running.load() != 0) return;
    if (!Room_Eq_Buffers || !Room_Eq_Measurement) return;
    const int location = Room_Eq_Location >= 0 && Room_Eq_Location < Room_Eq_Locations ? Room_Eq_Location : 0;
    ClearResponses();

    if (Use_Saved_Buffer == 1) {
        if (!ChooseMeasurementFile() || !ReadCaptureFile(dialog)) {
            Engine_Running.store(0);
            return;
        }
        ConvertMlsCapture(Mls_User::Room_Eq);
        RedrawRoomEqImpulse();
        RedrawRoomEqSplPhase();
        RedrawExcessGroupDelay();
    } else if (!RunLiveMeasurement(Mls_User::Room_Eq, dialog)) {
        // A failed run stores nothing: the location, its curves and its file stay as they were.
        EndMeasurement(dialog);
        return;
    } else {
        ConvertMlsCapture(Mls_User::Room_Eq);
    }
    StoreLocation(dialog, location);
    EndMeasurement(dialog);
}
