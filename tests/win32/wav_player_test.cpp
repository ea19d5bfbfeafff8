// The WAV player on the real start-up and the virtual sound card: songs loaded by the song
// loader and played by the WAV render thread equal the offline stages (with kernels of their
// own, within support/live_offline.h's tolerance), every channel of every song format on the
// outputs of its port; songs follow one another, a chosen song ends the current one, STOP, the
// end of the list, a device that falls silent in a song or at its end, the loader's refusals
// and the profile switch.
#include "frame_fixture.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/worker_handover.h"
#include "network/network_outputs.h"
#include "network/system_presets.h"
#include "player/player.h"
#include "player/win32/player_dialog_core.h"
#include "player/playlist.h"
#include "player/wav_block.h"
#include "player/win32/wav_player_dialog.h"
#include "player/win32/wav_render.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/live_offline.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"
#include "support/virtual_sound_card.h"
#include "support/wav_builder.h"

namespace {

using namespace wav_builder;

// A song's samples: a pseudo-random value per (channel, frame) at the file's resolution, a
// quarter of full scale, with a `tag` of its own so that songs differ.
Bytes SongSamples(int channels, int bits, int frames, int tag) {
    Bytes b;
    for (int j = 0; j < frames; ++j)
        for (int ch = 0; ch < channels; ++ch) {
            const int32_t v = LiveSignalValue(ch + 8 * tag, j, bits == 24);
            if (bits == 24)
                Put24(b, v);
            else
                Put16(b, static_cast<uint16_t>(v));
        }
    return b;
}

// Longer than the loader's timer and the start's, one second each, that would start a next
// song: a wait on this thread's clock in which no song may start.
constexpr DWORD Next_Song_Timers_Ms = 2500;

struct Song {
    std::string path;
    Bytes samples;
    int channels, bits;
};

class WavPlayerTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        card.AddEndpoint(eRender, L"{wav-render}", L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.SetRecordingLimit(int64_t(16) * 96000 * 10);
        card.Install();
        ASSERT_TRUE(Start());
        StorePreferredEndpointId(Stream_Render, L"{wav-render}");
        ResetWavTiming(Wav_Timing);   // no block count of an earlier test's song
        Configure(1, 0, 0, 0);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        Engine_Running = 0;
        // A test that failed while the card held its clock or stalled the device lets the run end.
        card.StallEvents(eRender, false);
        card.HoldClockAfter(eRender, -1);
        PumpUntilOrEnd(PreviousRunOver, "the wait for the last run's threads to end");
        if (standInEditor) DestroyWindow(standInEditor);
        Playlist_Dialog = nullptr;
        Playlist_List_View = nullptr;
        FrameTest::TearDown();
    }

    // The settings a row plays with; the dialog opens anew to take them.
    void Configure(int sampling, int sizeIndex, int systemConfig, int layout) {
        if (Wav_Player_Dialog) SendMessageA(Wav_Player_Dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(Wav_Player_Dialog, nullptr);
        pr_file->tail.SX_Sampling = sampling;
        pr_file->tail.System_Config = systemConfig;
        pr_file->tail.Volume_Position = 51;
        SX_Buffer_Size = sizeIndex;
        Output_Layout = layout;
        Bass_Mode = 0;
        Inputs_Mode = 0;
        Wasapi_Debug_Mode = 0;
        Command(IDM_WAVE_PLAYER_MODE);
        ASSERT_NE(Wav_Player_Dialog, nullptr);
        if (!Playlist_Dialog) MakeStandInEditor();
    }

    // Until the Playlist Editor comes with its own dialog: a window and a list view of 128 rows
    // where the loader shows the playing song.
    void MakeStandInEditor() {
        standInEditor = CreateWindowA("STATIC", "Playlist Editor", WS_OVERLAPPED, 0, 0, 300, 300, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&classes);
        HWND list = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 300, 300, standInEditor, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        LVCOLUMNA column{};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        ListView_InsertColumn(list, 0, &column);
        for (int row = 0; row < Playlist_Slots; ++row) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = const_cast<char*>(" ");
            ListView_InsertItem(list, &item);
        }
        Playlist_Dialog = standInEditor;
        Playlist_List_View = reinterpret_cast<HWND__*>(list);
    }

