// The measurement functions on the real working store and preferences.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "measure/measure.h"
#include "mls_test_support.h"
#include "platform/message_box.h"
#include "shell/preferences.h"
#include "store/store.h"

namespace {

// The tests run the measurement chain on its global state: GenerateMlsSignal fills the playback
// buffer, a capture is placed in Mls_Capture_Buffer, ConvertMlsCapture splits it into channels and
// finds the peaks, and DeconvolveMlsCapture turns the channels into impulse responses.
// MeasureStore brackets every test, saving the settings and allocating the buffers before it and
// undoing both after it. What the code would draw goes through display callbacks into g_shown,
// where the tests read titles, meters and texts back. A test must therefore set order, format and
// level before it generates, and generate before it captures or deconvolves.
struct Shown {
    std::vector<std::string> impulseTitles, splTitles, texts;
    std::vector<std::pair<float, float>> meters;
    int waitCursors = 0;
};
Shown g_shown;

// The callbacks capture nothing and all write to g_shown, so the page and the room equaliser share
// one record. A test knows which of them drew only from the Mls_User it passed.
void ShowDisplays(Mls_User_Display& d) {
    d.drawText = [](int x, int y, const char* text) {
        g_shown.texts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    };
    d.drawMeter = [](float left, float right) { g_shown.meters.emplace_back(left, right); };
    d.setImpulseTitle = [](const char* text) { g_shown.impulseTitles.emplace_back(text); };
    d.setSplTitle = [](const char* text) { g_shown.splTitles.emplace_back(text); };
    d.showWaitCursor = [] { ++g_shown.waitCursors; };
}

struct MeasureStore : testing::Test {
    // Copies of the global settings, taken in SetUp before any test changes them and written back
    // in TearDown. The texts are saved as 11 raw bytes, room for ten characters and the
    // terminator.
    char delay[11], emphasis[11], width[11];
    int level, bits, rate, both, delayRead, windowType, debug, order;

    void SetUp() override {
        // A failed ASSERT here leaves SetUp and gtest then skips the test body, so no test runs on
        // buffers that were not allocated.
        ASSERT_EQ(AllocateWorkBuffers2(), 0);
        ASSERT_EQ(AllocateWorkBuffers3(), 0);
        InitPreferenceRecord(Pref_Data);
        std::memcpy(delay, Mls_Output_Delay, 11);
        std::memcpy(emphasis, Pre_Emphasis_Text, 11);
        std::memcpy(width, Mls_Window_Width_Text, 11);
        level = Mls_Output_Level, bits = Sample_24Bit_Flag, rate = Mls_Rate_Index, both = Both_Channels;
        delayRead = Delay_Read, windowType = Mls_Window_Type, debug = Wasapi_Debug_Mode, order = Mls_Order;
        // The parentheses zero the bytes, so a test that places no capture measures pure silence.
        // The room equaliser's refusal test depends on this.
        Mls_Capture_Buffer = new uint8_t[Mls_Capture_Bytes]();
        Mls_Saved_Buffer = new uint8_t[Mls_Capture_Bytes]();
        // Zeroed work arrays let a test tell untouched entries from written ones, as the checks
        // just past the end of the impulse windows do.
        for (float* a : {Ref_Impulse, Meas_Impulse, Main_Impulse_Window, Kernel_Shift_Buffer, Hadamard_Work, Meas_Impulse_Window})
            std::memset(a, 0, sizeof(float) * Mls_Shift_Span);
        g_shown = Shown{};
        ShowDisplays(Mls_Page_Display);
        ShowDisplays(Room_Eq_Display);
        // With 1 ms per tick the render thread starts 1004 - 1000 = 4 ms after the capture thread.
        // Tests expect that 4 in Thread_Lag_Ms and in the debug text.
        Capture_Start_Tick = 1000;
        Render_Start_Tick = 1004;
        Ms_Per_Tick = 1.0f;
        Wasapi_Debug_Mode = 0;
        Mls_Rate_Index = 1;
        InstallMessageBoxRecorder(Sx_Id_Ok);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        std::memcpy(Mls_Output_Delay, delay, 11);
        std::memcpy(Pre_Emphasis_Text, emphasis, 11);
        std::memcpy(Mls_Window_Width_Text, width, 11);
        Mls_Output_Level = level, Sample_24Bit_Flag = bits, Mls_Rate_Index = rate, Both_Channels = both;
        Delay_Read = delayRead, Mls_Window_Type = windowType, Wasapi_Debug_Mode = debug, Mls_Order = order;
        // Empty displays take the callbacks out again, so later code cannot write into g_shown
        // through them.
        Mls_Page_Display = Mls_User_Display{};
        Room_Eq_Display = Mls_User_Display{};
        delete[] Mls_Capture_Buffer;
        delete[] Mls_Saved_Buffer;
        Mls_Capture_Buffer = Mls_Saved_Buffer = nullptr;
        SetMessageBoxFunction(nullptr);
        FreeWorkBuffers2();
        FreeWorkBuffers3();
    }

