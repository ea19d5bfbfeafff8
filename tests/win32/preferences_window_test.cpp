// The System-Wide Preferences and Pen Colours windows, opened from the menu and driven by the
// messages their controls send; the settings, pens and results are read back from the store
// and the screen.
#include "frame_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "network/axes.h"
#include "network/network.h"
#include "player/player.h"
#include "print_test_support.h"
#include "resources/resource_ids.h"
#include "shell/pen_colour_window.h"
#include "shell/pen_editor.h"
#include "shell/preferences_controls.h"
#include "shell/preferences_window.h"
#include "shell/print.h"
#include "support/dialog_driver.h"
#include "support/virtual_sound_card.h"

namespace {

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string ListRow(HWND window, int id, int row) {
    char text[Endpoint_Name_Chars] = "";
    SendDlgItemMessageA(window, id, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return text;
}

// What the screen shows at a client point of `window`.
COLORREF ScreenPixel(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The bar's own scroll message, as a drag of its thumb sends it.
void DragThumb(HWND window, int barId, int position) {
    const HWND bar = GetDlgItem(window, barId);
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
}

void Scroll(HWND window, int barId, int code) {
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(window, barId)));
}

int BarPosition(HWND window, int barId) { return GetScrollPos(GetDlgItem(window, barId), SB_CTL); }

void Repaint(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
}

// With SORVANTI_SCREENSHOT_DIR set, the frame's client area as it shows now, as a BMP file.
void SaveFrameShot(const char* name) {
    const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR");
    if (!dir) return;
    PumpMessages();   // what was drawn last reaches the screen
    Sleep(200);
    PumpMessages();
    const HGLOBAL dib = CaptureClientToDib(Frame_Window);
    if (!dib) return;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    const DWORD bytes = static_cast<DWORD>(GlobalSize(dib));
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + header->biSize + DibPaletteSize(header);
    file.bfSize = sizeof file + bytes;
    if (FILE* out = std::fopen((std::string(dir) + "\\" + name).c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(header, 1, bytes, out);
        std::fclose(out);
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
}

class PreferencesWindowTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        card.AddEndpoint(eCapture, L"{cap}.line", L"Line In");
        card.AddEndpoint(eCapture, L"{cap}.spdif", L"S/PDIF In");
        card.AddEndpoint(eRender, L"{ren}.outs", L"Outputs 1-16");
        card.Install();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
        // Without a preferences file the working values are what earlier tests left: start
        // each test from the defaults.
        std::memcpy(Curve_Pens, Pref_Data->Curve_Pens, sizeof Curve_Pens);
        for (int k = 0; k < Pen_Count; ++k) Curve_Select_Flags[k] = k == 1 ? 1 : 0;
        Edit_Pen = {0, 0, 0, 1, 1};
        Preferred_Capture_Device = Preferred_Render_Device = 0;
    }
    void TearDown() override {
        FrameTest::TearDown();
        card.Uninstall();
        CoUninitialize();
    }

    static HWND OpenPreferences() {
        Command(IDM_PREFERENCES);
        PumpMessages();
        return Preferences_Window;
    }

    Virtual_Sound_Card card;
};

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
    const Pen_Row row = PenRowOf(Preference_Pen_Rows, 14);
    EXPECT_EQ(ScreenPixel(prefs, 270, row.swatchTop + 5), RGB(200, 0, 0));

    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    Scroll(prefs, Pen_Red_Bar_Id, SB_RIGHT);
    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    EXPECT_EQ(Curve_Pens[14].red, 255);
    ASSERT_TRUE(SelectEntry(prefs, Pen_Thickness_List_Id, 2));
    EXPECT_EQ(Curve_Pens[14].thickness, 3);
}

