// The System-Wide Preferences window's pen editor, endpoint lists and right click, driven by
// the messages its controls send.
#include "preferences_fixture.h"

namespace {

// One click on a pen's box has to move the whole editor to that pen: the other boxes clear, and
// the bars and lists show its values. The bar messages that follow then write into Curve_Pens[14]
// alone.
TEST_F(PreferencesWindowTest, APenBoxThenAThumbDragColoursThePenAndItsSwatch) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(PressButton(prefs, 10022));   // "Room EQ Phase", entry 14
    for (int k = 0; k < Pen_Count; ++k) EXPECT_EQ(IsChecked(prefs, Pen_Check_Box_Ids[k]), k == 14) << k;
    EXPECT_EQ(BarPosition(prefs, Pen_Red_Bar_Id), 0);
    EXPECT_EQ(SelectedEntry(prefs, Pen_Thickness_List_Id), 0);
    EXPECT_EQ(SelectedEntry(prefs, Pen_Type_List_Id), 0);

    DragThumb(prefs, Pen_Red_Bar_Id, 200);
    EXPECT_EQ(Curve_Pens[14].red, 200);
    EXPECT_EQ(BarPosition(prefs, Pen_Red_Bar_Id), 200);
    // The sample is taken five pixels below the top of entry 14's row. Green and blue are still 0,
    // so the swatch must read exactly (200, 0, 0).
    const Pen_Row row = PenRowOf(Preference_Pen_Rows, 14);
    EXPECT_EQ(ScreenPixel(prefs, 270, row.swatchTop + 5), RGB(200, 0, 0));

    // SB_RIGHT sends the bar to its end, so the second page step starts there and must not carry
    // red beyond 255.
    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    Scroll(prefs, Pen_Red_Bar_Id, SB_RIGHT);
    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    EXPECT_EQ(Curve_Pens[14].red, 255);
    ASSERT_TRUE(SelectEntry(prefs, Pen_Thickness_List_Id, 2));
    // Thickness is the zero-based list entry plus one: entry 2 stores 3.
    EXPECT_EQ(Curve_Pens[14].thickness, 3);
}

TEST_F(PreferencesWindowTest, EndpointRowsBeyondTheListingAreEmpty) {
    Capture_Endpoint_Count = 4;   // an earlier listing found four
    std::strcpy(Capture_Device_Names[2], "Gone A");
    std::strcpy(Capture_Device_Names[3], "Gone B");
    std::strcpy(Capture_Device_Names[4], "Never Listed");
    Preferred_Capture_Device = 1;
    // No row matches 150, so the list opens without a selection, reported as -1.
    Preferred_Render_Device = 150;
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(Capture_Endpoint_Count, 2);
    EXPECT_EQ(ListRow(prefs, Capture_Device_List_Id, 1), "S/PDIF In");
    EXPECT_EQ(ListRow(prefs, Capture_Device_List_Id, 2), "");
    EXPECT_EQ(ListRow(prefs, Capture_Device_List_Id, 3), "");
    EXPECT_EQ(ListRow(prefs, Capture_Device_List_Id, 4), "");
    EXPECT_EQ(SendDlgItemMessageA(prefs, Capture_Device_List_Id, LB_GETCOUNT, 0, 0), Endpoint_List_Rows);
    EXPECT_EQ(SelectedEntry(prefs, Capture_Device_List_Id), 1);
    EXPECT_EQ(SelectedEntry(prefs, Render_Device_List_Id), -1);

    ASSERT_TRUE(SelectEntry(prefs, Render_Device_List_Id, 0));
    EXPECT_EQ(Preferred_Render_Device, 0);
}

TEST_F(PreferencesWindowTest, ARightClickCopiesTheFrame) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    // Emptied first, so that the size read below can only come from this click.
    EmptyTheClipboard();
    SendMessageA(prefs, WM_RBUTTONDOWN, 0, MAKELPARAM(500, 100));
    const SIZE copied = ClipboardBitmapSize();
    EXPECT_EQ(copied.cx, Client_Width);
    EXPECT_EQ(copied.cy, Client_Height);
}

}  // namespace
