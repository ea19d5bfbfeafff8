// The enclosure diffraction calculator on the real start-up: menu command 306 opens the dialog
// and its plot window, mouse messages on the canvas's grid dots edit the baffle in every mode,
// Plot fills the curve rings that the plot window draws, and Done closes the dialog.
#include "frame_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/baffle_editing.h"
#include "driverdata/diffraction.h"
#include "driverdata/win32/diffraction_calculator.h"
#include "driverdata/diffraction_curves.h"
#include "driverdata/driverdata.h"
#include "network/axes.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"

namespace {

class DiffractionCalculatorTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ResetCalculatorSettings();
        ASSERT_TRUE(Start());
        OpenCalculator();
        ClearRecordedMessageBoxes();
    }

    // The settings last as long as the process; each test starts from their start values.
    static void ResetCalculatorSettings() {
        Edge_Type = 0;
        Edge_Bevel_A = Edge_Bevel_B = Edge_Round_R = 10.0f;
        Directivity_Flag = Dipole_Flag = Show_Phase_Flag = Piston_Model = 0;
        Picked_Node = Picked_Driver = Picked_Mic = -1;
        Spl_Curve_Slot = Phase_Curve_Slot = Coupling_Curve_Slot = 0;
    }

    static void OpenCalculator() {
        Command(IDM_DIFFRACTION_MODEL);
        ASSERT_NE(Diffraction_Dialog, nullptr);
        ASSERT_NE(Diffraction_Window, nullptr);
    }

    // A mouse message at the dialog pixel of grid point (x, y).
    static void Mouse(UINT message, int x, int y) {
        SendMessageA(Diffraction_Dialog, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON,
                     MAKELPARAM(4 * x + 6, 470 - 4 * y));
    }
    static void Click(int x, int y) {
        Mouse(WM_LBUTTONDOWN, x, y);
        Mouse(WM_LBUTTONUP, x, y);
    }
    static void Press(int id) { ASSERT_TRUE(PressButton(Diffraction_Dialog, id)) << id; }
    static std::string Text(int id) { return ControlText(Diffraction_Dialog, id); }
    static std::string Title() { return WindowText(Diffraction_Dialog); }
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const Recorded_Message_Box& box : RecordedMessageBoxes()) {
            EXPECT_EQ(box.caption, "SX Message");
            texts.push_back(box.text);
        }
        return texts;
    }
    static bool Node(int i, int x, int y) {
        return Baffle_Data->Baffle_Nodes[i].x == x && Baffle_Data->Baffle_Nodes[i].y == y;
    }
    static bool Visible(int buffer) { return Diffraction_Plot_Buffers[buffer][Curve_Visible_Field] == 1.0f; }
    static void ExpectPen(int buffer, const Pen_Entry& pen) {
        const float* b = Diffraction_Plot_Buffers[buffer];
        EXPECT_EQ(b[Curve_Red_Field], pen.red) << buffer;
        EXPECT_EQ(b[Curve_Red_Field + 1], pen.green) << buffer;
        EXPECT_EQ(b[Curve_Red_Field + 2], pen.blue) << buffer;
        EXPECT_EQ(b[Curve_Width_Field], pen.thickness) << buffer;
        EXPECT_EQ(b[Curve_Style_Field], pen.type) << buffer;
    }
    static COLORREF ColourOf(const Pen_Entry& pen) { return RGB(pen.red, pen.green, pen.blue); }

    // The level and phase that the Plot put in ring slot `slot`, at `bins`, against the
    // engine's bin-by-bin sum on the current settings.
    static void ExpectCurvesOfThePerBinSum(int slot, const std::vector<int>& bins) {
        const Diffraction_Model model =
            DiffractionModelOf(*Baffle_Data, *Current_Driver_Data, Edge_Elements, Edge_Element_Count);
        const Diffraction_Settings settings{Edge_Type, Edge_Bevel_A, Edge_Bevel_B, Edge_Round_R,
                                            Directivity_Flag, Dipole_Flag, Piston_Model};
        std::vector<Complex> byBin(bins.size());
        SweepBaffleDiffractionPerBin(model, settings, Bin_Frequency, 0, byBin.data(), bins);
        const float* level = Diffraction_Plot_Buffers[Diffraction_Level_First + slot];
        const float* phase = Diffraction_Plot_Buffers[Diffraction_Phase_First + slot];
        for (size_t i = 0; i < bins.size(); ++i) {
            const Complex p = byBin[i];
            EXPECT_NEAR(level[bins[i]], 10.0 * std::log10(p.re * p.re + p.im * p.im + 1e-7), 0.01) << bins[i];
            EXPECT_NEAR(phase[bins[i]], std::atan2(p.im, p.re) * 57.288, 0.05) << bins[i];
        }
    }

    static void Shot(HWND window, const char* name) {
        const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR");
        if (!dir) return;
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpMessages();
        GdiFlush();
        Sleep(500);
        WriteScreenshot(window, (std::string(dir) + "/" + name).c_str());
    }
};

