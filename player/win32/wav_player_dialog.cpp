// player/win32/wav_player_dialog.cpp — the WAV player: Play compiles the channels and starts the
// song loader; the loader reads one song of the playlist into memory and the start timer runs
// it through the engine on the WAV render thread; each song's end loads the next.
#include "player/win32/wav_player_dialog.h"

#include <commctrl.h>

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
#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr int Wav_Player_Slot = 21;        // Window_Placements slot of the dialog's x and y
constexpr UINT Song_Loader_Ms = 1000;
constexpr UINT Wav_Start_Ms = 1000;
constexpr const char* Caption = "SX Message";

bool EngineRunning() { return Engine_Running.load() == 1; }

void Tell(const char* text, unsigned icon) { SxMessageBox(Frame_Window, text, Caption, Sx_Mb_Ok | icon); }

// The frame opens wide to the left of the dialog, where the Playlist Editor stands.
void MoveFrameBeside(HWND) {
    const Placement& place = Window_Placements[Wav_Player_Slot];
    if (Frame_Window) {
        MoveWindow(Frame_Window, place.x - 1000, place.y - 55, 1300, 525, TRUE);
        ShowWindow(Frame_Window, SW_SHOW);
    }
}

void ShowTimingTexts(HWND dialog) {
    if (!Wav_Timing.posted.load(std::memory_order_acquire)) return;
    const Wav_Timing_Texts t = WavTimingTexts(Wav_Timing);
    SetDlgItemTextA(dialog, IDC_WAV_PLAYED_TEXT, t.played);
    SetDlgItemTextA(dialog, Processing_Time_Text, t.processing);
    SetDlgItemTextA(dialog, Block_Count_Text, t.blocks);
    if (Wav_Timing.loopPosted[0].load()) SetDlgItemTextA(dialog, IDC_WAV_LOOP_TEXT_EVEN, t.loop[0]);
    if (Wav_Timing.loopPosted[1].load()) SetDlgItemTextA(dialog, IDC_WAV_LOOP_TEXT_ODD, t.loop[1]);
}

void FreeSong() {
    delete[] Wav_Data;
    Wav_Data = nullptr;
    Wav_Data_Bytes = 0;
}

// The Playlist Editor goes with the player; a running song's thread frees its own song.
void ReleasePlaylistAndSong(HWND) {
    if (Playlist_Dialog) {
        DestroyWindow(Playlist_Dialog);
        Playlist_Dialog = nullptr;
    }
    if (PreviousRunOver()) FreeSong();
}

// ---------------------------------------------------------------- the playlist editor's view

void SelectPlaylistRow(int row, bool endOfList) {
    if (!Playlist_Dialog || !Playlist_List_View) return;
    HWND list = reinterpret_cast<HWND>(Playlist_List_View);
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    char title[96];
    FormatPlaylistTitle(title, sizeof title - 1, Playlist_Record.Song_Count, Song_Index + 1);
    // The end of the list has always left a blank behind the number.
    if (endOfList) strncat(title, " ", sizeof title - strlen(title) - 1);
    SetWindowTextA(Playlist_Dialog, title);
}

// ---------------------------------------------------------------- Play, the loader, the start

// Play, the loader and the start each touch what the last song's threads use (the kernels,
// the engine buffers, Wav_Data), so each waits on its timer until that run is over.
void PreparePlay(HWND dialog) {
    KillTimer(dialog, Play_Wait_Timer);
    if (EngineRunning() || WaitForPreviousRun(dialog, Play_Wait_Timer)) return;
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

void EndOfList(HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_STOP, BN_CLICKED), 0);
    Song_Index = 0;
    SetDlgItemTextA(dialog, IDC_WAV_SONG_TITLE, Playlist_Record.Entries[0].Song_Title);
    SelectPlaylistRow(0, true);
}

// Reads the checked file's data into a new Wav_Data: whole frames only, never a byte that
// the file did not give. False when the memory could not be had (the user was told).
bool ReadSong(HWND dialog, Wav_File_Check& file) {
    const uint32_t frame = WavFrameBytes(file.format);
    const uint32_t wanted = file.dataBytes - file.dataBytes % frame;
    uint8_t* data = wanted <= 0x7FFFFFFFu - 2 ? new (std::nothrow) uint8_t[wanted + 2] : nullptr;
    if (!data) {
        Tell("Unable to Allocate 'data' chunk", 0);
        return false;
    }
    const uint32_t read = ReadWavData(file, data, wanted);
    char text[32];
    snprintf(text, sizeof text, "%d Bytes", static_cast<int>(read));
    SetDlgItemTextA(dialog, IDC_WAV_DATA_BYTES, text);
    const uint32_t whole = read - read % frame;
    memset(data + whole, 0, wanted + 2 - whole);
    Wav_Data = data;
    Wav_Data_Bytes = static_cast<int32_t>(whole);
    return true;
}

