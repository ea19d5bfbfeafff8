// Preferences: defaults, field offsets, the placement clamp and the file round trip,
// including short and hostile files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/file_test_support.h"
#include "driverdata/project_file.h"
#include "platform/message_box.h"
#include "platform/record_fields.h"
#include "platform/record_file.h"
#include "shell/client_area.h"
#include "shell/preferences.h"
#include "store/store.h"

namespace {

// Each test drives one preferences record through defaults, apply, collect, save and load, and
// compares the bytes at known offsets with the global working variables. Applying copies the
// record into those variables. Saving collects them back into Pref_Data, clamping on the way, and
// writes the record out as one flat image. Fields without a working variable live in Pref_Data
// alone, so tests read and write them there. The fixture resets the shared globals before every
// test, and the work buffers must be allocated before Pref_Data is filled. Message boxes go to a
// recorder, so a test can count the failures the user would have seen.
class PreferencesTest : public testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body but still run TearDown. The
    // order matters: buffers first, then the client size that placements are clamped against, then
    // the defaults.
    void SetUp() override {
        ASSERT_EQ(AllocateWorkBuffers2(), 0);
        dir_ = folder_.File("");   // a folder of this process's own: a second run beside writes its own file
        path_ = dir_ + Preferences_File_Name;
        // The missing-file test relies on no preferences file being present at the start.
        std::remove(path_.c_str());
        Client_Width = 1200;
        Client_Height = 800;
        // This fills only the record. The next call copies it into the working variables, so both
        // sides start from the same defaults whatever the previous test left in the globals.
        InitPreferenceRecord(Pref_Data);
        ApplyPreferenceRecord();
        // Installed before any load or save, so that a failure is recorded and answered with OK
        // instead of opening a window that waits for the user.
        InstallMessageBoxRecorder(Sx_Id_Ok);
    }
    void TearDown() override {
        std::remove(path_.c_str());
        FreeWorkBuffers2();
        SetMessageBoxFunction(nullptr);
    }
    // Replaces the preferences file with exactly these bytes, adding no header, so an index in the
    // vector is also an offset in the record. Binary mode keeps newline bytes from being
    // translated. A failed assertion leaves only this helper, and the calling test runs on.
    void WriteRaw(const std::vector<unsigned char>& bytes) {
        FILE* f = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    Test_Folder folder_;
    // The two are joined without adding a separator, so dir_ has to end in one. The
    // unwritable-file test appends a subfolder name to it in the same way.
    std::string dir_, path_;
};

// Copies the four bytes instead of casting the pointer, so neither alignment nor aliasing rules
// matter. The offset is not checked: offset + 4 must stay within the record.
int32_t IntAt(const Preferences_Record& r, size_t offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 4);
    return v;
}
// The pointer refers into the record and is good only while that record lives. String comparisons
// through it run to the first zero byte, which need not lie in the same field.
const char* TextAt(const Preferences_Record& r, size_t offset) { return reinterpret_cast<const char*>(&r) + offset; }

// A field of the record and the working variable it is the image of; without one it is a
// direct field or reserved bytes, kept in the record itself.
struct Preference_Field {
    Record_Field field;
    // Points at the first element of the variable. The record's stride is used here too, so the
    // working elements must be spaced as the stored ones are: the red values of the pens, for
    // instance, are one whole pen apart in both places.
    void* working;
    const int* order = nullptr;   // the working entry of each stored entry
};

// The file holds the plot-control entries 8..11, then 4..7, then 0..3.
constexpr int Plot_Control_Order[Plot_Control_Count] = {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3};

