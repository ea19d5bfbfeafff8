// driverdata/record_defaults.cpp — the default contents of a driver record and of the
// project's settings tail.
//
// Both fillers write only what has a default; reserved bytes, the parameter text at 1,308,
// the baffle words of a driver record and the tail's path and reserved words keep whatever
// the record held, exactly as a record read from a file keeps them.
#include <algorithm>
#include <cstring>

#include "driverdata/driverdata.h"
#include "platform/record_text.h"
#include "shell/preferences.h"
#include "shell/print_settings.h"

namespace {

// The length comes from the array's own type, so a call covers the whole array and a bare pointer
// does not compile. T is deduced from both arguments, so the value must have exactly the element
// type: 0.0f for floats, 0 for 32-bit integers.
template <size_t N, typename T>
void Fill(T (&values)[N], T value) {
    std::fill(values, values + N, value);
}

void ClearSpare(Spare_Numbers& spare) {
    Fill(spare.floats, 0.0f);
    Fill(spare.ints, 0);
}

// Numeric parameters are kept as text, so their defaults are strings in the form the record holds.
// Position in a list picks the row: "60.0" belongs to row 5 of Param_Texts_1024, and an inserted
// entry would shift all that follow.
void DefaultParameterTexts(Driver_Record& r) {
    SetTexts(r.Param_Texts_1024, {"0.0", "0.0", "0.0", "0.0", "0.0", "60.0", "0.0"});
    SetText(r.Efficiency_Text, "90.0");
    SetTexts(r.Param_Texts_1112, {"0.0", "0.0"});
    SetText(r.Diameter_Text, "25.0");
    SetTexts(r.Param_Texts_1145, {"0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"});
    SetTexts(r.Param_Texts_1222, {"1.00", "0.280", "1.280", "0.00393"});
    SetText(r.Param_Text_1266, "Alnico 5");
    SetText(r.Param_Text_1286, "8.0");
    SetText(r.Pin_Text, "1.0");
    SetTexts(r.Param_Texts_1319, {"0.0", "0.0", "0.0", "0.0"});
    SetText(r.Param_Text_1363, "Woofer");
    SetText(r.Param_Text_1383, " ");
    SetText(r.Lp_Slope_Text, "48.0");
    SetText(r.Lp_Start_Text, "2650.0");
    SetText(r.Hp_Slope_Text, "24.0");
    SetText(r.Hp_Stop_Text, "10.00");
    SetTexts(r.Param_Texts_1447, {"-3.20", "10000.0", "0.0", "5.10"});
    SetText(r.Delay_Text, "0.0");
    SetText(r.Scale_Text, "0.0");
}

// A flat response of 90 dB, the level the HBT model refers to magnitude 1.
void DefaultCurves(Driver_Record& r) {
    Fill(r.Log_Spl, 90.0f);
    Fill(r.Log_Phase, 0.0f);
    // Must agree with the level and phase curves: 90 dB at phase 0 is 1 + 0i. A default of 96 dB
    // would need a real part of about 2.0 here and in Lin_Hbt_Re.
    Fill(r.Log_Hbt_Re, 1.0f);
    Fill(r.Log_Hbt_Im, 0.0f);
    Fill(r.Lin_Spl, 90.0f);
    Fill(r.Lin_Phase, 0.0f);
    Fill(r.Lin_Hbt_Re, 1.0f);
    Fill(r.Lin_Hbt_Im, 0.0f);
}

void DefaultDriverSettings(Driver_Settings& dr) {
    dr.Hbt_Done = 0;
    dr.reserved_4 = 0;
    dr.Sampling = 1;
    // Taken from the working variable at the time of the call, so records filled before and after
    // a buffer size change differ here.
    dr.Buffer_Size = SX_Buffer_Size;
    dr.Hbt_Distance = Default_Hbt_Distance;
    SetText(dr.spare_text, "0.00");
    Fill(dr.spare_floats, 0.0f);
    Fill(dr.spare_ints, 0);
    dr.Curve_Kind = 0;
    dr.Phase_Distance_Flag = 0;
    dr.Amplitude_Distance_Flag = 0;
}

void DefaultEnclosure(Driver_Record& r) {
    SetText(r.Enclosure_Width_Text, "80.0");
    SetText(r.Enclosure_Height_Text, "80.0");
    SetTexts(r.Enclosure_Texts_2148410, {"22.5", "22.5", "22.5", "55.0", "55.0", "22.5", "55.0", "55.0"});
    r.Diffraction_Mic_Distance = Default_Diffraction_Mic_Distance;
    r.reserved_2148504 = 0;
    SetText(r.enclosure_spare_text, "0.0");
    Fill(r.enclosure_spare_floats, 0.0f);
    r.enclosure_spare_int = 0;
    r.Driver_Mode = 0;
    Fill(r.enclosure_spare_ints, 0);
}

// Copies the print settings in force now, so these must be set before a record is filled; later
// changes do not reach the record.
void SnapshotPrintSettings(Driver_Record& r) {
    SetText(r.Snap_Print_Scale_Text, Print_Scale_Text);
    r.Snap_Print_Scale_Percent = Print_Scale_Percent;
    r.Snap_Print_Landscape = Print_Landscape;
    SetText(r.Snap_Print_Offset_X, Print_Offset_X);
    SetText(r.Snap_Print_Offset_Y, Print_Offset_Y);
    SetText(r.Snap_Print_Colour_Count, Print_Colour_Count);
    SetText(r.print_spare_text, "0.00");
    ClearSpare(r.print_spare);
}

void DefaultPlotSettings(Driver_Record& r) {
    SetText(r.Plot_Top_Db_Text, "90");
    SetText(r.Plot_Db_Step_Text, "5");
    SetTexts(r.Plot_Texts_2148786, {"1.0", "10", "0.5", "2", "1", "1", "0", "1", "2", "50", "0.2", "60.00"});
    const int32_t plotInts[5] = {1, 1, 1, 0, 0};
    // The length comes from the source, not from the destination as in Fill, so the list must not
    // outgrow Plot_Ints_2148920.
    std::copy(plotInts, plotInts + 5, r.Plot_Ints_2148920);
    SetTexts(r.Plot_Texts_2148940, {"10.00", "1.0"});
    // Unlike the fixed texts above, the plotted range follows the current working indices.
    r.Saved_Plot_Start_Index = Plot_Start_Freq_Index;
    r.Saved_Plot_Stop_Index = Plot_Stop_Freq_Index;
    SetText(r.plot_spare_text, "0.00");
    ClearSpare(r.plot_spare);
}

// The measurement settings in force now; the baffle words between them are left alone.
void SnapshotMeasurementSettings(Driver_Record& r) {
    SetText(r.Snap_Mls_Texts_0[0], Mls_Spare_Texts_0[0]);
    // Working row 1 is passed over, so from here the record's row is one less than the working
    // row: 2 goes to 1 and 3 goes to 2.
    SetText(r.Snap_Mls_Texts_0[1], Mls_Spare_Texts_0[2]);
    SetText(r.Snap_Mls_Texts_0[2], Mls_Spare_Texts_0[3]);
    r.Snap_Mls_Output_Level = Mls_Output_Level;
    for (int i = 0; i < 6; ++i) SetText(r.Snap_Mls_Spare_Texts_1[i], Mls_Spare_Texts_1[i]);
    SetText(r.Snap_Add_Db_To_Spl_Text, Add_Db_To_Spl_Text);
    SetText(r.Snap_Merge_Frequency_Text, Merge_Frequency_Text);
    for (int i = 0; i < 5; ++i) SetText(r.Snap_Mls_Spare_Texts_2[i], Mls_Spare_Texts_2[i]);
    SetText(r.mls_spare_text_1, "0.0");
    r.Snap_Mls_Length_Index = Mls_Length_Index;
    r.Snap_Spl_Smoothing_Index = Spl_Smoothing_Index;
    r.Snap_Mls_Window_Type = Mls_Window_Type;
    SetText(r.Snap_Mls_Window_Width_Text, Mls_Window_Width_Text);
    SetText(r.Snap_Pulse_Delay_Text, Pulse_Delay_Text);
    SetText(r.mls_spare_text_2, "0.0");
    Fill(r.mls_spare_floats, 0.0f);
    // Word 6 is the one working value among constants, so the list is built afresh on each call
    // and its order must be kept.
    const int32_t words[10] = {1, 0, 0, 1, 0, 0, Complex_Smoothing_Index, 0, 0, 0};
    std::copy(words, words + 10, r.Snap_Mls_Words);
}

void DefaultCalibrationAndFileTexts(Driver_Record& r) {
    // Both calibration copies start as zero pairs, not as a snapshot of a calibration in force.
    Fill(r.Mike_Cal_Copy, Cal_Pair{0.0f, 0.0f});
    Fill(r.Preamp_Cal_Copy, Cal_Pair{0.0f, 0.0f});
    SetText(r.File_Text_4247052, "");
    SetText(r.File_Text_4249100, "");
    SetText(r.file_spare_text, "0.0");
    ClearSpare(r.file_spare);
}

}  // namespace

