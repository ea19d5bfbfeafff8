// shell/preferences.cpp — defaults, working variables and the file of the preferences.
#include "shell/preferences.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/message_box.h"
#include "platform/record_file.h"
#include "platform/record_text.h"
#include "shell/client_area.h"

namespace {

// Keeps the preferences in two forms: working variables that the program uses, and one
// fixed-layout record that is the image of the file. LoadPreferences reads the file into the
// record and ApplyPreferenceRecord spreads it over the variables; SavePreferences runs
// CollectPreferenceRecord the other way and writes the record. Most fields travel by a table of
// offsets, while pens, placements, plot-control flags and range-checked indices have code of their
// own. The record behind Pref_Data must exist before any of this runs. A file that opened but
// could not be read blocks saving, so that it is not overwritten.
constexpr Pen_Entry Default_Pens[Pen_Count] = {
    {142, 185, 210, 1, 1}, {196, 0, 0, 1, 1},     {0, 164, 0, 1, 1},     {0, 0, 196, 1, 1},
    {196, 0, 196, 1, 1},   {96, 0, 0, 1, 1},      {128, 128, 0, 1, 1},   {0, 196, 255, 1, 1},
    {228, 128, 0, 1, 1},   {0, 128, 128, 1, 1},   {128, 128, 128, 1, 1}, {128, 228, 0, 1, 1},
    {76, 154, 255, 1, 1},  {196, 196, 196, 1, 1}, {0, 0, 0, 1, 1},       {0, 164, 0, 1, 1},
    {164, 0, 0, 1, 1},     {0, 0, 164, 1, 1},     {128, 128, 128, 1, 1},
};

struct Default_Placement_Entry {
    int slot;
    Placement rect;
};
// Slots without an entry, such as 17 and 18, stay all zero after a reset. Each slot number is used
// as an index into Window_Placements without a check.
constexpr Default_Placement_Entry Default_Placements[] = {
    {0, {0, 0, 900, 500}},      {1, {150, 450, 820, 230}},  {2, {0, 0, 900, 560}},
    {3, {0, 0, 1016, 720}},     {4, {0, 0, 675, 455}},      {5, {0, 460, 675, 255}},
    {6, {660, 60, 355, 652}},   {7, {0, 0, 900, 500}},      {8, {10, 10, 1000, 800}},
    {9, {450, 440, 900, 20}},   {10, {10, 10, 800, 800}},   {11, {500, 450, 600, 20}},
    {12, {10, 10, 800, 800}},   {13, {500, 400, 600, 20}},  {14, {50, 100, 300, 600}},
    {15, {0, 290, 600, 200}},   {16, {0, 290, 800, 400}},   {19, {10, 10, 800, 800}},
    {20, {500, 400, 600, 500}}, {21, {10, 400, 600, 300}},  {22, {10, 400, 600, 300}},
    {23, {10, 10, 800, 800}},   {24, {500, 400, 600, 500}}, {33, {0, 0, 650, 350}},
    {34, {0, 360, 650, 350}},   {35, {700, 50, 500, 300}},  {58, {10, 370, 500, 500}},
    {59, {100, 350, 300, 250}},
};

// Shorter than Pen_Count, because the record stores fewer selections than there are pens. Entry 1
// starts selected, as it does in Curve_Select_Flags.
constexpr int Default_Curve_Select[Stored_Pen_Selections] = {0, 1};

// The file holds the plot-control entries in this order of working entries.
constexpr int Plot_Control_Stored_Order[Plot_Control_Count] = {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};

// Mls_Rate_Index values 4..7 are kept as 0..3; the rate texts have three entries.
int StoredRateIndex(int working) { return working > 3 ? working - 4 : working; }

// Both ends belong to the range.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }

void ResetWorkingPlacements() {
    // Clearing first matters: the table does not cover every slot, and the others would keep their
    // former rectangles.
    std::memset(Window_Placements, 0, sizeof Window_Placements);
    for (const auto& slot : Default_Placements) Window_Placements[slot.slot] = slot.rect;
}

// Pulls a rectangle into usable values before it is stored. A negative position becomes 0 and a
// negative size 50; a position beyond the client area returns to 0 and a size beyond it is cut to
// fit. Each of the four values is judged on its own.
void ClampPlacement(Placement& p) {
    if (p.x < 0) p.x = 0;
    if (p.y < 0) p.y = 0;
    if (p.width < 0) p.width = 50;
    if (p.height < 0) p.height = 50;
    if (p.x > Client_Width) p.x = 0;
    if (p.y > Client_Height) p.y = 0;
    if (p.width > Client_Width) p.width = Client_Width;
    if (p.height > Client_Height) p.height = Client_Height;
}

// A damaged or hand-edited file must never leave an unterminated text or an index outside
// the tables that the plots, streams and lists use it with.
void TerminateTexts(Preferences_Record& r) {
    // A text field added to the record needs a line here as well: ApplyPreferenceRecord copies raw
    // bytes and relies on this pass for the terminators.
    TerminateText(r.Spare_Setting_Texts_01);
    TerminateText(r.Mls_Output_Delay);
    TerminateText(r.Speed_Of_Sound_Text);
    TerminateText(r.Spare_Setting_Texts_2);
    TerminateText(r.Last_Driver_File);
    TerminateText(r.Last_Project_File);
    TerminateText(r.Mike_Cal_File);
    TerminateText(r.Preamp_Cal_File);
    TerminateText(r.Mls_Spare_Texts_0);
    TerminateText(r.Mls_Spare_Texts_1);
    TerminateText(r.Add_Db_To_Spl_Text);
    TerminateText(r.Merge_Frequency_Text);
    TerminateText(r.Mls_Spare_Texts_2);
    TerminateText(r.Pre_Emphasis_Text);
    TerminateText(r.Mls_Window_Width_Text);
    TerminateText(r.Mls_Window_Time_Text);
    TerminateText(r.Pulse_Delay_Text);
    TerminateText(r.Delay_Read_Text);
    TerminateText(r.Copy_Master_Buffer_Text);
    TerminateText(r.Buffer_Add_Db_Text);
    TerminateText(r.Buffer_Add_Db_Index_Text);
    TerminateText(r.Buffer_Add_Delay_Text);
    TerminateText(r.Buffer_Add_Delay_Index_Text);
    TerminateText(r.Merge_First_Buffer_Text);
    TerminateText(r.Merge_Second_Buffer_Text);
    TerminateText(r.Add_Diffraction_Buffer_Text);
    TerminateText(r.Profile_Paths);
}

}  // namespace

