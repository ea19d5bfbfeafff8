// shell/preferences.h — the system-wide preferences record, stored as "SX_Preferences.pre"
// (its raw image), and the working variables that the rest of the program reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dimensions.h"

constexpr int Pen_Count = 19;             // curve kinds with a pen of their own
constexpr int Stored_Pen_Selections = 15; // Curve_Select_Flags entries kept in the file
constexpr int Placement_Slots = 90;
constexpr int Plot_Control_Count = 12;
constexpr int Profile_Count = 10;

struct Pen_Entry {
    int32_t red, green, blue;
    int32_t thickness;  // 1..4 pixels
    int32_t type;       // 1 solid, 2 dotted, 3 dashed
};

struct Placement {
    int32_t x, y, width, height;
};

// Fields marked (D) are used in the record itself while the program runs; every other named
// field is the image of the working variable of the same name.
struct Preferences_Record {
    int32_t Plot_Start_Freq_Index;
    int32_t Plot_Stop_Freq_Index;
    uint8_t reserved_0008[8];
    int32_t Curve_Select_Flags[Stored_Pen_Selections];
    Pen_Entry Curve_Pens[Pen_Count];
    uint8_t reserved_01C8[100];
    int32_t Import_Include_Columns[5];  // (D)
    int32_t Import_Erase_Lines;        // (D)
    int32_t Import_Column_Count;       // (D)
    int32_t reserved_0248[3];
    int32_t Invert_Mls_Data;
    int32_t Invert_Mls_Reference;
    int32_t Output_Layout;
    int32_t Inputs_Mode;
    int32_t Preferred_Capture_Device;
    int32_t Preferred_Render_Device;
    char Spare_Setting_Texts_01[2][11];
    char Mls_Output_Delay[11];
    char Speed_Of_Sound_Text[11];
    char Spare_Setting_Texts_2[11];
    char Last_Driver_File[Path_Text];   // (D)
    char Last_Project_File[Path_Text];  // (D)
    char reserved_text_12A3[21];
    float Mls_Read_Delay_Ms;            // (D)
    int32_t reserved_12BC[9];
    int32_t Autostart;                  // (D)
    int32_t Player_Mode;                // (D)
    int32_t reserved_12E8[5];
    int32_t Spare_Device_Int;
    int32_t Sample_24Bit_Flag;
    int32_t Wasapi_Debug_Mode;
    Placement Window_Placements[Placement_Slots];
    uint8_t reserved_18A8[80];
    int32_t Plot_Control_Flags[Plot_Control_Count];  // stored as entries 8..11, 4..7, 0..3
    int32_t reserved_1928;
    uint8_t reserved_192C[32028];
    char Mike_Cal_File[Path_Text];      // (D)
    char Preamp_Cal_File[Path_Text];    // (D)
    char Mls_Spare_Texts_0[4][11];
    int32_t Mls_Output_Level;
    int32_t Mls_Spare_Int;
    int32_t Mls_Rate_Index;
    int32_t Mls_Spare_Word_0;
    int32_t Mls_Spare_Word_1;
    float Mls_Spare_Word_2;
    char Mls_Spare_Texts_1[6][11];
    char Add_Db_To_Spl_Text[11];
    char Merge_Frequency_Text[11];
    char Mls_Spare_Texts_2[5][11];
    uint8_t reserved_A71B[1];
    int32_t Mls_Spare_Flags[4];
    int32_t Use_Saved_Buffer;
    int32_t Mike_Cal_Use;
    int32_t Preamp_Cal_Use;
    int32_t Mls_Length_Index;
    int32_t Spl_Smoothing_Index;
    int32_t Mls_Window_Type;
    int32_t Both_Channels;
    int32_t Delay_Read;
    char Pre_Emphasis_Text[11];
    char Mls_Window_Width_Text[11];
    char Mls_Window_Time_Text[11];
    char Pulse_Delay_Text[11];
    char Delay_Read_Text[11];
    uint8_t reserved_A783[1];
    int32_t Impulse_Zoom;
    int32_t Complex_Smoothing_Index;
    int32_t Show_Window_Shape;
    int32_t Show_Measured_Phase;
    char Copy_Master_Buffer_Text[5];
    char Buffer_Add_Db_Text[10];
    char Buffer_Add_Db_Index_Text[5];
    char Buffer_Add_Delay_Text[10];
    char Buffer_Add_Delay_Index_Text[5];
    char Merge_First_Buffer_Text[5];
    char Merge_Second_Buffer_Text[5];
    char Add_Diffraction_Buffer_Text[5];
    char Profile_Paths[Profile_Count][Path_Text];  // (D)
    uint8_t reserved_F7C6[2];
};

