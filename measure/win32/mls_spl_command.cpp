// measure/win32/mls_spl_command.cpp — "Calculate SPL" on the shared store: the page's settings and
// the store's arrays into the calculation, then the rings and the frequency-domain page.
#include "measure/win32/mls_spl_command.h"

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/impulse_windows.h"
#include "measure/measure.h"
#include "measure/mls_spl.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "platform/decimal_text.h"
#include "platform/message_box.h"
#include "shell/preferences.h"

namespace {

// Gathers the page's globals into one settings record, lends the shared arrays to CalculateMlsSpl
// and publishes the result. CalculateSpl runs its checks in order: impulse peaks, allocated
// arrays, window width. It rebuilds the impulse windows before the calculation that reads them,
// and only a usable status reaches the rings of measured curves and the frequency-domain page.
constexpr int Default_Complex_Level = 1;
constexpr int Default_Octave_Passes = 4;   // "1/24 oct"

void Warn(HWND page, const char* text) { SxMessageBox(page, text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning); }

// Takes the array itself, so the read limit is the field's own size; a plain pointer does not
// compile here.
template <size_t N>
float TypedNumber(const char (&text)[N]) {
    return ReadDecimalFloat(text, N);
}

// A damaged preferences file may hold any index: outside the lists the defaults apply.
int ComplexLevel() {
    return Complex_Smoothing_Index >= 0 && Complex_Smoothing_Index < Complex_Smoothing_Levels ? Complex_Smoothing_Index
                                                                                            : Default_Complex_Level;
}

int OctavePasses(int chosen) {
    // Zero is an accepted choice and stays 0, while an unlisted value such as 3 falls back to 4.
    for (int passes : {16, 8, 4, 2, 1, 0})
        if (chosen == passes) return passes;
    return Default_Octave_Passes;
}

Mls_Spl_Settings PageSettings(int smoothingPasses) {
    const Impulse_Window_Widths widths =
        ImpulseWindowWidths(Mls_Window_Width_Text, sizeof Mls_Window_Width_Text, Mls_Order);
    // The order of the values is the order of the record's members. The width goes in twice: as
    // typed, and as the two-sided width that ImpulseWindowWidths derives from it.
    return Mls_Spl_Settings{Mls_Order,
                            Mls_Rate_Index,
                            Mls_Window_Type,
                            TypedNumber(Mls_Window_Width_Text),
                            widths.twoSided,
                            Impulse_Marker_Bin,
                            TypedNumber(Pulse_Delay_Text),
                            ComplexLevel(),
                            OctavePasses(smoothingPasses),
                            TypedNumber(Add_Db_To_Spl_Text),
                            Mike_Cal_Use == 1,
                            Preamp_Cal_Use == 1};
}

// Lists the pointers that Calculate dereferences or passes on; a pointer added there belongs here
// too. A missing one ends the command without a message.
bool StoreReady() {
    return Current_Driver_Data && Mls_Curve_Buffers && Ref_Impulse && Meas_Impulse && Main_Impulse_Window &&
           Meas_Impulse_Window && Kernel_Shift_Buffer && Mls_Spectrum_Re && Mls_Spectrum_Im && Mls_Smoothing_Source &&
           Mls_Spectrum_Phase && Resample_Work && Mls_Ref_Grid_Response && Mls_In_Grid_Response && Mike_Cal_Data &&
           Preamp_Cal_Data && Fft_Ip_Work && Fft_W_Table;
}

Mls_Spl_Status Calculate(const Mls_Spl_Settings& settings) {
    Driver_Record& d = *Current_Driver_Data;
    const Mls_Spl_Inputs in{settings,
                            Ref_Impulse,
                            Meas_Impulse,
                            Impulse_Floats,
                            Main_Impulse_Window,
                            Meas_Impulse_Window,
                            Mike_Cal_Data,
                            Preamp_Cal_Data,
                            Bin_Frequency,
                            Plot_Frequency_Grid,
                            FftArrays{Fft_Ip_Work, Fft_W_Table}};
    const Mls_Spl_Work work{Kernel_Shift_Buffer,  Mls_Spectrum_Re,    Mls_Spectrum_Im,
                            Mls_Smoothing_Source, Mls_Spectrum_Phase, reinterpret_cast<float*>(Resample_Work)};
    // Filled by position, with the log curves ahead of the linear ones; swapping two arrays would
    // still compile.
    const Mls_Spl_Outputs out{d.Log_Spl,          d.Log_Phase,          d.Lin_Spl,
                              d.Lin_Phase,        Mls_Ref_Grid_Response, Mls_In_Grid_Response,
                              Ref_Grid_Correction_Db, Ref_Correction_Db, Ref_Phase_Rad};
    return CalculateMlsSpl(in, work, out);
}

}  // namespace

void CalculateSpl(HWND page, const Mls_Spl_Page_Choices& choices) {
    // Peak index 0 stands for no impulse, and either channel lacking one is enough to stop.
    if (Ref_Peak_Index == 0 || Meas_Peak_Index == 0) {
        Warn(page, No_Impulse_Text);
        return;
    }
    if (!StoreReady()) return;
    const Mls_Spl_Settings settings = PageSettings(choices.smoothingPasses);
    // The limit is one sequence length: order 12 allows 2^12 - 1 = 4095 samples. The negated
    // comparison also refuses a width that is not a number. A refused width skips the window
    // rebuild, yet Calculate still runs, and its status picks the message.
    const bool widthRefused = !(settings.windowWidth <= static_cast<float>((1 << settings.order) - 1));
    if (!widthRefused) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        BuildImpulseWindows();
    }
    const Mls_Spl_Status status = Calculate(settings);
    switch (status) {
    case Mls_Spl_Status::Window_Too_Long: Warn(page, Window_Too_Long_Text); return;
    case Mls_Spl_Status::Window_Off_Marker: Warn(page, Window_Off_Marker_Text); return;   // the wait cursor stays
    case Mls_Spl_Status::Bad_Settings: SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return;
    case Mls_Spl_Status::Done:
    // Without a linear mapping the run still counts as a result: rings and page are updated first,
    // and the warning comes last.
    case Mls_Spl_Status::No_Linear_Mapping: break;
    }
    // The early returns above leave the ring slots where they were, so a failed run uses up no
    // entry.
    WriteMeasuredRings(Mls_Curve_Buffers, Current_Driver_Data->Lin_Spl, Current_Driver_Data->Lin_Phase,
                       TypedNumber(Current_Driver_Data->Efficiency_Text), Curve_Pens, choices.splRingSlot,
                       choices.phaseRingSlot);
    // Follows the ring update because selecting the page makes it anew, and it should find the new
    // curves.
    SelectMlsSplPage(0);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    if (status == Mls_Spl_Status::No_Linear_Mapping) Warn(page, No_Linear_Mapping_Text);
}