// Every member of the record, in file order. Values the reader or the save clamps are chosen
// in range: the plot and rate indices, the layouts, the sample width, the pens' thickness and
// type, the placements inside the 1200 x 800 client area of the fixture.
std::vector<Preference_Field> PreferenceFields() {
// Takes offsets from the struct itself, whereas the defaults test spells them out as numbers. It
// is undefined again after the table.
#define AT(member) offsetof(Preferences_Record, member)
    // Strides for arrays of structs: one table entry covers a single member across all elements.
    // With 20-byte pens starting at 0x004C, the green of pen 12 lies at 0x004C + 4 + 20 x 12 =
    // 0x0140.
    constexpr size_t Pen = sizeof(Pen_Entry), Slot = sizeof(Placement);
    // An entry's position in this list is also the seed of its test values, so writing and
    // checking must both use the same list. Reserved bytes have entries as well, because the
    // tiling check accepts no gaps. A new member of the record needs a line here, in its place,
    // with a null pointer if it has no working variable.
    return {
        {Ints("Plot_Start_Freq_Index", AT(Plot_Start_Freq_Index)).Within(0, 7), &Plot_Start_Freq_Index},
        {Ints("Plot_Stop_Freq_Index", AT(Plot_Stop_Freq_Index)).Within(0, 7), &Plot_Stop_Freq_Index},
        {Bytes("reserved_0008", AT(reserved_0008), 8), nullptr},
        {Ints("Curve_Select_Flags", AT(Curve_Select_Flags), Stored_Pen_Selections), Curve_Select_Flags},
        {Ints("Curve_Pens red", AT(Curve_Pens), Pen_Count).Every(Pen).Within(0, 255), &Curve_Pens[0].red},
        {Ints("Curve_Pens green", AT(Curve_Pens) + 4, Pen_Count).Every(Pen).Within(0, 255), &Curve_Pens[0].green},
        {Ints("Curve_Pens blue", AT(Curve_Pens) + 8, Pen_Count).Every(Pen).Within(0, 255), &Curve_Pens[0].blue},
        {Ints("Curve_Pens thickness", AT(Curve_Pens) + 12, Pen_Count).Every(Pen).Within(1, 4),
         &Curve_Pens[0].thickness},
        {Ints("Curve_Pens type", AT(Curve_Pens) + 16, Pen_Count).Every(Pen).Within(1, 3), &Curve_Pens[0].type},
        {Bytes("reserved_01C8", AT(reserved_01C8), 100), nullptr},
        {Ints("Import_Include_Columns", AT(Import_Include_Columns), 5), nullptr},
        {Ints("Import_Erase_Lines", AT(Import_Erase_Lines)), nullptr},
        {Ints("Import_Column_Count", AT(Import_Column_Count)), nullptr},
        {Bytes("reserved_0248", AT(reserved_0248), 12), nullptr},
        {Ints("Invert_Mls_Data", AT(Invert_Mls_Data)), &Invert_Mls_Data},
        {Ints("Invert_Mls_Reference", AT(Invert_Mls_Reference)), &Invert_Mls_Reference},
        {Ints("Output_Layout", AT(Output_Layout)).Within(0, 2), &Output_Layout},
        {Ints("Inputs_Mode", AT(Inputs_Mode)).Within(0, 3), &Inputs_Mode},
        {Ints("Preferred_Capture_Device", AT(Preferred_Capture_Device)).Within(0, INT32_MAX),
         &Preferred_Capture_Device},
        {Ints("Preferred_Render_Device", AT(Preferred_Render_Device)).Within(0, INT32_MAX), &Preferred_Render_Device},
        {Texts("Spare_Setting_Texts_01", AT(Spare_Setting_Texts_01), 11, 2), Spare_Setting_Texts[0]},
        {Texts("Mls_Output_Delay", AT(Mls_Output_Delay), 11), Mls_Output_Delay},
        {Texts("Speed_Of_Sound_Text", AT(Speed_Of_Sound_Text), 11), Speed_Of_Sound_Text},
        {Texts("Spare_Setting_Texts_2", AT(Spare_Setting_Texts_2), 11), Spare_Setting_Texts[2]},
        {Texts("Last_Driver_File", AT(Last_Driver_File), Path_Text), nullptr},
        {Texts("Last_Project_File", AT(Last_Project_File), Path_Text), nullptr},
        // Never read, so carried as the file holds it, terminated or not.
        {Bytes("reserved_text_12A3", AT(reserved_text_12A3), 21), nullptr},
        {Floats("Mls_Read_Delay_Ms", AT(Mls_Read_Delay_Ms)), nullptr},
        {Bytes("reserved_12BC", AT(reserved_12BC), 36), nullptr},
        {Ints("Autostart", AT(Autostart)), nullptr},
        {Ints("Player_Mode", AT(Player_Mode)), nullptr},
        {Bytes("reserved_12E8", AT(reserved_12E8), 20), nullptr},
        {Ints("Spare_Device_Int", AT(Spare_Device_Int)), &Spare_Device_Int},
        {Ints("Sample_24Bit_Flag", AT(Sample_24Bit_Flag)).Within(0, 1), &Sample_24Bit_Flag},
        {Ints("Wasapi_Debug_Mode", AT(Wasapi_Debug_Mode)), &Wasapi_Debug_Mode},
        {Ints("Window_Placements x", AT(Window_Placements), Placement_Slots).Every(Slot).Within(0, 1200),
         &Window_Placements[0].x},
        {Ints("Window_Placements y", AT(Window_Placements) + 4, Placement_Slots).Every(Slot).Within(0, 800),
         &Window_Placements[0].y},
        {Ints("Window_Placements width", AT(Window_Placements) + 8, Placement_Slots).Every(Slot).Within(0, 1200),
         &Window_Placements[0].width},
        {Ints("Window_Placements height", AT(Window_Placements) + 12, Placement_Slots).Every(Slot).Within(0, 800),
         &Window_Placements[0].height},
        {Bytes("reserved_18A8", AT(reserved_18A8), 80), nullptr},
        {Ints("Plot_Control_Flags", AT(Plot_Control_Flags), Plot_Control_Count), Plot_Control_Flags,
         Plot_Control_Order},
        {Bytes("reserved_1928", AT(reserved_1928), 4), nullptr},
        {Bytes("reserved_192C", AT(reserved_192C), 32028), nullptr},
        {Texts("Mike_Cal_File", AT(Mike_Cal_File), Path_Text), nullptr},
        {Texts("Preamp_Cal_File", AT(Preamp_Cal_File), Path_Text), nullptr},
        {Texts("Mls_Spare_Texts_0", AT(Mls_Spare_Texts_0), 11, 4), Mls_Spare_Texts_0},
        {Ints("Mls_Output_Level", AT(Mls_Output_Level)), &Mls_Output_Level},
        {Ints("Mls_Spare_Int", AT(Mls_Spare_Int)), &Mls_Spare_Int},
        {Ints("Mls_Rate_Index", AT(Mls_Rate_Index)).Within(0, 2), &Mls_Rate_Index},
        {Ints("Mls_Spare_Word_0", AT(Mls_Spare_Word_0)), &Mls_Spare_Word_0},
        {Ints("Mls_Spare_Word_1", AT(Mls_Spare_Word_1)), &Mls_Spare_Word_1},
        {Floats("Mls_Spare_Word_2", AT(Mls_Spare_Word_2)), &Mls_Spare_Word_2},
        {Texts("Mls_Spare_Texts_1", AT(Mls_Spare_Texts_1), 11, 6), Mls_Spare_Texts_1},
        {Texts("Add_Db_To_Spl_Text", AT(Add_Db_To_Spl_Text), 11), Add_Db_To_Spl_Text},
        {Texts("Merge_Frequency_Text", AT(Merge_Frequency_Text), 11), Merge_Frequency_Text},
        {Texts("Mls_Spare_Texts_2", AT(Mls_Spare_Texts_2), 11, 5), Mls_Spare_Texts_2},
        {Bytes("reserved_A71B", AT(reserved_A71B), 1), nullptr},
        {Ints("Mls_Spare_Flags", AT(Mls_Spare_Flags), 4), Mls_Spare_Flags},
        {Ints("Use_Saved_Buffer", AT(Use_Saved_Buffer)), &Use_Saved_Buffer},
        {Ints("Mike_Cal_Use", AT(Mike_Cal_Use)), &Mike_Cal_Use},
        {Ints("Preamp_Cal_Use", AT(Preamp_Cal_Use)), &Preamp_Cal_Use},
        {Ints("Mls_Length_Index", AT(Mls_Length_Index)), &Mls_Length_Index},
        {Ints("Spl_Smoothing_Index", AT(Spl_Smoothing_Index)), &Spl_Smoothing_Index},
        {Ints("Mls_Window_Type", AT(Mls_Window_Type)), &Mls_Window_Type},
        {Ints("Both_Channels", AT(Both_Channels)), &Both_Channels},
        {Ints("Delay_Read", AT(Delay_Read)), &Delay_Read},
        {Texts("Pre_Emphasis_Text", AT(Pre_Emphasis_Text), 11), Pre_Emphasis_Text},
        {Texts("Mls_Window_Width_Text", AT(Mls_Window_Width_Text), 11), Mls_Window_Width_Text},
        {Texts("Mls_Window_Time_Text", AT(Mls_Window_Time_Text), 11), Mls_Window_Time_Text},
        {Texts("Pulse_Delay_Text", AT(Pulse_Delay_Text), 11), Pulse_Delay_Text},
        {Texts("Delay_Read_Text", AT(Delay_Read_Text), 11), Delay_Read_Text},
        {Bytes("reserved_A783", AT(reserved_A783), 1), nullptr},
        {Ints("Impulse_Zoom", AT(Impulse_Zoom)), &Impulse_Zoom},
        {Ints("Complex_Smoothing_Index", AT(Complex_Smoothing_Index)), &Complex_Smoothing_Index},
        {Ints("Show_Window_Shape", AT(Show_Window_Shape)), &Show_Window_Shape},
        {Ints("Show_Measured_Phase", AT(Show_Measured_Phase)), &Show_Measured_Phase},
        {Texts("Copy_Master_Buffer_Text", AT(Copy_Master_Buffer_Text), 5), Copy_Master_Buffer_Text},
        {Texts("Buffer_Add_Db_Text", AT(Buffer_Add_Db_Text), 10), Buffer_Add_Db_Text},
        {Texts("Buffer_Add_Db_Index_Text", AT(Buffer_Add_Db_Index_Text), 5), Buffer_Add_Db_Index_Text},
        {Texts("Buffer_Add_Delay_Text", AT(Buffer_Add_Delay_Text), 10), Buffer_Add_Delay_Text},
        {Texts("Buffer_Add_Delay_Index_Text", AT(Buffer_Add_Delay_Index_Text), 5), Buffer_Add_Delay_Index_Text},
        {Texts("Merge_First_Buffer_Text", AT(Merge_First_Buffer_Text), 5), Merge_First_Buffer_Text},
        {Texts("Merge_Second_Buffer_Text", AT(Merge_Second_Buffer_Text), 5), Merge_Second_Buffer_Text},
        {Texts("Add_Diffraction_Buffer_Text", AT(Add_Diffraction_Buffer_Text), 5), Add_Diffraction_Buffer_Text},
        {Texts("Profile_Paths", AT(Profile_Paths), Path_Text, Profile_Count), nullptr},
        {Bytes("reserved_F7C6", AT(reserved_F7C6), 2), nullptr},
    };
#undef AT
}