// The initial values of these variables count whenever no file is read, because LoadPreferences
// then skips ApplyPreferenceRecord. These two match the fallbacks used there.
int Plot_Start_Freq_Index = 3;
int Plot_Stop_Freq_Index = 6;
// Only the first Stored_Pen_Selections flags reach the file; those of the later pens start at 0 in
// each run.
int Curve_Select_Flags[Pen_Count] = {0, 1};
Pen_Entry Curve_Pens[Pen_Count];
// The working pens start as the defaults; this runs during static initialisation, before
// any code that could read them.
static const bool Pens_Start_As_Defaults = (std::memcpy(Curve_Pens, Default_Pens, sizeof Curve_Pens), true);
int Invert_Mls_Data = 1;
int Invert_Mls_Reference = 1;
int Output_Layout = 1;
int Inputs_Mode = 0;
int Preferred_Capture_Device = 0;
int Preferred_Render_Device = 0;
// One array here but two fields in the record: the first two texts go to Spare_Setting_Texts_01,
// the third to Spare_Setting_Texts_2.
char Spare_Setting_Texts[3][11] = {"0.0", "0.0", "10"};
char Mls_Output_Delay[11] = "200";
char Speed_Of_Sound_Text[11] = "344.00";
int Spare_Device_Int = 0;
int Sample_24Bit_Flag = 1;
int Wasapi_Debug_Mode = 0;
// All zero until InitPreferenceRecord fills in the defaults or ApplyPreferenceRecord copies the
// stored ones.
Placement Window_Placements[Placement_Slots];
// Kept in working order; the file order differs, see Plot_Control_Stored_Order.
int Plot_Control_Flags[Plot_Control_Count] = {1};
char Mls_Spare_Texts_0[4][11] = {"1000.0", "4000.0", "100.0", "1000.0"};
int Mls_Output_Level = 10;
int Mls_Spare_Int = 0;
// May hold 4..7 while the program runs; StoredRateIndex folds those when the record is initialised
// or collected.
int Mls_Rate_Index = 1;
int Mls_Spare_Word_0 = 2;
int Mls_Spare_Word_1 = 1;
float Mls_Spare_Word_2 = 1.0f;
char Mls_Spare_Texts_1[6][11] = {"180.0", "0.00", "6.10", "5.00", "4.00", "0.0"};
char Add_Db_To_Spl_Text[11] = "0.0";
char Merge_Frequency_Text[11] = "500.0";
char Mls_Spare_Texts_2[5][11] = {"121", "131", "151", "161", "0.0"};
int Mls_Spare_Flags[4] = {0, 0, 1, 0};
int Use_Saved_Buffer = 0;
int Mike_Cal_Use = 1;
int Preamp_Cal_Use = 1;
int Mls_Length_Index = 2;
int Spl_Smoothing_Index = 2;
int Mls_Window_Type = 1;
int Both_Channels = 1;
int Delay_Read = 0;
char Pre_Emphasis_Text[11] = "0.0";
char Mls_Window_Width_Text[11] = "30000";
char Mls_Window_Time_Text[11] = "";
char Pulse_Delay_Text[11] = "0.0";
char Delay_Read_Text[11] = "2.00";
int Impulse_Zoom = 0;
int Complex_Smoothing_Index = 1;
int Show_Window_Shape = 0;
int Show_Measured_Phase = 0;
char Copy_Master_Buffer_Text[5] = "5";
char Buffer_Add_Db_Text[10] = "0.00";
char Buffer_Add_Db_Index_Text[5] = "5";
char Buffer_Add_Delay_Text[10] = "0.00";
char Buffer_Add_Delay_Index_Text[5] = "5";
char Merge_First_Buffer_Text[5] = "4";
char Merge_Second_Buffer_Text[5] = "5";
char Add_Diffraction_Buffer_Text[5] = "5";

