// player/win32/wasapi_stream.h — the one procedure every audio thread runs: open its endpoint in
// exclusive, event-driven mode, exchange the start hand-shake with its partner, start, run
// the thread's own loop, release, report a failure in window titles, and end with its code.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "player/wasapi_format.h"

// What the stream does with the desktop window manager's MMCSS once it is open.
enum Dwm_Switch {
    Dwm_Untouched,
    Dwm_Off_Status,   // switched off; the result becomes the status (without ending the opening)
    Dwm_Off_Ignored,  // switched off; the result is ignored
};

// The status lines a stream painted, for a reader that cannot look at the screen.
struct Status_Line_Record {
    int painted[Status_Line_Count + 1];                  // per line 1..12: times painted
    char text[Status_Line_Count + 1][Status_Text_Chars];  // the text last painted there
};

struct Wasapi_Stream_Options {
    int direction = 0;                        // Stream_Capture or Stream_Render
    Status_Text_Set texts = Texts_Playback_Capture;
    Stream_Format format{};                   // channels 0: no usable format (the format check fails)
    int64_t tableDuration = 0;                // 100-ns units; 0 = the device's minimum period
    int blockFrames = 0;                      // frames the loop moves per period

    // Status lines ("WASAPI De-Bug Mode"): line n at (textX, textY + 20 (n - 1)).
    int statusLines = 0;
    HWND textWindow = nullptr;                // its device context is taken at the start
    int takeDcAlways = 0;                     // the loop draws texts of its own on it
    int textX = 0;
    int textY = 10;
    int silentEventFailure = 0;               // no line when the device event cannot be made
    Status_Line_Record* statusRecord = nullptr;  // also noted here when painted

    // The start of the stream: the silent pre-fill, the thread priority and the window manager.
    uint8_t* prefillBlock = nullptr;          // cleared and one block of it pre-filled
    size_t prefillClearBytes = 0;
    int proAudio = 0;
    Dwm_Switch dwm = Dwm_Untouched;

    // Start hand-shake.
    HANDLE partnerReady = nullptr;            // waited before anything else
    DWORD partnerWaitMs = 1000;
    HANDLE readySignal = nullptr;             // set once the stream is open
    HANDLE startGate = nullptr;               // waited around Start
    DWORD startGateMs = 1000;
    int gateBeforeStart = 0;                  // 1: wait, then Start; 0: Start, then wait

    // The end.
    std::atomic<int>* runFlag = nullptr;      // cleared at every end, before the title is set
    HRESULT* finalStatus = nullptr;           // the status at the end, written before runFlag clears
    HWND errorWindows[3] = {};                // each given the title when the status is negative
    const char* errorTitle = nullptr;
    DWORD exitCode = 0;
    DWORD partnerExitCode = 1;                // the partner never became ready
};

// What the options of the stream threads are made from: settings of the preferences and the
// project, and the windows that show status lines and error titles (nullptr while closed).
struct Stream_Settings {
    int samplingIndex = 0;    // SX_Sampling for playback, Mls_Rate_Index for measurements
    int bufferSizeIndex = 0;  // SX_Buffer_Size
    int inputsMode = 0;
    int sample24Bit = 0;
    int outputLayout = 0;
    int debugMode = 0;        // Wasapi_Debug_Mode
    int captureTiming = 1;
    int renderTiming = 1;
};

struct Stream_Windows {
    HWND frame = nullptr;            // status lines of playback; measurement error titles
    HWND designDialog = nullptr;
    HWND playerDialog = nullptr;
    HWND wavPlayerDialog = nullptr;
    HWND measurementText = nullptr;  // status and progress texts of a measurement pair
};

// The hand-shake events of one run.
struct Stream_Events {
    HANDLE captureReady = nullptr;   // Capture_Ready_Event, or a measurement pair's capture-ready
    HANDLE renderReady = nullptr;    // Render_Ready_Event, or a measurement pair's render-started
    HANDLE firstBlock = nullptr;     // First_Block_Event
};

// The options of each kind of stream thread.
Wasapi_Stream_Options LiveCaptureOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                         const Stream_Events& events);
Wasapi_Stream_Options LiveRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                        const Stream_Events& events);
// renderBlock: Render_Block, cleared for 136 blocks' bytes and pre-filled from.
Wasapi_Stream_Options WavRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                       uint8_t* renderBlock);
// renderWaitMs: how long the capture waits for the render to start (2000 MLS, 1000 room EQ).
Wasapi_Stream_Options MeasurementCaptureOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                                const Stream_Events& events, DWORD renderWaitMs);
Wasapi_Stream_Options MeasurementRenderOptions(const Stream_Settings& settings, const Stream_Windows& windows,
                                               const Stream_Events& events);

constexpr int Measurement_Packet_Frames = 1024;

// The per-thread state of one stream.
struct Wasapi_Stream {
    const Wasapi_Stream_Options* options;
    HRESULT status;
    int comEntered;
    IMMDeviceEnumerator* enumerator;
    IMMDevice* device;
    IAudioClient* client;
    IAudioCaptureClient* capture;
    IAudioRenderClient* render;
    HANDLE deviceEvent;
    HANDLE task;
    DWORD taskIndex;
    UINT32 bufferFrames;
    REFERENCE_TIME minimumPeriod;
    REFERENCE_TIME duration;
    HDC dc;
    char text[Status_Text_Chars];
};

// The thread's own loop. It runs after a successful start; it calls StopStream on
// every way out except a failed buffer call, whose result it leaves in `status`.
using Stream_Loop = void (*)(Wasapi_Stream& stream, void* context);

constexpr DWORD Period_Wait_Ms = 1000;
constexpr long Max_Periods = 10000000;

// Runs the whole procedure on the calling thread; returns the thread's exit code.
DWORD RunWasapiStream(const Wasapi_Stream_Options& options, Stream_Loop loop, void* context);

// True when the device event came within Period_Wait_Ms.
bool WaitDevicePeriod(Wasapi_Stream& stream);
// IAudioClient::Stop; its result becomes the status.
void StopStream(Wasapi_Stream& stream);
// A render stream's end once its last period has begun to sound (the device event after it was
// released): a silent period goes in behind it, and the stream stops at the next event, when the
// last one has played out, so that the Stop cuts only silence. A failed buffer call leaves its
// result in the status without a Stop; a device that stops signalling is stopped with 1460.
void PlayOutAndStopStream(Wasapi_Stream& stream);
// Draws `text` on the stream's device context (progress texts of the loops).
void DrawStreamText(Wasapi_Stream& stream, int x, int y, const char* text);