// The helpers write separate members, so their order is free, but several read working variables
// that must already hold their intended values. The record must not be null; the result is 0 in
// every case.
int InitDriverRecord(Driver_Record* record) {
    Driver_Record& r = *record;
    DefaultParameterTexts(r);
    DefaultCurves(r);
    DefaultDriverSettings(r.dr);
    DefaultEnclosure(r);
    SnapshotPrintSettings(r);
    DefaultPlotSettings(r);
    SnapshotMeasurementSettings(r);
    DefaultCalibrationAndFileTexts(r);
    // Fills the header to its last byte, leaving no terminating NUL, so it has to be handled by
    // its size and not as a C string.
    std::memset(r.Driver_Header, '#', sizeof r.Driver_Header);
    return 0;
}

// Fills the tail only and leaves the nine pane slots alone. Live settings get constants, while
// moved ones are copied from the working variables, so a following UnpackProject hands the same
// values back.
int InitProjectSettings(Project_Record* record) {
    Project_Settings_Tail& t = record->tail;
    Fill(t.reserved_5228, 0);
    t.SX_Sampling = 1;
    t.reserved_5248 = 0;
    t.System_Config = 0;
    t.reserved_5256 = 1;
    // By the position - 51 rule this is 9 - 51 = -42 dB, so a fresh project starts well below full
    // level.
    t.Volume_Position = 9;
    t.reserved_5264 = 0;
    t.SPL_Only_EQ = 0;
    t.Bass_Mode = ::Bass_Mode;
    t.Lp_Wide_Window = ::Lp_Wide_Window;
    t.Inputs_Mode = ::Inputs_Mode;
    t.Output_Layout = ::Output_Layout;
    t.Sample_24Bit_Flag = ::Sample_24Bit_Flag;
    t.Preferred_Capture_Device = ::Preferred_Capture_Device;
    Fill(t.zeroed_5308, 0);
    t.Preferred_Render_Device = ::Preferred_Render_Device;
    t.Spare_Device_Int = ::Spare_Device_Int;
    Fill(t.zeroed_5344, 0);
    SetTexts(t.Hotkey_Output_Texts, {"3", "4", "5", "6", "7", "8", "9", "10", "1", "2",
                                     "1", "2", "0", "0", "0", "0", "0", "0", "0", "0"});
    t.SX_Buffer_Size = ::SX_Buffer_Size;
    t.Render_Waits_First_Block = 0;
    t.Fifo_Preroll_Blocks = 0;
    t.Capture_Waits_Render_Ready = 0;
    Fill(t.reserved_5784, 0);
    // Lies above the 0.1 minimum that UnpackProject tests for, so an unpack keeps it.
    t.KZR_Gain = Default_KZR_Gain;
    Fill(t.reserved_5812, 0);
    // Covers all 32 entries, including entry 17, and leaves the reserved words of each as they
    // were.
    for (Output_Window_Entry& entry : t.Output_Windows) {
        entry.Output_Window_Length = 256;
        entry.Output_Window_Type = 6;
    }
    // Has to follow the loop: this word is the length of window entry 17, at tail offset 5,848 +
    // 17 * 32 = 6,392, and set earlier it would be overwritten with 256. The type word of that
    // entry stays 6.
    TailIrOptMethod(t) = ::Ir_Opt_Method;
    return 0;
}