    Song AddSong(const char* name, int channels, int rate, int bits, int frames, int tag) {
        Song song = WriteSong(name, channels, rate, bits, frames, tag);
        AddEntry(name, song.path.c_str());
        return song;
    }
    Song WriteSong(const char* name, int channels, int rate, int bits, int frames, int tag) {
        Song song{Dir() + "\\" + name, SongSamples(channels, bits, frames, tag), channels, bits};
        const Bytes file = PcmWav(uint16_t(channels), uint32_t(rate), uint16_t(bits), song.samples);
        FILE* f = fopen(song.path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            fwrite(file.data(), 1, file.size(), f);
            fclose(f);
        }
        return song;
    }
    static void AddEntry(const char* title, const char* location) {
        Playlist_Entry& entry = Playlist_Record.Entries[Playlist_Record.Song_Count++];
        snprintf(entry.Song_Title, sizeof entry.Song_Title, "%s", title);
        snprintf(entry.Song_Location, sizeof entry.Song_Location, "%s", location);
        Playlist_Record.Next_Slot = Playlist_Record.Song_Count;
    }

    static LRESULT Press(int id) {
        return SendMessageA(Wav_Player_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static std::string Text(int id) { return WindowText(GetDlgItem(Wav_Player_Dialog, id)); }
    static int SelectedRow() {
        return ListView_GetNextItem(reinterpret_cast<HWND>(Playlist_List_View), -1, LVNI_SELECTED);
    }
    static bool SongThreadRuns() { return !Wav_Timing.posted.load() ? false : !PreviousRunOver(); }

    // Streams the card rendered from now on.
    size_t StreamsSoFar() const { return card.RenderedStreams().size(); }
    void WaitForStreams(size_t count) {
        PumpUntilOrEnd([&] { return card.RenderedStreams().size() >= count && PreviousRunOver(); },
                       "the wait for the run of rendered stream " + std::to_string(count) + " to end");
    }
    // The end of playback: the last song of the list played out, or STOP.
    static void WaitForPlaybackToStop(const std::string& what) {
        PumpUntilOrEnd([] { return Engine_Running.load() == 0; }, "the wait for " + what);
    }
    // The loader's and the start's timers (this thread's clock) start the song after stream
    // `streamsBefore`; then card time runs up to the hold the test set before Play.
    Card_Motion PumpUntilTheHold(size_t streamsBefore, const std::string& what) {
        PumpUntilOrEnd([&] { return StreamsSoFar() > streamsBefore; }, "the wait for the start of " + what);
        return card.PumpUntilResting(what);
    }

    // The song through the pure stages from the state the loader leaves: the engine's buffers
    // cleared, kernels designed apart from the last Play's designs, and the volume every song here
    // plays at (STOP's reset may have lowered it since).
    std::vector<int32_t> Offline(const Song& song) {
        Master_Gain.store(MasterGainOf(51));
        ClearEngineBuffers(false);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        Live_Block_Config c;
        c.outputLayout = Output_Layout;
        c.blockFrames = Block_Frames;
        c.bassMode = Bass_Mode;
        c.systemConfig = pr_file->tail.System_Config;
        return RunWavStagesOffline(c, {song.channels, song.bits}, song.samples.data(), int(song.samples.size()));
    }

    // The rendered stream is the silent pre-fill block, then every block of the song once.
    void ExpectPlayedAsTheOfflineStages(const Rendered_Stream& r, const Song& song) {
        const std::vector<int32_t> offline = Offline(song);
        const int64_t blocks = int64_t(offline.size()) / (int64_t(RenderFrameWidth(Output_Layout)) * Block_Frames);
        ExpectPreFillThenBlocks(r, offline, blocks);
        // The song's end plays out: what the Stop cut is the silent period after the last block.
        EXPECT_EQ(r.cutFrames, Block_Frames) << "the Stop cut one period";
        EXPECT_FALSE(r.cutSounded) << "the cut period was silent: the last block played whole";
        EXPECT_EQ(r.underruns, 0) << "periods that found no block written";
    }

    // The rendered stream is the silent pre-fill block, then the song's first `blocks` blocks as
    // the offline stages compute them, and nothing more.
    static void ExpectPreFillThenBlocks(const Rendered_Stream& r, const std::vector<int32_t>& offline, int64_t blocks) {
        const int B = Block_Frames, W = RenderFrameWidth(Output_Layout);
        ASSERT_EQ(r.channels, W);
        EXPECT_FALSE(r.truncated) << "the recording stayed within its limit";
        EXPECT_EQ(r.Frames(), (blocks + 1) * B) << "frames played: the pre-fill and " << blocks << " blocks";
        ASSERT_GE(r.Frames(), B);
        for (int64_t i = 0; i < int64_t(W) * B; ++i) ASSERT_EQ(r.samples[i], 0) << "pre-fill sample " << i << " is silent";
        int64_t differing = 0, first = -1;
        const size_t S = size_t(W) * B;
        for (int64_t k = 0; k < blocks && k + 1 < r.Frames() / B; ++k)
            if (!SamplesAgree(&r.samples[(k + 1) * S], &offline[k * S], S)) {
                ++differing;
                if (first < 0) first = k;
            }
        EXPECT_EQ(differing, 0) << "blocks that differ from the offline stages, the first " << first << " of "
                                << blocks;
        bool sounds = false;
        for (int32_t v : offline) sounds = sounds || v != 0;
        EXPECT_TRUE(sounds) << "the offline stages' output sounds: the designed filter passes the song";
    }

    // A song stopped in its middle with the card held after `periods` periods: the next period
    // begins the block queued at the hold, and the Stop that follows cuts it while it sounds, so
    // the periods before the hold are what played.
    static void ExpectCutAfterPeriods(const Rendered_Stream& r, int periods, const char* what) {
        EXPECT_EQ(r.Frames(), int64_t(periods) * 512) << what << ": frames played, the periods before the hold";
        EXPECT_EQ(r.cutFrames, 512) << what << ": the Stop cut one period";
        EXPECT_TRUE(r.cutSounded) << what << ": the cut period carried the song";
    }

    Virtual_Sound_Card card;
    HWND standInEditor = nullptr;
};

// ---------------------------------------------------------------- against the offline stages

TEST_F(WavPlayerTest, SongsAtEachBlockSizeEqualTheOfflineStages) {
    const struct {
        const char* name;
        int sampling, rate, sizeIndex, channels, bits, systemConfig, layout;
        double blocks;   // song length in blocks (a partial last block where not whole)
    } rows[] = {
        {"16-bit stereo, 48 kHz, 512", 1, 48000, 0, 2, 16, 0, 0, 20.5},
        {"16-bit stereo, 48 kHz, 1024", 1, 48000, 1, 2, 16, 0, 1, 12},
        {"16-bit stereo, 44.1 kHz, 2048", 0, 44100, 2, 2, 16, 0, 2, 6.25},
        {"16-bit stereo, 96 kHz, 4096", 2, 96000, 3, 2, 16, 0, 0, 4},
        {"24-bit six, 48 kHz, 512", 1, 48000, 0, 6, 24, 0, 1, 20},
        {"24-bit six, 48 kHz, 1024", 1, 48000, 1, 6, 24, 0, 0, 10.5},
        {"24-bit six, 48 kHz, 2048", 1, 48000, 2, 6, 24, 0, 2, 6},
        {"24-bit six, 96 kHz, 4096", 2, 96000, 3, 6, 24, 0, 1, 3.75},
    };
    int tag = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Configure(row.sampling, row.sizeIndex, row.systemConfig, row.layout);
        InitPlaylist(Playlist_Record);
        const int B = Block_Frames;
        char name[32];
        snprintf(name, sizeof name, "song%d.wav", tag);
        const Song song = AddSong(name, row.channels, row.rate, row.bits, int(row.blocks * B), tag++);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const size_t before = StreamsSoFar();
        Press(IDC_PLAY);
        ASSERT_EQ(Engine_Running.load(), 1) << "playback started; the first message shown: "
                                            << (RecordedMessageBoxes().empty() ? "none" : RecordedMessageBoxes()[0].text);
        // The song, then the end of the list stops playback.
        WaitForPlaybackToStop("the song and the end of the list");
        WaitForStreams(before + 1);
        ASSERT_EQ(StreamsSoFar(), before + 1);
        EXPECT_EQ(Inputs_Mode, row.channels == 6 ? 3 : 0);
        EXPECT_EQ(Wav_24Bit, row.bits == 24 ? 1 : 0);
        ExpectPlayedAsTheOfflineStages(card.RenderedStreams().back(), song);
        EXPECT_EQ(Wav_Data, nullptr) << "the thread freed the song";
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        ClearRecordedMessageBoxes();
        if (HasFailure()) return;   // the first row that fails says enough, and a fault fails fast
    }
}

// Songs of every format the player takes, on systems that route each port a song fills to
// outputs of their own: every song channel sounds on the outputs of its port, as the offline
// stages say, whether its port's spectrum comes from the first bank or the second. One test per
// row, so that the six-channel rows run on their own too.
struct Song_Format_Case {
    const char* name;
    int preset, layout, sizeIndex, channels, bits;
};

const Song_Format_Case Song_Format_Cases[] = {
    {"Stereo16OnSixOneWayChannelsOf8Outputs", IDM_HOME_THEATRE_6X1, 0, 0, 2, 16},
    {"Stereo24OnSixOneWayChannelsOf8Outputs", IDM_HOME_THEATRE_6X1, 0, 1, 2, 24},
    {"Stereo16OnTwoWayChannelsOf16Outputs", IDM_HOME_THEATRE_2, 1, 0, 2, 16},
    {"Six24OnSixOneWayChannelsOf8Outputs", IDM_HOME_THEATRE_6X1, 0, 0, 6, 24},
    {"Six24OnTwoWayChannelsOf16Outputs", IDM_HOME_THEATRE_2, 1, 1, 6, 24},
    {"Six24OnTwoWayChannelsOf10Outputs", IDM_HOME_THEATRE_2, 2, 0, 6, 24},
};

class WavSongFormatTest : public WavPlayerTest, public testing::WithParamInterface<Song_Format_Case> {};

TEST_P(WavSongFormatTest, EveryChannelSoundsOnTheOutputsOfItsPort) {
    const Song_Format_Case& row = GetParam();
    ASSERT_EQ(ApplySystemPreset(row.preset), 0);
    Configure(1, row.sizeIndex, pr_file->tail.System_Config, row.layout);
    InitPlaylist(Playlist_Record);
    const int B = Block_Frames, W = RenderFrameWidth(row.layout);
    const Song song = AddSong("format.wav", row.channels, 48000, row.bits, 12 * B + B / 4, 10);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(Engine_Running.load(), 1) << "playback started; the first message shown: "
                                            << (RecordedMessageBoxes().empty() ? "none" : RecordedMessageBoxes()[0].text);
    WaitForPlaybackToStop("the song and the end of the list");
    WaitForStreams(before + 1);
    const Rendered_Stream r = card.RenderedStreams()[before];
    ExpectPlayedAsTheOfflineStages(r, song);
    for (int ch = 0; ch < row.channels; ++ch) {
        const int port = WavSongPort(row.channels, ch);
        int outputs = 0, sounding = 0;
        for (int o = 1; o <= W; ++o) {
            if (Input_Output_Routing[port - 1][o - 1] != 1) continue;
            ++outputs;
            bool sounds = false;
            for (int64_t j = B; j < r.Frames() && !sounds; ++j) sounds = r.At(j, o - 1) != 0;
            sounding += sounds;
        }
        EXPECT_GT(outputs, 0) << "song channel " << ch + 1 << " (port " << port << ") reaches an output";
        EXPECT_EQ(sounding, outputs) << "song channel " << ch + 1 << " sounds on every output of port " << port;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(WavSongFormats, WavSongFormatTest, testing::ValuesIn(Song_Format_Cases),
                         [](const testing::TestParamInfo<Song_Format_Case>& info) { return info.param.name; });

// ---------------------------------------------------------------- the playlist

TEST_F(WavPlayerTest, TwoSongsPlayBackToBackAndTheEndOfTheListStopsAndSelectsRowZero) {
    const Song a = AddSong("first.wav", 2, 48000, 16, 20 * 512, 1);
    const Song b = AddSong("second.WAV", 2, 48000, 24, 15 * 512 + 100, 2);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(Engine_Running.load(), 1);
    PumpUntilOrEnd([] { return Text(IDC_WAV_SONG_TITLE) == "first.wav"; }, "the wait for the first song's title");
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 2, Selected = 1");
    PumpUntilOrEnd([] { return Text(IDC_WAV_SONG_TITLE) == "second.WAV"; }, "the wait for the second song's title");
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(Text(IDC_WAV_DATA_BYTES), std::to_string(b.samples.size()) + " Bytes");
    WaitForPlaybackToStop("the second song and the end of the list");
    WaitForStreams(before + 2);
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), before + 2);
    ExpectPlayedAsTheOfflineStages(rendered[before], a);
    ExpectPlayedAsTheOfflineStages(rendered[before + 1], b);
    // The end of the list: index 0, the first title, row 0 and the title with its blank.
    EXPECT_EQ(Song_Index, 0);
    EXPECT_EQ(Text(IDC_WAV_SONG_TITLE), "first.wav");
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(ListView_GetNextItem(reinterpret_cast<HWND>(Playlist_List_View), 0, LVNI_SELECTED), -1);
    EXPECT_EQ(WindowText(Playlist_Dialog), "Playlist Editor: Songs Total = 2, Selected = 1 ");
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // The end of the list stops as STOP does.
    PumpUntilOrEnd([] { return GetScrollPos(GetDlgItem(Wav_Player_Dialog, IDC_VOLUME), SB_CTL) == 9; },
                   "the wait for the volume STOP sets");
}

TEST_F(WavPlayerTest, AChosenSongEndsTheCurrentOneAtTheNextBlockAndPlaysNext) {
    AddSong("long.wav", 2, 48000, 16, 2000 * 512, 1);
    AddSong("skipped.wav", 2, 48000, 16, 10 * 512, 2);
    const Song chosen = AddSong("chosen.wav", 2, 48000, 16, 10 * 512, 3);
    // The click comes with the card held after the long song's 20th period: the pre-fill and
    // blocks 0 to 18 have sounded, block 19 is queued, and block 20 is computed and waits for
    // the next period.
    card.HoldClockAfter(eRender, 20);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before, "the long song's first 20 periods"), Card_Motion::Held);
    EXPECT_EQ(Wav_Timing.blockCount.load(), 20);
    // What a click on row 2 of the Playlist Editor does.
    Song_Index = 2;
    New_Song_Flag = 1;
    card.HoldClockAfter(eRender, -1);
    EXPECT_EQ(card.PumpUntilResting("the long song's end"), Card_Motion::Idle);
    // The next period begins block 19 and takes block 20, and the thread stops the stream then:
    // the Stop cuts block 19, and what played is the pre-fill and blocks 0 to 18.
    const Rendered_Stream longSong = card.RenderedStreams()[before];
    ExpectCutAfterPeriods(longSong, 20, "the long song ended at the next block");
    EXPECT_EQ(longSong.underruns, 0);
    EXPECT_EQ(Engine_Running.load(), 1) << "playback goes on";
    WaitForPlaybackToStop("the chosen song and the end of the list");
    WaitForStreams(before + 2);
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), before + 2) << "streams rendered: the long song and the chosen one, then the end of the list";
    ExpectPlayedAsTheOfflineStages(rendered[before + 1], chosen);
    EXPECT_EQ(New_Song_Flag.load(), 0);
}

