// Driver files field by field: every member of the record carries values of its own through
// the save and the read, every text of a file without terminators ends in its field, and every
// float that is not a number loads as a fresh record holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "damaged_values.h"
#include "driver_file_records.h"
#include "platform/record_fields.h"

namespace {

constexpr size_t Driver_Bytes = sizeof(Driver_Record);

// A member of the record, and whether a save takes it from the work (the plot range, the
// calibration copies, the baffle words) instead of from the record.
struct Driver_Field {
    Record_Field field;
    bool fromWork = false;
};

// Every member in file order. The settings, the baffle counts, nodes and positions lie in the
// ranges the reader accepts; nodes and positions are whole grid units, and the positions of
// slots 2..4 and the microphone at least 1, which the read would raise. A float that is not a
// number becomes what README's table of repairs gives: a level of 1.0 dB, a phase of 0, a model
// bin of 1 + 0j, a calibration value of 0, an HBT distance of 1 m, a microphone distance of
// 100 cm, a spare float 0; in the baffle outline it refuses the file.
std::vector<Driver_Field> DriverFields() {
#define AT(member) offsetof(Driver_Record, member)
#define DR(member) (offsetof(Driver_Record, dr) + offsetof(Driver_Settings, member))
    constexpr size_t Pair = sizeof(Cal_Pair);
    constexpr size_t T = Driver_Text, S = Spare_Text;
    return {
        {Bytes("Driver_Header", AT(Driver_Header), 10)},
        {Bytes("reserved_10", AT(reserved_10), 1014)},
        {Texts("Param_Texts_1024", AT(Param_Texts_1024), T, 7)},
        {Texts("Efficiency_Text", AT(Efficiency_Text), T)},
        {Texts("Param_Texts_1112", AT(Param_Texts_1112), T, 2)},
        {Texts("Diameter_Text", AT(Diameter_Text), T)},
        {Texts("Param_Texts_1145", AT(Param_Texts_1145), T, 7)},
        {Texts("Param_Texts_1222", AT(Param_Texts_1222), T, 4)},
        {Texts("Param_Text_1266", AT(Param_Text_1266), S)},
        {Texts("Param_Text_1286", AT(Param_Text_1286), T)},
        {Texts("Pin_Text", AT(Pin_Text), T)},
        {Texts("Param_Text_1308", AT(Param_Text_1308), T)},
        {Texts("Param_Texts_1319", AT(Param_Texts_1319), T, 4)},
        {Texts("Param_Text_1363", AT(Param_Text_1363), S)},
        {Texts("Param_Text_1383", AT(Param_Text_1383), S)},
        {Texts("Lp_Slope_Text", AT(Lp_Slope_Text), T)},
        {Texts("Lp_Start_Text", AT(Lp_Start_Text), T)},
        {Texts("Hp_Slope_Text", AT(Hp_Slope_Text), T)},
        {Texts("Hp_Stop_Text", AT(Hp_Stop_Text), T)},
        {Texts("Param_Texts_1447", AT(Param_Texts_1447), T, 4)},
        {Texts("Delay_Text", AT(Delay_Text), T)},
        {Texts("Scale_Text", AT(Scale_Text), T)},
        {Bytes("reserved_1513", AT(reserved_1513), 3)},
        {Floats("Log_Spl", AT(Log_Spl), Log_Grid_Points).Fresh(1.0f)},
        {Floats("Log_Phase", AT(Log_Phase), Log_Grid_Points).Fresh(0.0f)},
        {Floats("Log_Hbt_Re", AT(Log_Hbt_Re), Log_Grid_Points).Fresh(1.0f)},
        {Floats("Log_Hbt_Im", AT(Log_Hbt_Im), Log_Grid_Points).Fresh(0.0f)},
        {Floats("Lin_Spl", AT(Lin_Spl), Bin_Axis_Size).Fresh(1.0f)},
        {Floats("Lin_Phase", AT(Lin_Phase), Bin_Axis_Size).Fresh(0.0f)},
        {Floats("Lin_Hbt_Re", AT(Lin_Hbt_Re), Bin_Axis_Size).Fresh(1.0f)},
        {Floats("Lin_Hbt_Im", AT(Lin_Hbt_Im), Bin_Axis_Size).Fresh(0.0f)},
        {Ints("dr.Hbt_Done", DR(Hbt_Done))},
        {Bytes("dr.reserved_4", DR(reserved_4), 4)},
        {Ints("dr.Sampling", DR(Sampling)).Within(0, 2)},
        {Ints("dr.Buffer_Size", DR(Buffer_Size)).Within(0, 3)},
        {Floats("dr.Hbt_Distance", DR(Hbt_Distance)).Fresh(1.0f)},
        {Texts("dr.spare_text", DR(spare_text), S)},
        {Floats("dr.spare_floats", DR(spare_floats), 10)},
        {Ints("dr.spare_ints", DR(spare_ints), 7)},
        {Ints("dr.Curve_Kind", DR(Curve_Kind))},
        {Ints("dr.Phase_Distance_Flag", DR(Phase_Distance_Flag))},
        {Ints("dr.Amplitude_Distance_Flag", DR(Amplitude_Distance_Flag))},
        {Texts("Enclosure_Width_Text", AT(Enclosure_Width_Text), T)},
        {Texts("Enclosure_Height_Text", AT(Enclosure_Height_Text), T)},
        {Texts("Enclosure_Texts_2148410", AT(Enclosure_Texts_2148410), T, 8)},
        {Bytes("reserved_2148498", AT(reserved_2148498), 2)},
        {Floats("Diffraction_Mic_Distance", AT(Diffraction_Mic_Distance)).Fresh(100.0f)},
        {Bytes("reserved_2148504", AT(reserved_2148504), 4)},
        {Texts("enclosure_spare_text", AT(enclosure_spare_text), S)},
        {Floats("enclosure_spare_floats", AT(enclosure_spare_floats), 10)},
        {Ints("enclosure_spare_int", AT(enclosure_spare_int))},
        {Ints("Driver_Mode", AT(Driver_Mode)).Within(0, 3)},
        {Ints("enclosure_spare_ints", AT(enclosure_spare_ints), 8)},
        {Texts("Snap_Print_Scale_Text", AT(Snap_Print_Scale_Text), 12)},
        {Ints("Snap_Print_Scale_Percent", AT(Snap_Print_Scale_Percent))},
        {Ints("Snap_Print_Landscape", AT(Snap_Print_Landscape))},
        {Texts("Snap_Print_Offset_X", AT(Snap_Print_Offset_X), T)},
        {Texts("Snap_Print_Offset_Y", AT(Snap_Print_Offset_Y), T)},
        {Texts("Snap_Print_Colour_Count", AT(Snap_Print_Colour_Count), T)},
        {Texts("print_spare_text", AT(print_spare_text), S)},
        {Bytes("reserved_2148681", AT(reserved_2148681), 3)},
        {Floats("print_spare.floats", AT(print_spare.floats), 10)},
        {Ints("print_spare.ints", AT(print_spare.ints), 10)},
        {Texts("Plot_Top_Db_Text", AT(Plot_Top_Db_Text), T)},
        {Texts("Plot_Db_Step_Text", AT(Plot_Db_Step_Text), T)},
        {Texts("Plot_Texts_2148786", AT(Plot_Texts_2148786), T, 12)},
        {Bytes("reserved_2148918", AT(reserved_2148918), 2)},
        {Ints("Plot_Ints_2148920", AT(Plot_Ints_2148920), 5)},
        {Texts("Plot_Texts_2148940", AT(Plot_Texts_2148940), T, 2)},
        {Bytes("reserved_2148962", AT(reserved_2148962), 2)},
        {Ints("Saved_Plot_Start_Index", AT(Saved_Plot_Start_Index)).Within(0, 7), true},
        {Ints("Saved_Plot_Stop_Index", AT(Saved_Plot_Stop_Index)).Within(0, 7), true},
        {Texts("plot_spare_text", AT(plot_spare_text), S)},
        {Floats("plot_spare.floats", AT(plot_spare.floats), 10)},
        {Ints("plot_spare.ints", AT(plot_spare.ints), 10)},
        {Bytes("reserved_2149072", AT(reserved_2149072), 220)},
        {Texts("Snap_Mls_Texts_0", AT(Snap_Mls_Texts_0), T, 3)},
        {Bytes("reserved_2149325", AT(reserved_2149325), 3)},
        {Ints("Snap_Mls_Output_Level", AT(Snap_Mls_Output_Level))},
        {Ints("Baffle_State_Edge_Element_Count", AT(Baffle_State_Edge_Element_Count)).Within(0, 300), true},
        {Ints("Baffle_State_Node_Count", AT(Baffle_State_Node_Count)).Within(0, 63), true},
        {Ints("Baffle_State_Segment_Count", AT(Baffle_State_Segment_Count)).Within(0, 300), true},
        {Floats("Baffle_State_Closed_Flag", AT(Baffle_State_Closed_Flag)).Within(2, 4).RefusedWhenNotANumber(), true},
        {Texts("Snap_Mls_Spare_Texts_1", AT(Snap_Mls_Spare_Texts_1), T, 6)},
        {Texts("Snap_Add_Db_To_Spl_Text", AT(Snap_Add_Db_To_Spl_Text), T)},
        {Texts("Snap_Merge_Frequency_Text", AT(Snap_Merge_Frequency_Text), T)},
        {Texts("Snap_Mls_Spare_Texts_2", AT(Snap_Mls_Spare_Texts_2), T, 5)},
        {Texts("mls_spare_text_1", AT(mls_spare_text_1), S)},
        {Bytes("reserved_2149511", AT(reserved_2149511), 1)},
        {Floats("Baffle_State_Nodes x", AT(Baffle_State_Nodes), 5).Every(8).Within(0, 101).RefusedWhenNotANumber(),
         true},
        {Floats("Baffle_State_Nodes y", AT(Baffle_State_Nodes) + 4, 5).Every(8).Within(0, 116).RefusedWhenNotANumber(),
         true},
        {Ints("Baffle_State_Positions x", AT(Baffle_State_Positions), 5).Every(8).Within(1, 101), true},
        {Ints("Baffle_State_Positions y", AT(Baffle_State_Positions) + 4, 5).Every(8).Within(1, 116), true},
        {Bytes("reserved_2149592", AT(reserved_2149592), 12)},
        {Ints("Snap_Mls_Length_Index", AT(Snap_Mls_Length_Index))},
        {Ints("Snap_Spl_Smoothing_Index", AT(Snap_Spl_Smoothing_Index))},
        {Ints("Snap_Mls_Window_Type", AT(Snap_Mls_Window_Type))},
        {Texts("Snap_Mls_Window_Width_Text", AT(Snap_Mls_Window_Width_Text), T)},
        {Texts("Snap_Pulse_Delay_Text", AT(Snap_Pulse_Delay_Text), T)},
        {Texts("mls_spare_text_2", AT(mls_spare_text_2), S)},
        {Bytes("reserved_2149658", AT(reserved_2149658), 2)},
        {Floats("mls_spare_floats", AT(mls_spare_floats), 10)},
        {Ints("Snap_Mls_Words", AT(Snap_Mls_Words), 10)},
        {Bytes("reserved_2149740", AT(reserved_2149740), 160)},
        {Floats("Mike_Cal_Copy db", AT(Mike_Cal_Copy), Bin_Axis_Size).Every(Pair), true},
        {Floats("Mike_Cal_Copy degrees", AT(Mike_Cal_Copy) + 4, Bin_Axis_Size).Every(Pair), true},
        {Floats("Preamp_Cal_Copy db", AT(Preamp_Cal_Copy), Bin_Axis_Size).Every(Pair), true},
        {Floats("Preamp_Cal_Copy degrees", AT(Preamp_Cal_Copy) + 4, Bin_Axis_Size).Every(Pair), true},
        {Texts("File_Text_4247052", AT(File_Text_4247052), Path_Text)},
        {Texts("File_Text_4249100", AT(File_Text_4249100), Path_Text)},
        {Texts("file_spare_text", AT(file_spare_text), S)},
        {Floats("file_spare.floats", AT(file_spare.floats), 10)},
        {Ints("file_spare.ints", AT(file_spare.ints), 10)},
    };
#undef DR
#undef AT
}

// A record image with every field's values.
std::unique_ptr<Driver_Record, Free_Deleter> DriverImage(const std::vector<Driver_Field>& fields, Field_Values values) {
    auto image = PatternRecord<Driver_Record>();
    for (size_t i = 0; i < fields.size(); ++i)
        PutField(InRecord(image.get(), fields[i].field), fields[i].field, FieldSeed(i), values);
    return image;
}

class DriverRoundTrip : public ::testing::Test, protected Driver_File_Records {
protected:
    void SetUp() override { RecordMessageBoxes(); }
    void TearDown() override { SetMessageBoxFunction(nullptr); }

