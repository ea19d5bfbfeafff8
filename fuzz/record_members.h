// fuzz/record_members.h — every member of the records a loader fills, in file order, so that
// the fuzz programs' scan of their floats follows the records' layout instead of a list kept
// by hand. The lists are checked when they compile: their members follow each other from
// offset 0 to the record's size without a gap, and each one is either made of floats (and
// scanned) or holds no float. A member added to a record later, in reserved bytes say, fails
// that check until it is listed here, and once listed a float member is scanned unasked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "driverdata/driver_record.h"
#include "driverdata/pane_record.h"
#include "driverdata/project_record.h"

enum class Member_Kind { Floats, No_Floats };

// What a member's element type is made of. A type not classed here does not compile: a new
// structure is listed member by member below before it counts as one or the other.
template <typename T>
struct Kind_Of;
template <Member_Kind K>
using Kind_Is = std::integral_constant<Member_Kind, K>;
template <> struct Kind_Of<float> : Kind_Is<Member_Kind::Floats> {};
template <> struct Kind_Of<int32_t> : Kind_Is<Member_Kind::No_Floats> {};
template <> struct Kind_Of<uint8_t> : Kind_Is<Member_Kind::No_Floats> {};
template <> struct Kind_Of<char> : Kind_Is<Member_Kind::No_Floats> {};

struct Member_Span {
    size_t offset;
    size_t size;
    Member_Kind kind;
    const char* name;
};

template <typename Member>
using Element_Of = std::remove_cv_t<std::remove_all_extents_t<std::remove_reference_t<Member>>>;

#define RECORD_MEMBER(Record, member)                                                                         \
    Member_Span {                                                                                             \
        offsetof(Record, member), sizeof(std::declval<Record&>().member),                                    \
            Kind_Of<Element_Of<decltype(std::declval<Record&>().member)>>::value, #member             \
    }

// The members tile the record: each starts where the one before it ended, the last ends at
// the record's end.
template <size_t N>
constexpr bool Tiles(const Member_Span (&members)[N], size_t recordSize) {
    size_t at = 0;
    for (const Member_Span& m : members) {
        if (m.offset != at) return false;
        at += m.size;
    }
    return at == recordSize;
}

template <size_t N>
constexpr bool AllOfKind(const Member_Span (&members)[N], Member_Kind kind) {
    for (const Member_Span& m : members)
        if (m.kind != kind) return false;
    return true;
}

// The small structures that records hold in arrays, each classed by its own members.
inline constexpr Member_Span Complex_Members[] = {RECORD_MEMBER(Complex, re), RECORD_MEMBER(Complex, im)};
inline constexpr Member_Span Cal_Pair_Members[] = {RECORD_MEMBER(Cal_Pair, db), RECORD_MEMBER(Cal_Pair, degrees)};
inline constexpr Member_Span Driver_Response_Members[] = {
    RECORD_MEMBER(Driver_Response, re), RECORD_MEMBER(Driver_Response, im), RECORD_MEMBER(Driver_Response, level)};
inline constexpr Member_Span Output_Window_Entry_Members[] = {
    RECORD_MEMBER(Output_Window_Entry, Output_Window_Length), RECORD_MEMBER(Output_Window_Entry, Output_Window_Type),
    RECORD_MEMBER(Output_Window_Entry, reserved)};
static_assert(Tiles(Complex_Members, sizeof(Complex)) && AllOfKind(Complex_Members, Member_Kind::Floats));
static_assert(Tiles(Cal_Pair_Members, sizeof(Cal_Pair)) && AllOfKind(Cal_Pair_Members, Member_Kind::Floats));
static_assert(Tiles(Driver_Response_Members, sizeof(Driver_Response)) &&
              AllOfKind(Driver_Response_Members, Member_Kind::Floats));
static_assert(Tiles(Output_Window_Entry_Members, sizeof(Output_Window_Entry)) &&
              AllOfKind(Output_Window_Entry_Members, Member_Kind::No_Floats));
template <> struct Kind_Of<Complex> : Kind_Is<Member_Kind::Floats> {};
template <> struct Kind_Of<Cal_Pair> : Kind_Is<Member_Kind::Floats> {};
template <> struct Kind_Of<Driver_Response> : Kind_Is<Member_Kind::Floats> {};
template <> struct Kind_Of<Output_Window_Entry> : Kind_Is<Member_Kind::No_Floats> {};