// Describes the working side in the form the field helpers take. Call it only for entries with a
// working pointer. Where an order is given, stored entry i belongs to working entry order[i], so
// stored entry 1 of the plot controls is working entry 9.
Field_Place WorkingPlace(const Preference_Field& p) {
    return {static_cast<unsigned char*>(p.working), p.field.stride, p.order};
}

// Each field's values into the record, and into its working variable where it has one.
void PutPreferences(const std::vector<Preference_Field>& fields, Field_Values inRecord, Field_Values inWorking) {
    // Both sides take the seed from the same index, so for a given field they differ only by the
    // kind of values asked for. That lets a test give the record and the working variable
    // different contents and see which one was used.
    for (size_t i = 0; i < fields.size(); ++i) {
        const Preference_Field& p = fields[i];
        PutField(InRecord(Pref_Data, p.field), p.field, FieldSeed(i), inRecord);
        // Direct and reserved fields have no variable to fill, and their null pointer must not
        // reach WorkingPlace.
        if (p.working) PutField(WorkingPlace(p), p.field, FieldSeed(i), inWorking);
    }
}

}  // namespace

// The offsets are written as plain numbers and not taken from the struct, so a member that is
// moved or resized fails here even if the code still agrees with itself.
TEST_F(PreferencesTest, DefaultsAtTheirOffsets) {
    Preferences_Record r;
    // Filling with a non-zero pattern first exposes any checked field that the initialiser leaves
    // untouched, since such an integer would read 0xABABABAB and not its default.
    std::memset(&r, 0xAB, sizeof r);
    InitPreferenceRecord(&r);
    // Sums in the offsets pick array elements: pens are 20 bytes each from 0x004C, placements 16
    // bytes each from 0x1308. So 0x1308 + 16 x 14 + 12 is the height of slot 14, after its x, y
    // and width.
    const struct { size_t offset; int32_t value; } ints[] = {
        {0x0000, 3}, {0x0004, 6}, {0x0010, 0}, {0x0014, 1}, {0x0018, 0},
        {0x004C, 142}, {0x0050, 185}, {0x0054, 210}, {0x0058, 1}, {0x005C, 1},       // pen 0
        {0x004C + 20 * 12, 76}, {0x004C + 20 * 18, 128},                              // pens 12, 18
        {0x022C, 1}, {0x0234, 1}, {0x0238, 0}, {0x0240, 0}, {0x0244, 3},
        {0x0254, 1}, {0x0258, 1}, {0x025C, 1}, {0x0260, 0}, {0x0264, 0}, {0x0268, 0},
        {0x12E0, 0}, {0x12E4, 0}, {0x12E8, 2}, {0x12EC, 0}, {0x12F0, 2}, {0x1300, 0}, {0x1304, 0},
        {0x1308 + 16 * 6, 660}, {0x1308 + 16 * 6 + 4, 60}, {0x1308 + 16 * 14 + 12, 600},
        {0x1308 + 16 * 59 + 8, 300}, {0x1308 + 16 * 17, 0},
        {0x18F8, 0}, {0x1918, 0},
        {0xA674, 10}, {0xA67C, 1}, {0xA680, 2}, {0xA684, 1},
        {0xA71C, 0}, {0xA724, 1}, {0xA72C, 0}, {0xA730, 1}, {0xA734, 1}, {0xA738, 2},
        {0xA73C, 2}, {0xA740, 1}, {0xA744, 1}, {0xA748, 0}, {0xA784, 0}, {0xA788, 1},
    };
    // Expectations that do not stop the test let one run list every wrong default, each with its
    // offset in hex.
    for (const auto& f : ints) EXPECT_EQ(IntAt(r, f.offset), f.value) << std::hex << f.offset;
    // The paths are 2048 bytes apart, as 0x02A3 and 0x0AA3 show. The last row therefore tests the
    // tenth profile path, at 0xA7C6 + 9 x 2048 = 0xEFC6, which ends where the two closing reserved
    // bytes begin.
    const struct { size_t offset; const char* text; } texts[] = {
        {0x026C, "0.0"}, {0x0277, "0.0"}, {0x0282, "200"}, {0x028D, "344.00"}, {0x0298, "10"},
        {0x02A3, "**"}, {0x0AA3, "**"}, {0x12A3, "0.0"}, {0x9648, ""}, {0x9E48, ""},
        {0xA648, "1000.0"}, {0xA653, "4000.0"}, {0xA65E, "100.0"}, {0xA669, "1000.0"},
        {0xA68C, "180.0"}, {0xA6C3, "0.0"}, {0xA6CE, "0.0"}, {0xA6D9, "500.0"},
        {0xA6E4, "121"}, {0xA710, "0.0"}, {0xA74C, "0.0"}, {0xA757, "30000"}, {0xA762, ""},
        {0xA76D, "0.0"}, {0xA778, "2.00"}, {0xA794, "5"}, {0xA799, "0.00"}, {0xA7A3, "5"},
        {0xA7A8, "0.00"}, {0xA7B2, "5"}, {0xA7B7, "4"}, {0xA7BC, "5"}, {0xA7C1, "5"},
        {0xA7C6, ""}, {0xA7C6 + 9 * 2048, ""},
    };
    for (const auto& f : texts) EXPECT_STREQ(TextAt(r, f.offset), f.text) << std::hex << f.offset;
    float spareWord, readDelay;
    std::memcpy(&spareWord, TextAt(r, 0xA688), 4);
    std::memcpy(&readDelay, TextAt(r, 0x12B8), 4);
    // Exact comparison is right here, because 1 and 0 have exact float representations and no
    // arithmetic has touched them.
    EXPECT_EQ(spareWord, 1.0f);
    EXPECT_EQ(readDelay, 0.0f);
    // Reserved bytes are zero in a record built from defaults.
    for (size_t i = 0x192C; i < 0x192C + 32028; ++i) ASSERT_EQ(TextAt(r, 0)[i], 0) << i;
}