    // The work as a save finds it when the record's words from the work should read as `image`.
    void SetWorkFrom(const Driver_Record& image) {
        Plot_Start_Freq_Index = image.Saved_Plot_Start_Index;
        Plot_Stop_Freq_Index = image.Saved_Plot_Stop_Index;
        std::memcpy(mike.data(), image.Mike_Cal_Copy, sizeof image.Mike_Cal_Copy);
        std::memcpy(preamp.data(), image.Preamp_Cal_Copy, sizeof image.Preamp_Cal_Copy);
        std::memset(baffle.get(), 0, sizeof(Baffle_Record));
        for (int i = 0; i < 5; ++i) {
            baffle->Baffle_Nodes[i].x = static_cast<int32_t>(image.Baffle_State_Nodes[2 * i]);
            baffle->Baffle_Nodes[i].y = static_cast<int32_t>(image.Baffle_State_Nodes[2 * i + 1]);
        }
        baffle->Baffle_Node_Count = image.Baffle_State_Node_Count;
        baffle->Baffle_Closed_Flag = static_cast<int32_t>(image.Baffle_State_Closed_Flag);
        Edge_Element_Count = image.Baffle_State_Edge_Element_Count;
        Baffle_Segment_Count = image.Baffle_State_Segment_Count;
        const int32_t* position = image.Baffle_State_Positions;
        for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot)
            baffle->Baffle_Driver_Slots[slot] = {float(position[2 * slot]), float(position[2 * slot + 1]), 0};
        baffle->Baffle_Mic_Position = {float(position[8]), float(position[9])};
    }

