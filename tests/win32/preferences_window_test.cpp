// The System-Wide Preferences window opened from the menu and driven by the messages its
// controls send: the settings, the rate and block size and the typed texts read back.
#include "preferences_fixture.h"

namespace {

TEST_F(PreferencesWindowTest, MenuOpensTheWindowWithEveryControl) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(ClassOf(prefs), "Preferences_Child");
    EXPECT_EQ(WindowText(prefs), "System-Wide Preferences");
    for (const Preference_Control& control : Preference_Controls) {
        const HWND child = GetDlgItem(prefs, control.id);
        ASSERT_NE(child, nullptr) << control.id;
        const std::string kind = ClassOf(child);
        switch (control.kind) {
        case Preference_Control_Kind::Scroll_Bar: EXPECT_STRCASEEQ(kind.c_str(), "ScrollBar"); break;
        case Preference_Control_Kind::List_Box: EXPECT_STRCASEEQ(kind.c_str(), "ListBox"); break;
        case Preference_Control_Kind::Check_Box: EXPECT_STRCASEEQ(kind.c_str(), "Button"); break;
        case Preference_Control_Kind::Edit_Box: EXPECT_STRCASEEQ(kind.c_str(), "Edit"); break;
        }
        if (control.text && control.kind == Preference_Control_Kind::Check_Box) {
            EXPECT_EQ(WindowText(child), control.text);
        }
    }
    EXPECT_EQ(SendDlgItemMessageA(prefs, Capture_Device_List_Id, LB_GETCOUNT, 0, 0), Endpoint_List_Rows);
    EXPECT_EQ(ListRow(prefs, Capture_Device_List_Id, 1), "S/PDIF In");
    EXPECT_EQ(ListRow(prefs, Render_Device_List_Id, 0), "Outputs 1-16");
    // The defaults as the window shows them: 16 outputs, 24-bit, the selected Filter SPL pen.
    EXPECT_TRUE(IsChecked(prefs, Outputs_16_Box));
    EXPECT_TRUE(IsChecked(prefs, Mls_24_Bit_Box));
    EXPECT_TRUE(IsChecked(prefs, 10009));
    EXPECT_EQ(BarPosition(prefs, Pen_Red_Bar_Id), 196);
    EXPECT_EQ(SelectedEntry(prefs, Buffer_Size_List), SX_Buffer_Size);
    // The focus walk ends in the last output-number box.
    EXPECT_EQ(GetFocus(), GetDlgItem(prefs, 10043));

    // Asking again keeps the one window.
    Command(IDM_PREFERENCES);
    EXPECT_EQ(Preferences_Window, prefs);
    SaveFrameShot("preferences.bmp");
}

TEST_F(PreferencesWindowTest, AutostartCountsOnlyAStoredOne) {
    Pref_Data->Autostart = 0;
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    ASSERT_TRUE(PressButton(prefs, Autostart_Box));
    EXPECT_EQ(Pref_Data->Autostart, 1);
    EXPECT_TRUE(IsChecked(prefs, Autostart_Box));
    ASSERT_TRUE(PressButton(prefs, Autostart_Box));
    EXPECT_EQ(Pref_Data->Autostart, 0);
    EXPECT_FALSE(IsChecked(prefs, Autostart_Box));

    Pref_Data->Autostart = 2;
    Pref_Data->Player_Mode = 2;
    Repaint(prefs);
    EXPECT_TRUE(IsChecked(prefs, Autostart_Box));
    EXPECT_TRUE(IsChecked(prefs, Player_Mode_Box));
    PressButton(prefs, Autostart_Box);
    PressButton(prefs, Player_Mode_Box);
    EXPECT_EQ(Pref_Data->Autostart, 1);
    EXPECT_TRUE(IsChecked(prefs, Autostart_Box));
    EXPECT_EQ(Pref_Data->Player_Mode, 0);
    EXPECT_FALSE(IsChecked(prefs, Player_Mode_Box));
}

TEST_F(PreferencesWindowTest, TypedTextsAreKeptToTheirFields) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    SetControlText(prefs, 10158, "12345678");   // Tweeter 1
    SetControlText(prefs, Mls_Output_Delay_Edit, "1234567890");
    EXPECT_STREQ(pr_file->tail.Hotkey_Output_Texts[4], "1234567");
    EXPECT_STREQ(Mls_Output_Delay, "123456789");
    // The next repaint's focus walk stores the same texts again.
    Repaint(prefs);
    EXPECT_STREQ(pr_file->tail.Hotkey_Output_Texts[4], "1234567");
    EXPECT_STREQ(Mls_Output_Delay, "123456789");
}

TEST_F(PreferencesWindowTest, RateAndBlockSizeRebuildTheAxisAndClearTheResults) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    Plot_Curves[129][100] = 42.0f;
    Plot_Curves[129][Curve_Visible_Field] = 1.0f;
    Output_Fir_Table[3][0] = 0.5f;
    Output_Fir_Table[3][Fir_Floats_Cleared_By_Block_Size] = 0.25f;
    Output_Transfer_Spectra[0][10] = {1.0f, 2.0f};

    ASSERT_TRUE(SelectEntry(prefs, Sampling_List, 2));   // "96000"
    EXPECT_EQ(pr_file->tail.SX_Sampling, 2);
    EXPECT_EQ(Current_Driver_Data->dr.Sampling, 2);
    EXPECT_EQ(Plot_Curves[129][100], 0.0f);
    EXPECT_EQ(Plot_Curves[129][Curve_Visible_Field], 0.0f);
    EXPECT_EQ(Output_Fir_Table[3][0], 0.5f);   // the rate leaves the filters

    ASSERT_TRUE(SelectEntry(prefs, Buffer_Size_List, 1));   // "1024 samples"
    EXPECT_EQ(SX_Buffer_Size, 1);
    EXPECT_EQ(Current_Driver_Data->dr.Buffer_Size, 1);
    EXPECT_EQ(Block_Frames, 1024);
    EXPECT_EQ(Block_Pad_Start, 2048);
    EXPECT_EQ(Fft_Float_Count, 4096);
    EXPECT_EQ(Bin_Frequency[0], 0.01f);
    EXPECT_EQ(Bin_Frequency[1], 11.71875f);
    EXPECT_EQ(Output_Fir_Table[3][0], 0.0f);
    EXPECT_EQ(Output_Fir_Table[3][Fir_Floats_Cleared_By_Block_Size], 0.25f);
    EXPECT_EQ(Output_Transfer_Spectra[0][10].re, 0.0f);
    EXPECT_EQ(Output_Phase_Reference[0][10].re, 1e-7f);

    // Every notification of the list acts: the focus arriving, and the focus leaving it in
    // the next repaint's walk through the edit boxes, clear the results again.
    Plot_Curves[0][7] = 5.0f;
    SetFocus(GetDlgItem(prefs, Buffer_Size_List));
    EXPECT_EQ(Plot_Curves[0][7], 0.0f);
    Plot_Curves[0][7] = 5.0f;
    Repaint(prefs);
    EXPECT_EQ(Plot_Curves[0][7], 0.0f);
    EXPECT_EQ(Block_Frames, 1024);
}

}  // namespace