TEST_F(PreferencesWindowTest, EndpointRowsBeyondTheListingAreEmpty) {
    Capture_Endpoint_Count = 4;   // an earlier listing found four
    std::strcpy(Capture_Device_Names[2], "Gone A");
    std::strcpy(Capture_Device_Names[3], "Gone B");
    std::strcpy(Capture_Device_Names[4], "Never Listed");
    Preferred_Capture_Device = 1;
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

TEST_F(PreferencesWindowTest, PenColoursStaysClosedWhileThePreferencesAreOpen) {
    ASSERT_NE(OpenPreferences(), nullptr);
    Command(IDM_PEN_COLOURS);
    EXPECT_EQ(Pen_Colour_Window, nullptr);
}

TEST_F(PreferencesWindowTest, ARightClickCopiesTheFrame) {
    const HWND prefs = OpenPreferences();
    ASSERT_NE(prefs, nullptr);
    EmptyTheClipboard();
    SendMessageA(prefs, WM_RBUTTONDOWN, 0, MAKELPARAM(500, 100));
    const SIZE copied = ClipboardBitmapSize();
    EXPECT_EQ(copied.cx, Client_Width);
    EXPECT_EQ(copied.cy, Client_Height);
}

TEST_F(PreferencesWindowTest, PenColoursEditsTheCurvePens) {
    Command(IDM_PEN_COLOURS);
    PumpMessages();
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(pens, nullptr);
    EXPECT_EQ(ClassOf(pens), "PenColour_Child");
    EXPECT_EQ(WindowText(pens), "Pen Colours");
    EXPECT_EQ(GetDlgItem(pens, 10008), nullptr);   // the background colour is the preferences' own
    for (int k = 1; k < Pen_Count; ++k) EXPECT_NE(GetDlgItem(pens, Pen_Check_Box_Ids[k]), nullptr) << k;
    EXPECT_TRUE(IsChecked(pens, 10009));

    ASSERT_TRUE(PressButton(pens, 10010));   // "Driver SPL Curve", entry 2: 0, 164, 0
    EXPECT_EQ(Curve_Select_Flags[2], 1);
    EXPECT_EQ(Curve_Select_Flags[1], 0);
    EXPECT_FALSE(IsChecked(pens, 10009));
    EXPECT_EQ(BarPosition(pens, Pen_Green_Bar_Id), 164);
    DragThumb(pens, Pen_Red_Bar_Id, 120);
    EXPECT_EQ(Curve_Pens[2].red, 120);
    const Pen_Row row = PenRowOf({1, 150}, 2);
    EXPECT_EQ(ScreenPixel(pens, 270, row.swatchTop + 5), RGB(120, 164, 0));
    ASSERT_TRUE(SelectEntry(pens, Pen_Type_List_Id, 2));
    EXPECT_EQ(Curve_Pens[2].type, 3);
    SaveFrameShot("pen_colours.bmp");
}

TEST_F(PreferencesWindowTest, EachOfTwoOpenWindowsDrivesItsOwnBars) {
    const HWND prefs = OpenPreferences();
    OpenPenColourWindow();   // as the measurement pages open it, whatever else is open
    PumpMessages();
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(prefs, nullptr);
    ASSERT_NE(pens, nullptr);

    // The window created first still moves its own bar.
    ASSERT_TRUE(PressButton(prefs, 10011));   // "HBT SPL Curve", entry 3: 0, 0, 196
    Scroll(prefs, Pen_Red_Bar_Id, SB_PAGERIGHT);
    EXPECT_EQ(Curve_Pens[3].red, 10);
    EXPECT_EQ(BarPosition(prefs, Pen_Red_Bar_Id), 10);

    SendMessageA(Mdi_Client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(prefs), 0);
    PumpMessages();
    EXPECT_EQ(Preferences_Window, nullptr);
    Scroll(pens, Pen_Red_Bar_Id, SB_PAGERIGHT);
    EXPECT_EQ(Curve_Pens[3].red, 20);
    EXPECT_EQ(BarPosition(pens, Pen_Red_Bar_Id), 20);
    Scroll(pens, Pen_Blue_Bar_Id, SB_LINERIGHT);
    EXPECT_EQ(Curve_Pens[3].blue, 197);
}

TEST_F(PreferencesWindowTest, AMinimisedPenColoursWindowKeepsItsPlacement) {
    Command(IDM_PEN_COLOURS);
    PumpMessages();
    ASSERT_NE(Pen_Colour_Window, nullptr);
    MoveWindow(Pen_Colour_Window, 30, 40, 700, 450, TRUE);
    PumpMessages();
    const Placement before = Window_Placements[Pen_Colour_Slot];
    EXPECT_GT(before.width, 600);
    ShowWindow(Pen_Colour_Window, SW_MINIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsIconic(Pen_Colour_Window));
    const Placement after = Window_Placements[Pen_Colour_Slot];
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
}

}  // namespace