RECT RectInParent(HWND window, HWND parent) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(DiffractionCalculatorTest, OpensAtItsSlotsInMoveModeAndDoneClosesIt) {
    EXPECT_EQ(Title(), "Enclosure Diffraction Calculator");
    const RECT dialog = WindowRect(Diffraction_Dialog);
    EXPECT_EQ(dialog.left, Window_Placements[Diffraction_Dialog_Slot].x);
    EXPECT_EQ(dialog.top, Window_Placements[Diffraction_Dialog_Slot].y);
    EXPECT_EQ(dialog.right - dialog.left, 615);
    EXPECT_EQ(dialog.bottom - dialog.top, 510);
    const RECT window = RectInParent(Diffraction_Window, Mdi_Client);
    const Placement& slot4 = Window_Placements[Diffraction_Window_Slot];
    EXPECT_EQ(window.left, slot4.x);
    EXPECT_EQ(window.top, slot4.y);
    EXPECT_EQ(window.right - window.left, slot4.width);
    EXPECT_EQ(WindowText(Diffraction_Window), "Enclosure Diffraction Modeling");

    // The canvas where the mouse mapping expects it, whatever the dialog units came to.
    const RECT canvas = RectInParent(GetDlgItem(Diffraction_Dialog, IDC_DIFF_CANVAS), Diffraction_Dialog);
    EXPECT_EQ(canvas.left, 2);
    EXPECT_EQ(canvas.top, 2);
    EXPECT_GE(canvas.right - canvas.left, 412);
    EXPECT_GE(canvas.bottom - canvas.top, 472);
    // Every other control beside it and inside the 615 x 510 window.
    RECT client;
    GetClientRect(Diffraction_Dialog, &client);
    for (HWND child = GetWindow(Diffraction_Dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == IDC_DIFF_CANVAS) continue;
        const RECT r = RectInParent(child, Diffraction_Dialog);
        EXPECT_GE(r.left, canvas.right) << GetDlgCtrlID(child);
        EXPECT_LE(r.right, client.right) << GetDlgCtrlID(child);
        EXPECT_LE(r.bottom, client.bottom) << GetDlgCtrlID(child);
    }

    EXPECT_EQ(FocusedControl(Diffraction_Dialog), IDC_DIFF_RASTER);
    EXPECT_EQ(Baffle_Data->Baffle_Edit_Mode, Baffle_Mode_Move);
    EXPECT_TRUE(IsChecked(Diffraction_Dialog, IDC_DIFF_MOVE));
    EXPECT_FALSE(IsChecked(Diffraction_Dialog, IDC_DIFF_ADD));
    EXPECT_TRUE(IsChecked(Diffraction_Dialog, IDC_DIFF_SQUARE));
    EXPECT_EQ(Text(IDC_DIFF_RASTER), "1.0");
    EXPECT_EQ(Text(IDC_DIFF_DIAMETER), "25.0");
    EXPECT_EQ(Text(IDC_DIFF_BEVEL_A), "10.00");
    EXPECT_EQ(Text(IDC_DIFF_ROUND_R), "10.00");
    EXPECT_EQ(Text(IDC_DIFF_DISTANCE_LABEL), "1.00m");
    EXPECT_EQ(GetScrollPos(GetDlgItem(Diffraction_Dialog, IDC_DIFF_DISTANCE), SB_CTL), 100);
    EXPECT_EQ(Text(IDC_DIFF_MIC_LABEL), "MK X=40.0,  Y=40.0 [cm]");
    EXPECT_EQ(Text(IDC_DIFF_DRIVER1_LABEL), "Driver 1 X=40.0, Y=40.0 [cm]");
    EXPECT_EQ(Text(IDC_DIFF_INSERT_INDEX), "1");
    EXPECT_EQ(EntryTexts(Diffraction_Dialog, IDC_DIFF_PISTON_LIST).size(), 13u);
    EXPECT_EQ(SelectedEntry(Diffraction_Dialog, IDC_DIFF_PISTON_LIST), 0);

    const HWND first = Diffraction_Dialog;
    Press(IDCANCEL);
    EXPECT_EQ(Diffraction_Dialog, nullptr);
    EXPECT_FALSE(IsWindow(first));
    OpenCalculator();
    PressCloseBox(Diffraction_Dialog);
    PumpMessages();
    EXPECT_EQ(Diffraction_Dialog, nullptr);
}