// Applying, collecting, loading and saving all use this pointer without a null test, so it must be
// set first.
Preferences_Record* Pref_Data;  // a block of the working store (store/store.cpp)

// Fills a record with defaults. It also touches working state: Window_Placements is reset and
// Mls_Rate_Index is folded, while the other working variables stay as they are until
// ApplyPreferenceRecord runs.
int InitPreferenceRecord(Preferences_Record* record) {
    Preferences_Record& r = *record;
    // Fields not named below are meant to be zero, so a flag is off and a text is empty without a
    // line of its own.
    std::memset(&r, 0, sizeof r);
    r.Plot_Start_Freq_Index = 3;
    r.Plot_Stop_Freq_Index = 6;
    std::memcpy(r.Curve_Select_Flags, Default_Curve_Select, sizeof r.Curve_Select_Flags);
    std::memcpy(r.Curve_Pens, Default_Pens, sizeof r.Curve_Pens);
    const int32_t includeColumns[5] = {1, 1, 1, 0, 0};
    std::memcpy(r.Import_Include_Columns, includeColumns, sizeof includeColumns);
    r.Import_Erase_Lines = 0;
    r.Import_Column_Count = 3;
    r.Invert_Mls_Data = 1;
    r.Invert_Mls_Reference = 1;
    r.Output_Layout = 1;
    r.Inputs_Mode = 0;
    SetText(r.Spare_Setting_Texts_01[0], "0.0");
    SetText(r.Spare_Setting_Texts_01[1], "0.0");
    SetText(r.Mls_Output_Delay, "200");
    SetText(r.Speed_Of_Sound_Text, "344.00");
    SetText(r.Spare_Setting_Texts_2, "10");
    SetText(r.Last_Driver_File, "**");
    SetText(r.Last_Project_File, "**");
    SetText(r.reserved_text_12A3, "0.0");
    const int32_t reservedWords[5] = {2, 0, 2, 0, 0};
    std::memcpy(r.reserved_12E8, reservedWords, sizeof reservedWords);
    r.Sample_24Bit_Flag = 0;
    // The reset has to come before the copy, since the record takes its placements from the
    // working array.
    ResetWorkingPlacements();
    std::memcpy(r.Window_Placements, Window_Placements, sizeof r.Window_Placements);
    const char* const spare0[4] = {"1000.0", "4000.0", "100.0", "1000.0"};
    SetTexts(r.Mls_Spare_Texts_0, spare0);
    r.Mls_Output_Level = 10;
    // Unlike its neighbours this is no fixed default: the current choice is kept, folded in place.
    // A working value of 5 becomes 1 both here and in the record.
    Mls_Rate_Index = StoredRateIndex(Mls_Rate_Index);
    r.Mls_Rate_Index = Mls_Rate_Index;
    r.Mls_Spare_Word_0 = 2;
    r.Mls_Spare_Word_1 = 1;
    r.Mls_Spare_Word_2 = 1.0f;
    const char* const spare1[6] = {"180.0", "0.00", "6.10", "5.00", "4.00", "0.0"};
    SetTexts(r.Mls_Spare_Texts_1, spare1);
    SetText(r.Add_Db_To_Spl_Text, "0.0");
    SetText(r.Merge_Frequency_Text, "500.0");
    const char* const spare2[5] = {"121", "131", "151", "161", "0.0"};
    SetTexts(r.Mls_Spare_Texts_2, spare2);
    const int32_t spareFlags[4] = {0, 0, 1, 0};
    std::memcpy(r.Mls_Spare_Flags, spareFlags, sizeof spareFlags);
    r.Mike_Cal_Use = 1;
    r.Preamp_Cal_Use = 1;
    r.Mls_Length_Index = 2;
    r.Spl_Smoothing_Index = 2;
    r.Mls_Window_Type = 1;
    r.Both_Channels = 1;
    SetText(r.Pre_Emphasis_Text, "0.0");
    SetText(r.Mls_Window_Width_Text, "30000");
    SetText(r.Pulse_Delay_Text, "0.0");
    SetText(r.Delay_Read_Text, "2.00");
    r.Complex_Smoothing_Index = 1;
    SetText(r.Copy_Master_Buffer_Text, "5");
    SetText(r.Buffer_Add_Db_Text, "0.00");
    SetText(r.Buffer_Add_Db_Index_Text, "5");
    SetText(r.Buffer_Add_Delay_Text, "0.00");
    SetText(r.Buffer_Add_Delay_Index_Text, "5");
    SetText(r.Merge_First_Buffer_Text, "4");
    SetText(r.Merge_Second_Buffer_Text, "5");
    SetText(r.Add_Diffraction_Buffer_Text, "5");
    return 0;
}