    // The signal as generated, through a loop-back on the left and a delayed tap on the right.
    void CaptureThroughTheCard(int inDelay, double inGain) {
        // An impulse response that is zero except for its last tap: a delay of 30 and a gain of
        // -0.5 give 31 taps with h[30] = -0.5. The right channel is thus delayed by 30 frames,
        // halved and inverted.
        std::vector<double> in(static_cast<size_t>(inDelay) + 1, 0.0);
        in.back() = inGain;
        // Both routes have the same latency of 20 frames, so the only difference in time between
        // the channels is inDelay.
        const std::vector<uint8_t> capture = SimulateCardCapture(Mls_Playback_Buffer, Sample_24Bit_Flag != 0,
                                                                 {{0, 0, {1.0}, 20}, {1, 1, in, 20}});
        std::memcpy(Mls_Capture_Buffer, capture.data(), Mls_Capture_Bytes);
    }
    // n counts slots of 4 bytes, not frames: one sample of one channel in 24-bit, a whole stereo
    // frame in 16-bit. The memcpy reads the value from a byte buffer without breaking alignment or
    // aliasing rules.
    int32_t PlaybackSlot(int n) const {
        int32_t v;
        std::memcpy(&v, Mls_Playback_Buffer + 4 * static_cast<size_t>(n), 4);
        return v;
    }
};

TEST_F(MeasureStore, PageRunFromSignalToAlignedResponsesAndDisplayCopies) {
    Mls_Order = 18;
    std::strcpy(Mls_Output_Delay, "200");
    std::strcpy(Pre_Emphasis_Text, "0.0");
    Mls_Output_Level = 10;
    Sample_24Bit_Flag = 1;
    GenerateMlsSignal(Mls_Order);
    // An order of 18 gives 2^18 - 1 = 262143 samples.
    EXPECT_EQ(g_shown.impulseTitles, (std::vector<std::string>{"MLS 2,  Taps [ 10,17,-1,-1 ],  Length = 262143   "}));
    CaptureThroughTheCard(30, -0.5);

    ConvertMlsCapture(Mls_User::Page);
    EXPECT_EQ(std::memcmp(Mls_Saved_Buffer, Mls_Capture_Buffer, Mls_Saved_Bytes_24Bit), 0);
    // 83386 * 10 / 102 is about 8175.1 on the reference. The input has half of it, about 4087.5,
    // and is positive although the gain is negative, because a peak is a magnitude.
    EXPECT_NEAR(Mls_Ref_Peak, 83386.0f * 10 / 102, 0.01f);
    EXPECT_NEAR(Mls_In_Peak, 0.5f * 83386.0f * 10 / 102, 0.01f);
    ASSERT_EQ(g_shown.meters.size(), 1u);
    // The left meter shows the input and the right one the reference, here about 3.41 and 6.81.
    EXPECT_FLOAT_EQ(g_shown.meters[0].first, Mls_In_Peak * (1.0f / 1200.0f));
    EXPECT_FLOAT_EQ(g_shown.meters[0].second, Mls_Ref_Peak * (1.0f / 1200.0f));

    EXPECT_TRUE(DeconvolveMlsCapture(Mls_User::Page));
    EXPECT_EQ(Thread_Lag_Ms, 4);
    // The two peaks lie 30 frames apart, the delay put into the right channel.
    EXPECT_EQ(Ref_Peak_Index, 120);
    EXPECT_EQ(Meas_Peak_Index, 150);
    // Alignment moves the reference peak to index 60 and the measured one to 60 + 30 = 90, so
    // their distance survives. The measured peak also keeps its sign.
    const float peak = Ref_Impulse[60];
    EXPECT_NEAR(peak, 83386.0f * 10 / 102, 0.001f * peak);
    EXPECT_NEAR(Meas_Impulse[90], -0.5f * peak, 0.0005f * peak);
    ASSERT_EQ(g_shown.splTitles.size(), 1u);
    // rfind from position 0 tests only the start of the title. The level that follows is left
    // open, and the last 12 characters are compared on their own.
    EXPECT_EQ(g_shown.splTitles[0].rfind("Ref 120,  Meas 150, IR[Meas] -", 0), 0u) << g_shown.splTitles[0];
    EXPECT_EQ(g_shown.splTitles[0].substr(g_shown.splTitles[0].size() - 12), ", Delta 30  ");

    const float* ref = Mls_Curve_Buffers[20];
    const float* in = Mls_Curve_Buffers[21];
    // The display copies are the responses times 0.01. Entry 2000 is a flag of 1, and the five
    // entries after it hold the pen. The pens run opposite to the curves: curve 20 takes pen 18
    // and curve 21 takes pen 17.
    EXPECT_FLOAT_EQ(ref[60], 0.01f * peak);
    EXPECT_FLOAT_EQ(in[90], 0.01f * Meas_Impulse[90]);
    EXPECT_EQ(ref[2000], 1.0f);
    EXPECT_EQ(in[2000], 1.0f);
    const Pen_Entry& refPen = Curve_Pens[18];
    const Pen_Entry& inPen = Curve_Pens[17];
    EXPECT_EQ(std::vector<float>(ref + 2001, ref + 2006),
              (std::vector<float>{float(refPen.red), float(refPen.green), float(refPen.blue), float(refPen.thickness), float(refPen.type)}));
    EXPECT_EQ(std::vector<float>(in + 2001, in + 2006),
              (std::vector<float>{float(inPen.red), float(inPen.green), float(inPen.blue), float(inPen.thickness), float(inPen.type)}));
    EXPECT_TRUE(g_shown.texts.empty()) << "no debug texts outside the debug mode";
}

TEST_F(MeasureStore, RoomEqualiserRefusesASilentCaptureAfterKeepingTheReference) {
    Mls_Order = 13;
    Sample_24Bit_Flag = 0;
    Wasapi_Debug_Mode = 1;
    GenerateMlsSequence(Mls_Order);
    // A marker that a copy of the microphone curve would overwrite with 1, as happens to the same
    // entry of buffer 2.
    Room_Eq_Buffers[8][3100] = -2.0f;
    ConvertMlsCapture(Mls_User::Room_Eq);
    EXPECT_EQ(Room_Eq_Ref_Peak, 0.0f);
    ASSERT_EQ(g_shown.meters.size(), 1u);

    // The order of work shows in the results: the reference copy is made first, then the silent
    // input is refused with one message box, before any microphone copy or title.
    EXPECT_FALSE(DeconvolveMlsCapture(Mls_User::Room_Eq, 2));
    EXPECT_EQ(g_shown.waitCursors, 1);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Please Generate Impulse Response First");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(RecordedMessageBoxes()[0].flags, Sx_Mb_Ok | Sx_Mb_IconWarning);
    EXPECT_EQ(Room_Eq_Buffers[2][3100], 1.0f) << "the reference copy is kept";
    EXPECT_EQ(Room_Eq_Buffers[8][3100], -2.0f) << "the microphone copy is not";
    EXPECT_EQ(g_shown.texts, (std::vector<std::string>{"600,60 R = 1004, C = 1000, Od = 4"}));
    EXPECT_TRUE(g_shown.splTitles.empty());
}

TEST_F(MeasureStore, RoomEqualiserMetersSixteenBitAtItsOwnScaleAndReadsNoOffset) {
    Mls_Order = 13;
    Sample_24Bit_Flag = 0;
    Delay_Read = 1;
    Pref_Data->Mls_Read_Delay_Ms = 2.0f;
    const int16_t frame0[2] = {904, -1808};
    std::memcpy(Mls_Capture_Buffer, frame0, 4);
    const int16_t later = 77;
    // Sample 2 * 96 + 1 is the right channel of frame 96, the place a read delay of 2 ms reaches
    // at 48 kHz.
    std::memcpy(Mls_Capture_Buffer + 2 * (1 + 192), &later, 2);
    ConvertMlsCapture(Mls_User::Room_Eq);
    // Room_Eq takes both channels from the same frame even though Delay_Read is on.
    EXPECT_EQ(Meas_Impulse[0], -1808.0f);
    ASSERT_EQ(g_shown.meters.size(), 1u);
    // The factor is 1 / 904, so the meters read 2.0 and 1.0. The page's factor of 1 / 1200 would
    // give about 1.51 and 0.75.
    EXPECT_FLOAT_EQ(g_shown.meters[0].first, 1808.0f * 0.0011061946902654867f);
    EXPECT_FLOAT_EQ(g_shown.meters[0].second, 904.0f * 0.0011061946902654867f);
    // The page reads the right channel 2 ms (96 frames at 48 kHz) later.
    ConvertMlsCapture(Mls_User::Page);
    EXPECT_EQ(Meas_Impulse[0], 77.0f);
    EXPECT_FLOAT_EQ(g_shown.meters[1].second, 904.0f / 1200.0f);
}

// The texts are copied with strcpy into the global settings, so each may have at most ten
// characters.
struct Hostile_Setting {
    const char* name;
    const char* delay;
    int level;
    float readDelayMs;
    const char* emphasis;
    const char* width;
};

// The loop itself checks only that the first 100 entries of both responses are finite. An access
// outside a buffer would have to show as a crash or under a memory checker.
TEST_F(MeasureStore, HostileSettingsStayInsideEveryBuffer) {
    const Hostile_Setting cases[] = {
        {"negative delay", "-5", 10, 0.0f, "0.0", "30000"},
        {"huge delay", "9999999999", 10, 0.0f, "0.0", "30000"},
        {"level 1000", "200", 1000, 0.0f, "0.0", "30000"},
        {"negative read delay", "200", 10, -3.0f, "0.0", "30000"},
        {"NaN read delay", "200", 10, std::nanf(""), "0.0", "30000"},
        {"huge read delay", "200", 10, 1e30f, "0.0", "30000"},
        {"tau nan", "200", 10, 0.0f, "nan", "30000"},
        {"tau 1e30", "200", 10, 0.0f, "1e30", "30000"},
        {"width 99999999999", "200", 10, 0.0f, "0.0", "9999999999"},
    };
    Mls_Order = 18;
    // Without this flag the cases with a strange read delay would not exercise it.
    Delay_Read = 1;
    Mls_Window_Type = 9;
    for (int is24 : {1, 0}) {
        for (const Hostile_Setting& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (is24 ? " 24-bit" : " 16-bit"));
            Sample_24Bit_Flag = is24;
            std::strcpy(Mls_Output_Delay, c.delay);
            std::strcpy(Pre_Emphasis_Text, c.emphasis);
            std::strcpy(Mls_Window_Width_Text, c.width);
            Mls_Output_Level = c.level;
            Pref_Data->Mls_Read_Delay_Ms = c.readDelayMs;
            GenerateMlsSignal(Mls_Order);
            // The playback bytes serve directly as the capture, without the simulated card's
            // latency or gain.
            std::memcpy(Mls_Capture_Buffer, Mls_Playback_Buffer, Mls_Capture_Bytes);
            ConvertMlsCapture(Mls_User::Page);
            DeconvolveMlsCapture(Mls_User::Page);
            BuildImpulseWindows();
            for (int i = 0; i < 100; ++i) ASSERT_TRUE(std::isfinite(Ref_Impulse[i]) && std::isfinite(Meas_Impulse[i])) << i;
        }
    }
    // What the limits made of them, in 24-bit.
    Sample_24Bit_Flag = 1;
    std::strcpy(Pre_Emphasis_Text, "0.0");
    std::strcpy(Mls_Output_Delay, "9999999999");
    Mls_Output_Level = 1000;
    GenerateMlsSignal(18);
    const int last = Mls_Playback_Bytes / 4 - 1;
    // The level of 1000 is held at 100, and the huge delay is shortened until the last sample of
    // the sequence falls in the last slot.
    EXPECT_EQ(std::abs(PlaybackSlot(last)), 100 * Mls_Level_24Bit) << "the delay ends the sequence at the buffer's end";
    std::strcpy(Mls_Output_Delay, "-5");
    GenerateMlsSignal(18);
    // A negative delay counts as 0, so the signal starts in the first slot.
    EXPECT_EQ(std::abs(PlaybackSlot(0)), 100 * Mls_Level_24Bit);
    std::strcpy(Pre_Emphasis_Text, "nan");
    GenerateMlsSignal(18);
    EXPECT_EQ(std::abs(PlaybackSlot(0)), 100 * Mls_Level_24Bit) << "\"nan\" reads as 0: the plain signal";
    std::strcpy(Mls_Window_Width_Text, "9999999999");
    Mls_Window_Type = 9;
    BuildImpulseWindows();
    // The width is held to the sequence length: index 262142 is the last of 262143 ones, and the
    // next entry is still the zero from SetUp. The second window ends in the same way after 2 *
    // 65535 = 131070 entries.
    EXPECT_EQ(Main_Impulse_Window[262142], 1.0f);
    EXPECT_EQ(Main_Impulse_Window[262143], 0.0f);
    EXPECT_EQ(Meas_Impulse_Window[2 * 65535 - 1], 1.0f);
    EXPECT_EQ(Meas_Impulse_Window[2 * 65535], 0.0f);
}