// Each number is clamped by itself. A position below 0 or beyond the client area goes to 0 and not
// to the nearest edge, so 1300 becomes 0. A negative size becomes 50, and one that is too large
// becomes the client size, so 5000 x 5000 gives 1200 x 800.
TEST_F(PreferencesTest, PlacementClamp) {
    // The last row shows that position and size are not added together: a slot at 1200, 800 with
    // the full client size is kept, though it reaches outside the area.
    const struct { Placement in, out; } cases[] = {
        {{-5, -7, 100, 100}, {0, 0, 100, 100}},
        {{1300, 900, 100, 100}, {0, 0, 100, 100}},     // beyond the client area
        {{10, 10, -1, -3}, {10, 10, 50, 50}},
        {{10, 10, 5000, 5000}, {10, 10, 1200, 800}},
        {{1200, 800, 1200, 800}, {1200, 800, 1200, 800}},  // on the edge stays
    };
    for (const auto& c : cases) {
        Window_Placements[40] = c.in;
        // Collecting is the step of a save that clamps. It corrects the working slot as well as
        // the stored one, which the last expectation checks.
        CollectPreferenceRecord();
        const Placement& stored = Pref_Data->Window_Placements[40];
        EXPECT_EQ(stored.x, c.out.x);
        EXPECT_EQ(stored.y, c.out.y);
        EXPECT_EQ(stored.width, c.out.width);
        EXPECT_EQ(stored.height, c.out.height);
        EXPECT_EQ(Window_Placements[40].x, c.out.x) << "the clamped slot stays in use";
    }
}