namespace {

// The image fields that travel unchanged between a working variable and the record, in
// both directions. Fields with a rule of their own (pens, placements, plot-control order,
// the rate index, range-checked indices) are handled beside the table.
struct Image_Field_Entry {
    // Byte position of the field within Preferences_Record.
    size_t offset;
    void* variable;
    // Size of the working variable, used for the copy in both directions. The record field must
    // have the same size and layout, or the copy would run into the next field.
    size_t bytes;
};
// Takes address and size from the variable, so scalars and whole arrays share one form. The size
// of the record field is not compared, so a changed array length must be changed on both sides.
#define SX_IMAGE(field, variable) {offsetof(Preferences_Record, field), &(variable), sizeof(variable)}
const Image_Field_Entry Image_Fields[] = {
    // Only entries 0..14 of Curve_Select_Flags are stored.
    {offsetof(Preferences_Record, Curve_Select_Flags), Curve_Select_Flags, sizeof(int32_t) * Stored_Pen_Selections},
    SX_IMAGE(Invert_Mls_Data, Invert_Mls_Data),
    SX_IMAGE(Invert_Mls_Reference, Invert_Mls_Reference),
    SX_IMAGE(Preferred_Capture_Device, Preferred_Capture_Device),
    SX_IMAGE(Preferred_Render_Device, Preferred_Render_Device),
    {offsetof(Preferences_Record, Spare_Setting_Texts_01), &Spare_Setting_Texts[0], 2 * sizeof Spare_Setting_Texts[0]},
    SX_IMAGE(Mls_Output_Delay, Mls_Output_Delay),
    SX_IMAGE(Speed_Of_Sound_Text, Speed_Of_Sound_Text),
    SX_IMAGE(Spare_Setting_Texts_2, Spare_Setting_Texts[2]),
    SX_IMAGE(Spare_Device_Int, Spare_Device_Int),
    SX_IMAGE(Sample_24Bit_Flag, Sample_24Bit_Flag),
    SX_IMAGE(Wasapi_Debug_Mode, Wasapi_Debug_Mode),
    SX_IMAGE(Mls_Spare_Texts_0, Mls_Spare_Texts_0),
    SX_IMAGE(Mls_Output_Level, Mls_Output_Level),
    SX_IMAGE(Mls_Spare_Int, Mls_Spare_Int),
    SX_IMAGE(Mls_Spare_Word_0, Mls_Spare_Word_0),
    SX_IMAGE(Mls_Spare_Word_1, Mls_Spare_Word_1),
    SX_IMAGE(Mls_Spare_Word_2, Mls_Spare_Word_2),
    SX_IMAGE(Mls_Spare_Texts_1, Mls_Spare_Texts_1),
    SX_IMAGE(Add_Db_To_Spl_Text, Add_Db_To_Spl_Text),
    SX_IMAGE(Merge_Frequency_Text, Merge_Frequency_Text),
    SX_IMAGE(Mls_Spare_Texts_2, Mls_Spare_Texts_2),
    SX_IMAGE(Mls_Spare_Flags, Mls_Spare_Flags),
    SX_IMAGE(Use_Saved_Buffer, Use_Saved_Buffer),
    SX_IMAGE(Mike_Cal_Use, Mike_Cal_Use),
    SX_IMAGE(Preamp_Cal_Use, Preamp_Cal_Use),
    SX_IMAGE(Mls_Length_Index, Mls_Length_Index),
    SX_IMAGE(Spl_Smoothing_Index, Spl_Smoothing_Index),
    SX_IMAGE(Mls_Window_Type, Mls_Window_Type),
    SX_IMAGE(Both_Channels, Both_Channels),
    SX_IMAGE(Delay_Read, Delay_Read),
    SX_IMAGE(Pre_Emphasis_Text, Pre_Emphasis_Text),
    SX_IMAGE(Mls_Window_Width_Text, Mls_Window_Width_Text),
    SX_IMAGE(Mls_Window_Time_Text, Mls_Window_Time_Text),
    SX_IMAGE(Pulse_Delay_Text, Pulse_Delay_Text),
    SX_IMAGE(Delay_Read_Text, Delay_Read_Text),
    SX_IMAGE(Impulse_Zoom, Impulse_Zoom),
    SX_IMAGE(Complex_Smoothing_Index, Complex_Smoothing_Index),
    SX_IMAGE(Show_Window_Shape, Show_Window_Shape),
    SX_IMAGE(Show_Measured_Phase, Show_Measured_Phase),
    SX_IMAGE(Copy_Master_Buffer_Text, Copy_Master_Buffer_Text),
    SX_IMAGE(Buffer_Add_Db_Text, Buffer_Add_Db_Text),
    SX_IMAGE(Buffer_Add_Db_Index_Text, Buffer_Add_Db_Index_Text),
    SX_IMAGE(Buffer_Add_Delay_Text, Buffer_Add_Delay_Text),
    SX_IMAGE(Buffer_Add_Delay_Index_Text, Buffer_Add_Delay_Index_Text),
    SX_IMAGE(Merge_First_Buffer_Text, Merge_First_Buffer_Text),
    SX_IMAGE(Merge_Second_Buffer_Text, Merge_Second_Buffer_Text),
    SX_IMAGE(Add_Diffraction_Buffer_Text, Add_Diffraction_Buffer_Text),
};
#undef SX_IMAGE

}  // namespace

