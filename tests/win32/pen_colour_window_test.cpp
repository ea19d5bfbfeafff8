// The Pen Colours window from the menu, beside the System-Wide Preferences window, and
// minimised: the pens and swatches it edits read back.
#include "preferences_fixture.h"

namespace {

// The menu command does nothing while the preferences are open, so the window handle stays null.
TEST_F(PreferencesWindowTest, PenColoursStaysClosedWhileThePreferencesAreOpen) {
    ASSERT_NE(OpenPreferences(), nullptr);
    Command(IDM_PEN_COLOURS);
    EXPECT_EQ(Pen_Colour_Window, nullptr);
}

TEST_F(PreferencesWindowTest, PenColoursEditsTheCurvePens) {
    Command(IDM_PEN_COLOURS);
    PumpMessages();
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(pens, nullptr);
    EXPECT_EQ(ClassOf(pens), "PenColour_Child");
    EXPECT_EQ(WindowText(pens), "Pen Colours");
    EXPECT_EQ(GetDlgItem(pens, 10008), nullptr);   // the background colour is the preferences' own
    // Starts at 1 because entry 0 has no check box to look for in this window.
    for (int k = 1; k < Pen_Count; ++k) EXPECT_NE(GetDlgItem(pens, Pen_Check_Box_Ids[k]), nullptr) << k;
    // Entry 1 is the one selected when the window opens.
    EXPECT_TRUE(IsChecked(pens, 10009));

    ASSERT_TRUE(PressButton(pens, 10010));   // "Driver SPL Curve", entry 2: 0, 164, 0
    // Selecting an entry deselects the one before, in the flags as well as in the check boxes.
    EXPECT_EQ(Curve_Select_Flags[2], 1);
    EXPECT_EQ(Curve_Select_Flags[1], 0);
    EXPECT_FALSE(IsChecked(pens, 10009));
    EXPECT_EQ(BarPosition(pens, Pen_Green_Bar_Id), 164);
    // One colour bar is moved; the swatch below must then show the new red with the green 164 and
    // blue 0 it had.
    DragThumb(pens, Pen_Red_Bar_Id, 120);
    EXPECT_EQ(Curve_Pens[2].red, 120);
    const Pen_Row row = PenRowOf({1, 150}, 2);
    EXPECT_EQ(ScreenPixel(pens, 270, row.swatchTop + 5), RGB(120, 164, 0));
    ASSERT_TRUE(SelectEntry(pens, Pen_Type_List_Id, 2));
    // The stored type is one more than the index picked in the list: 2 gives 3.
    EXPECT_EQ(Curve_Pens[2].type, 3);
    SaveFrameShot("pen_colours.bmp");
}

TEST_F(PreferencesWindowTest, EveryPenRowLiesInsideTheDefaultWindow) {
    Command(IDM_PEN_COLOURS);
    PumpMessages();
    ASSERT_NE(Pen_Colour_Window, nullptr);
    RECT client;
    GetClientRect(Pen_Colour_Window, &client);
    for (int k = 1; k < Pen_Count; ++k) {
        RECT box;
        GetWindowRect(GetDlgItem(Pen_Colour_Window, Pen_Check_Box_Ids[k]), &box);
        // A RECT is passed as its two corner points, turned from screen into client coordinates so
        // that its bottom can be compared with the client area's.
        MapWindowPoints(nullptr, Pen_Colour_Window, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_LE(box.bottom, client.bottom) << k;
        // the row's swatch, thickness and type are painted beside it
        EXPECT_LE(PenRowOf({1, 150}, k).swatchBottom, client.bottom) << k;
    }
    SaveFrameShot("pen_colours_default.bmp");
}

// Both windows edit the same Curve_Pens and share the selected entry, but each must move the bars
// of its own window, also after the other is gone.
TEST_F(PreferencesWindowTest, EachOfTwoOpenWindowsDrivesItsOwnBars) {
    const HWND prefs = OpenPreferences();
    // Called directly, since the menu command would open nothing beside the preferences.
    OpenPenColourWindow();   // as the measurement pages open it, whatever else is open
    PumpMessages();
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(prefs, nullptr);
    ASSERT_NE(pens, nullptr);

    // The window created first still moves its own bar.
    ASSERT_TRUE(PressButton(prefs, 10011));   // "HBT SPL Curve", entry 3: 0, 0, 196
    // A page step is 10, so red goes from 0 to 10.
    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    EXPECT_EQ(Curve_Pens[3].red, 10);
    EXPECT_EQ(BarPosition(prefs, Pen_Red_Bar_Id), 10);

    // An MDI child is closed by a message to its MDI client, which also keeps the client's own
    // list of children in order.
    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(prefs), 0);
    PumpMessages();
    EXPECT_EQ(Preferences_Window, nullptr);
    Scroll(pens, Pen_Red_Bar_Id, SB_PAGERIGHT);
    // The step starts from the shared pen's 10, set through the other window, and not from 0.
    EXPECT_EQ(Curve_Pens[3].red, 20);
    EXPECT_EQ(BarPosition(pens, Pen_Red_Bar_Id), 20);
    Scroll(pens, Pen_Blue_Bar_Id, SB_LINERIGHT);
    // A line step is 1: blue goes from 196 to 197.
    EXPECT_EQ(Curve_Pens[3].blue, 197);
}

TEST_F(PreferencesWindowTest, AMinimisedPenColoursWindowKeepsItsPlacement) {
    Command(IDM_PEN_COLOURS);
    PumpMessages();
    ASSERT_NE(Pen_Colour_Window, nullptr);
    MoveWindow(Pen_Colour_Window, 30, 40, 700, 450, TRUE);
    PumpMessages();
    const Placement before = Window_Placements[Pen_Colour_Slot];
    // Shows that the move was recorded, so the comparison below is not between two untouched
    // default placements.
    EXPECT_GT(before.width, 600);
    ShowWindow(Pen_Colour_Window, SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(Pen_Colour_Window));
    // A minimised window has the small rectangle of its icon; were that recorded, the size and
    // place to reopen at would be lost.
    const Placement after = Window_Placements[Pen_Colour_Slot];
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
}

}  // namespace
