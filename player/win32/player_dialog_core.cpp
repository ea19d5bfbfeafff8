// player/win32/player_dialog_core.cpp — what the three player dialogs do alike: opening and
// closing, Play checks, the starts, STOP, the profile load's shared steps, the volume, the gain
// text, the Play and STOP faces and the block buffers.
#include "player/win32/player_dialog_core.h"

#include <commctrl.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <new>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/win32/workers.h"
#include "measure/measure.h"
#include "network/axes.h"
#include "network/channel_compile.h"
#include "platform/audio_devices.h"
#include "platform/message_box.h"
#include "player/live_block.h"
#include "player/win32/endpoints.h"
#include "player/win32/hot_keys_hook.h"
#include "player/win32/live_threads.h"
#include "player/win32/volume_bar.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

// The stream threads of the last run (capture and render, or the WAV render alone) and the
// hand-shake events they were given. Kept until the next start finds the run over.
struct Last_Run {
    // A live run fills slot 0 with capture and slot 1 with render. A WAV run fills only slot 0,
    // and the null left in slot 1 counts as an ended thread.
    HANDLE threads[2] = {};
    // Same order as eventSteps in StartLivePlayback: render ready, capture ready, first block. A
    // WAV start creates none of them.
    HANDLE events[3] = {};
};
// A start stores each handle here as soon as it exists, so a start that fails halfway still leaves
// PreviousRunOver something to wait for and ForgetPreviousRun something to close.
Last_Run Previous_Run;

// One allocation serves both: the hand-over's part begins at Direct_Handover_Offset, so this is
// the only pointer to delete for the two of them.
uint8_t* Render_Fifo_Storage = nullptr;   // the queue's blocks, then the direct hand-over's
UINT_PTR Pending_Release_Timer = 0;       // a release waiting for the last run to end

// The step that is made to fail; None matches no step that a start passes in, so nothing fails.
Start_Step Start_Fault = Start_Step::None;
bool Allocation_Fault = false;

constexpr const char* Start_Failed_Text = "Unable To Start Playback";

