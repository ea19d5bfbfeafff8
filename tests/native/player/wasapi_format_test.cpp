/*
 * Checks the lookups behind a WASAPI stream with plain numbers and result codes: sample formats,
 * sampling rates, block durations and the status texts of each start-up line. The expected values
 * stand in tables, and a trace names the row that failed. The duration tests build on each other:
 * a 0 from the block table marks a combination without an entry, and ChooseStreamDuration then
 * takes the device's minimum period. The status tests reuse one buffer between calls where it
 * matters, because a refused code must leave the earlier text standing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "player/wasapi_format.h"

namespace {

struct Format_Case {
    int mode;
    int bits24;
    int channels;
    int bits;
    int validBits;
    uint32_t mask;
};

// Block align and byte rate are derived here from channels and container bits, not from valid
// bits: 12 channels of 32 bits give 48 bytes a frame and, at 48000 Hz, 2304000 bytes a second,
// although only 24 bits of each sample are valid.
void ExpectFormat(const Stream_Format& f, int rate, int channels, int bits, int validBits,
                  uint32_t mask) {
    EXPECT_EQ(f.channels, channels);
    EXPECT_EQ(f.samplesPerSec, static_cast<uint32_t>(rate));
    EXPECT_EQ(f.bitsPerSample, bits);
    EXPECT_EQ(f.validBitsPerSample, validBits);
    EXPECT_EQ(f.blockAlign, channels * bits / 8);
    EXPECT_EQ(f.avgBytesPerSec, static_cast<uint32_t>(channels * bits / 8 * rate));
    EXPECT_EQ(f.channelMask, mask);
}

TEST(WasapiFormat, CaptureFormatsFollowInputsModeAndSampleWidth) {
    // At 16 bits each mode reports mask 0x3, even with 12 channels. At 24 bits the container grows
    // to 32 bits and the mask depends on the mode.
    const Format_Case cases[] = {
        {0, 0, 2, 16, 16, 0x3},  {1, 0, 12, 16, 16, 0x3},        {2, 0, 8, 16, 16, 0x3},
        {3, 0, 12, 16, 16, 0x3}, {0, 1, 2, 32, 24, 0x3},         {1, 1, 12, 32, 24, 0xFFFFFFFF},
        {2, 1, 8, 32, 24, 0x63F}, {3, 1, 12, 32, 24, 0xFFFFFFFF},
    };
    for (const Format_Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " 24-bit " << c.bits24);
        // A fresh zeroed format for each row, so a field left unset cannot pass on the value of
        // the row before.
        Stream_Format f{};
        ASSERT_TRUE(CaptureStreamFormat(c.mode, c.bits24, 48000, f));
        ExpectFormat(f, 48000, c.channels, c.bits, c.validBits, c.mask);
    }
}

TEST(WasapiFormat, RenderAndMeasurementFormats) {
    // RenderStreamFormat takes no sample width, so the bits24 column is not passed on: each of the
    // three modes gives 24 valid bits in 32.
    const Format_Case render[] = {{0, 1, 8, 32, 24, 0x63F}, {1, 1, 16, 32, 24, 0xFFFF},
                                  {2, 1, 10, 32, 24, 0xFFFFFFFF}};
    for (const Format_Case& c : render) {
        Stream_Format f{};
        ASSERT_TRUE(RenderStreamFormat(c.mode, 96000, f));
        ExpectFormat(f, 96000, c.channels, c.bits, c.validBits, c.mask);
    }
    Stream_Format m{};
    ASSERT_TRUE(MeasurementStreamFormat(0, 44100, m));
    ExpectFormat(m, 44100, 2, 16, 16, 0x3);
    // Written out as a number because ExpectFormat computes its own expectation: 2 channels of 16
    // bits make 4 bytes, and of 32 bits make 8.
    EXPECT_EQ(m.blockAlign, 4);
    ASSERT_TRUE(MeasurementStreamFormat(1, 44100, m));
    ExpectFormat(m, 44100, 2, 32, 24, 0x3);
    EXPECT_EQ(m.blockAlign, 8);
}

TEST(WasapiFormat, ModesAndRatesOutsideTheTablesAreRefused) {
    Stream_Format f{};
    // A marker no table row holds. Each refused call below must leave it alone, so a caller's
    // format survives a failed lookup.
    f.channels = 77;
    EXPECT_FALSE(CaptureStreamFormat(4, 0, 48000, f));
    EXPECT_FALSE(CaptureStreamFormat(-1, 1, 48000, f));
    EXPECT_FALSE(CaptureStreamFormat(0, 0, 22050, f));
    EXPECT_FALSE(RenderStreamFormat(3, 48000, f));
    EXPECT_FALSE(RenderStreamFormat(0, 0, f));
    EXPECT_FALSE(MeasurementStreamFormat(0, 88200, f));
    EXPECT_EQ(f.channels, 77);  // untouched
    // An unknown index gives 0, which is no usable rate or block size, so callers have to test for
    // it.
    EXPECT_EQ(SamplingRateOfIndex(3), 0);
    EXPECT_EQ(SamplingRateOfIndex(-1), 0);
    EXPECT_EQ(BlockFramesOfSize(4), 0);
}

TEST(WasapiFormat, RateTextsAndBlockSizes) {
    EXPECT_EQ(SamplingRateOfIndex(0), 44100);
    EXPECT_EQ(SamplingRateOfIndex(1), 48000);
    EXPECT_EQ(SamplingRateOfIndex(2), 96000);
    EXPECT_EQ(BlockFramesOfSize(0), 512);
    EXPECT_EQ(BlockFramesOfSize(3), 4096);
}

TEST(WasapiDuration, TableCarriesOneBlockPerPeriod) {
    const int rates[3] = {44100, 48000, 96000};
    // Rows are rates, columns are block sizes, in units of 100 ns. For example 512 frames at 44100
    // Hz last 11.60998 ms, which rounds to 116100. A 0 marks a known rate and size without a
    // duration of its own, such as 4096 frames at 48000 Hz.
    const int64_t table[3][4] = {{116100, 232200, 464400, 0},
                                 {106667, 213334, 426667, 0},
                                 {0, 106667, 213334, 426667}};
    for (int r = 0; r < 3; ++r) {
        for (int size = 0; size < 4; ++size) {
            SCOPED_TRACE(testing::Message() << rates[r] << " Hz, size " << size);
            const int64_t d = PlaybackBlockDuration(rates[r], size);
            EXPECT_EQ(d, table[r][size]);
            if (d > 0) {
                // Rounded to frames, the duration is exactly one block.
                const double frames = static_cast<double>(d) * rates[r] / 1e7;
                // Half a frame is the tolerance because durations are rounded: 106667 at 48000 Hz
                // comes to 512.0016 frames.
                EXPECT_NEAR(frames, BlockFramesOfSize(size), 0.5);
            }
        }
    }
    // An unknown rate or size gives -1, which keeps it apart from the 0 of a gap in the table.
    EXPECT_EQ(PlaybackBlockDuration(22050, 0), -1);
    EXPECT_EQ(PlaybackBlockDuration(48000, 4), -1);
}

TEST(WasapiDuration, GapsFallBackToTheDeviceMinimumPeriod) {
    // The first three are gaps in the table, so the device's minimum is used as it stands. The
    // fourth has an entry, and its 426667 wins over the minimum of 30000.
    EXPECT_EQ(ChooseStreamDuration(PlaybackBlockDuration(96000, 0), 26667), 26667);
    EXPECT_EQ(ChooseStreamDuration(PlaybackBlockDuration(44100, 3), 30000), 30000);
    EXPECT_EQ(ChooseStreamDuration(PlaybackBlockDuration(48000, 3), 53333), 53333);
    EXPECT_EQ(ChooseStreamDuration(PlaybackBlockDuration(48000, 2), 30000), 426667);
    // Each of the three durations holds 1024 frames at its rate: 106667 * 96000 / 1e7 is about
    // 1024.
    EXPECT_EQ(MeasurementPacketDuration(44100), 232200);
    EXPECT_EQ(MeasurementPacketDuration(48000), 213334);
    EXPECT_EQ(MeasurementPacketDuration(96000), 106667);
    EXPECT_EQ(MeasurementPacketDuration(8000), -1);
}

struct Text_Case {
    Status_Text_Set set;
    int line;
    int32_t result;
    // The number put into the text on the lines that show one: a period or duration in 100 ns
    // units, or a count of frames. Other rows leave it 0.
    int64_t value;
    const char* text;
};

TEST(WasapiStatusText, EachLineNamesItsResult) {
    const Text_Case cases[] = {
        {Texts_Playback_Capture, 1, Hr::Ok, 0, "CoInitializeEx OK"},
        {Texts_Playback_Capture, 1, Hr::False, 0, "CoInitializeEx S_FALSE"},
        {Texts_Playback_Render, 1, Hr::ChangedMode, 0, "CoInitializeEx RPC_E_CHANGED_MODE"},
        {Texts_Playback_Render, 2, Hr::ClassNotReg, 0, "CoCreateInstance REGDB_E_CLASSNOTREG"},
        {Texts_Playback_Render, 2, Hr::Pointer, 0, "CoCreateInstance E_POINTER"},
        {Texts_Playback_Capture, 3, Hr::Ok, 0, "GetDefaultAudioEndpoint OK"},
        {Texts_Playback_Capture, 3, Hr::NotFound, 0, "GetDefaultAudioEndpoint E_NOTFOUND"},
        {Texts_Playback_Render, 3, Hr::NotFound, 0, "GetDevice E_NOTFOUND"},
        {Texts_Measurement_Capture, 3, Hr::Pointer, 0, "GetDefaultAudioEndpoint E_POINTER"},
        {Texts_Measurement_Render, 3, Hr::OutOfMemory, 0, "GetDevice E_OUTOFMEMORY"},
        {Texts_Playback_Render, 4, Hr::DeviceInvalidated, 0, "Activate AUDCLNT_E_DEVICE_INVALIDATED"},
        {Texts_Playback_Render, 5, Hr::Ok, 29999, "GetDevicePeriod OK, 2 ms Period"},
        {Texts_Playback_Capture, 5, Hr::Ok, 100000, "GetDevicePeriod OK, 10 ms Period"},
        {Texts_Playback_Capture, 6, Hr::Ok, 0, "Capturing IsFormatSupported OK"},
        {Texts_Playback_Render, 6, Hr::UnsupportedFormat, 0, "Rendering AUDCLNT_E_UNSUPPORTED_FORMAT"},
        {Texts_Measurement_Capture, 6, Hr::InvalidArg, 0, "E_INVALIDARG"},
        {Texts_Measurement_Render, 6, Hr::ServiceNotRunning, 0,
         "IsFormatSupported AUDCLNT_E_SERVICE_NOT_RUNNING"},
        {Texts_Playback_Render, 7, Hr::Ok, 116100, "Initialize OK, 116100 Duration"},
        {Texts_Playback_Render, 7, Hr::DeviceInUse, 0, "Initialize AUDCLNT_E_DEVICE_IN_USE"},
        {Texts_Playback_Render, 7, Hr::BufDurationPeriodNotEqual, 0,
         "Initialize AUDCLNT_E_BUFDURATION_PERIOD_NOT_EQUAL"},
        {Texts_Playback_Render, 7, Hr::OutOfMemory, 0, "Initialize E_OUTOFMEMORY"},
        {Texts_Playback_Capture, 8, Hr::Ok, 0, "CreateEvent OK"},
        {Texts_Playback_Capture, 8, Hr::Fail, 0, "E_FAIL"},
        {Texts_Playback_Capture, 9, Hr::EventHandleNotExpected, 0,
         "SetEventHandle AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED"},
        {Texts_Playback_Capture, 10, Hr::Ok, 512, "GetBufferSize OK, 512 Frames"},
        {Texts_Playback_Capture, 10, Hr::Pointer, 0, "GetBufferSize E_POINTER"},
        {Texts_Playback_Render, 11, Hr::WrongEndpointType, 0, "GetService AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
        {Texts_Playback_Render, 12, Hr::Ok, 0, "Start OK"},
        {Texts_Playback_Render, 12, Hr::NotInitialized, 0, "Start AUDCLNT_E_NOT_INITIALIZED"},
    };
    for (const Text_Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with other text, so a row that returns true without writing would still fail the
        // comparison.
        char text[Status_Text_Chars] = "previous";
        EXPECT_TRUE(ChooseStatusText(c.set, c.line, c.result, c.value, text, sizeof text));
        EXPECT_STREQ(text, c.text);
    }
}

TEST(WasapiStatusText, ACodeOutsideTheLineRepeatsThePreviousText) {
    char text[Status_Text_Chars] = "";
    // Puts a known text in the buffer; the refused calls that follow must leave exactly this one
    // in place.
    ASSERT_TRUE(ChooseStatusText(Texts_Playback_Render, 6, Hr::Ok, 0, text, sizeof text));
    // Initialize has no text for E_FAIL, and GetDevicePeriod none for any failure.
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Render, 7, Hr::Fail, 0, text, sizeof text));
    EXPECT_STREQ(text, "Rendering IsFormatSupported OK");
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Render, 5, Hr::InvalidArg, 0, text, sizeof text));
    EXPECT_STREQ(text, "Rendering IsFormatSupported OK");
    // S_FALSE is a text of line 1 only; elsewhere it is just another code.
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Render, 12, Hr::False, 0, text, sizeof text));
    // The known lines run from 1 to 12, so even an OK result has no text on 13 or 0.
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Render, 13, Hr::Ok, 0, text, sizeof text));
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Render, 0, Hr::Ok, 0, text, sizeof text));
    EXPECT_STREQ(text, "Rendering IsFormatSupported OK");
    // The first line of a stream with nothing before it stays empty.
    char first[Status_Text_Chars] = "";
    EXPECT_FALSE(ChooseStatusText(Texts_Playback_Capture, 1, Hr::OutOfMemory, 0, first, sizeof first));
    EXPECT_STREQ(first, "");
}

TEST(WasapiStatusText, ASmallBufferIsCutAndTerminated) {
    char text[8];
    // No zero byte is left in the buffer, so the terminator found below must come from the call:
    // seven characters of "CoInitializeEx OK" and the zero fill the 8 bytes.
    memset(text, 'x', sizeof text);
    EXPECT_TRUE(ChooseStatusText(Texts_Playback_Capture, 1, Hr::Ok, 0, text, sizeof text));
    EXPECT_STREQ(text, "CoIniti");
}

}  // namespace
