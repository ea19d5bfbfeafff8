// The pane record is a project file's channel slot: its field types and sizes must match the
// working copies, or a save and a load would not be exact images of each other.
#include <gtest/gtest.h>

#include <type_traits>

#include "network/network.h"

namespace {

template <typename Field, typename Work>
constexpr bool SameShape() {
    return std::is_same_v<std::remove_cv_t<Field>, std::remove_cv_t<Work>>;
}

TEST(PaneRecord, WorkingCopiesHaveTheRecordFieldsShapes) {
    Pane_Record* r = nullptr;
    EXPECT_TRUE((SameShape<decltype(r->Element_Table), decltype(Work_Element_Table)>()));
    EXPECT_TRUE((SameShape<decltype(r->Wires), decltype(Work_Wires)>()));
    EXPECT_TRUE((SameShape<decltype(r->Reserved_Grid), decltype(Work_Reserved_Grid)>()));
    EXPECT_TRUE((SameShape<decltype(r->Nodes), decltype(Work_Nodes)>()));
    EXPECT_TRUE((SameShape<decltype(r->Element_Layout), decltype(Work_Element_Layout)>()));
    EXPECT_TRUE((SameShape<decltype(r->Correction), decltype(Element_Correction)>()));
    EXPECT_TRUE((SameShape<decltype(r->Driver_Responses), decltype(Element_Driver_Response)>()));
    EXPECT_TRUE((SameShape<decltype(r->Driver_Names), decltype(Element_Driver_Names)>()));
    EXPECT_TRUE((SameShape<decltype(r->Driver_Paths), decltype(Element_Driver_Paths)>()));
}

TEST(PaneRecord, NameTablesAndEditorStartState) {
    EXPECT_STREQ(Filter_Family_Names[3], "Q-Parametric");
    EXPECT_STREQ(Filter_Family_Names[11], "Keele TWE");
    EXPECT_STREQ(Filter_Slope_Names[0], "LP -6dB/oct");
    EXPECT_STREQ(Filter_Slope_Names[9], "HP +48dB/oct");
    EXPECT_EQ(Show_Nodes, 1);
    EXPECT_EQ(Show_Raster, 1);
    EXPECT_EQ(Current_Pane, 0);
}

}  // namespace
