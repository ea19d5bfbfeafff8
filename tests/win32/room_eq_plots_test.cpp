// The room equaliser's panes read back from a bitmap: the threshold line on its grid line and
// its steps, an EQ cut two divisions below it, the delay scale, the impulse curves of the
// shown location, the location marks' colours, and every painter giving the context back
// as it found it.
#include "frame_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "support/screen_capture.h"

#include "measure/measure.h"
#include "measure/win32/room_eq_dialog.h"
#include "measure/room_eq_measure.h"
#include "measure/room_eq_plot_geometry.h"
#include "measure/win32/room_eq_plots.h"
#include "measure/room_eq_store.h"
#include "network/axes.h"

namespace {

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Curve_Red = RGB(200, 0, 40);
constexpr COLORREF Curve_Blue = RGB(20, 40, 220);

class RoomEqPlotsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        Impulse_Zoom = 0;
        Block_Frames = 1024;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        BuildRoomEqFrequencyGrid(Room_Eq_Frequency_Grid, 10.0, 50000.0);
        Room_Eq_Start_Freq_Index = 3;
        Room_Eq_Stop_Freq_Index = 6;
        for (int i = 0; i < Room_Eq_Curve_Count; ++i) std::fill_n(Room_Eq_Buffers[i], Curve_Floats, 0.0f);
        std::fill_n(Room_Eq_Threshold_Line, Bin_Axis_Size, 0);
        Show_Measured_Phase = Show_Room_Eq_Spl = Show_Room_Eq_Phase = Show_Equalized_Room = 1;
        Room_Eq_Location = 0;
        Fresh();
    }
    void TearDown() override {
        canvas_.reset();
        FrameTest::TearDown();
    }
    // A new picture to paint into, as the pane's control shows before a paint.
    void Fresh() {
        canvas_ = std::make_unique<Canvas>(Width, Height);
        dc_ = canvas_->Dc();
    }
    COLORREF At(int x, int y) const { return canvas_->Pixel(x, y); }
    // Columns of the plot in which row y holds `colour`.
    int ColumnsIn(int y, COLORREF colour, int from = 61, int to = 778) const {
        return canvas_->Count(from, y, to + 1, y + 1, colour);
    }
    static void Curve(int entry, float value, COLORREF colour, int count = Bin_Axis_Size) {
        float* c = Room_Eq_Buffers[entry];
        std::fill_n(c, count, value);
        const int header = count == Bin_Axis_Size ? Curve_Visible_Field : count;
        c[header] = 1.0f;
        c[header + 1] = GetRValue(colour);
        c[header + 2] = GetGValue(colour);
        c[header + 3] = GetBValue(colour);
        c[header + 4] = 1.0f;
        c[header + 5] = 1.0f;
    }

    static constexpr int Width = 800;
    static constexpr int Height = 360;
    std::unique_ptr<Canvas> canvas_;
    HDC dc_ = nullptr;
};

TEST_F(RoomEqPlotsTest, ThresholdLineSitsOnThe90DbLineAndStepsByOneDb) {
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Spl_Height);
    const int line90 = RoomEqGridRowY(p, 7);
    PlotRoomEqSplPhase(dc_);
    EXPECT_GT(ColumnsIn(line90, Black), 700);

    // Position 75: 5 dB lower, one division down; position 71: a fifth of one.
    for (int position : {71, 75}) {
        std::fill_n(Room_Eq_Threshold_Line, Bin_Axis_Size, 70 - position);
        Fresh();
        PlotRoomEqSplPhase(dc_);
        const int y = RoomEqLevelY(p, static_cast<float>(70 - position));
        EXPECT_NEAR(y - line90, (position - 70) * p.dy / 5, 1.0) << position;
        EXPECT_GT(ColumnsIn(y, Black), 700) << position;
        EXPECT_LT(ColumnsIn(line90, Black), 10) << position;
    }
}