    // What a read brings into the baffle model from the words of `image`.
    void ExpectBaffleFrom(const Driver_Record& image) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(baffle->Baffle_Nodes[i].x, static_cast<int32_t>(image.Baffle_State_Nodes[2 * i])) << "node " << i;
            EXPECT_EQ(baffle->Baffle_Nodes[i].y, static_cast<int32_t>(image.Baffle_State_Nodes[2 * i + 1]))
                << "node " << i;
        }
        EXPECT_EQ(baffle->Baffle_Node_Count, image.Baffle_State_Node_Count);
        EXPECT_EQ(baffle->Baffle_Closed_Flag, static_cast<int32_t>(image.Baffle_State_Closed_Flag));
        EXPECT_EQ(Edge_Element_Count, image.Baffle_State_Edge_Element_Count);
        EXPECT_EQ(Baffle_Segment_Count, image.Baffle_State_Segment_Count);
        const int32_t* position = image.Baffle_State_Positions;
        for (int slot = 0; slot < Baffle_Driver_Slot_Count; ++slot) {
            EXPECT_EQ(baffle->Baffle_Driver_Slots[slot].x, float(position[2 * slot])) << "driver slot " << slot + 1;
            EXPECT_EQ(baffle->Baffle_Driver_Slots[slot].y, float(position[2 * slot + 1])) << "driver slot " << slot + 1;
        }
        EXPECT_EQ(baffle->Baffle_Mic_Position.x, float(position[8]));
        EXPECT_EQ(baffle->Baffle_Mic_Position.y, float(position[9]));
    }

    // Writes `image` as a driver file and reads it; every field of the record and the spare
    // holds other values first.
    int Load(const std::vector<Driver_Field>& fields, const Driver_Record& image) {
        const std::string path = folder.File("Image.WFR");
        MakeSparseFile(path, Driver_Bytes, 0, &image, Driver_Bytes);
        for (Driver_Record* record : {driver, spare})
            for (size_t i = 0; i < fields.size(); ++i)
                PutField(InRecord(record, fields[i].field), fields[i].field, FieldSeed(i), Field_Values::Other);
        ClearRecordedMessageBoxes();
        return LoadDriverFile(nullptr, path.c_str(), Work());
    }
};

