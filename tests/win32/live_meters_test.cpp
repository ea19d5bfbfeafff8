// The level meters on their static controls: stubs, bars, overload ticks, role colours, the
// erase of every tenth call and of a reset request.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "shell/win32/gdi_set.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

// Draws known levels on two real static controls and reads single pixels back to check where a bar
// starts, how high it reaches and which colour it has. The suite creates the window and both
// controls once, so what one test draws is still there for the next; SetUp therefore sends both
// meters a reset before each test. Probe heights count upward from the client bottom, and
// neighbouring bars stand 8 pixels apart.
constexpr COLORREF Green = RGB(0, 164, 0), Orange = RGB(255, 164, 0), Blue = RGB(0, 128, 255),
                   Magenta = RGB(255, 0, 255), Purple = RGB(128, 0, 128), Red = RGB(192, 0, 0);

class LevelMeters : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CreateGdiSet();
        window = CreateAudioTestWindow("Level meters");
        inputMeter = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 20, 20, 70, 192, window,
                                   reinterpret_cast<HMENU>(Input_Meter_Control), GetModuleHandleA(nullptr), nullptr);
        outputMeter = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 120, 20, 134, 192, window,
                                    reinterpret_cast<HMENU>(Output_Meter_Control), GetModuleHandleA(nullptr), nullptr);
        // The new windows get to handle their pending messages first, since a late paint of their
        // own could wipe bars drawn straight onto the controls.
        PumpMessagesFor(200);
    }
    static void TearDownTestSuite() { DeleteGdiSet(); }
    void SetUp() override {
        // Output 5 gets two roles, bass feed target here and rear output below, so that the colour
        // test can tell which one wins.
        Bass_Feed_Target_1 = 5;
        Bass_Feed_Target_2 = 6;
        Cabs_Sub_Outputs[0] = 7;
        Cabs_Sub_Outputs[1] = 8;
        const int rear[4] = {11, 12, 13, 5};
        for (int i = 0; i < 4; ++i) Rear_Outputs[i] = rear[i];
        const float zeros[16] = {};
        float reset[16] = {};
        // A reset is -1 in the last entry: index 15 of sixteen outputs, index 7 of eight inputs.
        // The outputs are drawn before index 7 is set, so output 8 still gets a plain 0.
        reset[15] = -1.0f;
        DrawOutputLevelMeterArray(outputMeter, reset);
        reset[7] = -1.0f;
        DrawInputLevelMeterArray(inputMeter, reset);
        (void)zeros;
    }
    // GetPixel returns CLR_INVALID for a point outside the clipping region, so the meter must be
    // visible for its colours to be read.
    static COLORREF Pixel(HWND meter, int x, int y) {
        HDC dc = GetDC(meter);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(meter, dc);
        return c;
    }
    static int Bottom(HWND meter) {
        RECT r;
        GetClientRect(meter, &r);
        return r.bottom;
    }

    static HWND window, inputMeter, outputMeter;
};
HWND LevelMeters::window, LevelMeters::inputMeter, LevelMeters::outputMeter;

TEST_F(LevelMeters, InputBarsStubsAndOverloadTickInPortColours) {
    // 25638 is the lowest level that gains a 5-pixel step, and 25637 stays a stub. 6752778 reaches
    // the same 165 pixels as 7854000 but without the tick; -300 draws like 0.
    const float levels[8] = {0.0f, 25638.0f, 25637.0f, 7854000.0f, 1000000.0f, 0.0f, -300.0f, 6752778.0f};
    DrawInputLevelMeterArray(inputMeter, levels);
    const int b = Bottom(inputMeter);
    const COLORREF pens[8] = {Green, Orange, Green, Blue, Magenta, Blue, Green, Green};
    const int heights[8] = {0, 5, 0, 165, 110, 0, 0, 165};
    for (int i = 1; i <= 8; ++i) {
        const int x = 4 + 8 * (i - 1);
        EXPECT_EQ(Pixel(inputMeter, x, b - 4), pens[i - 1]) << "stub of port " << i;
        // The pen's round ends reach two pixels past each end of a stroke.
        EXPECT_EQ(Pixel(inputMeter, x, b - 7 - heights[i - 1] / 2), pens[i - 1]) << "middle of port " << i;
        // For a height of 165 this probe would sit at b - 177, level with the overload tick, so
        // only shorter bars are checked for their end.
        if (heights[i - 1] < 160) {
            EXPECT_NE(Pixel(inputMeter, x, b - 12 - heights[i - 1]), pens[i - 1]) << "above port " << i;
        }
        const bool tick = levels[i - 1] >= 7854000.0f;
        EXPECT_EQ(Pixel(inputMeter, x, b - 175) == Red, tick) << "tick of port " << i;
    }
}