TEST_F(RoomEqPlotsTest, ATenDbCutLiesTwoDivisionsBelowThe90DbLine) {
    Curve(Room_Eq_Eq_Level, -10.0f, Curve_Red);
    Curve(Room_Eq_Average_Level, 0.0f, Curve_Blue);
    Show_Room_Eq_Phase = Show_Measured_Phase = Show_Equalized_Room = 0;
    std::fill_n(Room_Eq_Threshold_Line, Bin_Axis_Size, 20);   // out of the way
    PlotRoomEqSplPhase(dc_);
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Spl_Height);
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 9), Curve_Red), 700);
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 7), Curve_Blue), 700);
    // Their legend strokes, at y 85 and 25.
    EXPECT_EQ(At(760, 85), Curve_Red);
    EXPECT_EQ(At(760, 25), Curve_Blue);

    // Hidden by its check box, neither the cut nor its stroke is drawn.
    Show_Room_Eq_Spl = 0;
    Fresh();
    PlotRoomEqSplPhase(dc_);
    EXPECT_EQ(ColumnsIn(RoomEqGridRowY(p, 9), Curve_Red), 0);
    EXPECT_NE(At(760, 85), Curve_Red);
}

TEST_F(RoomEqPlotsTest, FrequencyLabelsEndAt200Hz) {
    PlotRoomEqSplPhase(dc_);
    const Room_Eq_Frequency_Axis axis = RoomEqFrequencyAxis(3, 6);
    const COLORREF background = At(Width - 2, Height - 2);
    auto inkBetween = [&](int left, int right) {
        return (right - left) * 13 - canvas_->Count(left, Height - 18, right, Height - 5, background);
    };
    const int at200 = RoomEqFrequencyX(axis, 200.0) - 1;
    EXPECT_GT(inkBetween(at200, at200 + 16), 0);
    EXPECT_EQ(inkBetween(at200 + 18, Width - 30), 0);   // nothing between "200" and "Hz"
    EXPECT_GT(inkBetween(Width - 30, Width - 15), 0);
}

TEST_F(RoomEqPlotsTest, DelayCurveOnItsScale) {
    Curve(Room_Eq_Group_Delay, 40.0f, Curve_Red);
    PlotExcessGroupDelay(dc_);
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Delay_Height);
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 15), Curve_Red), 700);   // 0 ms on line 17, 20 ms a division
    EXPECT_EQ(At(760, 25), Curve_Red);
}

TEST_F(RoomEqPlotsTest, ImpulseCurvesOfTheShownLocationOnly) {
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Impulse_Height);
    Curve(Room_Eq_Ref_Ir + 2, 40.0f, Curve_Red, Room_Eq_Ir_Samples);     // 2 divisions above line 4
    Curve(Room_Eq_Meas_Ir + 2, -20.0f, Curve_Blue, Room_Eq_Ir_Samples);  // 1 division below line 9
    Impulse_Zoom = 0;
    Room_Eq_Location = 0;
    PlotRoomEqImpulse(dc_);
    EXPECT_EQ(ColumnsIn(RoomEqGridRowY(p, 2), Curve_Red, 61, 779), 0);
    EXPECT_EQ(ColumnsIn(RoomEqGridRowY(p, 10), Curve_Blue, 61, 779), 0);

    Room_Eq_Location = 2;
    PlotRoomEqImpulse(dc_);
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 2), Curve_Red, 61, 660), 590);   // the legend box covers the rest
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 10), Curve_Blue, 61, 779), 700);
    EXPECT_EQ(At(760, 3 * 2 + 30), Curve_Red);    // legend strokes follow the location
    EXPECT_EQ(At(760, 3 * 2 + 50), Curve_Blue);

    Impulse_Zoom = 1;   // twice as tall: two divisions below line 9
    PlotRoomEqImpulse(dc_);
    EXPECT_GT(ColumnsIn(RoomEqGridRowY(p, 11), Curve_Blue, 61, 779), 700);
}

TEST_F(RoomEqPlotsTest, MarksAreRedForMeasuredLocationsAndGreenOtherwise) {
    Room_Eq_Buffers[Room_Eq_Level + 1][Room_Eq_Data_Field] = 1.0f;
    Room_Eq_Buffers[Room_Eq_Level + 5][Room_Eq_Data_Field] = 1.0f;
    DrawLocationMarks(dc_);
    for (int l = 0; l < Room_Eq_Locations; ++l) {
        const bool measured = l == 1 || l == 5;
        EXPECT_EQ(At(5, RoomEqMarkTop(l) + 5), measured ? RGB(228, 0, 0) : RGB(0, 228, 0)) << l;
    }
}

