// "Run MLS" on a chosen WAV file: a 24-bit impulse response imported into the In channel
// against a single reference pulse, the channel question of a stereo file, and the refusals
// of files the import cannot read; and impulse texts of any size through Calculate SPL.
#include "frame_fixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_windows.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/virtual_sound_card.h"
#include "support/wav_builder.h"

namespace {

using namespace wav_builder;

class WavImpulseImport : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        InstallFileDialogAnswerer();
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        page = Mls_Control_Page;
        ASSERT_NE(page, nullptr);
        Use_Saved_Buffer = 1;
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        FrameTest::TearDown();
    }

    std::string Write(const char* name, const Bytes& bytes) {
        const std::string path = Dir() + "\\" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
    void RunOn(const std::string& path) {
        QueueFileDialogPath(path.c_str());
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_MLS_RUN, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MLS_RUN)));
        PumpMessages();
    }

    HWND page = nullptr;
};

// 24-bit frames of `channels` channels: channel c of frame j is (c + 1) * (j - 3) * 1001,
// negative in the first frames so that the sign of a three-byte sample counts.
Bytes Frames24(int channels, int frames) {
    Bytes b;
    for (int j = 0; j < frames; ++j)
        for (int c = 0; c < channels; ++c) Put24(b, (c + 1) * (j - 3) * 1001);
    return b;
}

TEST_F(WavImpulseImport, AStereoFileImportsTheChosenChannelAgainstOnePulse) {
    const int frames = 40;
    const std::string path = Write("ir.wav", PcmWav(2, 48000, 24, Frames24(2, frames)));
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "Yes: left" : "No: right");
        ClearRecordedMessageBoxes();
        QueueMessageBoxAnswer(Sx_Id_Ok);
        QueueMessageBoxAnswer(left ? Sx_Id_Yes : Sx_Id_No);
        RunOn(path);
        const auto& boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "WAV File 240 Bytes, Channels = 2, Bits Per Channel = 24, Sampling = 48000 ");
        EXPECT_EQ(boxes[0].flags, Sx_Mb_Ok);
        EXPECT_EQ(boxes[1].text, "Importing LEFT Channel? [Press YES]\nImporting RIGHT Channel [Press NO]");
        EXPECT_EQ(boxes[1].flags, Sx_Mb_YesNo | Sx_Mb_IconWarning);
        const int c = left ? 0 : 1;
        for (int j = 0; j < frames; ++j)
            ASSERT_EQ(Meas_Impulse[50 + j], float((c + 1) * (j - 3) * 1001) / 256.0f) << j;
        EXPECT_EQ(Meas_Impulse[50 + frames], 0.0f);
        for (int i = 0; i < 4000; ++i) ASSERT_EQ(Ref_Impulse[i], i == 51 ? 32000.0f : 0.0f) << i;
        EXPECT_EQ(Ref_Peak_Index, 1);
        EXPECT_EQ(Meas_Peak_Index, 1);
        EXPECT_EQ(Mls_Ref_Peak, 32000.0f);
        EXPECT_EQ(Mls_In_Peak, float((c + 1) * 36 * 1001) / 256.0f);
        EXPECT_EQ(Engine_Running.load(), 0);
    }
}

TEST_F(WavImpulseImport, AMonoFileImportsWithoutAQuestion) {
    RunOn(Write("mono.wav", PcmWav(1, 44100, 24, Frames24(1, 10))));
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "WAV File 30 Bytes, Channels = 1, Bits Per Channel = 24, Sampling = 44100 ");
    EXPECT_EQ(Meas_Impulse[50 + 9], float(6 * 1001) / 256.0f);
}

