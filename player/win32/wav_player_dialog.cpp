// player/win32/wav_player_dialog.cpp — the WAV player: Play compiles the channels and starts the
// song loader; the loader reads one song of the playlist into memory and the start timer runs
// it through the engine on the WAV render thread; each song's end loads the next.
#include "player/win32/wav_player_dialog.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "network/axes.h"
#include "network/win32/plot_window.h"
#include "platform/message_box.h"
#include "player/win32/endpoints.h"
#include "player/win32/hot_keys_hook.h"
#include "player/win32/live_threads.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "player/playlist.h"
#include "player/wav_block.h"
#include "player/win32/wav_check.h"
#include "player/win32/wav_render.h"
#include "resources/resource_ids.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr int Wav_Player_Slot = 21;        // Window_Placements slot of the dialog's x and y
constexpr UINT Song_Loader_Ms = 1000;
constexpr UINT Wav_Start_Ms = 1000;
constexpr UINT Wav_After_Stop_Ms = 200;
constexpr const char* Caption = "SX Message";
constexpr Player_Button_Look Wav_Play_Faces = {67, 17, 10, 18, 12};

// Only the value 1 counts as running here, while OnStop and OnClose compare with 0.
bool EngineRunning() { return Engine_Running.load() == 1; }

void Tell(const char* text, unsigned icon) { SxMessageBox(Frame_Window, text, Caption, Sx_Mb_Ok | icon); }

// The gain is linear and shown in decibels. The added 0.0001 keeps log10 finite at zero gain:
// without a project the caption reads -80.0dB, and a gain of 1 gives 0.0dB.
void SetKzrCaption(HWND dialog) {
    const float gain = pr_file ? Live_KZR_Gain(pr_file).load() : 0.0f;
    char caption[64];
    snprintf(caption, sizeof caption, "KZR %.1fdB ", 20.0 * std::log10(gain + 0.0001));
    SetWindowTextA(dialog, caption);
}

void ShowProfileName(HWND dialog) { SetDlgItemTextA(dialog, IDC_PLAYER_PROFILE_NAME, Loaded_Project_Name); }

// Puts back the texts that a compile replaced with its per-channel results.
void RestChannelLabels(HWND dialog) {
    for (const Player_Channel& channel : Player_Channels) SetDlgItemTextA(dialog, channel.labelId, channel.restText);
}

// Without preferences the name already in Loaded_Project_Name stays and is shown as it is.
void LoadProfileName(HWND dialog) {
    if (Pref_Data)
        ProjectNameOfPath(Pref_Data->Last_Project_File, Loaded_Project_Name, sizeof Loaded_Project_Name);
    ShowProfileName(dialog);
}

// A failed buffer allocation does not close the dialog: the set-up runs to its end, the message
// comes last, and OnPlay then refuses through BlockBuffersReady. FALSE tells the dialog manager
// that the focus is not to be set by default.
BOOL OnInitDialog(HWND dialog) {
    InitPlayerTiming();
    BuildPlotGrids();
    AttachLevelMeters(dialog);
    InitVolumeBar(dialog);
    ListRenderEndpoints();
    Engine_Running.store(0);
    SetEngineBlockSizes();
    RebuildBinFrequency();
    const bool allocated = AllocateBlockBuffers(Player_Kind::Wav_Player);
    SetKzrCaption(dialog);
    RestChannelLabels(dialog);
    InstallKeyHook(WavPlayerKeyHook);
    ResetOutputGains();
    LoadHotkeyOutputs();
    LoadProfileName(dialog);
    FitGainFont(dialog);
    const Placement& place = Window_Placements[Wav_Player_Slot];
    if (Frame_Window) {
        // The frame is placed relative to the dialog's stored position: a dialog at 1100, 100 puts
        // the frame's corner at 100, 45.
        MoveWindow(Frame_Window, place.x - 1000, place.y - 55, 1300, 525, TRUE);
        ShowWindow(Frame_Window, SW_SHOW);
    }
    if (!allocated) Tell("Unable To Allocate Working Memory", Sx_Mb_IconWarning);
    return FALSE;
}

// FALSE lets the default handling run, which validates the update region. Returning TRUE without
// BeginPaint and EndPaint would make Windows send WM_PAINT again and again.
BOOL OnPaint(HWND dialog) {
    ResetLevelMeters();
    ShowProfileName(dialog);
    return FALSE;
}

// ---------------------------------------------------------------- the playlist editor's view