TEST_F(RoomEqPlotsTest, EveryPainterGivesTheContextBack) {
    Curve(Room_Eq_Average_Level, 0.0f, Curve_Blue);
    Curve(Room_Eq_Group_Delay, 10.0f, Curve_Blue);
    Curve(Room_Eq_Ref_Ir, 1.0f, Curve_Blue, Room_Eq_Ir_Samples);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HFONT font = CreateFontA(9, 4, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(dc_, pen);
    SelectObject(dc_, brush);
    SelectObject(dc_, font);
    void (*painters[])(HDC) = {PlotRoomEqImpulse, PlotRoomEqSplPhase, PlotExcessGroupDelay, DrawLocationMarks};
    for (auto paint : painters) {
        paint(dc_);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
        EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font);
    }
    SelectObject(dc_, GetStockObject(BLACK_PEN));   // the canvas deletes nothing it did not make
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

// Three locations with modes of their own, recalculated and drawn as the dialog lays its panes
// out on one picture, the marks beside them.
TEST_F(RoomEqPlotsTest, ThreeLocationsRecalculatedAndDrawnTogether) {
    Current_Element = 0;
    float* row = Work_Element_Table[0];
    std::fill_n(row, Element_Param_Count, 0.0f);
    row[Param_F1] = 20.0f;
    row[Param_F2] = 250.0f;
    row[Param_Eq_Driver] = 16.0f;
    for (int l = 0; l < 3; ++l) {
        for (int k = 0; k < Bin_Axis_Size; ++k) {
            const double f = Bin_Frequency[k], mode = 42.0 + 11.0 * l;
            Room_Eq_Buffers[Room_Eq_Level + l][k] =
                static_cast<float>(8.0 * std::exp(-std::pow(std::log2(f / mode) / 0.25, 2)) - 3.0 - 90.0);
            Room_Eq_Buffers[Room_Eq_Phase + l][k] = static_cast<float>(-0.36 * f * (1 + l) * 4.0);
        }
        Room_Eq_Buffers[Room_Eq_Level + l][Room_Eq_Data_Field] = 1.0f;
        Curve(Room_Eq_Ref_Ir + l, 0.0f, Curve_Red, Room_Eq_Ir_Samples);
        Curve(Room_Eq_Meas_Ir + l, 0.0f, Curve_Blue, Room_Eq_Ir_Samples);
        Room_Eq_Buffers[Room_Eq_Ref_Ir + l][110] = 60.0f;
        Room_Eq_Buffers[Room_Eq_Meas_Ir + l][160 + 20 * l] = 40.0f;
    }
    Room_Eq_Location = 2;
    RecalculateRoomEqResults(70);

    Canvas dialog(840, 760);
    HDC dc = dialog.Dc();
    PlotRoomEqImpulse(dc);
    SetViewportOrgEx(dc, 0, 196, nullptr);
    PlotRoomEqSplPhase(dc);
    SetViewportOrgEx(dc, 0, 551, nullptr);
    PlotExcessGroupDelay(dc);
    SetViewportOrgEx(dc, 815, 0, nullptr);
    DrawLocationMarks(dc);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    for (int l = 0; l < Room_Eq_Locations; ++l)
        EXPECT_EQ(dialog.Pixel(820, RoomEqMarkTop(l) + 5), l < 3 ? RGB(228, 0, 0) : RGB(0, 228, 0)) << l;
    // The cut brings the averaged modes down to the threshold line: the equalised room never
    // stands above the 90 dB line inside the band, where the black threshold line runs.
    const Room_Eq_Pane p = RoomEqPaneOf(Room_Eq_Spl_Height);
    EXPECT_GT(dialog.Count(61, 196 + RoomEqGridRowY(p, 7), 660, 197 + RoomEqGridRowY(p, 7), RGB(0, 0, 0)), 300);
}

}  // namespace