TEST_F(WavPlayerTest, StopEndsWithoutTheNextSongAndPlayStartsTheSameSongAgain) {
    const Song a = AddSong("a.wav", 2, 48000, 16, 2000 * 512, 1);
    AddSong("b.wav", 2, 48000, 16, 10 * 512, 2);
    card.HoldClockAfter(eRender, 10);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before, "the first 10 periods of a.wav"), Card_Motion::Held);
    EXPECT_EQ(Song_Index, 1) << "the song index, advanced by the load";
    SendMessageA(Wav_Player_Dialog, WM_CLOSE, 0, 0);
    ASSERT_NE(Wav_Player_Dialog, nullptr) << "closing is refused while playing";
    Press(IDC_STOP);
    EXPECT_EQ(Engine_Running.load(), 0);
    card.HoldClockAfter(eRender, -1);   // the next period lets the thread see STOP
    WaitForStreams(before + 1);
    ExpectCutAfterPeriods(card.RenderedStreams()[before], 10, "STOP ends the song at the next period");
    PumpMessagesFor(Next_Song_Timers_Ms);
    EXPECT_EQ(StreamsSoFar(), before + 1) << "streams rendered: no next song after STOP";
    EXPECT_EQ(Song_Index, 0) << "the song index, stepped back by the after-stop timer";
    EXPECT_EQ(Wav_Data, nullptr);
    EXPECT_EQ(GetScrollPos(GetDlgItem(Wav_Player_Dialog, IDC_VOLUME), SB_CTL), 9);
    EXPECT_EQ(Text(60), "FL");

    // Play again: the interrupted song from its start.
    pr_file->tail.Volume_Position = 51;
    SendMessageA(Wav_Player_Dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 51),
                 reinterpret_cast<LPARAM>(GetDlgItem(Wav_Player_Dialog, IDC_VOLUME)));
    card.HoldClockAfter(eRender, 30);
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before + 1, "the first 30 periods of a.wav again"), Card_Motion::Held);
    Press(IDC_STOP);
    card.HoldClockAfter(eRender, -1);
    PumpUntilOrEnd(PreviousRunOver, "the wait for the run STOP ended");
    const Rendered_Stream r = card.RenderedStreams()[before + 1];
    const std::vector<int32_t> offline = Offline(a);
    const size_t S = size_t(8) * 512;
    ExpectCutAfterPeriods(r, 30, "STOP ends the song again at the next period");
    // The pre-fill and blocks 0 to 28 played.
    ASSERT_GE(r.samples.size(), 30 * S);
    size_t firstDiffering = 0;
    while (firstDiffering < 29 * S && SamplesAgree(&r.samples[S + firstDiffering], &offline[firstDiffering], 1))
        ++firstDiffering;
    EXPECT_EQ(firstDiffering, 29 * S) << "samples after the pre-fill equal to the song's blocks 0 to 28 offline: the same song from its first block";
}

