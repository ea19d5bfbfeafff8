// driverdata/driver_record.h — a loudspeaker driver's record; a driver file is its raw image,
// so every member below sits at its file offset (checked at the end of this header).
// Members without a name of their own are named after their offset: nothing reads them,
// but they travel with every file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dimensions.h"

// One point of a microphone or preamplifier calibration curve.
struct Cal_Pair {
    float db;
    float degrees;
};

constexpr int Driver_Text = 11;           // the edited parameter texts (9 characters at most)
constexpr int Spare_Text = 20;

// The scalars of a fresh record (InitDriverRecord); a loaded one that is not a number goes
// back to its value here. The spare floats of every block are 0.
constexpr float Default_Hbt_Distance = 1.0f;               // metres
constexpr float Default_Diffraction_Mic_Distance = 100.0f; // cm

// The ten floats and ten ints that end most blocks of the record.
struct Spare_Numbers {
    float floats[10];
    int32_t ints[10];
};
static_assert(sizeof(Spare_Numbers) == 80);

// The member `dr`: the grid indices of the linear curves and the HBT model's settings.
struct Driver_Settings {
    int32_t Hbt_Done;                 // 1 after a log or linear HBT run
    int32_t reserved_4;
    int32_t Sampling;                 // 0 = 44,100, 1 = 48,000, 2 = 96,000 Hz
    int32_t Buffer_Size;              // 0..3: 512 .. 4,096 frames
    float Hbt_Distance;               // metres
    char spare_text[Spare_Text];
    float spare_floats[10];
    int32_t spare_ints[7];
    int32_t Curve_Kind;               // 0 SPL curve, 1 impedance curve
    int32_t Phase_Distance_Flag;      // 1: the distance enters the HBT phase as a delay
    int32_t Amplitude_Distance_Flag;  // 1: the distance enters the HBT magnitude
};
static_assert(sizeof(Driver_Settings) == 120);

struct Driver_Record {
    // Header and parameter texts.
    char Driver_Header[10];                     // ten '#'
    uint8_t reserved_10[1014];
    char Param_Texts_1024[7][Driver_Text];
    char Efficiency_Text[Driver_Text];          // driver level in dB
    char Param_Texts_1112[2][Driver_Text];
    char Diameter_Text[Driver_Text];            // cm
    char Param_Texts_1145[7][Driver_Text];
    char Param_Texts_1222[4][Driver_Text];
    char Param_Text_1266[Spare_Text];
    char Param_Text_1286[Driver_Text];
    char Pin_Text[Driver_Text];                 // input power in W of the HBT magnitude
    char Param_Text_1308[Driver_Text];          // never defaulted
    char Param_Texts_1319[4][Driver_Text];
    char Param_Text_1363[Spare_Text];
    char Param_Text_1383[Spare_Text];
    char Lp_Slope_Text[Driver_Text];            // dB/oct of the HBT low-pass tail
    char Lp_Start_Text[Driver_Text];            // Hz where that tail starts
    char Hp_Slope_Text[Driver_Text];            // dB/oct of the HBT high-pass tail
    char Hp_Stop_Text[Driver_Text];             // Hz below which that tail replaces the curve
    char Param_Texts_1447[4][Driver_Text];
    char Delay_Text[Driver_Text];               // import delay in ms
    char Scale_Text[Driver_Text];               // import level offset in dB
    uint8_t reserved_1513[3];

    // The curves: log grid (Plot_Frequency_Grid) and linear grid (Bin_Frequency).
    float Log_Spl[Log_Grid_Points];             // dB
    float Log_Phase[Log_Grid_Points];           // degrees
    float Log_Hbt_Re[Log_Grid_Points];
    float Log_Hbt_Im[Log_Grid_Points];
    float Lin_Spl[Bin_Axis_Size];
    float Lin_Phase[Bin_Axis_Size];
    float Lin_Hbt_Re[Bin_Axis_Size];            // bins 0..65,535 become an element's driver response
    float Lin_Hbt_Im[Bin_Axis_Size];

    Driver_Settings dr;

    // Enclosure and diffraction.
    char Enclosure_Width_Text[Driver_Text];     // cm
    char Enclosure_Height_Text[Driver_Text];    // cm
    char Enclosure_Texts_2148410[8][Driver_Text];
    uint8_t reserved_2148498[2];
    float Diffraction_Mic_Distance;             // cm in front of the baffle
    int32_t reserved_2148504;
    char enclosure_spare_text[Spare_Text];
    float enclosure_spare_floats[10];
    int32_t enclosure_spare_int;
    int32_t Driver_Mode;                        // 0 one driver, 1 two drivers on the baffle
    int32_t enclosure_spare_ints[8];

    // Snapshot of the print settings as they were when the record was defaulted.
    char Snap_Print_Scale_Text[12];
    int32_t Snap_Print_Scale_Percent;
    int32_t Snap_Print_Landscape;
    char Snap_Print_Offset_X[Driver_Text];
    char Snap_Print_Offset_Y[Driver_Text];
    char Snap_Print_Colour_Count[Driver_Text];
    char print_spare_text[Spare_Text];
    uint8_t reserved_2148681[3];
    Spare_Numbers print_spare;