// Moves the record into the working variables. The table copy goes first and takes values as they
// are; the lines after it correct what was copied or handle fields that are missing from the
// table. The record itself is not changed.
int ApplyPreferenceRecord() {
    const Preferences_Record& r = *Pref_Data;
    const char* base = reinterpret_cast<const char*>(&r);
    for (const Image_Field_Entry& f : Image_Fields) std::memcpy(f.variable, base + f.offset, f.bytes);
    // Texts come terminated from the file reader, so the copies above are terminated too.
    // Indices that choose table entries fall back to their defaults when out of range.
    Plot_Start_Freq_Index = InRange(r.Plot_Start_Freq_Index, 0, 7) ? r.Plot_Start_Freq_Index : 3;
    // A stored 9 gives 6, the initial value of the variable.
    Plot_Stop_Freq_Index = InRange(r.Plot_Stop_Freq_Index, 0, 7) ? r.Plot_Stop_Freq_Index : 6;
    Output_Layout = InRange(r.Output_Layout, 0, 2) ? r.Output_Layout : 1;
    Inputs_Mode = InRange(r.Inputs_Mode, 0, 3) ? r.Inputs_Mode : 0;
    // These settings are saved in every project, whose reader refuses them out of range: an
    // endpoint's place in its list is never negative, and the sample width is 0 or 1. Every
    // other value has always meant 24 bits, which stays.
    if (Preferred_Capture_Device < 0) Preferred_Capture_Device = 0;
    if (Preferred_Render_Device < 0) Preferred_Render_Device = 0;
    // Checks the working variable, not the record, because the table copy has already put the
    // stored value there.
    if (!InRange(Sample_24Bit_Flag, 0, 1)) Sample_24Bit_Flag = 1;
    for (int k = 0; k < Pen_Count; ++k) {
        Curve_Pens[k] = r.Curve_Pens[k];
        // A bad style is replaced alone, and the rest of the pen is kept. The limits 4 and 3 are
        // the lengths of the thickness and type lists. Colours pass unchecked, since ColourByte
        // reduces them to a byte for drawing.
        if (!InRange(Curve_Pens[k].thickness, 1, 4)) Curve_Pens[k].thickness = Default_Pens[k].thickness;
        if (!InRange(Curve_Pens[k].type, 1, 3)) Curve_Pens[k].type = Default_Pens[k].type;
    }
    // Taken as stored; ClampPlacement acts when the placements are collected.
    std::memcpy(Window_Placements, r.Window_Placements, sizeof Window_Placements);
    // Stored entry 0 goes to working entry 8 and stored entry 8 to working entry 0.
    // CollectPreferenceRecord uses the same table in reverse, so both loops must keep sharing it.
    for (int k = 0; k < Plot_Control_Count; ++k) Plot_Control_Flags[Plot_Control_Stored_Order[k]] = r.Plot_Control_Flags[k];
    Mls_Rate_Index = StoredRateIndex(r.Mls_Rate_Index);
    // Folding comes before the test: a stored 6 becomes 2 and is accepted, while a stored 7
    // becomes 3 and falls back to 1.
    if (!InRange(Mls_Rate_Index, 0, 2)) Mls_Rate_Index = 1;
    return 0;
}

