// player/win32/player_dialog_core.cpp — the player dialogs' side of the engine: opening duties, Play
// checks, the starts, the volume, the reset after STOP and the block buffers.
#include "player/win32/player_dialog_core.h"

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <new>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/win32/workers.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "platform/message_box.h"
#include "player/live_block.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// The stream threads of the last run (capture and render, or the WAV render alone) and the
// hand-shake events they were given. Kept until the next start finds the run over.
struct Last_Run {
    HANDLE threads[2] = {};
    HANDLE events[3] = {};
};
Last_Run Previous_Run;

uint8_t* Render_Fifo_Storage = nullptr;   // the queue's blocks, then the direct hand-over's
UINT_PTR Pending_Release_Timer = 0;       // a release waiting for the last run to end

Start_Step Start_Fault = Start_Step::None;
bool Allocation_Fault = false;

constexpr const char* Start_Failed_Text = "Unable To Start Playback";

// The creations of a start, each of which a test can make fail.
HANDLE NewEvent(Start_Step step) {
    if (Start_Fault == step) return nullptr;
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

HANDLE NewThread(Start_Step step, LPTHREAD_START_ROUTINE routine, HWND dialog, int priority) {
    if (Start_Fault == step) return nullptr;
    HANDLE thread = CreateThread(nullptr, 0, routine, dialog, 0, nullptr);
    if (thread && priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(thread, priority);
    return thread;
}

int StartWorkers(HWND dialog) {
    const int started = StartEngineWorkers(dialog);
    return Start_Fault == Start_Step::Workers && started > 0 ? started - 1 : started;
}

bool Ended(HANDLE thread) { return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// Only called once the run is over: nobody waits on these any more.
void ForgetPreviousRun() {
    for (HANDLE& thread : Previous_Run.threads) {
        if (thread) CloseHandle(thread);
        thread = nullptr;
    }
    for (HANDLE& event : Previous_Run.events) {
        if (event) CloseHandle(event);
        event = nullptr;
    }
}

// A start that cannot go on: everything that did start sees Engine_Running 0 and leaves.
bool AbandonStart(HWND dialog) {
    Engine_Running.store(0);
    SxMessageBox(Frame_Window, Start_Failed_Text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    if (dialog) SetFocus(dialog);
    return false;
}

void SetAllBusy() {
    for (int worker = 0; worker < Engine_Worker_Count; ++worker) WorkerBusyFlag(worker).store(1);
}

void FreeBlockBuffersNow() {
    delete[] Wav_Block_Buffer;
    Wav_Block_Buffer = nullptr;
    delete[] Render_Block;
    Render_Block = nullptr;
    delete[] Render_Fifo_Storage;
    Render_Fifo_Storage = nullptr;
    Render_Fifo.storage = nullptr;
    Render_Fifo.blockBytes = 0;
    Direct_Render.blockBytes = 0;
    for (uint8_t*& block : Direct_Render.blocks) block = nullptr;
}

void CancelPendingRelease() {
    if (!Pending_Release_Timer) return;
    KillTimer(nullptr, Pending_Release_Timer);
    Pending_Release_Timer = 0;
}

void CALLBACK ReleaseWhenOver(HWND, UINT, UINT_PTR, DWORD) {
    if (!PreviousRunOver()) return;
    CancelPendingRelease();
    FreeBlockBuffersNow();
}

template <typename T>
bool AllocateMissing(T*& buffer, size_t bytes) {
    if (buffer) return true;
    if (Allocation_Fault) return false;
    buffer = new (std::nothrow) T[bytes / sizeof(T)];
    return buffer != nullptr;
}

// A meter static clears itself whenever it paints, after the dialog's paint has drawn on it:
// every paint of a meter therefore ends with the meter drawn at rest again.
LRESULT CALLBACK RedrawMeterAfterPaint(HWND meter, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_NCDESTROY) RemoveWindowSubclass(meter, RedrawMeterAfterPaint, 0);
    const LRESULT result = DefSubclassProc(meter, message, wparam, lparam);
    if (message == WM_PAINT) DrawLevelMeterAtRest(meter);
    return result;
}

// The title font's face and weight, and its proportions.
constexpr const char* Gain_Font_Face = "Arial";
constexpr int Gain_Font_Weight = FW_BOLD;
constexpr int Gain_Font_Height = 24, Gain_Font_Width = 14;
constexpr int Smallest_Gain_Font_Height = 8;

HFONT CreateGainFont(int height) {
    const int width = (height * Gain_Font_Width + Gain_Font_Height / 2) / Gain_Font_Height;
    return CreateFontA(height, width, 0, 0, Gain_Font_Weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | FIXED_PITCH, Gain_Font_Face);
}

// The widest gain text of any volume position in the font selected into `dc`.
int WidestGainText(HDC dc) {
    int widest = 0;
    for (int position = 0; position <= Volume_Positions; ++position) {
        char text[64];
        FormatGainText(text, sizeof text, position, MasterGainOf(position));
        SIZE size{};
        GetTextExtentPoint32A(dc, text, GainTextVisibleChars(text), &size);
        if (size.cx > widest) widest = size.cx;
    }
    return widest;
}

void ResetLiveTiming() {
    Live_Timing.blockCount.store(0);
    Live_Timing.queuedBlocks.store(0);
    Live_Timing.capturePosted.store(0);
    Live_Timing.renderPosted.store(0);
}

}  // namespace

void InitPlayerTiming() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Counter_Frequency = frequency.QuadPart;
    Ms_Per_Tick = static_cast<float>(1000.0 / static_cast<double>(Counter_Frequency));
    for (float& level : Input_Peak_Levels) level = 0.0f;
    for (float& level : Output_Peak_Levels) level = 0.0f;
}

void AttachLevelMeters(HWND dialog) {
    Input_Meter_Window = GetDlgItem(dialog, Input_Meter_Control);
    Output_Meter_Window = GetDlgItem(dialog, Output_Meter_Control);
    for (HWND meter : {Input_Meter_Window, Output_Meter_Window})
        if (meter) SetWindowSubclass(meter, RedrawMeterAfterPaint, 0, 0);
}

void InitVolumeBar(HWND dialog) {
    HWND bar = GetDlgItem(dialog, IDC_VOLUME);
    const int position = pr_file ? pr_file->tail.Volume_Position : Volume_After_Stop;
    SetScrollRange(bar, SB_CTL, 0, Volume_Positions, FALSE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
    Master_Gain.store(MasterGainOf(position));
}

bool AllocateBlockBuffers(Player_Kind kind) {
    CancelPendingRelease();   // a release still waiting for the last run would free these
    bool ok = AllocateMissing(Wav_Block_Buffer, Wav_Block_Bytes);
    ok = AllocateMissing(Render_Block, Render_Block_Bytes) && ok;
    if (kind != Player_Kind::Wav_Player) {
        const bool had = Render_Fifo_Storage != nullptr;
        ok = AllocateMissing(Render_Fifo_Storage, Render_Fifo_Bytes) && ok;
        // The queue owns the storage from now on, so that a clear before the first start
        // reaches it; the start sizes its blocks.
        if (Render_Fifo_Storage && !had) ResetRenderQueue(Render_Fifo, Render_Fifo_Storage, 0);
    }
    return ok;
}

bool BlockBuffersReady(Player_Kind kind) {
    return Wav_Block_Buffer && Render_Block && (kind == Player_Kind::Wav_Player || Render_Fifo_Storage);
}

void ResetOutputGains() {
    for (std::atomic<float>& gain : Output_Gain) gain.store(1.0f);
}

bool InitPlayerEngine(HWND dialog, Player_Kind kind) {
    InitPlayerTiming();
    AttachLevelMeters(dialog);
    InitVolumeBar(dialog);
    Engine_Running.store(0);
    SetEngineBlockSizes();
    RebuildBinFrequency();
    const bool allocated = AllocateBlockBuffers(kind);
    ResetOutputGains();
    if (kind != Player_Kind::Wav_Player) SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    if (!allocated)
        SxMessageBox(Frame_Window, "Unable To Allocate Working Memory", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return allocated;
}

void ReleaseBlockBuffers() {
    if (PreviousRunOver()) {
        CancelPendingRelease();
        FreeBlockBuffersNow();
        return;
    }
    if (!Pending_Release_Timer) Pending_Release_Timer = SetTimer(nullptr, 0, 50, ReleaseWhenOver);
}

int RunPlayChecks(Player_Kind kind) {
    const char* refusal = FirstFailingPlayCheck(kind, CurrentPlaySettings());
    if (!refusal) return 0;
    SxMessageBox(Frame_Window, refusal, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return 1;
}

int CompileConfiguredChannels(HWND dialog) {
    const int config = pr_file ? pr_file->tail.System_Config : -1;
    return CompileChannelsOf(
        config,
        [](int pane, void*) {
            const int result = CompileChannel(pane);
            return result > 0 ? result : 0;   // a failed solve has told the user; the compile goes on
        },
        [](const Player_Channel& channel, void* owner) {
            SetDlgItemTextA(static_cast<HWND>(owner), channel.labelId, channel.compiledText);
        },
        dialog);
}

bool PreviousRunOver() {
    for (HANDLE thread : Previous_Run.threads)
        if (!Ended(thread)) return false;
    return EngineWorkersQuiet();
}

bool StartLivePlayback(HWND dialog) {
    if (!PreviousRunOver() || !BlockBuffersReady(Player_Kind::System_Design)) return AbandonStart(dialog);
    ForgetPreviousRun();
    SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    Engine_Running.store(1);
    SetAllBusy();
    const size_t blockBytes = 4u * static_cast<size_t>(RenderFrameWidth(Output_Layout)) * Block_Frames;
    ResetRenderQueue(Render_Fifo, Render_Fifo_Storage, blockBytes);
    ResetDirectHandover(Direct_Render, Render_Fifo_Storage + Direct_Handover_Offset, blockBytes);
    ResetLiveTiming();
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);

    const Start_Step eventSteps[3] = {Start_Step::Render_Ready_Event, Start_Step::Capture_Ready_Event,
                                      Start_Step::First_Block_Event};
    for (int i = 0; i < 3; ++i) {
        Previous_Run.events[i] = NewEvent(eventSteps[i]);
        if (!Previous_Run.events[i]) return AbandonStart(dialog);
    }
    Render_Ready_Event = Previous_Run.events[0];
    Capture_Ready_Event = Previous_Run.events[1];
    First_Block_Event = Previous_Run.events[2];
    if (StartWorkers(dialog) < Engine_Worker_Count) return AbandonStart(dialog);
    Previous_Run.threads[0] = NewThread(Start_Step::Capture_Thread, CaptureThread, dialog, THREAD_PRIORITY_TIME_CRITICAL);
    if (!Previous_Run.threads[0]) return AbandonStart(dialog);
    Previous_Run.threads[1] = NewThread(Start_Step::Render_Thread, RenderThread, dialog, THREAD_PRIORITY_NORMAL);
    if (!Previous_Run.threads[1]) return AbandonStart(dialog);
    return true;
}

bool StartWavPlayback(HWND dialog, LPTHREAD_START_ROUTINE wavRenderThread) {
    if (!PreviousRunOver() || !BlockBuffersReady(Player_Kind::Wav_Player)) return AbandonStart(dialog);
    ForgetPreviousRun();
    SetAllBusy();
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    if (StartWorkers(dialog) < Engine_Worker_Count) return AbandonStart(dialog);
    Previous_Run.threads[0] = NewThread(Start_Step::Capture_Thread, wavRenderThread, dialog, THREAD_PRIORITY_TIME_CRITICAL);
    if (!Previous_Run.threads[0]) return AbandonStart(dialog);
    return true;
}

void SetVolumePosition(HWND dialog, int position) {
    if (pr_file) std::atomic_ref<int32_t>(pr_file->tail.Volume_Position).store(position, std::memory_order_relaxed);
    SetScrollPos(GetDlgItem(dialog, IDC_VOLUME), SB_CTL, position, TRUE);
    Master_Gain.store(MasterGainOf(position));
    SetDlgItemTextA(dialog, IDC_GAIN_TEXT, "");
}

BOOL ScrollVolumeBar(HWND dialog, HWND bar, int scrollCode, int thumbPosition) {
    if (GetDlgCtrlID(bar) != IDC_VOLUME) return TRUE;
    SetVolumePosition(dialog, ScrolledVolumePosition(GetScrollPos(bar, SB_CTL), scrollCode, thumbPosition));
    return TRUE;
}

INT_PTR PaintGainText(HDC dc, HWND control, HGDIOBJ font) {
    if (GetDlgCtrlID(control) != IDC_GAIN_TEXT) return FALSE;
    const int position = pr_file ? pr_file->tail.Volume_Position : 0;
    char text[64];
    FormatGainText(text, sizeof text, position, Master_Gain.load());
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    if (!font) font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    TextOutA(dc, 0, 0, text, lstrlenA(text));
    if (previous) SelectObject(dc, previous);
    return reinterpret_cast<INT_PTR>(Gdi_Brush_Cyan);
}

int GainTextVisibleChars(const char* text) {
    int length = lstrlenA(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

void FitGainFont(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_GAIN_TEXT);
    if (!control) return;
    RECT room;
    GetClientRect(control, &room);
    HDC dc = GetDC(control);
    HFONT fitted = nullptr;
    for (int height = Gain_Font_Height; height >= Smallest_Gain_Font_Height && !fitted; --height) {
        HFONT font = CreateGainFont(height);
        HGDIOBJ previous = SelectObject(dc, font);
        const bool fits = WidestGainText(dc) <= room.right - room.left;
        SelectObject(dc, previous);
        if (fits || height == Smallest_Gain_Font_Height)
            fitted = font;
        else
            DeleteObject(font);
    }
    ReleaseDC(control, dc);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fitted), FALSE);
}

void DeleteGainFont(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_GAIN_TEXT);
    if (!control) return;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    SendMessageA(control, WM_SETFONT, 0, FALSE);
    if (font) DeleteObject(font);
}

BOOL DrawPlayerButton(const DRAWITEMSTRUCT* item, const Player_Button_Look& look) {
    const bool play = item->CtlID == IDC_PLAY;
    if (!play && item->CtlID != IDC_STOP) return FALSE;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF fill = pressed ? RGB(255, 64, 0) : play ? RGB(255, 255, 0) : RGB(0, 255, 255);
    const char* text = pressed ? (play ? "Starting" : "Will Do") : (play ? "PLAY" : "STOP");
    const int textX = pressed ? (play ? look.startingX : look.willDoX) : (play ? look.playX : look.stopX);
    HDC dc = item->hDC;
    HBRUSH brush = CreateSolidBrush(fill);
    const RECT face = {0, 0, look.width, 38};
    FillRect(dc, &face, brush);
    DeleteObject(brush);
    HGDIOBJ pen = SelectObject(dc, Gdi_Pen_Black);
    MoveToEx(dc, 2, 36, nullptr);
    LineTo(dc, look.width - 2, 36);
    LineTo(dc, look.width - 2, 1);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, textX, 10, text, lstrlenA(text));
    return TRUE;
}