// A valid run of order 13 comes first, so there are a signal and tags that a refused order could
// damage. Clearing g_shown afterwards means that any title found at the end came from a refused
// order.
TEST_F(MeasureStore, AnOrderTheTablesCannotHoldChangesNothing) {
    Mls_Order = 13;
    GenerateMlsSignal(13);
    const int32_t first = PlaybackSlot(200);
    g_shown = Shown{};
    for (int order : {1, 19, 25}) {
        Mls_Order = order;
        GenerateMlsSignal(order);
        GenerateMlsSequence(order);
        EXPECT_EQ(PlaybackSlot(200), first);
        EXPECT_FALSE(DeconvolveMlsCapture(Mls_User::Page));
        BuildImpulseWindows();
        EXPECT_EQ(Main_Impulse_Window[0], 0.0f);
    }
    EXPECT_TRUE(g_shown.impulseTitles.empty());
    // Order 13 has 2^13 - 1 = 8191 tags, so index 8190 is the last one.
    EXPECT_EQ(Mls_Input_Tags[8190] > 0, true) << "the order-13 tags stay";
}

// The transform works in place and without scaling: 1+2+3+4 = 10, 1-2+3-4 = -2, 1+2-3-4 = -4 and
// 1-2-3+4 = 0. The order of the results matters as much as their values.
TEST_F(MeasureStore, HadamardTransformOfTheWorkArray) {
    Hadamard_Work[0] = 1.0f;
    Hadamard_Work[1] = 2.0f;
    Hadamard_Work[2] = 3.0f;
    Hadamard_Work[3] = 4.0f;
    EXPECT_EQ(FastHadamardTransform(4), 1);
    EXPECT_EQ(std::vector<float>(Hadamard_Work, Hadamard_Work + 4), (std::vector<float>{10, -2, -4, 0}));
}

}  // namespace