// A device that falls silent in the middle of a song: the render thread waits for its period
// exactly 1000 ms of card time from the last one, stops the stream without an error title
// (status 1460) and, as playback was not stopped, the song's end moves on to the next song.
TEST_F(WavPlayerTest, ASilentDeviceEndsTheSongAfterThePeriodWaitAndTheNextSongPlays) {
    AddSong("long.wav", 2, 48000, 16, 2000 * 512, 1);
    const Song next = AddSong("next.wav", 2, 48000, 16, 10 * 512, 2);
    const std::string title = WindowText(Wav_Player_Dialog);
    card.HoldClockAfter(eRender, 20);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before, "the long song's first 20 periods"), Card_Motion::Held);
    card.StallEvents(eRender, true);
    card.HoldClockAfter(eRender, -1);
    // The next song comes only through this thread's timers, once the silenced thread has posted
    // its end: the device speaks again before this thread dispatches anything after the stop.
    PumpUntilOrEnd([&] { return card.RenderedStreams()[before].stoppedAt >= 0; }, "the render thread's period wait");
    card.StallEvents(eRender, false);
    ASSERT_EQ(StreamsSoFar(), before + 1) << "streams rendered: the next song waits for the loader's timers";
    // The last period that came began the last 512 frames the stream played.
    const Rendered_Stream silenced = card.RenderedStreams()[before];
    const Card_Time lastPeriod = CardFrames(silenced.firstFrame + silenced.Frames() - 512, 48000);
    EXPECT_EQ(CardMs(silenced.stoppedAt - lastPeriod), 1000.0) << "ms from the last period to the stream's Stop: the thread's wait for its device";
    EXPECT_EQ(Engine_Running.load(), 1) << "a silent device does not stop playback";
    WaitForPlaybackToStop("the next song and the end of the list");
    WaitForStreams(before + 2);
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), before + 2);
    ExpectPlayedAsTheOfflineStages(rendered[before + 1], next);
    EXPECT_EQ(WindowText(Wav_Player_Dialog), title) << "the player's title: no error title for status 1460";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A device that falls silent at a song's end, in each of the render's two waits there: the wait