static_assert(sizeof(Preferences_Record) == 63432, "Preferences_Record is a file layout");
static_assert(offsetof(Preferences_Record, Curve_Pens) == 0x004C);
static_assert(offsetof(Preferences_Record, Import_Include_Columns) == 0x022C);
static_assert(offsetof(Preferences_Record, Invert_Mls_Data) == 0x0254);
static_assert(offsetof(Preferences_Record, Spare_Setting_Texts_01) == 0x026C);
static_assert(offsetof(Preferences_Record, Mls_Output_Delay) == 0x0282);
static_assert(offsetof(Preferences_Record, Last_Driver_File) == 0x02A3);
static_assert(offsetof(Preferences_Record, Last_Project_File) == 0x0AA3);
static_assert(offsetof(Preferences_Record, Mls_Read_Delay_Ms) == 0x12B8);
static_assert(offsetof(Preferences_Record, Autostart) == 0x12E0);
static_assert(offsetof(Preferences_Record, Window_Placements) == 0x1308);
static_assert(offsetof(Preferences_Record, Plot_Control_Flags) == 0x18F8);
static_assert(offsetof(Preferences_Record, Mike_Cal_File) == 0x9648);
static_assert(offsetof(Preferences_Record, Mls_Spare_Texts_0) == 0xA648);
static_assert(offsetof(Preferences_Record, Mls_Rate_Index) == 0xA67C);
static_assert(offsetof(Preferences_Record, Mls_Spare_Flags) == 0xA71C);
static_assert(offsetof(Preferences_Record, Pre_Emphasis_Text) == 0xA74C);
static_assert(offsetof(Preferences_Record, Impulse_Zoom) == 0xA784);
static_assert(offsetof(Preferences_Record, Copy_Master_Buffer_Text) == 0xA794);
static_assert(offsetof(Preferences_Record, Profile_Paths) == 0xA7C6);

// The record itself, in the working store.
extern Preferences_Record* Pref_Data;

// Working variables: images of the record's fields, used by the whole program.
extern int Plot_Start_Freq_Index;       // 0..7
extern int Plot_Stop_Freq_Index;        // 0..7
extern int Curve_Select_Flags[Pen_Count];
extern Pen_Entry Curve_Pens[Pen_Count];
extern int Invert_Mls_Data;
extern int Invert_Mls_Reference;
extern int Output_Layout;               // 0 = 8 outputs, 1 = 16, 2 = 8 + SPDIF (10)
extern int Inputs_Mode;                 // 0 inputs 1-2, 1 inputs 1-12, 2 inputs 1-8, 3 inputs 1-6
extern int Preferred_Capture_Device;
extern int Preferred_Render_Device;
extern char Spare_Setting_Texts[3][11];
extern char Mls_Output_Delay[11];
extern char Speed_Of_Sound_Text[11];
extern int Spare_Device_Int;
extern int Sample_24Bit_Flag;
extern int Wasapi_Debug_Mode;
extern Placement Window_Placements[Placement_Slots];
extern int Plot_Control_Flags[Plot_Control_Count];
extern char Mls_Spare_Texts_0[4][11];
extern int Mls_Output_Level;
extern int Mls_Spare_Int;
extern int Mls_Rate_Index;              // 0 = 44100, 1 = 48000, 2 = 96000 Hz
extern int Mls_Spare_Word_0;
extern int Mls_Spare_Word_1;
extern float Mls_Spare_Word_2;
extern char Mls_Spare_Texts_1[6][11];
extern char Add_Db_To_Spl_Text[11];
extern char Merge_Frequency_Text[11];
extern char Mls_Spare_Texts_2[5][11];
extern int Mls_Spare_Flags[4];
extern int Use_Saved_Buffer;
extern int Mike_Cal_Use;
extern int Preamp_Cal_Use;
extern int Mls_Length_Index;
extern int Spl_Smoothing_Index;
extern int Mls_Window_Type;
extern int Both_Channels;
extern int Delay_Read;
extern char Pre_Emphasis_Text[11];
extern char Mls_Window_Width_Text[11];
extern char Mls_Window_Time_Text[11];
extern char Pulse_Delay_Text[11];
extern char Delay_Read_Text[11];
extern int Impulse_Zoom;
extern int Complex_Smoothing_Index;
extern int Show_Window_Shape;
extern int Show_Measured_Phase;
extern char Copy_Master_Buffer_Text[5];
extern char Buffer_Add_Db_Text[10];
extern char Buffer_Add_Db_Index_Text[5];
extern char Buffer_Add_Delay_Text[10];
extern char Buffer_Add_Delay_Index_Text[5];
extern char Merge_First_Buffer_Text[5];
extern char Merge_Second_Buffer_Text[5];
extern char Add_Diffraction_Buffer_Text[5];

int InitPreferenceRecord(Preferences_Record* record);
int ApplyPreferenceRecord();
int CollectPreferenceRecord();

// Fills `record` from the file at `path`: a short file replaces only the bytes it has, a
// longer one is read as far as the record goes. Every text field is terminated afterwards.
// Returns false, with `record` as it was, when the file cannot be opened or its bytes cannot
// all be read.
bool ReadPreferencesFile(const char* path, Preferences_Record* record);
// Writes the record whole; the previous file is replaced only once every byte is written.
bool WritePreferencesFile(const char* path, const Preferences_Record* record);

// Start-up and exit as the frame runs them, with Program_Dir + "SX_Preferences.pre":
// LoadPreferences shows "Unable To OPEN Preferences File" when the file is missing, or opened but
// could not be read whole; either way the record keeps the defaults and the working variables
// their start values. SavePreferences shows "Unable To SAVE Preferences File" (owned by `owner`)
// on failure, and writes nothing while Preferences_File_Kept holds: the file that could not be
// read stays on disk as it is.
void LoadPreferences(const char* programDir);
void SavePreferences(const char* programDir, void* owner);
extern bool Preferences_File_Kept;   // set by LoadPreferences: the file opened but was not read

constexpr const char* Preferences_File_Name = "SX_Preferences.pre";