TEST_F(PreferencesTest, RoundTripThroughTheFile) {
    // The default is 3, so a 2 after loading can only have come from the file.
    Plot_Start_Freq_Index = 2;
    Curve_Select_Flags[16] = 1;  // an edited pen beyond 14 lives only in memory
    // The default of this entry is 1, at offset 0x0014. Entries 0 to 14 are stored, in the 60
    // bytes between 0x0010 and the first pen.
    Curve_Select_Flags[1] = 0;
    // The members are red, green, blue, thickness and type. Thickness 4 and type 2 lie within the
    // accepted ranges, so they must come back unchanged.
    Curve_Pens[3] = {1, 2, 3, 4, 2};
    Output_Layout = 2;
    // Deliberately outside the stored range of 0 to 2, to show that the save converts it. The load
    // further down therefore returns 1 and not 5.
    Mls_Rate_Index = 5;
    Plot_Control_Flags[0] = 0;
    Plot_Control_Flags[9] = 1;
    std::strcpy(Pre_Emphasis_Text, "1.5");
    // This path has no working variable, so it is set in the record itself and must survive the
    // collecting step of the save.
    std::strcpy(Pref_Data->Last_Project_File, "C:\\x\\y.HIF");
    SavePreferences(dir_.c_str(), nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    Preferences_Record* saved = Pref_Data;
    // Stored order starts with working entries 8, 9, 10, 11, so entry 9 sits one integer after the
    // start of the array at 0x18F8.
    ASSERT_EQ(IntAt(*saved, 0x18F8 + 4), 1) << "entry 9 is stored second";
    ASSERT_EQ(IntAt(*saved, 0xA67C), 1) << "rate index 5 is stored as 1";

    // Puts defaults back into both the record and the variables. Without this the values set above
    // would still be in memory, and the checks after the load would pass even if it read nothing.
    InitPreferenceRecord(Pref_Data);
    ApplyPreferenceRecord();
    // Confirms that the reset took effect before the file is read.
    EXPECT_EQ(Plot_Start_Freq_Index, 3);
    LoadPreferences(dir_.c_str());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Plot_Start_Freq_Index, 2);
    EXPECT_EQ(Curve_Select_Flags[1], 0);
    EXPECT_EQ(Curve_Pens[3].thickness, 4);
    EXPECT_EQ(Curve_Pens[3].type, 2);
    EXPECT_EQ(Output_Layout, 2);
    // The stored form is what comes back, so the 5 set earlier is not restored.
    EXPECT_EQ(Mls_Rate_Index, 1);
    EXPECT_EQ(Plot_Control_Flags[0], 0);
    EXPECT_EQ(Plot_Control_Flags[9], 1);
    EXPECT_STREQ(Pre_Emphasis_Text, "1.5");
    EXPECT_STREQ(Pref_Data->Last_Project_File, "C:\\x\\y.HIF");
    FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    // The file is the bare record: its length equals the end of the last field, 0xF7C6 + 2 =
    // 63432, with nothing before or after it.
    EXPECT_EQ(std::ftell(f), 63432);
    std::fclose(f);
}

