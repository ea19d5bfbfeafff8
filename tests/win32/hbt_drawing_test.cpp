// What the HBT editor's drawing puts where, read back from a bitmap: log and linear curves
// at the y their values give, the clamp lines, the reference phase and the phase limits, and
// nothing at all on an area smaller than the plot frame.
#include "frame_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_editor.h"
#include "driverdata/hbt_plot.h"
#include "engine/engine.h"
#include "network/axes.h"

namespace {

constexpr COLORREF Magenta = RGB(255, 0, 255);
constexpr COLORREF Green = RGB(0, 164, 0);
constexpr COLORREF Blue = RGB(0, 0, 192);
constexpr COLORREF Red = RGB(192, 0, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Dark_Red = RGB(164, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

// Draws into a white bitmap of W x H with the window closed, so that no paint of its own
// overwrites the size.
class HbtDrawingTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        Block_Frames = 512;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        ASSERT_EQ(BuildPlotGrids(), 0);
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        Clear();
        Hbt_Plot_Width = Width;
        Hbt_Plot_Height = Height;
    }
    void TearDown() override {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        FrameTest::TearDown();
    }
    void Clear() {
        RECT all{0, 0, Width, Height};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    static constexpr int Width = 1080;   // W - 80 = 1000 pixels of axis
    static constexpr int Height = 400;   // a = 20: 90 dB at y = 160, 0 degrees at y = 200
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(HbtDrawingTest, LogCurvesLandWhereTheirValuesSay) {
    Driver_Record& r = *Current_Driver_Data;
    const float part = 0.01f * std::sqrt(0.5f);
    for (int j = 0; j < Log_Grid_Points; ++j) {
        r.Log_Spl[j] = 100.0f;    // y = 0.2·20·(90 - 100) + 160 = 120
        r.Log_Phase[j] = -90.0f;  // y = 0.05·20·90 + 200 = 290
        r.Log_Hbt_Re[j] = part;   // 50 dB: y = 320; -45 degrees (57.288 per radian): y = 244.99
        r.Log_Hbt_Im[j] = -part;
    }
    for (int j : {2000, 2001, 2002}) r.Log_Spl[j] = std::numeric_limits<float>::quiet_NaN();
    for (int j : {1000, 1001, 1002}) r.Log_Spl[j] = 1e30f;
    DrawHbtCurves(dc_, 0);
    const Hbt_Plot_Layout layout = HbtPlotLayout(Width, Height);
    const int x = HbtGridX(layout, 1550);
    EXPECT_EQ(At(x, 120), Magenta);
    EXPECT_EQ(At(x, 290), Green);
    EXPECT_EQ(At(x, 320), Blue);
    EXPECT_EQ(At(x, 244), Dark_Red);
    EXPECT_EQ(At(x, 200), Dark_Red);   // the zero-phase line
    EXPECT_EQ(At(x, 330), White);
    EXPECT_EQ(At(HbtGridX(layout, 2001), Height - 21), Magenta);   // NaN on the bottom clamp line
    EXPECT_EQ(At(HbtGridX(layout, 1001), 19), Magenta);            // 1e30 on the top one
    // Without the reference phase the measured phase is left out; before index 160 the model
    // phase is not drawn.
    Clear();
    Show_Reference_Phase = 0;
    DrawHbtCurves(dc_, 0);
    EXPECT_EQ(At(x, 290), White);
    EXPECT_EQ(At(x, 244), Dark_Red);
    EXPECT_EQ(At(HbtGridX(layout, 100), 244), White);
    EXPECT_EQ(At(HbtGridX(layout, 100), 320), Blue);
    Show_Reference_Phase = 1;
}

TEST_F(HbtDrawingTest, LinearCurvesFollowTheBinsOnTheGrid) {
    Driver_Record& r = *Current_Driver_Data;
    for (int b = 0; b < Bin_Axis_Size; ++b) {
        r.Lin_Spl[b] = 100.0f;
        r.Lin_Phase[b] = -90.0f;
        r.Lin_Hbt_Re[b] = 0.125f;   // 71.94 dB (y = 232.2) at 0 degrees
        r.Lin_Hbt_Im[b] = 0.0f;
    }
    DrawHbtCurves(dc_, 1);
    const Hbt_Plot_Layout layout = HbtPlotLayout(Width, Height);
    std::vector<int> indices(Hbt_Drawn_Bins);
    HbtBinGridIndices(Bin_Frequency, Hbt_Drawn_Bins, Plot_Frequency_Grid, indices.data());
    const int bin1k = static_cast<int>(1000.0f / Bin_Frequency[1]);
    const int x = HbtGridX(layout, indices[bin1k]);
    EXPECT_EQ(At(x, 120), Magenta);
    EXPECT_EQ(At(x, 290), Green);
    EXPECT_EQ(At(x, 232), Red);
    EXPECT_EQ(At(x, 200), Black);
    // Beyond the phase limit the model phase leaves the zero-phase line to itself.
    int beyond = -1;
    for (int b = 0; b < Hbt_Drawn_Bins; ++b)
        if (indices[b] >= Hbt_Phase_Index_Limit + 20) { beyond = indices[b]; break; }
    ASSERT_GE(beyond, 0);
    EXPECT_EQ(At(HbtGridX(layout, beyond), 200), Dark_Red);
    EXPECT_EQ(At(HbtGridX(layout, beyond), 232), Red);

    // Refresh: the measured curves only, and the title back to the level one.
    Clear();
    r.dr.Curve_Kind = 1;
    DrawMeasuredCurves(dc_);
    EXPECT_EQ(r.dr.Curve_Kind, 0);
    EXPECT_EQ(At(x, 120), Magenta);
    EXPECT_EQ(At(x, 232), White);
}

TEST_F(HbtDrawingTest, TooSmallAnAreaDrawsNothing) {
    for (auto [w, h] : {std::pair{60, 400}, {1080, 30}, {0, 0}}) {
        Hbt_Plot_Width = w;
        Hbt_Plot_Height = h;
        DrawHbtCurves(dc_, 0);
        DrawHbtCurves(dc_, 1);
        DrawMeasuredCurves(dc_);
        for (int y = 0; y < Height; y += 3)
            for (int x = 0; x < Width; x += 3) ASSERT_EQ(At(x, y), White) << w << " x " << h << " at " << x << ", " << y;
    }
}

}  // namespace
