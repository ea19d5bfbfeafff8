// The Playlist Editor beside the WAV player on the virtual sound card: songs added through the
// editor play, and a click on a row while a song plays makes that song the next one.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "playlist_click.h"
#include "player/player.h"
#include "player/playlist.h"
#include "player/wav_block.h"
#include "player/win32/player_dialog_core.h"
#include "player/win32/wav_player_dialog.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"
#include "support/hang_guard.h"
#include "support/virtual_sound_card.h"
#include "support/wav_builder.h"

namespace {

class PlaylistPlaybackTest : public FrameWithFileDialogsTest {
protected:
    void SetUp() override {
        card.AddEndpoint(eRender, L"{playlist-render}", L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.SetRecordingLimit(int64_t(16) * 48000 * 10);
        card.Install();
        FrameWithFileDialogsTest::SetUp();
        StorePreferredEndpointId(Stream_Render, L"{playlist-render}");
        pr_file->tail.SX_Sampling = 1;
        pr_file->tail.System_Config = 0;
        pr_file->tail.Volume_Position = 51;
        SX_Buffer_Size = 0;
        Output_Layout = 0;
        Bass_Mode = 0;
        Inputs_Mode = 0;
        Wasapi_Debug_Mode = 0;
        Command(IDM_WAVE_PLAYER_MODE);
        ASSERT_NE(Wav_Player_Dialog, nullptr);
        ASSERT_NE(Playlist_Dialog, nullptr);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        Engine_Running = 0;
        card.HoldClockAfter(eRender, -1);   // a run a failed test left held sees the end too
        PumpUntilOrEnd(PreviousRunOver, "the wait for the last run's threads to end");
        FrameWithFileDialogsTest::TearDown();
    }

    // A 16-bit stereo song at 48 kHz of `blocks` blocks of 512 frames, added through the editor.
    void AddSong(const char* name, int blocks, int tag) {
        const wav_builder::Bytes samples(static_cast<size_t>(blocks) * 512 * 4, static_cast<uint8_t>(tag));
        const wav_builder::Bytes file = wav_builder::PcmWav(2, 48000, 16, samples);
        const std::string path = Dir() + "\\" + name;
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
        QueueFileDialogPath(path.c_str());
        SendMessageA(Playlist_Dialog, WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_ADD, BN_CLICKED), 0);
    }


    Virtual_Sound_Card card;
};

TEST_F(PlaylistPlaybackTest, AClickDuringASongMakesTheChosenSongPlayNext) {
    AddSong("long.wav", 2000, 1);
    AddSong("skipped.wav", 30, 2);
    AddSong("chosen.wav", 10, 3);
    ASSERT_EQ(Playlist_Record.Song_Count, 3);
    ASSERT_TRUE(RecordedMessageBoxes().empty());

    // The click comes with the card held after the long song's 20th period.
    card.HoldClockAfter(eRender, 20);
    const size_t before = card.RenderedStreams().size();
    SendMessageA(Wav_Player_Dialog, WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
    PumpUntilOrEnd([&] { return card.RenderedStreams().size() > before; }, "the wait for the long song's start");
    ASSERT_EQ(card.PumpUntilResting("the long song's first 20 periods"), Card_Motion::Held);

    SendMessageA(Playlist_Dialog, WM_COMMAND, MAKEWPARAM(IDC_PLAYLIST_DELETE, BN_CLICKED), 0);
    EXPECT_EQ(Playlist_Record.Song_Count, 3) << "no editing while a song plays";
    ClickPlaylistRow(2);
    EXPECT_EQ(Song_Index, 2);
    card.HoldClockAfter(eRender, -1);

    EXPECT_EQ(card.PumpUntilResting("the long song's end"), Card_Motion::Idle);
    // The period after the click begins the last block queued and takes the one in hand, and the
    // thread stops the stream then: the Stop cuts the block that began, and what played is the
    // pre-fill and the 19 blocks before it.
    const Rendered_Stream longSong = card.RenderedStreams()[before];
    EXPECT_EQ(longSong.playedFrames, 20 * 512) << "frames played: the pre-fill and 19 blocks, the long song ending at the next block";
    EXPECT_EQ(longSong.cutFrames, 512) << "the Stop cut one period";
    EXPECT_TRUE(longSong.cutSounded) << "the cut period carried the song";
    PumpUntilOrEnd([] { return Engine_Running.load() == 0; }, "the wait for the chosen song and the end of the list");
    PumpUntilOrEnd([&] { return card.RenderedStreams().size() >= before + 2 && PreviousRunOver(); },
                   "the wait for the chosen song's run to end");
    const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
    ASSERT_EQ(rendered.size(), before + 2) << "streams rendered: the long song and the chosen one, then the end of the list";
    EXPECT_EQ(rendered[before + 1].playedFrames, (10 + 1) * 512) << "frames played: the pre-fill block and the chosen song's ten";
    EXPECT_EQ(rendered[before + 1].cutFrames, 512) << "the Stop cut the silent period after the song";
    EXPECT_FALSE(rendered[before + 1].cutSounded) << "the cut period was silent: the chosen song's last block played whole";
    EXPECT_EQ(rendered[before + 1].underruns, 0) << "periods that found no block written";
    EXPECT_EQ(New_Song_Flag.load(), 0);
    EXPECT_EQ(Song_Index, 0) << "the song index, back to the first song at the end of the list";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

}  // namespace