// The creations of a start, each of which a test can make fail.
HANDLE NewEvent(Start_Step step) {
    if (Start_Fault == step) return nullptr;
    // Auto-reset and unsignalled: a signal lets one waiter through and then clears itself, so no
    // thread has to reset it.
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

HANDLE NewThread(Start_Step step, LPTHREAD_START_ROUTINE routine, HWND dialog, int priority) {
    if (Start_Fault == step) return nullptr;
    // The thread may already be running when its priority is set on the next line. A new thread
    // starts at normal priority, so that case needs no call.
    HANDLE thread = AudioThreadCalls().createThread(routine, dialog);
    if (thread && priority != THREAD_PRIORITY_NORMAL) SetThreadPriority(thread, priority);
    return thread;
}

// The injected fault reports one worker fewer than really started, say 3 for 4. The caller then
// abandons the start while real workers are running, which is the case worth testing.
int StartWorkers(HWND dialog) {
    const int started = StartEngineWorkers(dialog);
    return Start_Fault == Start_Step::Workers && started > 0 ? started - 1 : started;
}

// A timeout of 0 polls without blocking the UI thread. A null handle counts as ended, which covers
// slots never filled.
bool Ended(HANDLE thread) { return !thread || WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// Only called once the run is over: nobody waits on these any more.
void ForgetPreviousRun() {
    // Closing a handle does not end its thread. Setting the slot to null makes it read as ended
    // and keeps a second call from closing the same handle twice.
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
    // The handles stay in Previous_Run: threads that did start may need a moment to leave, and the
    // next start must find them ended before it closes them.
    Engine_Running.store(0);
    // A successful start makes this call too, so it follows every attempt, whether or not all the
    // threads came to exist.
    AudioThreadCalls().threadsCreated();
    SxMessageBox(Frame_Window, Start_Failed_Text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    if (dialog) SetFocus(dialog);
    return false;
}

// Runs before the workers are started; a store made later could overwrite a flag that a running
// worker had already changed.
void SetAllBusy() {
    for (int worker = 0; worker < Engine_Worker_Count; ++worker) WorkerBusyFlag(worker).store(1);
}

// Needs a finished run, as the threads use these blocks. The null pointers make BlockBuffersReady
// refuse a start and let AllocateMissing allocate afresh.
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
    // These point into the storage just deleted, so they are cleared and not deleted themselves.
    for (uint8_t*& block : Direct_Render.blocks) block = nullptr;
}

// The timer belongs to the thread and not to a window, so it is killed with a null window and the
// id that SetTimer returned.
void CancelPendingRelease() {
    if (!Pending_Release_Timer) return;
    KillTimer(nullptr, Pending_Release_Timer);
    Pending_Release_Timer = 0;
}

// Comes round every 50 ms through the message loop. While a thread is still alive it does nothing,
// and the timer simply fires again.
void CALLBACK ReleaseWhenOver(HWND, UINT, UINT_PTR, DWORD) {
    if (!PreviousRunOver()) return;
    CancelPendingRelease();
    FreeBlockBuffersNow();
}

template <typename T>
bool AllocateMissing(T*& buffer, size_t bytes) {
    // A buffer that exists is kept with its contents, and even the injected fault leaves it alone;
    // only a missing one can fail.
    if (buffer) return true;
    if (Allocation_Fault) return false;
    // `bytes` is a size in bytes, not a count: 4096 bytes of 4-byte elements make 1024 of them.
    // With nothrow a failure gives null instead of an exception, and the new elements are not
    // zeroed.
    buffer = new (std::nothrow) T[bytes / sizeof(T)];
    return buffer != nullptr;
}

// A meter static clears itself whenever it paints, after the dialog's paint has drawn on it:
// every paint of a meter therefore ends with the meter drawn at rest again.
LRESULT CALLBACK RedrawMeterAfterPaint(HWND meter, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    // A subclass must come off before its window is gone; the message itself still goes on down
    // the chain below.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(meter, RedrawMeterAfterPaint, 0);
    const LRESULT result = DefSubclassProc(meter, message, wparam, lparam);
    if (message == WM_PAINT) DrawLevelMeterAtRest(meter);
    return result;
}

// The title font's face and weight, and its proportions.
constexpr const char* Gain_Font_Face = "Arial";
constexpr int Gain_Font_Weight = FW_BOLD;
constexpr int Gain_Font_Height = 24, Gain_Font_Width = 14;
// The search in FitGainFont ends here: this height is kept even if the widest text does not fit.
constexpr int Smallest_Gain_Font_Height = 8;

HFONT CreateGainFont(int height) {
    // Adding half the divisor rounds to the nearest width: height 20 gives (280 + 12) / 24 = 12,
    // where plain division of 280 by 24 would give 11.
    const int width = (height * Gain_Font_Width + Gain_Font_Height / 2) / Gain_Font_Height;
    return CreateFontA(height, width, 0, 0, Gain_Font_Weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | FIXED_PITCH, Gain_Font_Face);
}

// The widest gain text of any volume position in the font selected into `dc`.
int WidestGainText(HDC dc) {
    // Every position is measured, both ends included, because the longest number need not be the
    // widest text. Trailing blanks are left out so that they cannot force a smaller font.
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

// Called before the threads of a live run are created, so that they count from zero.
void ResetLiveTiming() {
    Live_Timing.blockCount.store(0);
    Live_Timing.queuedBlocks.store(0);
    Live_Timing.capturePosted.store(0);
    Live_Timing.renderPosted.store(0);
}

// Only a delay before the display is reset. It does not prove that the threads have left; what
// depends on that asks PreviousRunOver.
constexpr UINT After_Stop_Ms = 200;
// The clearing loop doubles this, so 6200 floats are set to zero.
constexpr int Room_Eq_Cleared_Points = 3100;
// Keeps the logarithm finite at gain 0: 20 * log10(0.0001) shows as -80.0dB.
constexpr double Profile_Kzr_Floor = 0.0001;   // the caption after a profile load

void InitPlayerTiming() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Counter_Frequency = frequency.QuadPart;
    // Milliseconds per counter tick: a counter of 10,000,000 ticks a second gives 0.0001.
    Ms_Per_Tick = static_cast<float>(1000.0 / static_cast<double>(Counter_Frequency));
    for (float& level : Input_Peak_Levels) level = 0.0f;
    for (float& level : Output_Peak_Levels) level = 0.0f;
}

// A dialog without one of the meters leaves its handle null, and that one is not subclassed.
void AttachLevelMeters(HWND dialog) {
    Input_Meter_Window = GetDlgItem(dialog, Input_Meter_Control);
    Output_Meter_Window = GetDlgItem(dialog, Output_Meter_Control);
    for (HWND meter : {Input_Meter_Window, Output_Meter_Window})
        if (meter) SetWindowSubclass(meter, RedrawMeterAfterPaint, 0, 0);
}

bool AllocateBlockBuffers(Player_Kind kind) {
    CancelPendingRelease();   // a release still waiting for the last run would free these
    bool ok = AllocateMissing(Wav_Block_Buffer, Wav_Block_Bytes);
    // The call stands before `&& ok` so that it is made even when the buffer before it failed; the
    // other way round, one failure would skip the remaining allocations.
    ok = AllocateMissing(Render_Block, Render_Block_Bytes) && ok;
    if (kind != Player_Kind::Wav_Player) {
        // Only fresh storage is handed to the queue here; a queue that already has its storage
        // keeps its state.
        const bool had = Render_Fifo_Storage != nullptr;
        ok = AllocateMissing(Render_Fifo_Storage, Render_Fifo_Bytes) && ok;
        // The queue owns the storage from now on, so that a clear before the first start
        // reaches it; the start sizes its blocks.
        if (Render_Fifo_Storage && !had) ResetRenderQueue(Render_Fifo, Render_Fifo_Storage, 0);
    }
    return ok;
}

void ResetOutputGains() {
    for (std::atomic<float>& gain : Output_Gain) gain.store(1.0f);
}

// The buffers go at once when the run is over, otherwise from a timer, so the caller never waits.
// AllocateBlockBuffers cancels that timer if a dialog opens in the meantime.
void ReleaseBlockBuffers() {
    if (PreviousRunOver()) {
        CancelPendingRelease();
        FreeBlockBuffersNow();
        return;
    }
    // The timer has no window because the dialog is being destroyed and would take its own timers
    // with it. The test keeps a second timer from replacing the id needed to kill the first.
    if (!Pending_Release_Timer) Pending_Release_Timer = SetTimer(nullptr, 0, 50, ReleaseWhenOver);
}

// Answers WM_CTLCOLORSTATIC for the gain text alone; FALSE leaves the other statics with their
// default colours. A null `font` means the one the control holds, which is how the font from
// FitGainFont gets used.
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
    // The brush is a shared one and is not created here, so repeated paints do not use up GDI
    // objects.
    return reinterpret_cast<INT_PTR>(Gdi_Brush_Cyan);
}

// Tries heights from 24 down to 8 and keeps the first font in which the text of every volume
// position fits, so the size need not change while the volume moves.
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
        // The font must be out of the device context before it can be deleted.
        SelectObject(dc, previous);
        if (fits || height == Smallest_Gain_Font_Height)
            fitted = font;
        else
            DeleteObject(font);
    }
    ReleaseDC(control, dc);
    // The control does not take ownership of the font; DeleteGainFont has to free it.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(fitted), FALSE);
}