TEST_F(WavImpulseImport, FilesTheImportCannotReadAreRefusedWithTheirMessage) {
    Bytes bigData = Riff({Chunk("fmt ", FormatBody(1, 1, 48000, 24)), Chunk("data", Frames24(1, 4), 0x80000000u)});
    const struct {
        const char* name;
        Bytes file;
        const char* message;
        unsigned flags;
    } cases[] = {
        {"sixteen.wav", PcmWav(2, 48000, 16, Bytes(40, 1)), "Bits Per Channel = 16", Sx_Mb_Ok},
        {"fmt4.wav", Riff({Chunk("fmt ", Bytes(4, 0)), Chunk("data", Bytes(9, 0))}), "Error reading 'fmt' chunk", Sx_Mb_Ok},
        {"text.wav", Bytes{'n', 'o', 'p', 'e'}, "Not a WAV-audio file", Sx_Mb_Ok},
        {"nodata.wav", Riff({Chunk("fmt ", FormatBody(1, 1, 48000, 24))}), "Unable to locate 'data' chunk", Sx_Mb_Ok},
        // A data chunk that claims 2 GB is read as far as the file goes.
        {"claims2gb.wav", bigData, "WAV File 12 Bytes, Channels = 1, Bits Per Channel = 24, Sampling = 48000 ", Sx_Mb_Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecordedMessageBoxes();
        RunOn(Write(c.name, c.file));
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.message);
        EXPECT_EQ(RecordedMessageBoxes()[0].flags, c.flags);
        EXPECT_EQ(Engine_Running.load(), 0);
    }
    ClearRecordedMessageBoxes();
    RunOn(Dir() + "\\missing.wav");
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Failed to open WAV file 3");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
}

// Every impulse text is taken: 24-bit counts and numbers beyond the float range import finite,
// the latter at the largest float, and the peak, the display curves, Calculate SPL and the
// rings made from them stay finite, whatever the Add dB and efficiency texts say.
TEST_F(WavImpulseImport, ImpulseTextsOfAnySizeImportAndCalculateFinite) {
    // 400 samples each, so that the In window from the marker holds them.
    auto samples = [](const char* positive, const char* negative) {
        std::string text;
        for (int i = 0; i < 400; ++i) text += std::string(i % 2 ? negative : positive) + "\r\n";
        return text + std::string(20, ' ');
    };
    const struct {
        const char* name;
        std::string text;
        float first;
        const char *addDb, *efficiency;
        float lowestTop, highestTop;   // where the largest level of Log_Spl lies
    } cases[] = {
        {"24-bit counts", samples("8388607", "-8388607"), static_cast<float>(8388607.0 * 400000.0), "1001", "8700",
         1001.0f, 3000.0f},
        {"1E33 and beyond", samples("1E33", "-1e39"), FLT_MAX, "1e39", "-1e39", 1e38f, FLT_MAX},
        // One sample, before the window: nothing reaches the In spectrum.
        {"the six bytes 1E33", "1E33\r\n", FLT_MAX, "-1001", "1e39", -FLT_MAX, -1000.0f},
    };
    SelectEntry(page, IDC_MLS_WINDOW_TYPE, 2);
    SetControlText(page, IDC_MLS_WINDOW_WIDTH, "600");
    Mike_Cal_Use = Preamp_Cal_Use = 0;   // a calibration would floor the levels at -160 dB
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecordedMessageBoxes();
        RunOn(Write("impulse.txt", Bytes(c.text.begin(), c.text.end())));
        ASSERT_GE(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "Warning !! Importing Impulse Response TXT File");
        EXPECT_EQ(Meas_Impulse[0], c.first);
        EXPECT_EQ(Mls_In_Peak, std::fabs(c.first));
        for (int curve : {20, 21})
            for (int i = 0; i < 2000; ++i) ASSERT_TRUE(std::isfinite(Mls_Curve_Buffers[curve][i])) << curve << "@" << i;

        SetControlText(page, IDC_MLS_ADD_DB, c.addDb);
        std::snprintf(Current_Driver_Data->Efficiency_Text, sizeof Current_Driver_Data->Efficiency_Text, "%s",
                      c.efficiency);
        Impulse_Marker_Bin = 50;
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_MLS_CALCULATE_SPL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_MLS_CALCULATE_SPL)));
        PumpMessages();
        const Driver_Record& d = *Current_Driver_Data;
        for (const float* curve : {d.Log_Spl, d.Log_Phase})
            for (int i = 0; i < Log_Grid_Points; ++i) ASSERT_TRUE(std::isfinite(curve[i])) << i;
        for (const float* curve : {d.Lin_Spl, d.Lin_Phase})
            for (int k = 0; k < Bin_Axis_Size; ++k) ASSERT_TRUE(std::isfinite(curve[k])) << k;
        const float top = *std::max_element(d.Log_Spl, d.Log_Spl + Log_Grid_Points);
        EXPECT_GE(top, c.lowestTop);
        EXPECT_LE(top, c.highestTop);
        for (int slot = 0; slot < 20; ++slot)
            for (int k = 0; k < Bin_Axis_Size; ++k) ASSERT_TRUE(std::isfinite(Mls_Curve_Buffers[slot][k])) << slot;
    }
}

}  // namespace