TEST_F(LevelMeters, OutputBarsTakeTheLastMatchingRoleColour) {
    float levels[16] = {};
    levels[0] = 1576752.0f;      // one step
    levels[1] = 1576751.0f;      // just below it
    levels[15] = 2010624000.0f;  // full bar and overload
    DrawOutputLevelMeterArray(outputMeter, levels);
    const int b = Bottom(outputMeter);
    // Output 5 is Blue, not Magenta like output 6, because its rear role is matched after its bass
    // role.
    const COLORREF pens[16] = {Green, Green, Orange, Orange, Blue, Magenta, Purple, Purple,
                               Green, Green, Blue, Blue, Blue, Green, Green, Green};
    for (int n = 1; n <= 16; ++n) {
        const int x = 4 + 8 * (n - 1);
        EXPECT_EQ(Pixel(outputMeter, x, b - 3), pens[n - 1]) << "output " << n;
    }
    EXPECT_EQ(Pixel(outputMeter, 4, b - 10), Green) << "output 1 one step up";
    EXPECT_NE(Pixel(outputMeter, 12, b - 10), Green) << "output 2 stub only";
    EXPECT_EQ(Pixel(outputMeter, 4 + 8 * 15, b - 180), Red);
    EXPECT_EQ(Pixel(outputMeter, 4 + 8 * 15, b - 7 - 160), Green) << "176 pixels of bar";
}

TEST_F(LevelMeters, EveryTenthCallAndEveryResetEraseTheControl) {
    const int b = Bottom(inputMeter);
    float loud[8] = {};
    loud[0] = 8000000.0f;
    const float quiet[8] = {};
    DrawInputLevelMeterArray(inputMeter, loud);
    const int calls = InputMeterCallCount();
    // The bar stays while quiet blocks are drawn over it, until the tenth call erases.
    for (int k = calls + 1; k < 10; ++k) {
        DrawInputLevelMeterArray(inputMeter, quiet);
        EXPECT_EQ(Pixel(inputMeter, 4, b - 100), Green) << "call " << k;
    }
    DrawInputLevelMeterArray(inputMeter, quiet);
    EXPECT_EQ(InputMeterCallCount(), 0);
    EXPECT_NE(Pixel(inputMeter, 4, b - 100), Green);
    EXPECT_EQ(Pixel(inputMeter, 4, b - 4), Green) << "the stub is drawn again";

    DrawInputLevelMeterArray(inputMeter, loud);
    float reset[8] = {};
    reset[7] = -1.0f;
    DrawInputLevelMeterArray(inputMeter, reset);
    EXPECT_NE(Pixel(inputMeter, 4, b - 100), Green);
    EXPECT_EQ(Pixel(inputMeter, 4 + 8 * 7, b - 4), Green) << "the last bar at level 0";
}

// The look of both meters for a person: run with LIVE_METER_SHOT_MS to keep them up.
TEST_F(LevelMeters, BothMetersForAScreenshot) {
    const float inputs[8] = {0.0f, 300000.0f, 2000000.0f, 8000000.0f, 5000000.0f, 60000.0f, 0.0f, 900000.0f};
    float outputs[16];
    // Output 10 gets 2.1e9, above the level that shows the overload tick in the colour test; the
    // others end at 1.5e9.
    for (int n = 0; n < 16; ++n) outputs[n] = n == 9 ? 2100000000.0f : 1.0e8f * n;
    DrawInputLevelMeterArray(inputMeter, inputs);
    DrawOutputLevelMeterArray(outputMeter, outputs);
    if (const char* ms = std::getenv("LIVE_METER_SHOT_MS")) {
        fprintf(stderr, "meters drawn\n");
        // Sleep handles no messages, so this thread repaints nothing meanwhile; text that is not a
        // number gives 0 and no wait.
        Sleep(static_cast<DWORD>(atoi(ms)));
    }
    EXPECT_EQ(Pixel(outputMeter, 4 + 8 * 9, Bottom(outputMeter) - 180), Red);
}

}  // namespace