// Only for a dialog that went through FitGainFont: it deletes whatever font the control holds,
// which would otherwise be one that was not created here.
void DeleteGainFont(HWND dialog) {
    HWND control = GetDlgItem(dialog, IDC_GAIN_TEXT);
    if (!control) return;
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
    // Detached first, so that the control never holds a deleted font.
    SendMessageA(control, WM_SETFONT, 0, FALSE);
    if (font) DeleteObject(font);
}

BOOL DrawPlayerButton(const DRAWITEMSTRUCT* item, const Player_Button_Look& look) {
    const bool play = item->CtlID == IDC_PLAY;
    if (!play && item->CtlID != IDC_STOP) return FALSE;
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    // Pressed wins over the button's kind: both turn orange while held, otherwise Play is yellow
    // and STOP cyan.
    const COLORREF fill = pressed ? RGB(255, 64, 0) : play ? RGB(255, 255, 0) : RGB(0, 255, 255);
    const char* text = pressed ? (play ? "Starting" : "Will Do") : (play ? "PLAY" : "STOP");
    const int textX = pressed ? (play ? look.startingX : look.willDoX) : (play ? look.playX : look.stopX);
    HDC dc = item->hDC;
    HBRUSH brush = CreateSolidBrush(fill);
    const RECT face = {0, 0, look.width, 38};
    FillRect(dc, &face, brush);
    DeleteObject(brush);
    // Draws the bottom and right edges only. The old pen goes back afterwards because the device
    // context belongs to the system.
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

// The frame's caption after a profile load names the version the load has always named.
constexpr const char* Profile_Frame_Title = "Sorvanti V9.0 - Velden";

// Needs Pref_Data. It also refreshes Loaded_Project_Name without showing it in the dialog, so
// ShowLoadedProjectName has to come after it.
void ShowProfileInFrame() {
    snprintf(Frame_Title, sizeof Frame_Title, "%s - %s", Profile_Frame_Title, Pref_Data->Last_Project_File);
    if (Frame_Window) SetWindowTextA(Frame_Window, Frame_Title);
    if (File_Menu_Handle)
        ModifyMenuA(File_Menu_Handle, IDM_LAST_PROJECT_FILE, MF_BYCOMMAND | MF_STRING, IDM_LAST_PROJECT_FILE,
                    Pref_Data->Last_Project_File);
    ProjectNameOfPath(Pref_Data->Last_Project_File, Loaded_Project_Name, sizeof Loaded_Project_Name);
}

// `floor` must be above zero, as a gain of 0 would otherwise have no logarithm. With 0.0001, a
// gain of 0.5 reads -6.0dB and a gain of 1 reads 0.0dB.
void ShowKzrCaption(HWND dialog, double floor) {
    const float gain = pr_file ? Live_KZR_Gain(pr_file).load() : 0.0f;
    char caption[64];
    snprintf(caption, sizeof caption, "KZR %.1fdB ", 20.0 * std::log10(gain + floor));
    SetWindowTextA(dialog, caption);
}

void ShowRestChannelLabels(HWND dialog) {
    for (const Player_Channel& channel : Player_Channels) SetDlgItemTextA(dialog, channel.labelId, channel.restText);
}

// The WAV player renders only.
void ListEndpointsFor(Player_Kind kind) {
    if (kind != Player_Kind::Wav_Player) ListCaptureEndpoints();
    ListRenderEndpoints();
}

// The opening: the engine's duties, then the dialog's own steps; a block buffer that could not
// be allocated is told last and keeps Play refused.
BOOL OpenPlayerDialog(const Player_Dialog_Own& own, HWND dialog) {
    const bool allocated = InitPlayerEngine(dialog, own.kind);
    BuildPlotGrids();
    if (own.kind != Player_Kind::Wav_Player && Room_Eq_Measurement)
        for (int i = 0; i < 2 * Room_Eq_Cleared_Points; ++i) Room_Eq_Measurement[i] = 0.0f;
    ListEndpointsFor(own.kind);
    ShowKzrCaption(dialog, own.kzrFloor);
    if (own.kind != Player_Kind::Wav_Player) SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    if (own.kind != Player_Kind::System_Design) ShowRestChannelLabels(dialog);
    InstallKeyHook(own.keyHook);
    LoadHotkeyOutputs();
    if (own.kind != Player_Kind::System_Design) {
        if (Pref_Data) ProjectNameOfPath(Pref_Data->Last_Project_File, Loaded_Project_Name, sizeof Loaded_Project_Name);
        ShowLoadedProjectName(dialog);
    }
    // Called without a null test, as are showTimingTexts, paintOwn and the `handle` pointer, so
    // each dialog must supply them; afterStopped and releaseOwn may be null.
    own.openOwn(dialog);
    if (own.fittedGainFont) FitGainFont(dialog);
    if (!allocated)
        SxMessageBox(Frame_Window, "Unable To Allocate Working Memory", "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    // FALSE tells the system not to set the keyboard focus itself.
    return FALSE;
}

void ResetAfterStop(const Player_Dialog_Own& own, HWND dialog) {
    // Window timers repeat, so this one is killed to make the reset run once per STOP.
    KillTimer(dialog, own.afterStopTimer);
    // Shows the final figures once more before the timer that refreshes them is stopped.
    own.showTimingTexts(dialog);
    KillTimer(dialog, Timing_Texts_Timer);
    SetVolumePosition(dialog, Volume_After_Stop);
    if (own.kind == Player_Kind::System_Design) {
        for (HWND layout : Layout_Windows)
            if (layout) InvalidateRect(layout, nullptr, TRUE);
    } else {
        ShowRestChannelLabels(dialog);
    }
    ResetLevelMeters();
    if (own.afterStopped) own.afterStopped(dialog);
}

BOOL RunTimer(const Player_Dialog_Own& own, HWND dialog, UINT_PTR id) {
    if (id == Timing_Texts_Timer) {
        own.showTimingTexts(dialog);
        return TRUE;
    }
    if (id == own.afterStopTimer) {
        ResetAfterStop(own, dialog);
        return TRUE;
    }
    // An id of 0 marks an unused entry of the table.
    for (const Player_Timer& timer : own.timers)
        if (timer.id && timer.id == id) {
            timer.run(dialog);
            return TRUE;
        }
    return FALSE;
}

BOOL PaintPlayerDialog(const Player_Dialog_Own& own, HWND dialog) {
    own.paintOwn(dialog);
    ResetLevelMeters();
    // FALSE passes WM_PAINT on to the default dialog handling, which validates the window; nothing
    // in this function does so itself.
    return FALSE;
}

// A modeless dialog is destroyed, not ended: EndDialog would only hide it. The threads of a
// run use its block buffers (and the WAV player's song), and a WAV run that stalled keeps
// Engine_Running set: the close waits for STOP and for the threads to leave.
void ClosePlayerDialog(HWND dialog) {
    // A refused close is dropped, not remembered: the user has to close again once the run is
    // over.
    if (Engine_Running.load() != 0 || !PreviousRunOver()) return;
    // WM_DESTROY is handled before this returns, so DestroyPlayerDialog has by then cleared the
    // dialog's handle.
    DestroyWindow(dialog);
}

// Destroyed by the frame too, perhaps while playing: playback ends with the dialog that runs
// it, and its buffers go once the threads have left.
void DestroyPlayerDialog(const Player_Dialog_Own& own, HWND dialog) {
    RemoveKeyHook(own.keyHook);
    // Must come before ReleaseBlockBuffers: the threads leave only once they see 0, and until then
    // the buffers cannot go.
    Engine_Running.store(0);
    for (UINT_PTR timer : {Timing_Texts_Timer, own.afterStopTimer}) KillTimer(dialog, timer);
    for (const Player_Timer& timer : own.timers)
        if (timer.id) KillTimer(dialog, timer.id);
    if (own.releaseOwn) own.releaseOwn(dialog);
    ReleaseBlockBuffers();
    if (own.fittedGainFont) DeleteGainFont(dialog);
    // Cleared only if it still names this dialog, so that the handle of another one is not lost.
    if (*own.handle == dialog) *own.handle = nullptr;
}

}  // namespace

// The result tells only whether the buffers were allocated; the other steps are done either way,
// so the dialog can open and report it.
bool InitPlayerEngine(HWND dialog, Player_Kind kind) {
    InitPlayerTiming();
    AttachLevelMeters(dialog);
    InitVolumeBar(dialog);
    Engine_Running.store(0);
    SetEngineBlockSizes();
    RebuildBinFrequency();
    const bool allocated = AllocateBlockBuffers(kind);
    ResetOutputGains();
    return allocated;
}

// WM_COMMAND is not handled here and comes back as FALSE, so the Play and STOP buttons are left to
// the calling dialog procedure.
INT_PTR PlayerDialogMessage(const Player_Dialog_Own& own, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        return OpenPlayerDialog(own, dialog);
    case WM_PAINT:
        return PaintPlayerDialog(own, dialog);
    case WM_DRAWITEM:
        return DrawPlayerButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), own.buttons);
    case WM_CTLCOLORSTATIC:
        return PaintGainText(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam),
                             own.fittedGainFont ? nullptr : GetStockObject(SYSTEM_FONT));
    case WM_HSCROLL:
        return ScrollVolumeBar(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
    case WM_TIMER:
        return RunTimer(own, dialog, wparam);
    case WM_MOVE:
        // The frame reopens the dialog where the user left it.
        KeepDialogPlacementOnMove(own.placementSlot, lparam);
        return FALSE;
    case WM_CLOSE:
        ClosePlayerDialog(dialog);
        return TRUE;
    case WM_DESTROY:
        DestroyPlayerDialog(own, dialog);
        return FALSE;
    }
    return FALSE;
}