TEST_F(DiffractionCalculatorTest, ALeftClickOnThePlotOpensPenColoursOnce) {
    ASSERT_EQ(Pen_Colour_Window, nullptr);
    SendMessageA(Diffraction_Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    const HWND pens = Pen_Colour_Window;
    ASSERT_NE(pens, nullptr);
    SendMessageA(Diffraction_Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(Pen_Colour_Window, pens);
}

TEST_F(DiffractionCalculatorTest, ClicksOnGridDotsEditThoseGridPointsInEveryMode) {
    Press(IDC_DIFF_EXAMPLE_2);   // an empty outline, in Add mode
    ASSERT_EQ(Baffle_Data->Baffle_Edit_Mode, Baffle_Mode_Add);
    // The dot that the click aims at is drawn where the click lands.
    const HWND canvas = GetDlgItem(Diffraction_Dialog, IDC_DIFF_CANVAS);
    UpdateWindow(Diffraction_Dialog);
    HDC dc = GetDC(canvas);
    EXPECT_EQ(GetPixel(dc, 4 * 10 + 4, 468 - 4 * 70), RGB(0, 0, 0));
    ReleaseDC(canvas, dc);

    Click(10, 10);
    Click(60, 10);
    Click(60, 70);
    Click(10, 70);
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 4);
    EXPECT_TRUE(Node(3, 10, 70));
    Click(60, 10);
    Click(10, 10);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"SLPG Closed Incorrectly", "SLPG Closed"}));
    EXPECT_EQ(Baffle_Data->Baffle_Closed_Flag, Baffle_Outline_Closed);
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 4);
    EXPECT_TRUE(Node(4, 10, 10));
    EXPECT_EQ(Title(), "PLACING NODE AT X=10.00, Y=10.00");

    Press(IDC_DIFF_INSERT);
    EXPECT_EQ(Title(), "INSERTING NODE");
    EXPECT_TRUE(IsChecked(Diffraction_Dialog, IDC_DIFF_INSERT));
    EXPECT_FALSE(IsChecked(Diffraction_Dialog, IDC_DIFF_ADD));
    SetControlText(Diffraction_Dialog, IDC_DIFF_INSERT_INDEX, "0");
    Click(35, 5);
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 5);
    EXPECT_TRUE(Node(1, 35, 5));
    EXPECT_TRUE(Node(2, 60, 10));
    EXPECT_TRUE(Node(5, 10, 10));   // the closing copy moved up with the nodes

    Press(IDC_DIFF_DELETE);
    Click(35, 5);
    EXPECT_EQ(Baffle_Data->Baffle_Node_Count, 4);
    EXPECT_TRUE(Node(1, 60, 10));
    EXPECT_EQ(Title(), "DELETING ENCLOSURE NODE AT X=35.00, Y=5.00");

    Press(IDC_DIFF_MOVE);
    Mouse(WM_LBUTTONDOWN, 61, 11);   // nearest: node 1
    EXPECT_EQ(Picked_Node, 1);
    EXPECT_EQ(Title(), "ClOSEST DISTANCE IS N 1  X=60.00, Y=10.00");
    Mouse(WM_MOUSEMOVE, 62, 12);
    EXPECT_TRUE(Node(1, 62, 12));
    EXPECT_EQ(Title(), "MOVING ENCLOSURE NODE AT X=62.00, Y=12.00");
    Mouse(WM_LBUTTONUP, 63, 13);
    EXPECT_TRUE(Node(1, 63, 13));
    EXPECT_EQ(Picked_Node, -1);

    Mouse(WM_LBUTTONDOWN, 40, 40);   // driver 1 and the microphone: the driver
    EXPECT_EQ(Picked_Driver, 0);
    Mouse(WM_MOUSEMOVE, 45, 44);
    Mouse(WM_LBUTTONUP, 45, 44);
    EXPECT_EQ(Baffle_Data->Baffle_Driver_Slots[0].x, 45.0f);
    EXPECT_EQ(Baffle_Data->Baffle_Driver_Slots[0].y, 44.0f);
    EXPECT_EQ(Text(IDC_DIFF_DRIVER1_LABEL), "Driver 1 X=45.0, Y=44.0 [cm]");

    Mouse(WM_LBUTTONDOWN, 40, 40);   // now the microphone
    EXPECT_EQ(Picked_Mic, 1);
    Mouse(WM_MOUSEMOVE, 30, 30);
    EXPECT_EQ(Text(IDC_DIFF_MIC_LABEL), "MK X=30.0,  Y=30.0 [cm]");
    Mouse(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(Baffle_Data->Baffle_Mic_Position.x, 30.0f);
    EXPECT_EQ(Picked_Mic, -1);
    Mouse(WM_MOUSEMOVE, 20, 21);
    EXPECT_EQ(Title(), "JUST MOVING AROUND AT X=20.00, Y=21.00");
    EXPECT_EQ(Messages().size(), 2u);
}

