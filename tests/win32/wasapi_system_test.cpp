// The stream procedure against the system's own audio services, which under Wine refuse
// exclusive streams (or have no endpoint at all): the error title appears and the window
// that shows it keeps working.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "player/win32/endpoints.h"
#include "player/player.h"
#include "player/win32/wasapi_stream.h"
#include "store/store.h"
#include "support/test_window.h"
#include "support/virtual_sound_card.h"

namespace {

// Runs RunWasapiStream on a thread of its own, first for render and then for capture, while the
// test thread pumps messages for the window that is to show the error. A System_Run carries the
// options in and the painted status lines out, and is read only after its thread was joined. Both
// directions share one window, which must still work after the second refusal.
struct System_Run {
    Wasapi_Stream_Options options;
    Status_Line_Record lines{};
};

// The stream's return value becomes the thread's exit code, which the join hands to the test. The
// System_Run belongs to the caller and must outlive the thread.
DWORD WINAPI RunOnSystem(LPVOID parameter) {
    auto* run = static_cast<System_Run*>(parameter);
    return RunWasapiStream(run->options, nullptr, nullptr);
}

TEST(WasapiSystem, RefusedStreamShowsTheErrorTitleAndTheWindowStaysUsable) {
    // The endpoint lists on the UI thread, through the system's enumerator.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ClearPreferredEndpointIds();
    ListEndpoints(Stream_Render, 0, nullptr, 0);
    ListEndpoints(Stream_Capture, 0, nullptr, 0);
    printf("system endpoints: %d render, %d capture\n", Render_Endpoint_Count, Capture_Endpoint_Count);

    HWND window = CreateAudioTestWindow("Player");
    for (int direction : {Stream_Render, Stream_Capture}) {
        System_Run run;
        Wasapi_Stream_Options& o = run.options;
        o.direction = direction;
        o.texts = direction == Stream_Render ? Texts_Playback_Render : Texts_Playback_Capture;
        if (direction == Stream_Render)
            RenderStreamFormat(0, 48000, o.format);
        else
            CaptureStreamFormat(0, 1, 48000, o.format);
        o.tableDuration = PlaybackBlockDuration(48000, 0);
        o.blockFrames = 512;
        o.statusLines = 1;
        o.textWindow = window;
        o.textX = direction == Stream_Render ? 300 : 2;
        o.statusRecord = &run.lines;
        o.proAudio = 1;
        o.errorWindows[0] = window;
        o.errorTitle = direction == Stream_Render ? "RENDERING ERROR - RESTART" : "CAPTURING ERROR - RESTART";
        o.exitCode = direction == Stream_Render ? 20 : 10;
        // Each direction starts from the plain title, so an error title found after the join was
        // set by that run.
        SetWindowTextA(window, "Player");

        const char* const thread =
            direction == Stream_Render ? "the render stream thread" : "the capture stream thread";
        // The join has to pump: a title set from another thread reaches the window as a message to
        // its owner, this thread, and a plain wait would leave both threads waiting for each
        // other.
        EXPECT_EQ(JoinThreadPumping(CreateThread(nullptr, 0, RunOnSystem, &run, 0, nullptr), thread), o.exitCode);
        EXPECT_EQ(WindowTitle(window), o.errorTitle);
        int lastLine = 0;
        // Keeps the highest painted line; with none painted lastLine stays 0 and the lower bound
        // below fails.
        for (int line = 1; line <= Status_Line_Count; ++line)
            if (run.lines.painted[line]) lastLine = line;
        printf("%s stream refused at line %d: %s\n", direction == Stream_Render ? "render" : "capture", lastLine,
               run.lines.text[lastLine]);
        EXPECT_GE(lastLine, 2);
        EXPECT_LT(lastLine, 12);  // never started
    }

    // The window still answers its owner.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(SetWindowTextA(window, "Player again"));
    EXPECT_EQ(WindowTitle(window), "Player again");
    PumpMessagesFor(50);
    EXPECT_TRUE(IsWindowEnabled(window));
    ClearPreferredEndpointIds();
    CoUninitialize();
}

}  // namespace