// The save writes each field at its offset, the record's own from the record and the rest
// from the work; the read brings every one back into a record that held other values, and the
// baffle words into the model.
TEST_F(DriverRoundTrip, EveryFieldRoundTripsThroughTheFileAtItsOffset) {
    const std::vector<Driver_Field> fields = DriverFields();
    const std::vector<Record_Field> table = FieldsOf(fields);
    ExpectFieldsTileTheRecord(table, Driver_Bytes);
    const auto saved = DriverImage(fields, Field_Values::Saved);
    SetWorkFrom(*saved);
    for (size_t i = 0; i < fields.size(); ++i)
        PutField(InRecord(driver, table[i]), table[i], FieldSeed(i),
                 fields[i].fromWork ? Field_Values::Other : Field_Values::Saved);
    const std::string path = folder.File("Every.WFR");
    ASSERT_EQ(StoreDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(RecordFileLength(path.c_str()), 4251248);
    ExpectFileFields(path, 0, table, 0, Field_Values::Saved);

    for (Driver_Record* record : {driver, spare})
        for (size_t i = 0; i < fields.size(); ++i)
            PutField(InRecord(record, table[i]), table[i], FieldSeed(i), Field_Values::Other);
    SetWorkFrom(*DriverImage(fields, Field_Values::Other));
    ASSERT_EQ(LoadDriverFile(nullptr, path.c_str(), Work()), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (size_t i = 0; i < fields.size(); ++i)
        ExpectFieldInRecord(driver, table[i], FieldSeed(i), Field_Values::Saved, "in the record read");
    ExpectBaffleFrom(*saved);
}

// Every text of a file fills its field to the last byte: after the read each ends inside its
// field, and no member beside a text changed.
TEST_F(DriverRoundTrip, EveryTextOfAFileWithoutTerminatorsEndsInItsField) {
    const std::vector<Driver_Field> fields = DriverFields();
    ASSERT_EQ(Load(fields, *DriverImage(fields, Field_Values::Unterminated)), 1);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    for (size_t i = 0; i < fields.size(); ++i) {
        const Record_Field& f = fields[i].field;
        if (f.kind == Field_Kind::Text)
            ExpectTextsTerminated(InRecord(driver, f), f, FieldSeed(i), "in the record read");
        else
            ExpectFieldInRecord(driver, f, FieldSeed(i), Field_Values::Saved, "beside the texts");
    }
}

// Each value of every float member that the read repairs is not a number or infinite, in
// turn: each becomes the value a fresh record holds there, the file loads with one message,
// and every other member loads as the file holds it. One of the baffle outline refuses the file.
TEST_F(DriverRoundTrip, EveryFloatThatIsNotANumberLoadsAsAFreshRecordHoldsIt) {
    const std::vector<Driver_Field> fields = DriverFields();
    auto image = DriverImage(fields, Field_Values::Saved);
    for (const Driver_Field& d : fields)
        if (RepairedWhenNotANumber(d.field)) PutNotANumbers(image.get(), d.field);
    const std::string path = folder.File("Image.WFR");
    ASSERT_EQ(Load(fields, *image), 1);
    ExpectOneWarning(RepairMessage(path));
    for (size_t i = 0; i < fields.size(); ++i) {
        const Record_Field& f = fields[i].field;
        if (RepairedWhenNotANumber(f))
            ExpectFresh(driver, f, "in the record read");
        else
            ExpectFieldInRecord(driver, f, FieldSeed(i), Field_Values::Saved, "beside the repaired floats");
    }

    for (size_t i = 0; i < fields.size(); ++i) {
        const Record_Field& f = fields[i].field;
        if (f.notANumber != Not_A_Number::Refused) continue;
        SCOPED_TRACE(f.name);
        image = DriverImage(fields, Field_Values::Saved);
        PutFloat(image.get(), f.offset + (f.count - 1) * f.stride, i % 2 ? Inf_Value : Nan_Value);
        Driver_Record* const before = driver;
        EXPECT_EQ(Load(fields, *image), 0);
        ExpectOneWarning(Driver_Not_Recognized_Text);
        EXPECT_EQ(driver, before) << "the record was not replaced";
    }
}

}  // namespace