// Every field a value of its own: the save writes each working variable and each direct
// field at its offset, and the load brings each back into a record and working variables that
// held other values.
TEST_F(PreferencesTest, EveryFieldRoundTripsThroughTheFileAtItsOffset) {
    const std::vector<Preference_Field> fields = PreferenceFields();
    const std::vector<Record_Field> table = FieldsOf(fields);
    // Checks that the table covers the record from first to last byte, without a gap or an
    // overlap. The field-by-field comparisons below prove something about the whole file only
    // because of this.
    ExpectFieldsTileTheRecord(table, sizeof(Preferences_Record));
    // The record holds other values in the image fields: only what the save collects reaches the file.
    PutPreferences(fields, Field_Values::Other, Field_Values::Saved);
    // Direct fields are not collected from anywhere, so the values expected in the file have to be
    // put into the record by hand.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].working) PutField(InRecord(Pref_Data, table[i]), table[i], FieldSeed(i), Field_Values::Saved);
    SavePreferences(dir_.c_str(), nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(RecordFileLength(path_.c_str()), 63432);
    // Reads the file from disk and not Pref_Data, so it also catches a save that collects
    // correctly but writes the wrong bytes.
    ExpectFileFields(path_, 0, table, 0, Field_Values::Saved);

    // Overwrites both sides with different values, so a field that the load skips keeps a wrong
    // value and fails below.
    PutPreferences(fields, Field_Values::Other, Field_Values::Other);
    LoadPreferences(dir_.c_str());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // Both copies are checked. A load could fill the record correctly and still apply a field to
    // the wrong variable, or in the wrong order for the plot controls.
    for (size_t i = 0; i < fields.size(); ++i) {
        ExpectFieldInRecord(Pref_Data, table[i], FieldSeed(i), Field_Values::Saved, "in the record");
        if (fields[i].working) {
            ExpectField(WorkingPlace(fields[i]), table[i], FieldSeed(i), Field_Values::Saved,
                        "in the working variable");
        }
    }
}

// A file whose every text fills its field to the last byte: each ends inside its field, in
// the record and in its working copy, and no number beside a text changes.
TEST_F(PreferencesTest, EveryTextOfAFileWithoutTerminatorsEndsInItsField) {
    const std::vector<Preference_Field> fields = PreferenceFields();
    // Built in a separate buffer and not in Pref_Data, so the image reaches the loader only
    // through the file, as a damaged one would.
    std::vector<unsigned char> image(sizeof(Preferences_Record));
    for (size_t i = 0; i < fields.size(); ++i)
        PutField(InRecord(image.data(), fields[i].field), fields[i].field, FieldSeed(i), Field_Values::Unterminated);
    WriteRaw(image);
    // Done after the file is written, so neither the record nor the variables hold any of the
    // file's values when the load begins.
    PutPreferences(fields, Field_Values::Other, Field_Values::Other);
    LoadPreferences(dir_.c_str());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (size_t i = 0; i < fields.size(); ++i) {
        const Preference_Field& p = fields[i];
        // Numbers and reserved bytes must arrive exactly as written. A terminator placed one byte
        // too far would damage the neighbour of a text, and this comparison would show it.
        if (p.field.kind != Field_Kind::Text) {
            ExpectFieldInRecord(Pref_Data, p.field, FieldSeed(i), Field_Values::Saved, "beside the texts");
            continue;
        }
        // Termination costs the last character: an 11-byte text filled to the end keeps 10
        // characters and a zero. The record's own copy is cut too, not just the working one.
        ExpectTextsTerminated(InRecord(Pref_Data, p.field), p.field, FieldSeed(i), "in the record");
        if (p.working) ExpectTextsTerminated(WorkingPlace(p), p.field, FieldSeed(i), "in the working variable");
    }
}

// A failed load must stop before the apply step. The record would otherwise put its defaults over
// values already in use.
TEST_F(PreferencesTest, MissingFileShowsOneBoxAndKeepsDefaults) {
    // Chosen to differ from the record's default of 0, so an unwanted apply would be visible.
    Sample_24Bit_Flag = 1;
    LoadPreferences(dir_.c_str());
    // A fatal check, because the next lines index the first entry and would read past an empty
    // list.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To OPEN Preferences File");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    EXPECT_EQ(Sample_24Bit_Flag, 1) << "the working value is not replaced by the record's 0";
}

// A file that simply ends early is accepted, unlike one whose read fails: the bytes present
// replace the start of the record and the rest keeps its defaults.
TEST_F(PreferencesTest, ShortFileOverlaysOnlyItsBytes) {
    // The end falls inside the driver path, which runs from 0x02A3 (675) to 0x0AA3 (2723). The
    // other covered fields are given zeros, not their defaults.
    std::vector<unsigned char> bytes(1000, 0);
    const int32_t start = 1, stop = 7;
    std::memcpy(&bytes[0], &start, 4);
    std::memcpy(&bytes[4], &stop, 4);
    // Seven bytes: six characters and the terminator.
    std::memcpy(&bytes[0x02A3], "D:\\drv", 7);
    WriteRaw(bytes);
    LoadPreferences(dir_.c_str());
    EXPECT_EQ(Plot_Start_Freq_Index, 1);
    EXPECT_EQ(Plot_Stop_Freq_Index, 7);
    EXPECT_STREQ(Pref_Data->Last_Driver_File, "D:\\drv");
    EXPECT_STREQ(Pref_Data->Last_Project_File, "**") << "beyond byte 1000 the defaults stay";
    // This field lies far behind byte 1000, so its value shows that defaults beyond the file's end
    // are applied to the working variables too.
    EXPECT_STREQ(Mls_Window_Width_Text, "30000");
    EXPECT_EQ(Mls_Output_Level, 10);
}

// A file full of 0xFF: no text is terminated and every index is out of range. It must load
// without reading past a field, and the indices fall back to their defaults.
TEST_F(PreferencesTest, HostileFileLoadsSafely) {
    // Longer than the record's 63,432 bytes, so the load must also stop at the end of the record
    // and ignore the excess. Every 32-bit integer in the file reads as -1.
    WriteRaw(std::vector<unsigned char>(70000, 0xFF));
    LoadPreferences(dir_.c_str());
    EXPECT_EQ(Plot_Start_Freq_Index, 3);
    EXPECT_EQ(Plot_Stop_Freq_Index, 6);
    EXPECT_EQ(Output_Layout, 1);
    EXPECT_EQ(Inputs_Mode, 0);
    EXPECT_EQ(Mls_Rate_Index, 1);
    // For the pens the replacement is 1 for both members, whatever pen it is; -1 lies below the
    // ranges 1 to 4 and 1 to 3.
    for (const Pen_Entry& pen : Curve_Pens) {
        EXPECT_EQ(pen.thickness, 1);
        EXPECT_EQ(pen.type, 1);
    }
    // The lengths are the field sizes less one byte for the terminator: 11, 2048, 2048 and 5.
    EXPECT_EQ(std::strlen(Pre_Emphasis_Text), 10u);
    EXPECT_EQ(std::strlen(Pref_Data->Last_Project_File), 2047u);
    EXPECT_EQ(std::strlen(Pref_Data->Profile_Paths[9]), 2047u);
    EXPECT_EQ(std::strlen(Add_Diffraction_Buffer_Text), 4u);
    EXPECT_EQ(static_cast<unsigned char>(Pref_Data->reserved_text_12A3[20]), 0xFF) << "a reserved text is carried unchanged";

    // Values next to the limits, one field at a time. A bad index falls back to its own default,
    // so plot start 8 gives 3 and plot stop -1 gives 6. The rate index is less simple: 6 becomes
    // 2, while 3 and 8 become 1. Negative devices become 0, and device 3 is kept.
    const struct { size_t offset; int32_t value; int expected; int* working; } indices[] = {
        {0x0000, 8, 3, &Plot_Start_Freq_Index}, {0x0004, -1, 6, &Plot_Stop_Freq_Index},
        {0x025C, 3, 1, &Output_Layout},         {0x0260, 4, 0, &Inputs_Mode},
        {0xA67C, 6, 2, &Mls_Rate_Index},        {0xA67C, 3, 1, &Mls_Rate_Index},
        {0xA67C, 8, 1, &Mls_Rate_Index},        {0x025C, 2, 2, &Output_Layout},
        {offsetof(Preferences_Record, Preferred_Capture_Device), -1, 0, &Preferred_Capture_Device},
        {offsetof(Preferences_Record, Preferred_Render_Device), -7, 0, &Preferred_Render_Device},
        {offsetof(Preferences_Record, Preferred_Render_Device), 3, 3, &Preferred_Render_Device},
        // Any width but 16 bits has always meant 24; a project holds only 0 or 1.
        {offsetof(Preferences_Record, Sample_24Bit_Flag), 2, 1, &Sample_24Bit_Flag},
        {offsetof(Preferences_Record, Sample_24Bit_Flag), -1, 1, &Sample_24Bit_Flag},
        {offsetof(Preferences_Record, Sample_24Bit_Flag), INT32_MAX, 1, &Sample_24Bit_Flag},
        {offsetof(Preferences_Record, Sample_24Bit_Flag), 0, 0, &Sample_24Bit_Flag},
    };
    for (const auto& c : indices) {
        // Starts each row from defaults, so a bad value from an earlier row cannot influence this
        // one; several rows use the same offset.
        InitPreferenceRecord(Pref_Data);
        // Written straight into the record and applied without a file, since only the checking
        // done by the apply step is of interest here.
        std::memcpy(reinterpret_cast<char*>(Pref_Data) + c.offset, &c.value, 4);
        ApplyPreferenceRecord();
        EXPECT_EQ(*c.working, c.expected) << std::hex << c.offset << " = " << std::dec << c.value;
    }
}

// What the preferences hand into a project is saved with it: a project saved after any
// preferences file opens again, the settings as they were applied.
TEST_F(PreferencesTest, AProjectSavedAfterHostilePreferencesOpensAgain) {
    // A second folder, so the project file and the preferences file stay apart.
    Test_Folder folder;
    const std::string project = folder.File("After.hif");
    // Nine slots of one cleared pane, and the two records a load takes turns with.
    const auto pane = std::make_unique<Pane_Record>();
    std::memset(pane.get(), 0, sizeof(Pane_Record));
    Pane_Record* panes[Channel_Count];
    // All slots share one pane, which is enough because this test compares settings and not
    // channel data.
    for (Pane_Record*& p : panes) p = pane.get();
    std::vector<float> fir(Fir_Floats_Cleared);
    float* firs[Output_Port_Count];
    for (float*& f : firs) f = fir.data();
    int32_t workChannel = 0;
    // Holds pointers to the live globals, so storing reads the applied preferences and loading
    // writes back to the same variables. Everything it points to, including the local arrays and
    // workChannel, must outlive it.
    const Project_Working_State state{panes, firs, &Bass_Mode, &SX_Buffer_Size, &Ir_Opt_Method, &Output_Layout,
                                      &Inputs_Mode, &Lp_Wide_Window, &Sample_24Bit_Flag, &Preferred_Capture_Device,
                                      &Preferred_Render_Device, &Spare_Device_Int, &workChannel};
    // Each load reads into the spare and leaves the record it replaced there.
    const auto first = std::make_unique<Project_Record>(), second = std::make_unique<Project_Record>();
    Project_Record* current = first.get();
    Project_Record* spare = second.get();
    // The first store needs an initialised record, as no project has been loaded yet.
    InitProjectSettings(current);
    // The allocator returns null and the release does nothing, because both records belong to the
    // unique pointers above. The load has to manage with the spare it is given, and each record is
    // freed once, whichever of them is current at the end.
    const Project_Record_Blocks blocks{[]() -> Project_Record* { return nullptr; }, [](Project_Record*) {}, &spare};

    // The same number suits some settings and not others: 2 is a valid layout and input mode but
    // becomes 1 as the sample flag, while INT32_MAX is accepted as a device and -1 is not.
    for (const int32_t width : {2, -1, INT32_MAX}) {
        SCOPED_TRACE(width);
        std::vector<unsigned char> bytes(sizeof(Preferences_Record));
        InitPreferenceRecord(reinterpret_cast<Preferences_Record*>(bytes.data()));
        const struct { size_t offset; int32_t value; } hostile[] = {
            {offsetof(Preferences_Record, Sample_24Bit_Flag), width},
            {offsetof(Preferences_Record, Output_Layout), width},
            {offsetof(Preferences_Record, Inputs_Mode), width},
            {offsetof(Preferences_Record, Preferred_Capture_Device), width},
            {offsetof(Preferences_Record, Preferred_Render_Device), width},
            {offsetof(Preferences_Record, Spare_Device_Int), width},
        };
        for (const auto& h : hostile) std::memcpy(&bytes[h.offset], &h.value, sizeof h.value);
        WriteRaw(bytes);
        LoadPreferences(dir_.c_str());
        // Taken after the load has corrected the values, since the project must reproduce what was
        // applied and not the raw numbers in the file.
        const int applied[] = {Sample_24Bit_Flag, Output_Layout, Inputs_Mode, Preferred_Capture_Device,
                               Preferred_Render_Device, Spare_Device_Int};

        ASSERT_EQ(StoreProjectFile(nullptr, project.c_str(), *current, state), 1);
        // A marker that none of the three inputs can produce, so a setting the project load fails
        // to restore is easy to recognise.
        Sample_24Bit_Flag = Output_Layout = Inputs_Mode = Preferred_Capture_Device = Preferred_Render_Device =
            Spare_Device_Int = 77;
        // Success here is the main point: a setting outside the range a project accepts would be
        // stored and then refused on opening.
        ASSERT_EQ(LoadProjectFile(nullptr, project.c_str(), current, blocks, state), 1);
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        const int loaded[] = {Sample_24Bit_Flag, Output_Layout, Inputs_Mode, Preferred_Capture_Device,
                              Preferred_Render_Device, Spare_Device_Int};
        for (size_t i = 0; i < std::size(applied); ++i) EXPECT_EQ(loaded[i], applied[i]) << "moved setting " << i;
    }
    std::remove(project.c_str());
}

// A file that opens but cannot be read whole (the read stops after 1,000 of its 63,432 bytes):
// the record keeps every default byte, the working variables their values, and the save at exit
// leaves the user's file as it is. Once it reads again, it loads and is saved as before.
TEST_F(PreferencesTest, AFileThatCannotBeReadWholeLeavesTheDefaultsAndStaysOnDisk) {
    // Full length, so the failure comes from the interrupted read and not from a short file, which
    // would be accepted.
    std::vector<unsigned char> bytes(63432, 0);
    const int32_t start = 1, layout = 2;
    std::memcpy(&bytes[0x0000], &start, 4);
    std::memcpy(&bytes[0x025C], &layout, 4);
    // Twelve bytes: eleven characters and the terminator.
    std::memcpy(&bytes[0x0AA3], "D:\\kept.hif", 12);
    WriteRaw(bytes);
    // A reference for comparing the whole record, which would reveal even a few bytes left behind
    // by the partial read.
    Preferences_Record defaults;
    InitPreferenceRecord(&defaults);

    SetRecordReadLimit(1000);
    LoadPreferences(dir_.c_str());
    // Lifts the limit at once, so that the later load and the byte comparisons read the file
    // normally.
    SetRecordReadLimit(-1);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To OPEN Preferences File");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    EXPECT_EQ(std::memcmp(Pref_Data, &defaults, sizeof defaults), 0);
    EXPECT_EQ(Plot_Start_Freq_Index, 3);
    EXPECT_EQ(Output_Layout, 1);

    Output_Layout = 0;   // a change of the session
    // This save is skipped without a message, so the box count stays at 1. Writing here would
    // replace the user's settings, which could not be read, with defaults.
    SavePreferences(dir_.c_str(), nullptr);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    // Asks for more bytes than the file should have, so a file that had grown would fail the
    // comparison as well.
    EXPECT_EQ(ReadBytes(path_, 0, 70000), bytes) << "the file byte for byte";

    // A successful load makes saving possible again; the second save below depends on it.
    LoadPreferences(dir_.c_str());
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(Plot_Start_Freq_Index, 1);
    EXPECT_EQ(Output_Layout, 2);
    EXPECT_STREQ(Pref_Data->Last_Project_File, "D:\\kept.hif");
    Output_Layout = 0;
    SavePreferences(dir_.c_str(), nullptr);
    // The collected change is in the record, and the next line checks that the same four bytes
    // reached the disk.
    EXPECT_EQ(IntAt(*Pref_Data, 0x025C), 0);
    EXPECT_EQ(ReadBytes(path_, 0x025C, 4), (std::vector<unsigned char>{0, 0, 0, 0})) << "saved again";
}

TEST_F(PreferencesTest, UnwritableFileShowsSaveBox) {
    // Opening a file for writing does not create missing folders, so the save fails on any
    // platform without changing permissions.
    const std::string missingDir = dir_ + "no_such_folder/";
    SavePreferences(missingDir.c_str(), nullptr);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Unable To SAVE Preferences File");
}
