// The MLS page on a virtual sound card whose two channels loop back: the reference straight
// through, the microphone through a simulated driver, at 24 bits and 48 kHz.
#pragma once

#include "capture_reference.h"
#include "frame_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_windows.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/virtual_sound_card.h"

inline constexpr int Ref_Latency = 200;
inline constexpr int Driver_Latency = 330;

// A simulated driver: a damped ring of a few hundred taps.
inline std::vector<double> DriverResponse() {
    std::vector<double> h(300);
    for (int k = 0; k < 300; ++k) h[k] = 0.4 * std::exp(-k / 45.0) * std::sin(0.21 * k + 0.6);
    return h;
}

// The card's two routes: the reference straight through, the microphone through the driver.
inline std::vector<Loop_Route> LoopbackRoutes() {
    return {{0, 0, {1.0}, Ref_Latency}, {1, 1, DriverResponse(), Driver_Latency}};
}

class MlsLoopbackTest : public FrameTest {
protected:
    // Starts the frame on the card with the page's settings for a clean run; the page is not open yet.
    void StartOnLoopbackCard() {
        card.AddEndpoint(eCapture, L"{mls-in}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.AddEndpoint(eRender, L"{mls-out}", L"Outputs (Virtual)", DEVICE_STATE_ACTIVE, 2);
        for (const Loop_Route& route : LoopbackRoutes())
            card.AddLoopback(route.render, route.capture, route.impulse, route.latency);
        card.Install();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
        Sample_24Bit_Flag = 1;
        Mls_Rate_Index = 1;
        // The driver's ring sums to about 11 times a tap: a low level keeps it clear of clipping.
        Mls_Output_Level = 5;
        Use_Saved_Buffer = 0;
        Delay_Read = 0;
        Wasapi_Debug_Mode = 0;
        std::strcpy(Pre_Emphasis_Text, "0.0");
    }
    void OpenMlsPage() {
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        page = Mls_Control_Page;
        ASSERT_NE(page, nullptr);
    }
    void Press(int id) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PumpMessages();
    }
    // "Run": it returns once the program's run has ended, or ends the test program, naming `what`.
    void PressRun(const char* what) {
        const Hang_Guard guard(what);
        Press(IDC_MLS_RUN);
    }

    Virtual_Sound_Card card;
    HWND page = nullptr;
};