void LoadSong(HWND dialog) {
    KillTimer(dialog, Song_Loader_Timer);
    if (!EngineRunning() || WaitForPreviousRun(dialog, Song_Loader_Timer)) return;
    ClearEngineBuffers(false);
    FreeSong();
    if (New_Song_Flag.load() == 1) New_Song_Flag.store(0);

    const int count = Playlist_Record.Song_Count;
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
        char text[Song_Location_Chars + 32];
        snprintf(text, sizeof text, "%.*s file is not a WAV file", Song_Location_Chars - 1, entry.Song_Location);
        Tell(text, Sx_Mb_IconWarning);
        return;
    }
    Wav_File_Check file{};
    if (!CheckWavFile(entry.Song_Location, true, "Failed to open WAV file 2", &file)) return;
    SetDlgItemTextA(dialog, IDC_WAV_SONG_TITLE, entry.Song_Title);
    SelectPlaylistRow(Song_Index, false);
    const bool read = ReadSong(dialog, file);
    CloseWavFile(file);
    if (!read) return;
    ++Song_Index;
    SetTimer(dialog, Start_Timer, Wav_Start_Ms, nullptr);
}

void OnStartTimer(HWND dialog) {
    KillTimer(dialog, Start_Timer);
    if (!EngineRunning() || WaitForPreviousRun(dialog, Start_Timer)) return;
    ResetWavTiming(Wav_Timing);
    StartWavPlayback(dialog, WavRenderThread);
}

// The next Play starts the interrupted song again.
void StepBackToTheInterruptedSong(HWND) {
    if (Song_Index > 0) --Song_Index;
}

// The digit hot key has stopped playback; the project is replaced only once no thread of the
// run can read it any more. Playback waits for the user's Play.
void LoadRequestedProfile(HWND dialog) {
    if (!BeginProfileLoad(dialog, Wav_Profile_Timer)) return;
    if (ReadRequestedProfile() == Project_Read_Status::Read) ApplyLoadedProfile(Player_Kind::Wav_Player, dialog);
    SetFocus(dialog);
    ResetLevelMeters();
}

void OnSongEnded(HWND dialog) {
    if (EngineRunning()) SetTimer(dialog, Song_Loader_Timer, Song_Loader_Ms, nullptr);
}

const Player_Dialog_Own Own = {
    .kind = Player_Kind::Wav_Player, .handle = &Wav_Player_Dialog, .keyHook = WavPlayerKeyHook,
    .timers = {{Song_Loader_Timer, LoadSong}, {Start_Timer, OnStartTimer}, {Play_Wait_Timer, PreparePlay},
               {Wav_Profile_Timer, LoadRequestedProfile}},
    .afterStopTimer = Wav_After_Stop_Timer, .afterStopped = StepBackToTheInterruptedSong,
    .placementSlot = Wav_Player_Slot, .kzrFloor = 0.0001,
    .buttons = {67, 17, 10, 18, 12},   // as in Player Control
    .fittedGainFont = true, .openOwn = MoveFrameBeside, .paintOwn = ShowLoadedProjectName,
    .showTimingTexts = ShowTimingTexts, .releaseOwn = ReleasePlaylistAndSong,
};

// A song loaded or about to be loaded after STOP would never play.
BOOL OnStop(HWND dialog) {
    if (!StopPlayback(Own, dialog)) return FALSE;
    KillTimer(dialog, Song_Loader_Timer);
    KillTimer(dialog, Start_Timer);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK WavPlayerDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wparam) == IDC_PLAY) return OnPlay(dialog);
        return LOWORD(wparam) == IDC_STOP ? OnStop(dialog) : FALSE;
    case Wav_Song_Ended_Message:
        OnSongEnded(dialog);
        return TRUE;
    }
    return PlayerDialogMessage(Own, dialog, message, wparam, lparam);
}