void ResetAfterStop(HWND dialog, Player_Kind kind) {
    SetVolumePosition(dialog, Volume_After_Stop);
    if (kind == Player_Kind::System_Design) {
        for (HWND layout : Layout_Windows)
            if (layout) InvalidateRect(layout, nullptr, TRUE);
    } else {
        for (const Player_Channel& channel : Player_Channels) SetDlgItemTextA(dialog, channel.labelId, channel.restText);
    }
    ResetLevelMeters();
}

void ResetLevelMeters() {
    DrawInputLevelMeters(Input_Meter_Window, 0, 0, 0, 0, 0, 0, 0, -1.0f);
    DrawOutputLevelMeters(Output_Meter_Window, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.0f);
}

// The frame's caption after a profile load names the version the load has always named.
constexpr const char* Profile_Frame_Title = "Sorvanti V9.0 - Velden";

void ShowProfileInFrame() {
    snprintf(Frame_Title, sizeof Frame_Title, "%s - %s", Profile_Frame_Title, Pref_Data->Last_Project_File);
    if (Frame_Window) SetWindowTextA(Frame_Window, Frame_Title);
    if (File_Menu_Handle)
        ModifyMenuA(File_Menu_Handle, IDM_LAST_PROJECT_FILE, MF_BYCOMMAND | MF_STRING, IDM_LAST_PROJECT_FILE,
                    Pref_Data->Last_Project_File);
    ProjectNameOfPath(Pref_Data->Last_Project_File, Loaded_Project_Name, sizeof Loaded_Project_Name);
}

void SetPlaybackStartFault(Start_Step step) { Start_Fault = step; }
void SetBlockBufferAllocationFault(bool fail) { Allocation_Fault = fail; }