// The sweep's level and phase, and where the plot window puts them, against the engine's
// bin-by-bin sum and the window's mapping worked out here.
TEST_F(DiffractionCalculatorTest, PlotWithTheDefaultsShowsLevelAndPhaseWithTheirPens) {
    Press(IDC_DIFF_PLOT);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Visible(0));
    EXPECT_TRUE(Visible(5));
    EXPECT_FALSE(Visible(10));   // one driver: no coupling
    ExpectPen(0, Curve_Pens[1]);
    ExpectPen(5, Curve_Pens[2]);
    EXPECT_EQ(Spl_Curve_Slot, 1);
    EXPECT_EQ(Phase_Curve_Slot, 1);
    EXPECT_EQ(Coupling_Curve_Slot, 0);
    EXPECT_EQ(WindowText(Diffraction_Window).rfind("Enclosure Diffraction Modeling  Frequency = ", 0), 0u);

    ExpectCurvesOfThePerBinSum(0, {1, 100, 1000, 4000});

    // Painted as the window paints: bin 1000's level and, with Show Phase, its phase.
    const int w = Diffraction_Plot_Width, h = Diffraction_Plot_Height;
    ASSERT_GT(w, 200);
    ASSERT_GT(h, 200);
    const int bin = 1000;
    ASSERT_LE(bin, 8 * Block_Frames);
    int g = 0;
    while (g < Log_Grid_Points && !(Plot_Frequency_Grid[g] > Bin_Frequency[bin])) ++g;
    ASSERT_LT(g, Log_Grid_Points);
    const double dy = (h - 40) / 18.0;
    const int x = static_cast<int>(g * (w - 80) / 3100.0 + 60);
    const int levelY = static_cast<int>(20 + 7 * dy - dy / 5.0 * Diffraction_Plot_Buffers[0][bin]);
    const int phaseY = static_cast<int>(20 + 9 * dy - 0.05 * dy * Diffraction_Plot_Buffers[5][bin]);
    const COLORREF levelColour = ColourOf(Curve_Pens[1]), phaseColour = ColourOf(Curve_Pens[2]);
    ASSERT_NE(levelColour, phaseColour);
    {
        Canvas canvas(w, h);
        PaintDiffractionPlot(canvas.Dc());
        EXPECT_TRUE(canvas.Near(x, levelY, levelColour, 2)) << x << ", " << levelY;
        EXPECT_EQ(canvas.Count(60, 19, w - 80, h - 21, phaseColour), 0);
    }
    Press(IDC_DIFF_SHOW_PHASE);
    EXPECT_EQ(Show_Phase_Flag, 1);
    {
        Canvas canvas(w, h);
        PaintDiffractionPlot(canvas.Dc());
        EXPECT_TRUE(canvas.Near(x, phaseY, phaseColour, 2)) << x << ", " << phaseY;
    }
    Press(IDC_DIFF_SHOW_PHASE);
    EXPECT_EQ(Show_Phase_Flag, 0);

    Press(IDC_DIFF_CLEAR);
    for (int buffer = 0; buffer < Diffraction_Curve_Count; ++buffer) EXPECT_FALSE(Visible(buffer)) << buffer;
    EXPECT_EQ(Spl_Curve_Slot, 0);
    EXPECT_EQ(Phase_Curve_Slot, 0);
}