// for the last block to begin sounding, and the play-out's wait for the silent period written
// behind it. The wait runs out exactly 1000 ms of card time after the last period that came, and
// the thread stops the stream then. Its status, 1460, is no failure: the player shows no title and
// no message, and as playback was not stopped the next song plays. What played is what those
// periods began.
struct Song_End_Time_Out_Case {
    const char* name;
    int periods;        // periods that come before the device falls silent
    int blocksPlayed;   // blocks of the song that sounded after the pre-fill
};

// The song has 10 blocks. Period 1 begins the pre-fill and period k + 2 begins block k; block 9,
// the last, goes to the device at period 10, and the wait for it to begin sounding follows. At
// period 11 it begins, the play-out writes a silent period behind it and waits for that one.
const Song_End_Time_Out_Case Song_End_Time_Out_Cases[] = {
    {"SilentBeforeTheLastBlockSounds", 10, 9},
    {"SilentWhileTheLastBlockSounds", 11, 10},
};

void PrintTo(const Song_End_Time_Out_Case& row, std::ostream* out) { *out << row.name; }

class WavSongEndTimeOutTest : public WavPlayerTest, public testing::WithParamInterface<Song_End_Time_Out_Case> {};

TEST_P(WavSongEndTimeOutTest, StopsTheStreamAfterThePeriodWaitAndTheNextSongPlays) {
    const Song_End_Time_Out_Case& row = GetParam();
    const Song ending = AddSong("ending.wav", 2, 48000, 16, 10 * 512, 1);
    const Song next = AddSong("next.wav", 2, 48000, 16, 4 * 512, 2);
    const std::string title = WindowText(Wav_Player_Dialog);
    card.HoldClockAfter(eRender, row.periods);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before, "the song's first " + std::to_string(row.periods) + " periods"),
              Card_Motion::Held);
    card.StallEvents(eRender, true);
    card.HoldClockAfter(eRender, -1);
    // The next song comes only through this thread's timers, once the thread has ended: the device
    // speaks again before this thread dispatches anything after that end.
    PumpUntilOrEnd([&] { return card.LastThread(WavRenderThread).endedAt >= 0; },
                   "the wait for the end of the song's render thread");
    card.StallEvents(eRender, false);
    ASSERT_EQ(StreamsSoFar(), before + 1) << "streams rendered: the next song waits for the loader's timers";

    const Rendered_Stream r = card.RenderedStreams()[before];
    ASSERT_GE(r.stoppedAt, 0) << "the stream was stopped before its release";
    const Card_Time lastPeriod = CardFrames(r.firstFrame + int64_t(row.periods - 1) * 512, 48000);
    EXPECT_EQ(CardMs(r.stoppedAt - lastPeriod), 1000.0) << "ms from the last period to the stream's Stop";
    // The Stop falls 48000 frames, 93.75 periods, after the last period; the rest of the period it
    // falls in, which the silent device never began, is what it cut.
    const int64_t waitFrames = 48000;
    EXPECT_EQ(r.cutFrames, (waitFrames + 511) / 512 * 512 - waitFrames) << "frames the Stop cut";
    EXPECT_FALSE(r.cutSounded) << "the cut frames were silent";
    EXPECT_EQ(r.underruns, 0) << "periods that found no block written";
    EXPECT_EQ(Engine_Running.load(), 1) << "a silent device does not stop playback";

    WaitForPlaybackToStop("the next song and the end of the list");
    WaitForStreams(before + 2);
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), before + 2) << "streams rendered: the song, then the next song";
    // The offline stages run on the engine's buffers: only once both songs are over.
    ExpectPreFillThenBlocks(r, Offline(ending), row.blocksPlayed);
    ExpectPlayedAsTheOfflineStages(rendered[before + 1], next);
    EXPECT_EQ(WindowText(Wav_Player_Dialog), title) << "the player's title: no error title for status 1460";
    EXPECT_TRUE(RecordedMessageBoxes().empty()) << "no message box shown";
}