// True means "not yet": the caller must return at once, and the handler of `timer` must try the
// whole step again.
bool WaitForPreviousRun(HWND dialog, UINT_PTR timer) {
    if (PreviousRunOver()) return false;
    SetTimer(dialog, timer, Play_Wait_Ms, nullptr);
    return true;
}

BOOL StopPlayback(const Player_Dialog_Own& own, HWND dialog) {
    if (Engine_Running.load() == 0) return FALSE;
    // Setting the flag only asks the threads to leave; the display is reset later, when this timer
    // fires.
    SetTimer(dialog, own.afterStopTimer, After_Stop_Ms, nullptr);
    Engine_Running.store(0);
    return TRUE;
}

void StartLivePlaybackOnTimer(HWND dialog, UINT_PTR timer) {
    KillTimer(dialog, timer);
    // With an engine already running the start is dropped for good; with a previous run still
    // ending it is put off, as the wait arms the timer again.
    if (Engine_Running.load() != 0 || WaitForPreviousRun(dialog, timer)) return;
    StartLivePlayback(dialog);
}

// On false the caller must leave the project untouched, since threads may still be reading it; the
// timer brings the load back. This waits for a run but does not stop one, so Engine_Running has to
// be cleared elsewhere.
bool BeginProfileLoad(HWND dialog, UINT_PTR profileTimer) {
    KillTimer(dialog, profileTimer);
    if (WaitForPreviousRun(dialog, profileTimer)) return false;
    KillTimer(dialog, Timing_Texts_Timer);
    SetVolumePosition(dialog, Volume_After_Stop);
    return true;
}