// Sizes far beyond any enclosure, typed as a user may type them: each Plot draws a level and a
// phase that are finite at every bin and agree with the bin-by-bin sum.
TEST_F(DiffractionCalculatorTest, PlotWithSizesFarBeyondAnyEnclosureDrawsFiniteCurves) {
    struct Typed_Size {
        int edge, field;
        const char* text;
    };
    const Typed_Size sizes[] = {
        {IDC_DIFF_ROUND, IDC_DIFF_ROUND_R, "9e99"},   // read as 3.4e38 cm
        {IDC_DIFF_BEVEL, IDC_DIFF_BEVEL_A, "2e19"},
        {IDC_DIFF_SQUARE, IDC_DIFF_RASTER, "1e20"},
    };
    for (const Typed_Size& size : sizes) {
        SCOPED_TRACE(size.text);
        Press(size.edge);
        SetControlText(Diffraction_Dialog, size.field, size.text);
        const int slot = Spl_Curve_Slot;
        Press(IDC_DIFF_PLOT);
        EXPECT_TRUE(Messages().empty());
        const float* level = Diffraction_Plot_Buffers[Diffraction_Level_First + slot];
        const float* phase = Diffraction_Plot_Buffers[Diffraction_Phase_First + slot];
        int nonFinite = 0;
        for (int k = 0; k < Bin_Axis_Size; ++k) nonFinite += !(std::isfinite(level[k]) && std::isfinite(phase[k]));
        EXPECT_EQ(nonFinite, 0);
        ExpectCurvesOfThePerBinSum(slot, {1, 100, 1000, 4000, Bin_Axis_Size - 1});
        if (size.field != IDC_DIFF_ROUND_R) continue;
        Press(IDC_DIFF_SHOW_PHASE);
        Shot(GetDesktopWindow(), "diffraction_round_9e99.bmp");
        Press(IDC_DIFF_SHOW_PHASE);
    }
}

TEST_F(DiffractionCalculatorTest, TwoDriversAddTheCouplingCurve) {
    Press(IDC_DIFF_TWO_DRIVERS);
    EXPECT_EQ(Current_Driver_Data->Driver_Mode, 1);
    EXPECT_TRUE(IsChecked(Diffraction_Dialog, IDC_DIFF_TWO_DRIVERS));
    EXPECT_EQ(Title(), "PLACING DRIVER 1 and 2");
    EXPECT_EQ(Text(IDC_DIFF_DRIVER1_LABEL), "Driver 1 X=50.0, Y=55.0 [cm]");
    EXPECT_EQ(Text(IDC_DIFF_DRIVER2_LABEL), "Driver 2 X=45.0, Y=50.0 [cm]");
    EXPECT_EQ(Baffle_Data->Baffle_Driver_Slots[1].placed, 1);

    Press(IDC_DIFF_PLOT);
    EXPECT_TRUE(Messages().empty());
    for (int buffer : {0, 5, 10}) EXPECT_TRUE(Visible(buffer)) << buffer;
    ExpectPen(10, Curve_Pens[3]);
    EXPECT_EQ(Coupling_Curve_Slot, 1);
    // Spacing √(5² + 5²) cm: the coupling at bin 1000 as worked out here.
    const double x = 6.284 * Bin_Frequency[1000] * std::sqrt(50.0 * 0.0001) / 344.0;
    EXPECT_NEAR(Diffraction_Plot_Buffers[10][1000], 10.0 * std::log10(std::sin(x) / x + 1.0), 1e-3);
    Shot(GetDesktopWindow(), "diffraction_dialog.bmp");

    Press(IDC_DIFF_PLOT);
    Press(IDC_DIFF_SHOW_PHASE);
    EXPECT_EQ(Spl_Curve_Slot, 2);
    ShowWindow(Diffraction_Dialog, SW_HIDE);
    Shot(Frame_Window, "diffraction_plot.bmp");
    ShowWindow(Diffraction_Dialog, SW_SHOW);

    Press(IDC_DIFF_TWO_DRIVERS);   // back to one: the current coupling slot is hidden by the next Plot
    EXPECT_EQ(Text(IDC_DIFF_DRIVER2_LABEL), "   ");
    Diffraction_Plot_Buffers[12][Curve_Visible_Field] = 1.0f;
    Coupling_Curve_Slot = 2;
    Press(IDC_DIFF_PLOT);
    EXPECT_FALSE(Visible(12));
    EXPECT_EQ(Coupling_Curve_Slot, 2);
}