INSTANTIATE_TEST_SUITE_P(WavSongEndTimeOuts, WavSongEndTimeOutTest, testing::ValuesIn(Song_End_Time_Out_Cases),
                         [](const testing::TestParamInfo<Song_End_Time_Out_Case>& info) { return info.param.name; });

TEST_F(WavPlayerTest, TheLoaderStallsOnARefusedSongUntilStop) {
    AddEntry("notes.m4a", "C:\\music\\notes.m4a");
    Press(IDC_PLAY);
    PumpUntilOrEnd([] { return !RecordedMessageBoxes().empty(); }, "the wait for the loader's message");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "C:\\music\\notes.m4a file is not a WAV file");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    PumpMessagesFor(1500);
    EXPECT_EQ(Engine_Running.load(), 1) << "playback stays on while the loader stalls";
    EXPECT_TRUE(PreviousRunOver());
    SendMessageA(Wav_Player_Dialog, WM_CLOSE, 0, 0);
    ASSERT_NE(Wav_Player_Dialog, nullptr) << "a stalled player is not closed";
    Press(IDC_STOP);
    EXPECT_EQ(Engine_Running.load(), 0);

    // A file that fails its check: its message, the settings it passed applied.
    InitPlaylist(Playlist_Record);
    AddSong("mono.wav", 1, 96000, 16, 100, 1);
    ClearRecordedMessageBoxes();
    PumpMessagesFor(300);
    Press(IDC_PLAY);
    PumpUntilOrEnd([] { return !RecordedMessageBoxes().empty(); }, "the wait for the loader's message");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Channels = 1");
    EXPECT_EQ(pr_file->tail.SX_Sampling, 2);
    Press(IDC_STOP);
    PumpMessagesFor(300);
    SendMessageA(Wav_Player_Dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Wav_Player_Dialog, nullptr) << "closed once stopped";
    EXPECT_EQ(Playlist_Dialog, nullptr) << "the Playlist Editor closes with it";
    standInEditor = nullptr;
}