void SelectPlaylistRow(int row, bool endOfList) {
    if (!Playlist_Dialog || !Playlist_List_View) return;
    HWND list = reinterpret_cast<HWND>(Playlist_List_View);
    // Index -1 addresses all rows, so the old selection is cleared before the new row is set.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    char title[96];
    // Song_Index counts from 0 and the title from 1. The size passed is one short of the array,
    // which leaves room for the blank added below.
    FormatPlaylistTitle(title, sizeof title - 1, Playlist_Record.Song_Count, Song_Index + 1);
    // The end of the list has always left a blank behind the number.
    if (endOfList) strncat(title, " ", sizeof title - strlen(title) - 1);
    SetWindowTextA(Playlist_Dialog, title);
}

// ---------------------------------------------------------------- Play, the loader, the start

// Play, the loader and the start each touch what the last song's threads use (the kernels,
// the engine buffers, Wav_Data), so each waits on its timer until that run is over.
void PreparePlay(HWND dialog) {
    // Window timers repeat until killed, so each wait is made one-shot here. Setting the same id
    // again replaces the timer, so pressing Play during the wait does not stack a second one.
    KillTimer(dialog, Play_Wait_Timer);
    if (EngineRunning()) return;
    if (!PreviousRunOver()) {
        SetTimer(dialog, Play_Wait_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    // Engine_Running is set only after the checks, the compile and the kernels are done. A failure
    // in the first two leaves the player stopped, and Play can be pressed again.
    if (RunPlayChecks(Player_Kind::Wav_Player) != 0) return;
    if (CompileConfiguredChannels(dialog) != 0) return;
    BuildConvolutionKernels(Spl_Plot_Window);
    New_Song_Flag.store(0);
    Engine_Running.store(1);
    SetTimer(dialog, Song_Loader_Timer, Song_Loader_Ms, nullptr);
}

BOOL OnPlay(HWND dialog) {
    if (EngineRunning() || !BlockBuffersReady(Player_Kind::Wav_Player)) return FALSE;
    PreparePlay(dialog);
    return TRUE;
}

// Clearing the flag makes the render thread leave at its next block; the tidying up follows on the
// timer. A second Stop finds the flag at 0 and returns, so the song index is not stepped back
// twice.
BOOL OnStop(HWND dialog) {
    if (Engine_Running.load() == 0) return FALSE;
    SetTimer(dialog, Wav_After_Stop_Timer, Wav_After_Stop_Ms, nullptr);
    Engine_Running.store(0);
    // A song loaded or about to be loaded now would never play.
    KillTimer(dialog, Song_Loader_Timer);
    KillTimer(dialog, Start_Timer);
    return TRUE;
}

// Call it only when no render thread is using the song. The pointer is nulled, so a repeated call
// does no harm.
void FreeSong() {
    delete[] Wav_Data;
    Wav_Data = nullptr;
    Wav_Data_Bytes = 0;
}

void EndOfList(HWND dialog) {
    // SendMessage runs OnStop before it returns, but the after-stop timer fires later. By then
    // Song_Index is 0, so OnAfterStopTimer does not step back and the next Play begins with the
    // first song.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_STOP, BN_CLICKED), 0);
    Song_Index = 0;
    SetDlgItemTextA(dialog, IDC_WAV_SONG_TITLE, Playlist_Record.Entries[0].Song_Title);
    SelectPlaylistRow(0, true);
}

// Reads the checked file's data into a new Wav_Data: whole frames only, never a byte that
// the file did not give. False when the memory could not be had (the user was told).
bool ReadSong(HWND dialog, Wav_File_Check& file) {
    const uint32_t frame = WavFrameBytes(file.format);
    // With a frame of 6 bytes and 1000 data bytes, 1000 % 6 = 4 are dropped and 996 are wanted.
    // The frame size must not be zero.
    const uint32_t wanted = file.dataBytes - file.dataBytes % frame;
    // The limit keeps the size with its two spare bytes within a signed 32-bit count, as
    // Wav_Data_Bytes is one. A larger chunk is refused like a failed allocation.
    uint8_t* data = wanted <= 0x7FFFFFFFu - 2 ? new (std::nothrow) uint8_t[wanted + 2] : nullptr;
    if (!data) {
        Tell("Unable to Allocate 'data' chunk", 0);
        return false;
    }
    const uint32_t read = ReadWavData(file, data, wanted);
    char text[32];
    snprintf(text, sizeof text, "%d Bytes", static_cast<int>(read));
    SetDlgItemTextA(dialog, IDC_WAV_DATA_BYTES, text);
    // The file may give less than was asked. If 500 of 996 bytes arrive with 6-byte frames, 498
    // are kept and the remaining 500 of the 998-byte buffer are zeroed, the cut frame included.
    const uint32_t whole = read - read % frame;
    memset(data + whole, 0, wanted + 2 - whole);
    // Ownership passes to the global here. LoadSong has freed the previous song before, and the
    // render thread deletes this one when it ends.
    Wav_Data = data;
    Wav_Data_Bytes = static_cast<int32_t>(whole);
    return true;
}

void LoadSong(HWND dialog) {
    KillTimer(dialog, Song_Loader_Timer);
    if (!EngineRunning()) return;
    if (!PreviousRunOver()) {
        SetTimer(dialog, Song_Loader_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    ClearEngineBuffers(false);
    FreeSong();
    // A flag left at 1 would make the render thread end the new song at its first block.
    if (New_Song_Flag.load() == 1) New_Song_Flag.store(0);

    const int count = Playlist_Record.Song_Count;
    // The range is tested before the table is indexed, because Song_Index stands one past the last
    // slot after a full list's last song was loaded.
    const Song_Load_Step step =
        DecideSongLoad(Song_Index, count, Song_Index >= 0 && Song_Index < Playlist_Slots
                                              ? Playlist_Record.Entries[Song_Index].Song_Location
                                              : "");
    if (step == Song_Load_Step::End_Of_List) {
        EndOfList(dialog);
        return;
    }
    const Playlist_Entry& entry = Playlist_Record.Entries[Song_Index];
    if (step == Song_Load_Step::Not_Wav) {
        // The fixed text takes 23 characters and the path at most Song_Location_Chars - 1, so 32
        // extra bytes hold both and the terminator.
        char text[Song_Location_Chars + 32];
        snprintf(text, sizeof text, "%.*s file is not a WAV file", Song_Location_Chars - 1, entry.Song_Location);
        Tell(text, Sx_Mb_IconWarning);
        return;
    }
    Wav_File_Check file{};
    // A passing file changes the sampling, input mode and sample size settings that the render
    // thread copies at its start, so this must come after the wait for the last run. A refusal has
    // already been shown and the file closed.
    if (!CheckWavFile(entry.Song_Location, true, "Failed to open WAV file 2", &file)) return;
    SetDlgItemTextA(dialog, IDC_WAV_SONG_TITLE, entry.Song_Title);
    SelectPlaylistRow(Song_Index, false);
    const bool read = ReadSong(dialog, file);
    // Closed before the result is tested, so that a failed read does not leave the file open.
    CloseWavFile(file);
    if (!read) return;
    // From here on the index names the next song while this one plays. With song 2 loaded it is 3,
    // and a Stop takes it back to 2.
    ++Song_Index;
    SetTimer(dialog, Start_Timer, Wav_Start_Ms, nullptr);
}

void OnStartTimer(HWND dialog) {
    KillTimer(dialog, Start_Timer);
    if (!EngineRunning()) return;
    if (!PreviousRunOver()) {
        SetTimer(dialog, Start_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    // Cleared before the thread starts; otherwise the texts timer could show the last song's
    // figures as this one's.
    ResetWavTiming(Wav_Timing);
    if (StartWavPlayback(dialog, WavRenderThread)) SetTimer(dialog, Timing_Texts_Timer, Timing_Texts_Ms, nullptr);
}

void ShowTimingTexts(HWND dialog) {
    // The acquire pairs with the render thread's release store of this flag, so the position,
    // block count and processing time stored before it are visible here. The two loop times have
    // their own flags because they are first measured after a device period has passed.
    if (!Wav_Timing.posted.load(std::memory_order_acquire)) return;
    const Wav_Timing_Texts t = WavTimingTexts(Wav_Timing);
    SetDlgItemTextA(dialog, IDC_WAV_PLAYED_TEXT, t.played);
    SetDlgItemTextA(dialog, Processing_Time_Text, t.processing);
    SetDlgItemTextA(dialog, Block_Count_Text, t.blocks);
    if (Wav_Timing.loopPosted[0].load()) SetDlgItemTextA(dialog, IDC_WAV_LOOP_TEXT_EVEN, t.loop[0]);
    if (Wav_Timing.loopPosted[1].load()) SetDlgItemTextA(dialog, IDC_WAV_LOOP_TEXT_ODD, t.loop[1]);
}

void OnAfterStopTimer(HWND dialog) {
    KillTimer(dialog, Wav_After_Stop_Timer);
    // Shows the run's last figures once more before the texts timer is killed and the dialog
    // reset.
    ShowTimingTexts(dialog);
    KillTimer(dialog, Timing_Texts_Timer);
    ResetAfterStop(dialog, Player_Kind::Wav_Player);
    // The next Play starts the interrupted song again.
    if (Song_Index > 0) --Song_Index;
}

// The digit hot key has stopped playback; the project is replaced only once no thread of the
// run can read it any more.
void LoadRequestedProfile(HWND dialog) {
    KillTimer(dialog, Wav_Profile_Timer);
    if (!PreviousRunOver()) {
        SetTimer(dialog, Wav_Profile_Timer, Play_Wait_Ms, nullptr);
        return;
    }
    KillTimer(dialog, Timing_Texts_Timer);
    SetVolumePosition(dialog, Volume_After_Stop);
    // When the read fails, the labels, name, endpoints and engine sizes stay as they were; only
    // the volume, focus and meters are set again.
    if (ReadRequestedProfile() == Project_Read_Status::Read) {
        RestChannelLabels(dialog);
        ShowProfileInFrame();
        ShowProfileName(dialog);
        SetKzrCaption(dialog);
        ListRenderEndpoints();
        ResetOutputGains();
        LoadHotkeyOutputs();
        SetEngineBlockSizes();
        RebuildBinFrequency();
    }
    SetFocus(dialog);
    ResetLevelMeters();
}

// The message is posted, so a Stop may come before it is handled; the flag is tested again for
// that. The thread posts it shortly before returning, and LoadSong waits until it has gone.
void OnSongEnded(HWND dialog) {
    if (EngineRunning()) SetTimer(dialog, Song_Loader_Timer, Song_Loader_Ms, nullptr);
}

BOOL OnTimer(HWND dialog, UINT_PTR id) {
    switch (id) {
    case Song_Loader_Timer:
        LoadSong(dialog);
        return TRUE;
    case Start_Timer:
        OnStartTimer(dialog);
        return TRUE;
    case Play_Wait_Timer:
        PreparePlay(dialog);
        return TRUE;
    case Wav_After_Stop_Timer:
        OnAfterStopTimer(dialog);
        return TRUE;
    case Wav_Profile_Timer:
        LoadRequestedProfile(dialog);
        return TRUE;
    case Timing_Texts_Timer:
        ShowTimingTexts(dialog);
        return TRUE;
    }
    return FALSE;
}

// The notification code is not looked at. EndOfList's own Stop message arrives here too.
BOOL OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDC_PLAY:
        return OnPlay(dialog);
    case IDC_STOP:
        return OnStop(dialog);
    }
    return FALSE;
}

// ---------------------------------------------------------------- closing

// The threads of a run use the block buffers and Wav_Data, and a run that stalled keeps
// Engine_Running set: the close waits for STOP and for the threads to leave.
void OnClose(HWND dialog) {
    if (Engine_Running.load() != 0 || !PreviousRunOver()) return;
    DestroyWindow(dialog);
}

void OnDestroy(HWND dialog) {
    if (Playlist_Dialog) {
        DestroyWindow(Playlist_Dialog);
        Playlist_Dialog = nullptr;
    }
    RemoveKeyHook(WavPlayerKeyHook);
    // Also ends a run when the window is destroyed without passing through OnClose.
    Engine_Running.store(0);
    for (UINT_PTR timer : {Song_Loader_Timer, Start_Timer, Play_Wait_Timer, Timing_Texts_Timer, Wav_After_Stop_Timer,
                           Wav_Profile_Timer})
        KillTimer(dialog, timer);
    // A running song's thread frees its own song.
    if (PreviousRunOver()) FreeSong();
    ReleaseBlockBuffers();
    DeleteGainFont(dialog);
    // Cleared only if it still names this window. The render thread tests it before posting its
    // end message.
    if (Wav_Player_Dialog == dialog) Wav_Player_Dialog = nullptr;
}

}  // namespace

INT_PTR CALLBACK WavPlayerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_PAINT:
        return OnPaint(dialog);
    case WM_DRAWITEM:
        return DrawPlayerButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), Wav_Play_Faces);
    case WM_CTLCOLORSTATIC:
        // For this message the dialog manager passes the returned value on as the background
        // brush, not as a handled flag.
        return PaintGainText(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam), nullptr);
    case WM_HSCROLL:
        return ScrollVolumeBar(dialog, reinterpret_cast<HWND>(lparam), LOWORD(wparam), HIWORD(wparam));
    case WM_TIMER:
        return OnTimer(dialog, wparam);
    case WM_COMMAND:
        return OnCommand(dialog, LOWORD(wparam));
    case Wav_Song_Ended_Message:
        OnSongEnded(dialog);
        return TRUE;
    case WM_MOVE:
        KeepDialogPlacementOnMove(Wav_Player_Slot, lparam);
        return FALSE;
    case WM_CLOSE:
        OnClose(dialog);
        // TRUE even when the close was refused; otherwise the default handling would turn WM_CLOSE
        // into a Cancel command.
        return TRUE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return FALSE;
    }
    return FALSE;
}