// The reverse of ApplyPreferenceRecord. Record fields without a working variable, such as
// Last_Driver_File, keep what the record already holds. Placements and the rate index are also
// normalised in the working variables.
int CollectPreferenceRecord() {
    Preferences_Record& r = *Pref_Data;
    char* base = reinterpret_cast<char*>(&r);
    for (const Image_Field_Entry& f : Image_Fields) std::memcpy(base + f.offset, f.variable, f.bytes);
    r.Plot_Start_Freq_Index = Plot_Start_Freq_Index;
    r.Plot_Stop_Freq_Index = Plot_Stop_Freq_Index;
    r.Output_Layout = Output_Layout;
    r.Inputs_Mode = Inputs_Mode;
    std::memcpy(r.Curve_Pens, Curve_Pens, sizeof r.Curve_Pens);
    for (int slot = 0; slot < Placement_Slots; ++slot) {
        // Clamped in place before the copy, so the running program and the file agree on the
        // rectangle.
        ClampPlacement(Window_Placements[slot]);
        r.Window_Placements[slot] = Window_Placements[slot];
    }
    // Here the table picks the source: stored entry 0 is read from working entry 8.
    for (int k = 0; k < Plot_Control_Count; ++k) r.Plot_Control_Flags[k] = Plot_Control_Flags[Plot_Control_Stored_Order[k]];
    Mls_Rate_Index = StoredRateIndex(Mls_Rate_Index);
    r.Mls_Rate_Index = Mls_Rate_Index;
    return 0;
}