// A key stroke as the frame's loop hands it to the dialog.
void StrokeLikeTheFrame(UINT key) {
    PostMessageA(Wav_Player_Dialog, WM_KEYDOWN, key, 1);
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 50)
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(Wav_Player_Dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
}

TEST_F(WavPlayerTest, ADigitKeyDuringASongLoadsTheProfileAndStaysIdleAtPositionNine) {
    AddSong("a.wav", 2, 48000, 16, 2000 * 512, 1);
    AddSong("b.wav", 2, 48000, 16, 10 * 512, 2);
    snprintf(Pref_Data->Profile_Paths[2], sizeof Pref_Data->Profile_Paths[2], "%s\\missing.prj", Dir().c_str());
    card.HoldClockAfter(eRender, 10);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    ASSERT_EQ(PumpUntilTheHold(before, "the first 10 periods of a.wav"), Card_Motion::Held);
    StrokeLikeTheFrame('3');
    EXPECT_EQ(Engine_Running.load(), 0) << "the digit stops playback";
    // The profile is read once the run is over: the next period lets the thread see the stop.
    card.HoldClockAfter(eRender, -1);
    PumpUntilOrEnd([] { return !RecordedMessageBoxes().empty(); }, "the wait for the profile's message");
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Requested Profile Not Found");
    EXPECT_STREQ(Pref_Data->Last_Project_File, "**") << "a profile not taken is not remembered";
    EXPECT_EQ(GetScrollPos(GetDlgItem(Wav_Player_Dialog, IDC_VOLUME), SB_CTL), 9);
    // Only once the stopped run is over does the wait for a next song begin.
    WaitForStreams(before + 1);
    PumpMessagesFor(Next_Song_Timers_Ms);
    EXPECT_EQ(Engine_Running.load(), 0) << "idle: playback is not restarted";
    EXPECT_EQ(StreamsSoFar(), before + 1) << "streams rendered: no next song";
}