    // Plot settings.
    char Plot_Top_Db_Text[Driver_Text];         // top of the diffraction plot, dB
    char Plot_Db_Step_Text[Driver_Text];        // dB per division of that plot
    char Plot_Texts_2148786[12][Driver_Text];
    uint8_t reserved_2148918[2];
    int32_t Plot_Ints_2148920[5];
    char Plot_Texts_2148940[2][Driver_Text];
    uint8_t reserved_2148962[2];
    int32_t Saved_Plot_Start_Index;
    int32_t Saved_Plot_Stop_Index;
    char plot_spare_text[Spare_Text];
    Spare_Numbers plot_spare;
    uint8_t reserved_2149072[220];

    // Snapshot of the measurement settings, with the baffle words in between.
    char Snap_Mls_Texts_0[3][Driver_Text];      // Mls_Spare_Texts_0 entries 0, 2 and 3
    uint8_t reserved_2149325[3];
    int32_t Snap_Mls_Output_Level;
    int32_t Baffle_State_Edge_Element_Count;
    int32_t Baffle_State_Node_Count;
    int32_t Baffle_State_Segment_Count;
    float Baffle_State_Closed_Flag;
    char Snap_Mls_Spare_Texts_1[6][Driver_Text];
    char Snap_Add_Db_To_Spl_Text[Driver_Text];
    char Snap_Merge_Frequency_Text[Driver_Text];
    char Snap_Mls_Spare_Texts_2[5][Driver_Text];
    char mls_spare_text_1[Spare_Text];
    uint8_t reserved_2149511[1];
    float Baffle_State_Nodes[10];               // nodes 0..4 as x0, y0, .. x4, y4
    int32_t Baffle_State_Positions[10];         // x, y of driver slots 1..4, then the microphone
    uint8_t reserved_2149592[12];
    int32_t Snap_Mls_Length_Index;
    int32_t Snap_Spl_Smoothing_Index;
    int32_t Snap_Mls_Window_Type;
    char Snap_Mls_Window_Width_Text[Driver_Text];
    char Snap_Pulse_Delay_Text[Driver_Text];
    char mls_spare_text_2[Spare_Text];
    uint8_t reserved_2149658[2];
    float mls_spare_floats[10];
    int32_t Snap_Mls_Words[10];                 // word 6: Complex_Smoothing_Index
    uint8_t reserved_2149740[160];

    // Calibration copies and file texts.
    Cal_Pair Mike_Cal_Copy[Bin_Axis_Size];
    Cal_Pair Preamp_Cal_Copy[Bin_Axis_Size];
    char File_Text_4247052[2048];
    char File_Text_4249100[2048];
    char file_spare_text[Spare_Text];
    Spare_Numbers file_spare;
};

static_assert(sizeof(Cal_Pair) == 8, "a calibration pair is two floats in the file");
static_assert(sizeof(Driver_Record) == 4251248, "Driver_Record is a file layout");
static_assert(offsetof(Driver_Record, Efficiency_Text) == 1101);
static_assert(offsetof(Driver_Record, Diameter_Text) == 1134);
static_assert(offsetof(Driver_Record, Pin_Text) == 1297);
static_assert(offsetof(Driver_Record, Lp_Slope_Text) == 1403);
static_assert(offsetof(Driver_Record, Delay_Text) == 1491);
static_assert(offsetof(Driver_Record, Log_Spl) == 1516);
static_assert(offsetof(Driver_Record, Lin_Spl) == 51116);
static_assert(offsetof(Driver_Record, Lin_Hbt_Re) == 1099692);
static_assert(offsetof(Driver_Record, Lin_Hbt_Im) == 1623980);
static_assert(offsetof(Driver_Record, dr) == 2148268);
static_assert(offsetof(Driver_Record, dr) + offsetof(Driver_Settings, Sampling) == 2148276);
static_assert(offsetof(Driver_Record, dr) + offsetof(Driver_Settings, Curve_Kind) == 2148376);
static_assert(offsetof(Driver_Record, Enclosure_Width_Text) == 2148388);
static_assert(offsetof(Driver_Record, Diffraction_Mic_Distance) == 2148500);
static_assert(offsetof(Driver_Record, Driver_Mode) == 2148572);
static_assert(offsetof(Driver_Record, Snap_Print_Scale_Text) == 2148608);
static_assert(offsetof(Driver_Record, Plot_Top_Db_Text) == 2148764);
static_assert(offsetof(Driver_Record, Saved_Plot_Start_Index) == 2148964);
static_assert(offsetof(Driver_Record, Snap_Mls_Texts_0) == 2149292);
static_assert(offsetof(Driver_Record, Baffle_State_Edge_Element_Count) == 2149332);
static_assert(offsetof(Driver_Record, Snap_Mls_Spare_Texts_1) == 2149348);
static_assert(offsetof(Driver_Record, Baffle_State_Nodes) == 2149512);
static_assert(offsetof(Driver_Record, Snap_Mls_Length_Index) == 2149604);
static_assert(offsetof(Driver_Record, Snap_Mls_Words) == 2149700);
static_assert(offsetof(Driver_Record, Mike_Cal_Copy) == 2149900);
static_assert(offsetof(Driver_Record, Preamp_Cal_Copy) == 3198476);
static_assert(offsetof(Driver_Record, File_Text_4247052) == 4247052);
static_assert(offsetof(Driver_Record, file_spare) == 4251168);