// The records; a member structure that mixes floats and other members (`dr`, the spare
// numbers) is listed by its own members.
#define M(member) RECORD_MEMBER(Driver_Record, member)
inline constexpr Member_Span Driver_Record_Members[] = {
    M(Driver_Header), M(reserved_10), M(Param_Texts_1024), M(Efficiency_Text), M(Param_Texts_1112), M(Diameter_Text),
    M(Param_Texts_1145), M(Param_Texts_1222), M(Param_Text_1266), M(Param_Text_1286), M(Pin_Text), M(Param_Text_1308),
    M(Param_Texts_1319), M(Param_Text_1363), M(Param_Text_1383), M(Lp_Slope_Text), M(Lp_Start_Text), M(Hp_Slope_Text),
    M(Hp_Stop_Text), M(Param_Texts_1447), M(Delay_Text), M(Scale_Text), M(reserved_1513), M(Log_Spl), M(Log_Phase),
    M(Log_Hbt_Re), M(Log_Hbt_Im), M(Lin_Spl), M(Lin_Phase), M(Lin_Hbt_Re), M(Lin_Hbt_Im), M(dr.Hbt_Done),
    M(dr.reserved_4), M(dr.Sampling), M(dr.Buffer_Size), M(dr.Hbt_Distance), M(dr.spare_text), M(dr.spare_floats),
    M(dr.spare_ints), M(dr.Curve_Kind), M(dr.Phase_Distance_Flag), M(dr.Amplitude_Distance_Flag),
    M(Enclosure_Width_Text), M(Enclosure_Height_Text), M(Enclosure_Texts_2148410), M(reserved_2148498),
    M(Diffraction_Mic_Distance), M(reserved_2148504), M(enclosure_spare_text), M(enclosure_spare_floats),
    M(enclosure_spare_int), M(Driver_Mode), M(enclosure_spare_ints), M(Snap_Print_Scale_Text),
    M(Snap_Print_Scale_Percent), M(Snap_Print_Landscape), M(Snap_Print_Offset_X), M(Snap_Print_Offset_Y),
    M(Snap_Print_Colour_Count), M(print_spare_text), M(reserved_2148681), M(print_spare.floats), M(print_spare.ints),
    M(Plot_Top_Db_Text), M(Plot_Db_Step_Text), M(Plot_Texts_2148786), M(reserved_2148918), M(Plot_Ints_2148920),
    M(Plot_Texts_2148940), M(reserved_2148962), M(Saved_Plot_Start_Index), M(Saved_Plot_Stop_Index),
    M(plot_spare_text), M(plot_spare.floats), M(plot_spare.ints), M(reserved_2149072), M(Snap_Mls_Texts_0),
    M(reserved_2149325), M(Snap_Mls_Output_Level), M(Baffle_State_Edge_Element_Count), M(Baffle_State_Node_Count),
    M(Baffle_State_Segment_Count), M(Baffle_State_Closed_Flag), M(Snap_Mls_Spare_Texts_1), M(Snap_Add_Db_To_Spl_Text),
    M(Snap_Merge_Frequency_Text), M(Snap_Mls_Spare_Texts_2), M(mls_spare_text_1), M(reserved_2149511),
    M(Baffle_State_Nodes), M(Baffle_State_Positions), M(reserved_2149592), M(Snap_Mls_Length_Index),
    M(Snap_Spl_Smoothing_Index), M(Snap_Mls_Window_Type), M(Snap_Mls_Window_Width_Text), M(Snap_Pulse_Delay_Text),
    M(mls_spare_text_2), M(reserved_2149658), M(mls_spare_floats), M(Snap_Mls_Words), M(reserved_2149740),
    M(Mike_Cal_Copy), M(Preamp_Cal_Copy), M(File_Text_4247052), M(File_Text_4249100), M(file_spare_text),
    M(file_spare.floats), M(file_spare.ints),
};
#undef M

#define M(member) RECORD_MEMBER(Pane_Record, member)
inline constexpr Member_Span Pane_Record_Members[] = {
    M(Node_Count), M(Wire_Count), M(Tool_Mode), M(Element_Count), M(Element_Table), M(Wires), M(Reserved_Grid),
    M(Nodes), M(Element_Layout), M(Correction), M(Driver_Responses), M(Driver_Names), M(Driver_Paths),
};
#undef M

#define M(member) RECORD_MEMBER(Project_Settings_Tail, member)
inline constexpr Member_Span Project_Settings_Tail_Members[] = {
    M(Opened_Project_Path), M(reserved_2048), M(reserved_5228), M(SX_Sampling), M(reserved_5248), M(System_Config),
    M(reserved_5256), M(Volume_Position), M(reserved_5264), M(SPL_Only_EQ), M(Bass_Mode), M(reserved_5276),
    M(Lp_Wide_Window), M(Inputs_Mode), M(Output_Layout), M(Sample_24Bit_Flag), M(reserved_5296),
    M(Preferred_Capture_Device), M(zeroed_5308), M(Preferred_Render_Device), M(Spare_Device_Int), M(zeroed_5344),
    M(Hotkey_Output_Texts), M(SX_Buffer_Size), M(Render_Waits_First_Block), M(Fifo_Preroll_Blocks),
    M(Capture_Waits_Render_Ready), M(reserved_5784), M(KZR_Gain), M(reserved_5812), M(Output_Windows),
};
#undef M

static_assert(Tiles(Driver_Record_Members, sizeof(Driver_Record)), "list every member of Driver_Record, in order");
static_assert(Tiles(Pane_Record_Members, sizeof(Pane_Record)), "list every member of Pane_Record, in order");
static_assert(Tiles(Project_Settings_Tail_Members, sizeof(Project_Settings_Tail)),
              "list every member of Project_Settings_Tail, in order");

#undef RECORD_MEMBER