// Not a check: holds a song at its 60th period and writes screenshots of the player, and of the
// screen with the player beside its Playlist Editor, into SORVANTI_SCREENSHOT_DIR (run with
// --gtest_also_run_disabled_tests).
TEST_F(WavPlayerTest, DISABLED_HoldsThePlayingDialogOnTheDisplay) {
    // Through Add Song, so that the editor shows each song's tested format.
    InstallFileDialogAnswerer();
    const char* const names[] = {"a song with a long title.wav", "second song.wav", "third song.wav"};
    for (int tag = 1; tag <= 3; ++tag) {
        QueueFileDialogPath(WriteSong(names[tag - 1], 2, 48000, tag == 2 ? 24 : 16, 200 * 512, tag).path.c_str());
        PressButton(Playlist_Dialog, IDC_PLAYLIST_ADD);
    }
    RemoveFileDialogAnswerer();
    RECT player;
    GetWindowRect(Wav_Player_Dialog, &player);
    SetWindowPos(Playlist_Dialog, nullptr, player.right + 4, player.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageA(Wav_Player_Dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 45),
                 reinterpret_cast<LPARAM>(GetDlgItem(Wav_Player_Dialog, IDC_VOLUME)));
    card.HoldClockAfter(eRender, 60);
    const size_t before = StreamsSoFar();
    Press(IDC_PLAY);
    PumpUntilTheHold(before, "the song's first 60 periods");
    PumpMessagesFor(300);
    char dir[MAX_PATH] = "";
    if (GetEnvironmentVariableA("SORVANTI_SCREENSHOT_DIR", dir, sizeof dir)) {
        WriteScreenshot(Wav_Player_Dialog, (std::string(dir) + "\\wav_player.bmp").c_str());
        WriteScreenshot(GetDesktopWindow(), (std::string(dir) + "\\wav_player_playlist.bmp").c_str());
    }
    Press(IDC_STOP);
    card.HoldClockAfter(eRender, -1);
}

}  // namespace
