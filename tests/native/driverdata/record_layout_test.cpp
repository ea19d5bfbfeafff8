// Every named field of the driver record, the project settings tail and the baffle model
// sits at its file offset with its file size.
#include <gtest/gtest.h>

#include <cstddef>

#include "driverdata/baffle.h"
#include "driverdata/driver_record.h"
#include "driverdata/project_record.h"

namespace {

// Compares the offsets and sizes that the compiler gives the members of the records with literal
// numbers. The FIELD macros turn a member into a table row holding both the actual and the
// expected values, and ExpectLayout walks the table and compares them. Every test follows its
// table with a check of the whole size, which catches a member added or widened behind the last
// row. When a member grows, the rows behind it fail as well, unless padding absorbs the
// difference.
struct Field_Layout {
    const char* name;
    size_t offset;
    size_t size;
    size_t expectedOffset;
    size_t expectedSize;
};

// The order inside the braces must follow Field_Layout: name, actual offset, actual size, then the
// two expected numbers. Both offsetof and sizeof are settled at compile time, so no record of
// several megabytes is created.
#define FIELD(record, field, offset, size) {#field, offsetof(record, field), sizeof(record::field), offset, size}
// Members inside dr are one level down, so their file offset is the offset of dr plus the offset
// within Driver_Settings: Sampling gives 2148268 + 8 = 2148276. The literal "dr." joins the member
// name, so a failure reads dr.Sampling.
#define DR_FIELD(field, offset, size) \
    {"dr." #field, offsetof(Driver_Record, dr) + offsetof(Driver_Settings, field), sizeof(Driver_Settings::field), offset, size}

void ExpectLayout(const Field_Layout* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(fields[i].name);
        // EXPECT lets the loop go on after a mismatch. As the rows are in offset order, the first
        // failing one is nearest to the cause, and those after it may merely be shifted by the
        // same amount.
        EXPECT_EQ(fields[i].offset, fields[i].expectedOffset);
        EXPECT_EQ(fields[i].size, fields[i].expectedSize);
    }
}

TEST(RecordLayout, DriverRecordFieldsAtFileOffsets) {
    // Rows need not touch. Driver_Header ends at 10 and the next row starts at 1024, and
    // Scale_Text ends at 1502 + 11 = 1513 while Log_Spl starts at 1516, a multiple of 4. Where
    // rows do touch, the sums can be checked by hand: Param_Texts_1024 takes 77 bytes and ends at
    // 1101, where Efficiency_Text begins. Stretches without a row are held in place just by the
    // rows around them.
    const Field_Layout fields[] = {
        FIELD(Driver_Record, Driver_Header, 0, 10),
        FIELD(Driver_Record, Param_Texts_1024, 1024, 77),
        FIELD(Driver_Record, Efficiency_Text, 1101, 11),
        FIELD(Driver_Record, Param_Texts_1112, 1112, 22),
        FIELD(Driver_Record, Diameter_Text, 1134, 11),
        FIELD(Driver_Record, Param_Texts_1145, 1145, 77),
        FIELD(Driver_Record, Param_Texts_1222, 1222, 44),
        FIELD(Driver_Record, Param_Text_1266, 1266, 20),
        FIELD(Driver_Record, Param_Text_1286, 1286, 11),
        FIELD(Driver_Record, Pin_Text, 1297, 11),
        FIELD(Driver_Record, Param_Text_1308, 1308, 11),
        FIELD(Driver_Record, Param_Texts_1319, 1319, 44),
        FIELD(Driver_Record, Param_Text_1363, 1363, 20),
        FIELD(Driver_Record, Param_Text_1383, 1383, 20),
        FIELD(Driver_Record, Lp_Slope_Text, 1403, 11),
        FIELD(Driver_Record, Lp_Start_Text, 1414, 11),
        FIELD(Driver_Record, Hp_Slope_Text, 1425, 11),
        FIELD(Driver_Record, Hp_Stop_Text, 1436, 11),
        FIELD(Driver_Record, Param_Texts_1447, 1447, 44),
        FIELD(Driver_Record, Delay_Text, 1491, 11),
        FIELD(Driver_Record, Scale_Text, 1502, 11),
        FIELD(Driver_Record, Log_Spl, 1516, 12400),
        FIELD(Driver_Record, Log_Phase, 13916, 12400),
        FIELD(Driver_Record, Log_Hbt_Re, 26316, 12400),
        FIELD(Driver_Record, Log_Hbt_Im, 38716, 12400),
        FIELD(Driver_Record, Lin_Spl, 51116, 524288),
        FIELD(Driver_Record, Lin_Phase, 575404, 524288),
        FIELD(Driver_Record, Lin_Hbt_Re, 1099692, 524288),
        FIELD(Driver_Record, Lin_Hbt_Im, 1623980, 524288),
        FIELD(Driver_Record, dr, 2148268, 120),
        DR_FIELD(Hbt_Done, 2148268, 4),
        DR_FIELD(Sampling, 2148276, 4),
        DR_FIELD(Buffer_Size, 2148280, 4),
        DR_FIELD(Hbt_Distance, 2148284, 4),
        DR_FIELD(spare_text, 2148288, 20),
        DR_FIELD(spare_floats, 2148308, 40),
        DR_FIELD(spare_ints, 2148348, 28),
        DR_FIELD(Curve_Kind, 2148376, 4),
        DR_FIELD(Phase_Distance_Flag, 2148380, 4),
        DR_FIELD(Amplitude_Distance_Flag, 2148384, 4),
        FIELD(Driver_Record, Enclosure_Width_Text, 2148388, 11),
        FIELD(Driver_Record, Enclosure_Height_Text, 2148399, 11),
        FIELD(Driver_Record, Enclosure_Texts_2148410, 2148410, 88),
        FIELD(Driver_Record, Diffraction_Mic_Distance, 2148500, 4),
        FIELD(Driver_Record, enclosure_spare_text, 2148508, 20),
        FIELD(Driver_Record, enclosure_spare_floats, 2148528, 40),
        FIELD(Driver_Record, Driver_Mode, 2148572, 4),
        FIELD(Driver_Record, enclosure_spare_ints, 2148576, 32),
        FIELD(Driver_Record, Snap_Print_Scale_Text, 2148608, 12),
        FIELD(Driver_Record, Snap_Print_Scale_Percent, 2148620, 4),
        FIELD(Driver_Record, Snap_Print_Landscape, 2148624, 4),
        FIELD(Driver_Record, Snap_Print_Offset_X, 2148628, 11),
        FIELD(Driver_Record, Snap_Print_Offset_Y, 2148639, 11),
        FIELD(Driver_Record, Snap_Print_Colour_Count, 2148650, 11),
        FIELD(Driver_Record, print_spare_text, 2148661, 20),
        FIELD(Driver_Record, print_spare, 2148684, 80),
        FIELD(Driver_Record, Plot_Top_Db_Text, 2148764, 11),
        FIELD(Driver_Record, Plot_Db_Step_Text, 2148775, 11),
        FIELD(Driver_Record, Plot_Texts_2148786, 2148786, 132),
        FIELD(Driver_Record, Plot_Ints_2148920, 2148920, 20),
        FIELD(Driver_Record, Plot_Texts_2148940, 2148940, 22),
        FIELD(Driver_Record, Saved_Plot_Start_Index, 2148964, 4),
        FIELD(Driver_Record, Saved_Plot_Stop_Index, 2148968, 4),
        FIELD(Driver_Record, plot_spare_text, 2148972, 20),
        FIELD(Driver_Record, plot_spare, 2148992, 80),
        FIELD(Driver_Record, Snap_Mls_Texts_0, 2149292, 33),
        FIELD(Driver_Record, Snap_Mls_Output_Level, 2149328, 4),
        FIELD(Driver_Record, Baffle_State_Edge_Element_Count, 2149332, 4),
        FIELD(Driver_Record, Baffle_State_Node_Count, 2149336, 4),
        FIELD(Driver_Record, Baffle_State_Segment_Count, 2149340, 4),
        FIELD(Driver_Record, Baffle_State_Closed_Flag, 2149344, 4),
        FIELD(Driver_Record, Snap_Mls_Spare_Texts_1, 2149348, 66),
        FIELD(Driver_Record, Snap_Add_Db_To_Spl_Text, 2149414, 11),
        FIELD(Driver_Record, Snap_Merge_Frequency_Text, 2149425, 11),
        FIELD(Driver_Record, Snap_Mls_Spare_Texts_2, 2149436, 55),
        FIELD(Driver_Record, mls_spare_text_1, 2149491, 20),
        FIELD(Driver_Record, Baffle_State_Nodes, 2149512, 40),
        FIELD(Driver_Record, Baffle_State_Positions, 2149552, 40),
        FIELD(Driver_Record, Snap_Mls_Length_Index, 2149604, 4),
        FIELD(Driver_Record, Snap_Spl_Smoothing_Index, 2149608, 4),
        FIELD(Driver_Record, Snap_Mls_Window_Type, 2149612, 4),
        FIELD(Driver_Record, Snap_Mls_Window_Width_Text, 2149616, 11),
        FIELD(Driver_Record, Snap_Pulse_Delay_Text, 2149627, 11),
        FIELD(Driver_Record, mls_spare_text_2, 2149638, 20),
        FIELD(Driver_Record, mls_spare_floats, 2149660, 40),
        FIELD(Driver_Record, Snap_Mls_Words, 2149700, 40),
        FIELD(Driver_Record, Mike_Cal_Copy, 2149900, 1048576),
        FIELD(Driver_Record, Preamp_Cal_Copy, 3198476, 1048576),
        FIELD(Driver_Record, File_Text_4247052, 4247052, 2048),
        FIELD(Driver_Record, File_Text_4249100, 4249100, 2048),
        FIELD(Driver_Record, file_spare_text, 4251148, 20),
        FIELD(Driver_Record, file_spare, 4251168, 80),
    };
    ExpectLayout(fields, std::size(fields));
    // The last row ends at 4251168 + 80 = 4251248, so the record has no trailing padding.
    EXPECT_EQ(sizeof(Driver_Record), 4251248u);
}

TEST(RecordLayout, ProjectTailFieldsAtFileOffsets) {
    // Offsets count from the start of the tail. Opened_Project_Path ends at 2048 and the next row
    // is at 5228, so the 3180 bytes between have no row of their own; the last row ends at 5848 +
    // 1024 = 6872, the size checked below.
    const Field_Layout fields[] = {
        FIELD(Project_Settings_Tail, Opened_Project_Path, 0, 2048),
        FIELD(Project_Settings_Tail, reserved_5228, 5228, 16),
        FIELD(Project_Settings_Tail, SX_Sampling, 5244, 4),
        FIELD(Project_Settings_Tail, System_Config, 5252, 4),
        FIELD(Project_Settings_Tail, Volume_Position, 5260, 4),
        FIELD(Project_Settings_Tail, SPL_Only_EQ, 5268, 4),
        FIELD(Project_Settings_Tail, Bass_Mode, 5272, 4),
        FIELD(Project_Settings_Tail, Lp_Wide_Window, 5280, 4),
        FIELD(Project_Settings_Tail, Inputs_Mode, 5284, 4),
        FIELD(Project_Settings_Tail, Output_Layout, 5288, 4),
        FIELD(Project_Settings_Tail, Sample_24Bit_Flag, 5292, 4),
        FIELD(Project_Settings_Tail, Preferred_Capture_Device, 5304, 4),
        FIELD(Project_Settings_Tail, zeroed_5308, 5308, 28),
        FIELD(Project_Settings_Tail, Preferred_Render_Device, 5336, 4),
        FIELD(Project_Settings_Tail, Spare_Device_Int, 5340, 4),
        FIELD(Project_Settings_Tail, zeroed_5344, 5344, 24),
        FIELD(Project_Settings_Tail, Hotkey_Output_Texts, 5368, 400),
        FIELD(Project_Settings_Tail, SX_Buffer_Size, 5768, 4),
        FIELD(Project_Settings_Tail, Render_Waits_First_Block, 5772, 4),
        FIELD(Project_Settings_Tail, Fifo_Preroll_Blocks, 5776, 4),
        FIELD(Project_Settings_Tail, Capture_Waits_Render_Ready, 5780, 4),
        FIELD(Project_Settings_Tail, KZR_Gain, 5808, 4),
        FIELD(Project_Settings_Tail, Output_Windows, 5848, 1024),
    };
    ExpectLayout(fields, std::size(fields));
    EXPECT_EQ(sizeof(Project_Settings_Tail), 6872u);
    // The tail closes the project record: 303325200 + 6872 = 303332072. A change of size in what
    // comes before the tail moves this number even when the tail itself is unchanged.
    EXPECT_EQ(offsetof(Project_Record, tail), 303325200u);
    EXPECT_EQ(sizeof(Project_Record), 303332072u);

    // Ir_Opt_Method is word 0 of window entry 17, at tail offset 6,392.
    Project_Settings_Tail tail{};
    // Going through byte pointers makes the differences below count bytes instead of elements.
    const auto* base = reinterpret_cast<const unsigned char*>(&tail);
    // TailIrOptMethod has to return a reference into the tail it is given, as the address of its
    // result is compared: 5848 + 17 * 32 = 6392.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&TailIrOptMethod(tail)) - base, 6392);
    // Entry 3 starts at 5848 + 96 = 5944, and its type is the second word, at 5948.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&tail.Output_Windows[3].Output_Window_Type) - base,
              5848 + 3 * 32 + 4);
}

TEST(RecordLayout, BaffleModelFieldsInOrder) {
    // Baffle_Raster_Text ends at 572 + 10 = 582, and two bytes separate it from Baffle_Closed_Flag
    // at 584.
    const Field_Layout fields[] = {
        FIELD(Baffle_Record, Baffle_Nodes, 0, 512),
        FIELD(Baffle_Record, Baffle_Node_Count, 512, 4),
        FIELD(Baffle_Record, Baffle_Driver_Slots, 516, 48),
        FIELD(Baffle_Record, Baffle_Mic_Position, 564, 8),
        FIELD(Baffle_Record, Baffle_Raster_Text, 572, 10),
        FIELD(Baffle_Record, Baffle_Closed_Flag, 584, 4),
        FIELD(Baffle_Record, Baffle_Insert_Index, 588, 4),
        FIELD(Baffle_Record, Baffle_Edit_Mode, 592, 4),
    };
    ExpectLayout(fields, std::size(fields));
    // The last row ends at 596, so the remaining 1244 bytes have no row. This total is the one
    // check here that covers them, and it would not notice members swapped among themselves.
    EXPECT_EQ(sizeof(Baffle_Record), 1840u);
}

}  // namespace