void ApplyLoadedProfile(Player_Kind kind, HWND dialog) {
    if (kind != Player_Kind::System_Design) ShowRestChannelLabels(dialog);
    ShowProfileInFrame();
    if (kind != Player_Kind::System_Design) ShowLoadedProjectName(dialog);
    ShowKzrCaption(dialog, Profile_Kzr_Floor);
    ListEndpointsFor(kind);
    ResetOutputGains();
    LoadHotkeyOutputs();
    SetEngineBlockSizes();
    RebuildBinFrequency();
}

void ShowLoadedProjectName(HWND dialog) { SetDlgItemTextA(dialog, IDC_PLAYER_PROFILE_NAME, Loaded_Project_Name); }

bool BlockBuffersReady(Player_Kind kind) {
    // The WAV player never allocates the queue's storage, so it is not asked for it.
    return Wav_Block_Buffer && Render_Block && (kind == Player_Kind::Wav_Player || Render_Fifo_Storage);
}

int RunPlayChecks(Player_Kind kind) {
    const char* refusal = FirstFailingPlayCheck(kind, CurrentPlaySettings());
    if (!refusal) return 0;
    SxMessageBox(Frame_Window, refusal, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
    return 1;
}

int CompileConfiguredChannels(HWND dialog) {
    // Without a profile the configuration is -1.
    const int config = pr_file ? pr_file->tail.System_Config : -1;
    return CompileChannelsOf(
        config,
        [](int pane, void*) {
            // A negative result becomes 0 and a positive one passes through: -1 gives 0, 2 gives
            // 2. Only a positive result can therefore be seen as a refusal.
            const int result = CompileChannel(pane);
            return result > 0 ? result : 0;   // a failed solve has told the user; the compile goes on
        },
        [](const Player_Channel& channel, void* owner) {
            // The callbacks capture nothing, so the dialog reaches this one through the untyped
            // owner argument.
            SetDlgItemTextA(static_cast<HWND>(owner), channel.labelId, channel.compiledText);
        },
        dialog);
}

// The workers' handles are not in Previous_Run, so they are asked about separately. Before the
// first run every slot is null and only the workers decide.
bool PreviousRunOver() {
    for (HANDLE thread : Previous_Run.threads)
        if (!Ended(thread)) return false;
    return EngineWorkersQuiet();
}

bool StartLivePlayback(HWND dialog) {
    // System_Design stands for any live player here: what matters is that the kind also demands
    // the queue's storage.
    if (!PreviousRunOver() || !BlockBuffersReady(Player_Kind::System_Design)) return AbandonStart(dialog);
    ForgetPreviousRun();
    SetDlgItemTextA(dialog, Queue_Depth_Text, "Del=0");
    // Set before any thread exists, because a thread that finds 0 leaves.
    Engine_Running.store(1);
    SetAllBusy();
    // Four bytes a sample: a layout 2 channels wide takes 8 bytes a frame, times Block_Frames.
    const size_t blockBytes = 4u * static_cast<size_t>(RenderFrameWidth(Output_Layout)) * Block_Frames;
    ResetRenderQueue(Render_Fifo, Render_Fifo_Storage, blockBytes);
    ResetDirectHandover(Direct_Render, Render_Fifo_Storage + Direct_Handover_Offset, blockBytes);
    ResetLiveTiming();
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);

    const Start_Step eventSteps[3] = {Start_Step::Render_Ready_Event, Start_Step::Capture_Ready_Event,
                                      Start_Step::First_Block_Event};
    for (int i = 0; i < 3; ++i) {
        // Stored before it is tested, so that the events made before a failure are closed by the
        // next start.
        Previous_Run.events[i] = NewEvent(eventSteps[i]);
        if (!Previous_Run.events[i]) return AbandonStart(dialog);
    }
    // Published before the workers and stream threads are created, so that none of them can meet a
    // handle of the last run, already closed.
    Render_Ready_Event = Previous_Run.events[0];
    Capture_Ready_Event = Previous_Run.events[1];
    First_Block_Event = Previous_Run.events[2];
    if (StartWorkers(dialog) < Engine_Worker_Count) return AbandonStart(dialog);
    Previous_Run.threads[0] = NewThread(Start_Step::Capture_Thread, CaptureThread, dialog, THREAD_PRIORITY_TIME_CRITICAL);
    if (!Previous_Run.threads[0]) return AbandonStart(dialog);
    // Normal is relative to the process class: within the realtime class it still means base
    // priority 24, against 31 for the capture thread.
    Previous_Run.threads[1] = NewThread(Start_Step::Render_Thread, RenderThread, dialog, THREAD_PRIORITY_NORMAL);
    if (!Previous_Run.threads[1]) return AbandonStart(dialog);
    AudioThreadCalls().threadsCreated();
    SetTimer(dialog, Timing_Texts_Timer, Timing_Texts_Ms, nullptr);
    return true;
}

