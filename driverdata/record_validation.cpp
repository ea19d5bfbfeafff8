// driverdata/record_validation.cpp — range checks and repairs of loaded project and driver
// records.
#include "driverdata/record_validation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "driverdata/response_repair.h"
#include "platform/finite_floats.h"
#include "platform/message_box.h"
#include "platform/record_text.h"

namespace {

// Checks the integers and positions of a loaded project or driver record against inclusive ranges,
// and replaces its NaN or infinite floats in place. The integer checks run over tables of byte
// offsets and bounds, stop at the first broken rule and return its number, which the matching name
// function turns back into a field name. Rules that don't fit a table take the numbers directly
// after it, so table length and numbering depend on each other. The repairs return a count of
// replacements, which a caller can use to decide whether to show the message.
struct Int_Rule_Entry {
    const char* name;
    size_t offset;   // of the int32 field in its record
    int32_t low;
    int32_t high;
};

// As an upper bound this leaves only negative values to fail, since no int32 lies above it.
constexpr int32_t Int_Max = std::numeric_limits<int32_t>::max();

// The field name is also turned into the rule's text, so the name reported for a failure follows
// the field if it is renamed.
#define TAIL_RULE(field, low, high) {#field, offsetof(Project_Settings_Tail, field), low, high}
// The position in this table is the rule number, counted from 1. An entry inserted in the middle
// renumbers those behind it, and one more entry also moves the first window type rule.
constexpr Int_Rule_Entry Project_Rules[] = {
    // System_Config has no rule: every use compares it with the configurations it knows,
    // and a project of another configuration loads without a layout window.
    TAIL_RULE(SX_Sampling, 0, 2),
    TAIL_RULE(Volume_Position, 0, 66),
    TAIL_RULE(Bass_Mode, 0, 3),
    TAIL_RULE(Lp_Wide_Window, 0, 1),
    TAIL_RULE(Inputs_Mode, 0, 3),
    TAIL_RULE(Output_Layout, 0, 2),
    TAIL_RULE(Sample_24Bit_Flag, 0, 1),
    TAIL_RULE(Preferred_Capture_Device, 0, Int_Max),
    TAIL_RULE(Preferred_Render_Device, 0, Int_Max),
    TAIL_RULE(SX_Buffer_Size, 0, 3),
    TAIL_RULE(Render_Waits_First_Block, 0, 1),
    TAIL_RULE(Fifo_Preroll_Blocks, 0, 4),
    TAIL_RULE(Capture_Waits_Render_Ready, 0, 1),
    {"Ir_Opt_Method", offsetof(Project_Settings_Tail, Output_Windows) + Ir_Opt_Method_Entry * sizeof(Output_Window_Entry),
     0, 1},
};
#undef TAIL_RULE

constexpr int Project_Rule_Count = sizeof Project_Rules / sizeof Project_Rules[0];
constexpr int Window_Type_Max = 9;

// Takes the reported name separately, because it can differ from the field:
// Baffle_State_Node_Count is reported as Baffle_Node_Count.
#define DRIVER_RULE(name, field, low, high) {name, offsetof(Driver_Record, field), low, high}
constexpr Int_Rule_Entry Driver_Rules[] = {
    {"Sampling", offsetof(Driver_Record, dr) + offsetof(Driver_Settings, Sampling), 0, 2},
    {"Buffer_Size", offsetof(Driver_Record, dr) + offsetof(Driver_Settings, Buffer_Size), 0, 3},
    DRIVER_RULE("Driver_Mode", Driver_Mode, 0, 3),   // 3: all four drivers on the baffle
};

// These take rules 1 to 3 of the baffle check; the closed flag, nodes and positions follow as 4, 5
// and 6.
constexpr Int_Rule_Entry Baffle_Count_Rules[] = {
    DRIVER_RULE("Baffle_Node_Count", Baffle_State_Node_Count, 0, Baffle_Max_Nodes),
    DRIVER_RULE("Edge_Element_Count", Baffle_State_Edge_Element_Count, 0, Edge_Table_Capacity),
    DRIVER_RULE("Baffle_Segment_Count", Baffle_State_Segment_Count, 0, Edge_Table_Capacity),
};
#undef DRIVER_RULE

constexpr int Baffle_Closed_Flag_Max = 4;

constexpr int Baffle_Count_Rule_Count = sizeof Baffle_Count_Rules / sizeof Baffle_Count_Rules[0];
constexpr int Baffle_Closed_Rule = Baffle_Count_Rule_Count + 1;
constexpr int Baffle_Nodes_Rule = Baffle_Count_Rule_Count + 2;
constexpr int Baffle_Positions_Rule = Baffle_Count_Rule_Count + 3;

// Fields are read by byte offset, the way the file holds them.
int32_t IntAt(const void* record, size_t offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

// The table is passed by reference to keep its length N in the type, so no separate count can
// disagree with it.
template <size_t N>
int FirstFailingRule(const Int_Rule_Entry (&rules)[N], const void* record) {
    for (size_t i = 0; i < N; ++i) {
        const int32_t value = IntAt(record, rules[i].offset);
        // Both bounds are allowed values. The index is raised by one because 0 is reserved for
        // "every rule holds": a failure of the first entry returns 1.
        if (value < rules[i].low || value > rules[i].high) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Undoes the +1 of FirstFailingRule. Rule 0 and numbers beyond the table give an empty string
// rather than a read outside the array.
template <size_t N>
const char* RuleName(const Int_Rule_Entry (&rules)[N], int rule) {
    return (rule >= 1 && rule <= static_cast<int>(N)) ? rules[rule - 1].name : "";
}

// A float that the driver-file reader truncates toward zero must land in 0..max.
bool TruncatesInto(float value, int max) {
    return std::isfinite(value) && value > -1.0f && value < static_cast<float>(max) + 1.0f;
}

// Every value of a curve that is not finite becomes `empty`; how many did. `stride` floats
// lie from one value to the next. A clean curve, which nearly every file holds, is only looked
// over.
int RepairValues(float* values, size_t count, size_t stride, float empty) {
    // The span ends at the last value, not a full stride after it: 3 values at stride 2 cover 5
    // floats. Testing for zero first keeps count - 1 from wrapping around. With a stride above 1
    // the scan also sees the floats in between; a bad one there merely leads into the loop, which
    // leaves it alone.
    if (count == 0 || AllFinite(values, (count - 1) * stride + 1)) return 0;
    int replaced = 0;
    for (size_t i = 0; i < count; ++i) {
        float& value = values[i * stride];
        if (!std::isfinite(value)) {
            value = empty;
            ++replaced;
        }
    }
    return replaced;
}

// A complex bin is empty data as a whole: one part that is not finite makes the other
// meaningless too, so the bin becomes 1 + 0j (no change of the response it multiplies).
int RepairBins(float* re, float* im, size_t count, size_t stride) {
    // An empty run needs its own case, as count - 1 would wrap around in unsigned arithmetic.
    const size_t span = count == 0 ? 0 : (count - 1) * stride + 1;
    if (AllFinite(re, span) && AllFinite(im, span)) return 0;
    int replaced = 0;
    for (size_t i = 0; i < count; ++i) {
        float& r = re[i * stride];
        float& m = im[i * stride];
        // Both parts are rewritten together and counted once, so NaN + 5j becomes 1 + 0j and adds
        // 1 to the result.
        if (!std::isfinite(r) || !std::isfinite(m)) {
            r = 1.0f;
            m = 0.0f;
            ++replaced;
        }
    }
    return replaced;
}

// A block of spare floats: every value that is not finite becomes 0, as a fresh record has it.
template <size_t N>
int RepairSpareFloats(float (&values)[N]) {
    return RepairValues(values, N, 1, 0.0f);
}

// Strides are in floats, not bytes, because RepairValues and RepairBins index float pointers.
constexpr size_t Pair_Stride = sizeof(Cal_Pair) / sizeof(float);
constexpr size_t Complex_Stride = sizeof(Complex) / sizeof(float);
constexpr float Empty_Cal_Value = 0.0f;   // dB and degrees of a calibration that changes nothing
constexpr float Empty_Pane_Level = 0.0f;

}  // namespace

// The header states the first window type rule as a plain number. With 14 table entries it has to
// be 15; a table that grows or shrinks alone would make two rules share a number or leave a gap,
// so the build stops here.
static_assert(Project_Window_Type_Rule == Project_Rule_Count + 1, "window types follow the scalar rules");

int CheckProjectSettings(const Project_Settings_Tail& tail) {
    if (int rule = FirstFailingRule(Project_Rules, &tail)) return rule;
    for (int o = 0; o < Output_Port_Count; ++o) {
        const int32_t type = tail.Output_Windows[o].Output_Window_Type;
        // The output index is added to the rule number, so a bad type on the third output (o = 2)
        // returns 17.
        if (type < 0 || type > Window_Type_Max) return Project_Window_Type_Rule + o;
    }
    return 0;
}

// All window type rules share one name; which output failed can be told only from rule -
// Project_Window_Type_Rule.
const char* ProjectSettingRuleName(int rule) {
    if (rule >= Project_Window_Type_Rule && rule < Project_Window_Type_Rule + Output_Port_Count)
        return "Output_Window_Type";
    return RuleName(Project_Rules, rule);
}

void TerminateProjectTexts(Project_Settings_Tail& tail) {
    TerminateText(tail.Opened_Project_Path);
    TerminateText(tail.Hotkey_Output_Texts);
}

int CheckDriverSettings(const Driver_Record& record) {
    return FirstFailingRule(Driver_Rules, &record);
}

const char* DriverSettingRuleName(int rule) {
    return RuleName(Driver_Rules, rule);
}

int CheckBaffleState(const Driver_Record& record) {
    if (int rule = FirstFailingRule(Baffle_Count_Rules, &record)) return rule;
    // The canvas draws 3 and 4 as closed outlines too.
    const float closed = record.Baffle_State_Closed_Flag;
    // The range test must come first: converting a float outside the range of int is undefined,
    // and || skips the cast when the test fails. Anything from 1.0 up to but not including 2.0
    // truncates to 1 and is refused.
    if (!TruncatesInto(closed, Baffle_Closed_Flag_Max) || static_cast<int>(closed) == 1) return Baffle_Closed_Rule;
    // The ten floats are five x, y pairs, each coordinate having its own grid limit.
    for (int i = 0; i < 10; i += 2) {
        if (!TruncatesInto(record.Baffle_State_Nodes[i], Baffle_Grid_Max_X) ||
            !TruncatesInto(record.Baffle_State_Nodes[i + 1], Baffle_Grid_Max_Y))
            return Baffle_Nodes_Rule;
    }
    // Unlike the nodes, the positions are integers, so they are compared directly, without the
    // truncation rule.
    for (int i = 0; i < 10; i += 2) {
        const int32_t x = record.Baffle_State_Positions[i];
        const int32_t y = record.Baffle_State_Positions[i + 1];
        if (x < 0 || x > Baffle_Grid_Max_X || y < 0 || y > Baffle_Grid_Max_Y) return Baffle_Positions_Rule;
    }
    return 0;
}

// The three rules numbered above the table are named here first, since RuleName would return an
// empty string for them.
const char* BaffleStateRuleName(int rule) {
    switch (rule) {
    case Baffle_Closed_Rule: return "Baffle_Closed_Flag";
    case Baffle_Nodes_Rule: return "Baffle_Nodes";
    case Baffle_Positions_Rule: return "Baffle_Positions";
    }
    return RuleName(Baffle_Count_Rules, rule);
}

int RepairDriverRecord(Driver_Record& r) {
    // No_Data_Level and No_Data_Phase are the values FillLevelGaps and FillPhaseGaps treat as
    // gaps, so a replaced point can later be interpolated. This has to run before that filling:
    // its phase test would accept NaN as data, and its level test would accept positive infinity.
    int replaced = RepairValues(r.Log_Spl, Log_Grid_Points, 1, No_Data_Level);
    replaced += RepairValues(r.Lin_Spl, Bin_Axis_Size, 1, No_Data_Level);
    replaced += RepairValues(r.Log_Phase, Log_Grid_Points, 1, No_Data_Phase);
    replaced += RepairValues(r.Lin_Phase, Bin_Axis_Size, 1, No_Data_Phase);
    replaced += RepairBins(r.Log_Hbt_Re, r.Log_Hbt_Im, Log_Grid_Points, 1);
    replaced += RepairBins(r.Lin_Hbt_Re, r.Lin_Hbt_Im, Bin_Axis_Size, 1);
    // The dB and degrees values are repaired in separate passes, so a bad level leaves the phase
    // beside it unchanged, unlike the two parts of a complex bin.
    for (Cal_Pair* copy : {r.Mike_Cal_Copy, r.Preamp_Cal_Copy}) {
        replaced += RepairValues(&copy[0].db, Bin_Axis_Size, Pair_Stride, Empty_Cal_Value);
        replaced += RepairValues(&copy[0].degrees, Bin_Axis_Size, Pair_Stride, Empty_Cal_Value);
    }
    // The scalars take a fresh record's values. The baffle's closed flag and nodes need none:
    // CheckBaffleState refuses a file whose values there are not finite.
    replaced += RepairValues(&r.dr.Hbt_Distance, 1, 1, Default_Hbt_Distance);
    replaced += RepairValues(&r.Diffraction_Mic_Distance, 1, 1, Default_Diffraction_Mic_Distance);
    replaced += RepairSpareFloats(r.dr.spare_floats);
    replaced += RepairSpareFloats(r.enclosure_spare_floats);
    replaced += RepairSpareFloats(r.print_spare.floats);
    replaced += RepairSpareFloats(r.plot_spare.floats);
    replaced += RepairSpareFloats(r.mls_spare_floats);
    replaced += RepairSpareFloats(r.file_spare.floats);
    return replaced;
}

int RepairPaneRecord(Pane_Record& r) {
    int replaced = 0;
    // Taken by reference, so that the repairs reach the record and not a copy.
    for (Driver_Response& response : r.Driver_Responses) {
        replaced += RepairBins(response.re, response.im, Element_Bins, 1);
        replaced += RepairValues(&response.level, 1, 1, Empty_Pane_Level);
    }
    // The correction table is handled as one continuous run of Max_Elements * Element_Bins bins.
    // Real and imaginary parts alternate in it, hence the wider stride.
    Complex* const correction = &r.Correction[0][0];
    replaced += RepairBins(&correction->re, &correction->im, static_cast<size_t>(Max_Elements) * Element_Bins,
                           Complex_Stride);
    // Goes down one column of the table at a time, because each parameter has its own cleared
    // value. Starting at [0][p], a stride of Element_Param_Count reaches the same parameter of the
    // next element.
    for (int p = 0; p < Element_Param_Count; ++p)
        replaced += RepairValues(&r.Element_Table[0][p], Max_Elements, Element_Param_Count, Cleared_Element_Params[p]);
    return replaced;
}

int RepairProjectSettings(Project_Settings_Tail& tail) {
    return RepairValues(&tail.KZR_Gain, 1, 1, Default_KZR_Gain);
}

// Shows the box unconditionally, so testing for a non-zero repair count is left to the caller. The
// path must not be null, as a std::string is built from it.
void TellValuesRepaired(void* owner, const char* path) {
    const std::string text = std::string(path) + "\n\n" + Values_Repaired_Text;
    SxMessageBox(owner, text.c_str(), "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// The fields are listed by hand, so a text field added to Driver_Record stays unterminated until
// it gets a line here.
void TerminateDriverTexts(Driver_Record& r) {
    TerminateText(r.Param_Texts_1024);
    TerminateText(r.Efficiency_Text);
    TerminateText(r.Param_Texts_1112);
    TerminateText(r.Diameter_Text);
    TerminateText(r.Param_Texts_1145);
    TerminateText(r.Param_Texts_1222);
    TerminateText(r.Param_Text_1266);
    TerminateText(r.Param_Text_1286);
    TerminateText(r.Pin_Text);
    TerminateText(r.Param_Text_1308);
    TerminateText(r.Param_Texts_1319);
    TerminateText(r.Param_Text_1363);
    TerminateText(r.Param_Text_1383);
    TerminateText(r.Lp_Slope_Text);
    TerminateText(r.Lp_Start_Text);
    TerminateText(r.Hp_Slope_Text);
    TerminateText(r.Hp_Stop_Text);
    TerminateText(r.Param_Texts_1447);
    TerminateText(r.Delay_Text);
    TerminateText(r.Scale_Text);
    TerminateText(r.dr.spare_text);
    TerminateText(r.Enclosure_Width_Text);
    TerminateText(r.Enclosure_Height_Text);
    TerminateText(r.Enclosure_Texts_2148410);
    TerminateText(r.enclosure_spare_text);
    TerminateText(r.Snap_Print_Scale_Text);
    TerminateText(r.Snap_Print_Offset_X);
    TerminateText(r.Snap_Print_Offset_Y);
    TerminateText(r.Snap_Print_Colour_Count);
    TerminateText(r.print_spare_text);
    TerminateText(r.Plot_Top_Db_Text);
    TerminateText(r.Plot_Db_Step_Text);
    TerminateText(r.Plot_Texts_2148786);
    TerminateText(r.Plot_Texts_2148940);
    TerminateText(r.plot_spare_text);
    TerminateText(r.Snap_Mls_Texts_0);
    TerminateText(r.Snap_Mls_Spare_Texts_1);
    TerminateText(r.Snap_Add_Db_To_Spl_Text);
    TerminateText(r.Snap_Merge_Frequency_Text);
    TerminateText(r.Snap_Mls_Spare_Texts_2);
    TerminateText(r.mls_spare_text_1);
    TerminateText(r.Snap_Mls_Window_Width_Text);
    TerminateText(r.Snap_Pulse_Delay_Text);
    TerminateText(r.mls_spare_text_2);
    TerminateText(r.File_Text_4247052);
    TerminateText(r.File_Text_4249100);
    TerminateText(r.file_spare_text);
}