TEST_F(DiffractionCalculatorTest, RefusedPlotsAndTheFieldsOwnLimits) {
    std::strcpy(Current_Driver_Data->Enclosure_Width_Text, "4.9");
    Press(IDC_DIFF_PLOT);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Enclosure Geometry Data Error"});
    EXPECT_FALSE(Visible(0));
    EXPECT_EQ(Spl_Curve_Slot, 0);
    std::strcpy(Current_Driver_Data->Enclosure_Width_Text, "80.0");
    ClearRecordedMessageBoxes();
    SetControlText(Diffraction_Dialog, IDC_DIFF_DIAMETER, "nan");
    EXPECT_STREQ(Current_Driver_Data->Diameter_Text, "nan");
    Press(IDC_DIFF_PLOT);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Driver's Dia Data Error"});

    SetControlText(Diffraction_Dialog, IDC_DIFF_RASTER, "0");
    EXPECT_STREQ(Baffle_Data->Baffle_Raster_Text, "0.01");
    EXPECT_EQ(Text(IDC_DIFF_RASTER), "0");
    SetControlText(Diffraction_Dialog, IDC_DIFF_RASTER, "2");
    EXPECT_EQ(Text(IDC_DIFF_MIC_LABEL), "MK X=80.0,  Y=80.0 [cm]");

    SetControlText(Diffraction_Dialog, IDC_DIFF_BEVEL_A, "12.345");
    EXPECT_FLOAT_EQ(Edge_Bevel_A, 12.34f);   // five characters
    Press(IDC_DIFF_ROUND);
    EXPECT_EQ(Edge_Type, 2);
    EXPECT_FALSE(IsChecked(Diffraction_Dialog, IDC_DIFF_SQUARE));
    EXPECT_TRUE(SelectEntry(Diffraction_Dialog, IDC_DIFF_PISTON_LIST, 4));
    EXPECT_EQ(Piston_Model, 4);

    const HWND bar = GetDlgItem(Diffraction_Dialog, IDC_DIFF_DISTANCE);
    struct Scroll {
        int code, thumb, position;
        const char* label;
    } scrolls[] = {
        {SB_LEFT, 0, 1, "0.01m"},        {SB_LINELEFT, 0, 1, "0.01m"},      {SB_PAGERIGHT, 0, 11, "0.11m"},
        {SB_THUMBTRACK, 1995, 1995, "19.95m"}, {SB_PAGERIGHT, 0, 2000, "20.00m"}, {SB_RIGHT, 0, 2000, "20.00m"},
    };
    for (const Scroll& s : scrolls) {
        SendMessageA(Diffraction_Dialog, WM_HSCROLL, MAKEWPARAM(s.code, s.thumb), reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), s.position) << s.code;
        EXPECT_EQ(Current_Driver_Data->Diffraction_Mic_Distance, static_cast<float>(s.position)) << s.code;
        EXPECT_EQ(Text(IDC_DIFF_DISTANCE_LABEL), s.label) << s.code;
    }

    // A distance that is not a number shows the engine's 100 cm.
    Press(IDCANCEL);
    Current_Driver_Data->Diffraction_Mic_Distance = std::nanf("");
    OpenCalculator();
    EXPECT_EQ(GetScrollPos(GetDlgItem(Diffraction_Dialog, IDC_DIFF_DISTANCE), SB_CTL), 100);
    EXPECT_EQ(Text(IDC_DIFF_DISTANCE_LABEL), "1.00m");
    EXPECT_EQ(Edge_Type, 2);   // the settings outlive the dialog
    EXPECT_TRUE(IsChecked(Diffraction_Dialog, IDC_DIFF_ROUND));
}

}  // namespace