// Unlike the live start this does not set Engine_Running to 1, and it neither creates events nor
// resets the render queue.
bool StartWavPlayback(HWND dialog, LPTHREAD_START_ROUTINE wavRenderThread) {
    if (!PreviousRunOver() || !BlockBuffersReady(Player_Kind::Wav_Player)) return AbandonStart(dialog);
    ForgetPreviousRun();
    SetAllBusy();
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    if (StartWorkers(dialog) < Engine_Worker_Count) return AbandonStart(dialog);
    // The WAV render thread takes slot 0 and shares the capture thread's fault step, so a fault
    // set for Capture_Thread fails this start too.
    Previous_Run.threads[0] = NewThread(Start_Step::Capture_Thread, wavRenderThread, dialog, THREAD_PRIORITY_TIME_CRITICAL);
    if (!Previous_Run.threads[0]) return AbandonStart(dialog);
    AudioThreadCalls().threadsCreated();
    SetTimer(dialog, Timing_Texts_Timer, Timing_Texts_Ms, nullptr);
    return true;
}

// Counts without the trailing blanks: "-6dB  " gives 4, and a text of blanks alone gives 0.
int GainTextVisibleChars(const char* text) {
    int length = lstrlenA(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

void ResetLevelMeters() {
    DrawInputLevelMeters(Input_Meter_Window, 0, 0, 0, 0, 0, 0, 0, -1.0f);
    DrawOutputLevelMeters(Output_Meter_Window, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1.0f);
}

// The fault stays set for every later start until this is called with Start_Step::None.
void SetPlaybackStartFault(Start_Step step) { Start_Fault = step; }

// Affects only buffers not yet allocated; it has to be set before the dialog opens to have an
// effect.
void SetBlockBufferAllocationFault(bool fail) { Allocation_Fault = fail; }