namespace {

// Not_Read is kept apart from Not_Opened because LoadPreferences protects only a file that opened
// and then failed.
enum class Preferences_Read { Read, Not_Opened, Not_Read };

// Read beside the record, which takes the bytes only once all the file has (up to the record's
// length) came: a read that fails half-way leaves the record as it was.
Preferences_Read ReadPreferences(const char* path, Preferences_Record* record) {
    Record_File_Reader file(path);
    if (!file.Opened()) return Preferences_Read::Not_Opened;
    // A negative length means that the size could not be found, so nothing is read.
    if (file.Length() < 0) return Preferences_Read::Not_Read;
    // The shorter of file and record: a short file fills only the front of the record, and bytes
    // beyond the record's length are ignored.
    const size_t bytes = file.Length() < static_cast<long long>(sizeof *record) ? static_cast<size_t>(file.Length())
                                                                                : sizeof *record;
    // Starts as a copy of the caller's record, so the fields that a short file does not reach keep
    // their present values.
    auto loaded = std::make_unique<Preferences_Record>(*record);
    if (!file.ReadAll(loaded.get(), bytes)) return Preferences_Read::Not_Read;
    // Done before the result is handed over, so the caller's record does not receive an
    // unterminated text.
    TerminateTexts(*loaded);
    *record = *loaded;
    return Preferences_Read::Read;
}

}  // namespace

// Set by LoadPreferences and obeyed by SavePreferences: while true, nothing is collected or
// written.
bool Preferences_File_Kept = false;

// For callers that need only success or failure; in both failing cases the record is unchanged.
bool ReadPreferencesFile(const char* path, Preferences_Record* record) {
    return ReadPreferences(path, record) == Preferences_Read::Read;
}

// Writes the record as it stands. Working variables changed since the last CollectPreferenceRecord
// are not in it.
bool WritePreferencesFile(const char* path, const Preferences_Record* record) {
    return WriteRecordFile(path, record, sizeof *record);
}

void LoadPreferences(const char* programDir) {
    // The name is appended directly, so programDir must be non-null and end with its separator.
    const std::string path = std::string(programDir) + Preferences_File_Name;
    const Preferences_Read read = ReadPreferences(path.c_str(), Pref_Data);
    // A file that could not be opened leaves this false, so SavePreferences will still write one.
    Preferences_File_Kept = read == Preferences_Read::Not_Read;
    if (read == Preferences_Read::Read) {
        ApplyPreferenceRecord();
        return;
    }
    // Reached for both kinds of failure. The record is unchanged and the working variables keep
    // the values they had.
    SxMessageBox(nullptr, "Unable To OPEN Preferences File", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}

void SavePreferences(const char* programDir, void* owner) {
    // The user's file that could not be read at the start is worth more than the defaults that
    // stood in for it.
    if (Preferences_File_Kept) return;
    // Must come before the write, which takes its bytes from the record and not from the working
    // variables.
    CollectPreferenceRecord();
    const std::string path = std::string(programDir) + Preferences_File_Name;
    if (!WritePreferencesFile(path.c_str(), Pref_Data))
        SxMessageBox(owner, "Unable To SAVE Preferences File", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}
