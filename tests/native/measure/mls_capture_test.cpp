// Capture conversion, loop lag and the two-pass deconvolution.
#include "measure/mls_capture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mls_test_support.h"

namespace {

// Converts interleaved capture bytes to float channels, derives a time shift from two tick counts
// and recovers the impulse responses by correlating with the played sequence. The tests begin with
// hand-placed samples, go on to channels synthesised from the sequence tables and end with a
// simulated sound card that plays the real signal. Conversion has to come first, since the
// deconvolution works in place on the float channels and replaces them with the responses. The
// reference peak is moved to index 60, and the microphone is moved by the same amount, so its
// delay against the reference survives.
void PutSlot(std::vector<uint8_t>& capture, int slot, int32_t value, bool is24) {
    if (is24) {
        const int32_t v = value * 256;
        std::memcpy(&capture[4 * static_cast<size_t>(slot)], &v, 4);
    } else {
        const int16_t v = static_cast<int16_t>(value);
        std::memcpy(&capture[2 * static_cast<size_t>(slot)], &v, 2);
    }
}

TEST(MlsCapture, ConvertsFramesWithOffsetInversionAndPeaks) {
    // Slot 2 * frame is the left sample and 2 * frame + 1 the right one. The values are multiples
    // of 102 where they are converted, because 24-bit samples are divided by 102 and 16-bit ones
    // are left as they are.
    for (bool is24 : {false, true}) {
        SCOPED_TRACE(is24);
        std::vector<uint8_t> capture(Mls_Capture_Bytes, 0);
        PutSlot(capture, 0, 102, is24);           // frame 0 left
        PutSlot(capture, 1, -204, is24);          // frame 0 right, unless offset
        // An offset of 6 slots is three frames, so frame 0 then reads its right sample from slot 7
        // while the left channel stays where it is.
        PutSlot(capture, 1 + 6, 306, is24);       // frame 3 right, or frame 0 right with o = 6
        PutSlot(capture, 2 * 131749, -5100, is24);   // last frame of the first half
        PutSlot(capture, 2 * 131750, 9180, is24);    // first frame of the second half
        PutSlot(capture, 2 * 263498 + 1, 1020, is24);
        PutSlot(capture, 2 * 263499, 7777, is24);    // kept but never converted
        Mls_Channels ch;
        // A marker in the last element shows whether conversion stops one frame early, at 263498.
        ch.ref[263499] = -1.0f;
        Mls_Capture_Peaks peaks = ConvertMlsChannels(capture.data(), is24, 6, -1, 1, ch.ref.data(), ch.meas.data());
        const float unit = is24 ? 1.0f / 102.0f : 1.0f;
        EXPECT_FLOAT_EQ(ch.ref[0], -102.0f * unit);
        EXPECT_FLOAT_EQ(ch.meas[0], 306.0f * unit);
        EXPECT_FLOAT_EQ(ch.ref[131749], 5100.0f * unit);
        EXPECT_FLOAT_EQ(ch.ref[131750], -9180.0f * unit);
        EXPECT_EQ(ch.ref[263499], -1.0f) << "the last frame is not converted";
        // 16-bit peaks come from the first half of the frames only.
        EXPECT_FLOAT_EQ(peaks.reference, (is24 ? 9180.0f : 5100.0f) * unit);
        // With the offset, frame 263,495 reads the right sample of the last frame.
        EXPECT_FLOAT_EQ(peaks.microphone, (is24 ? 1020.0f : 306.0f) * unit);

        // Without the offset and with the signs exchanged, frame 0 reads slot 1 again and -204
        // becomes 204. The 16-bit peak stays at 306 because frame 3 belongs to the first half,
        // whereas 1020 sits in the second.
        peaks = ConvertMlsChannels(capture.data(), is24, 0, 1, -1, ch.ref.data(), ch.meas.data());
        EXPECT_FLOAT_EQ(ch.meas[0], 204.0f * unit);
        EXPECT_FLOAT_EQ(ch.meas[263498], -1020.0f * unit);
        EXPECT_FLOAT_EQ(peaks.microphone, (is24 ? 1020.0f : 306.0f) * unit);
    }
}

TEST(MlsCapture, TwentyFourBitSamplesAreShiftedArithmetically) {
    std::vector<uint8_t> capture(Mls_Capture_Bytes, 0);
    // Shifting right by 8 drops the 0xFF and leaves -8388608. A shift that did not carry the sign
    // along would give +8388608 instead.
    const int32_t raw = static_cast<int32_t>(0x80000000u) + 0xFF;   // low byte is not data
    std::memcpy(&capture[0], &raw, 4);
    Mls_Channels ch;
    ConvertMlsChannels(capture.data(), 1, 0, 1, 1, ch.ref.data(), ch.meas.data());
    EXPECT_FLOAT_EQ(ch.ref[0], static_cast<float>(-8388608 * 0.00980392156862745));
}

struct Offset_Case {
    int rate;
    float ms;
    int32_t slots;
};

TEST(MlsCapture, ReadOffsetIsLimitedAndNeverNegative) {
    // The result counts slots, two to a frame: 2 ms at 48000 is 96 frames or 192 slots, and 1 ms
    // at 44100 is 44.1 frames, cut to 88 slots. Everything above 192000 slots is held there,
    // infinity included, while negative and NaN times give 0.
    const Offset_Case cases[] = {
        {48000, 2.0f, 192},     {44100, 1.0f, 88},      {48000, 2000.0f, 192000}, {48000, 2001.0f, 192000},
        {96000, 1e30f, 192000}, {48000, -3.0f, 0},      {48000, std::nanf(""), 0}, {48000, INFINITY, 192000},
        {48000, -INFINITY, 0},  {48000, 0.0f, 0},
    };
    for (const Offset_Case& c : cases) EXPECT_EQ(MlsReadOffsetSlots(c.rate, c.ms), c.slots) << c.rate << " " << c.ms;
    // An offset beyond the limit handed in directly reads no further than the limit.
    std::vector<uint8_t> capture(Mls_Capture_Bytes, 0);
    // This is the right sample of frame 0 as seen through the largest offset, so reading 55 proves
    // that INT32_MAX was cut to exactly that limit.
    PutSlot(capture, 1 + Mls_Max_Read_Offset, 55, true);
    Mls_Channels ch;
    ConvertMlsChannels(capture.data(), 1, INT32_MAX, 1, 1, ch.ref.data(), ch.meas.data());
    EXPECT_FLOAT_EQ(ch.meas[0], 55.0f / 102.0f);
    // A negative offset counts as 0, so frame 0 reads slot 1, which is still silent.
    ConvertMlsChannels(capture.data(), 1, -40, 1, 1, ch.ref.data(), ch.meas.data());
    EXPECT_FLOAT_EQ(ch.meas[0], 0.0f);
}

struct Lag_Case {
    uint32_t render;
    uint32_t capture;
    float msPerTick;
    int rate;
    int lagMs;
    int shift;
};

TEST(MlsCapture, LoopLagShiftsOnlyAboveTenMilliseconds) {
    // The shift is nine tenths of the lag in samples, cut to an integer: 11 ms at 48000 is 528
    // samples and gives 475, and 20 ms at 44100 is 882 and gives 793. The tick difference is taken
    // modulo 2^32 and then read as signed, so 5 - 0xFFFFFFFB is 10 and 0x80000000 counts as
    // negative. Lags of 10 ms or less shift nothing, and huge ones stop at 536000.
    const Lag_Case cases[] = {
        {1010, 1000, 1.0f, 48000, 10, 0},
        {1011, 1000, 1.0f, 48000, 11, 475},
        {5, 0xFFFFFFFBu, 1.0f, 48000, 10, 0},              // the counter wrapped between the two
        {20000, 0, 0.001f, 44100, 20, 793},
        {0, 1000, 1.0f, 48000, -1000, 0},                    // render before capture
        {0x7FFFFFFFu, 0, 1.0f, 96000, INT32_MAX, 536000},    // stale ticks of a run that never started
        {0x7FFFFFFFu, 0, 1000.0f, 96000, INT32_MAX, 536000},
        {0x80000000u, 0, 1000.0f, 96000, INT32_MIN, 0},
        {100, 0, std::nanf(""), 48000, 0, 0},
        {100, 0, INFINITY, 48000, INT32_MAX, 536000},
    };
    for (const Lag_Case& c : cases) {
        const Mls_Loop_Lag lag = MlsLoopLag(c.render, c.capture, c.msPerTick, c.rate);
        EXPECT_EQ(lag.lagMs, c.lagMs) << c.render << " " << c.capture;
        EXPECT_EQ(lag.shift, c.shift) << c.render << " " << c.capture;
    }
}

// A capture whose channels are the plain sequence starting `refAt` and `measAt` samples in,
// with a silent start, a full period and the period's start once more (a steady loop).
struct Synthetic_Capture {
    Mls_Tables t;
    Mls_Channels ch;
    Synthetic_Capture(int order, int refAt, int measAt, float refGain, float measGain) : t(order) {
        // Samples before each start are left as they were, which gives the silent beginning. The
        // sequence index keeps counting past one period, so the capture ends with the period's
        // start again.
        for (int i = 0; i < Mls_Converted_Frames; ++i) {
            if (i >= refAt) ch.ref[static_cast<size_t>(i)] = refGain * static_cast<float>(t.X(i - refAt));
            if (i >= measAt) ch.meas[static_cast<size_t>(i)] = measGain * static_cast<float>(t.X(i - measAt));
        }
    }
    Mls_Deconvolution_Result Run(uint32_t renderTick, uint32_t captureTick, float msPerTick = 1.0f,
                                 const Mls_Deconvolution_Hooks& hooks = {}) {
        return DeconvolveMlsChannels({t.order, 48000, renderTick, captureTick, msPerTick, 0}, ch.Arrays(t), hooks);
    }
};

TEST(MlsDeconvolution, SingleTapsLandAtSixtyAndTheMicrophoneKeepsItsDelay) {
    // The microphone's tap is negative, so its peak at 745 is found only if the search goes by
    // magnitude.
    Synthetic_Capture c(16, 700, 745, 3.0f, -2.0f);
    const Mls_Deconvolution_Result r = c.Run(1010, 1000);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.lagMs, 10);
    EXPECT_EQ(r.shift, 0);
    EXPECT_EQ(r.refPeak, 700);
    EXPECT_EQ(r.measPeak, 745);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(c.ch.ref[static_cast<size_t>(i)], 0.0f) << i;
    EXPECT_NEAR(c.ch.ref[60], 3.0f, 1e-5f);
    // The channels start 45 samples apart, and the microphone is placed relative to the reference,
    // so its tap lands at 60 + 45 and not at 60.
    EXPECT_NEAR(c.ch.meas[60 + 45], -2.0f, 1e-5f);
    for (int i = 50; i < 60000; ++i) {
        // Away from the tap only the sequence's own sidelobe -h / L is left.
        if (i != 60) {
            ASSERT_NEAR(c.ch.ref[static_cast<size_t>(i)], -3.0f / 65535.0f, 1e-6f) << i;
        }
        if (i != 105) {
            ASSERT_NEAR(c.ch.meas[static_cast<size_t>(i)], 2.0f / 65535.0f, 1e-6f) << i;
        }
    }
}

TEST(MlsDeconvolution, LagAboveTenMillisecondsMovesBothChannelsEarlier) {
    Synthetic_Capture c(16, 5000, 5100, 1.0f, 1.0f);
    const Mls_Deconvolution_Result r = c.Run(1011, 1000);
    // 11 ms is just over the threshold. Both channels lose the same 475 samples, so the distance
    // of 100 between the peaks is kept and the microphone's tap appears at 160.
    EXPECT_EQ(r.shift, 475);
    EXPECT_EQ(r.refPeak, 5000 - 475);
    EXPECT_EQ(r.measPeak, 5100 - 475);
    EXPECT_NEAR(c.ch.ref[60], 1.0f, 1e-5f);
    EXPECT_NEAR(c.ch.meas[160], 1.0f, 1e-5f);
}

TEST(MlsDeconvolution, StaleTicksClampTheShiftAndLeaveNothing) {
    Synthetic_Capture c(18, 100, 100, 1.0f, 1.0f);
    // The tick difference reads as a lag of INT32_MAX ms. The clamped shift moves every captured
    // sample out, and with nothing to find both peaks stay at 0.
    const Mls_Deconvolution_Result r = c.Run(0x7FFFFFFFu, 0);
    EXPECT_EQ(r.shift, Mls_Shift_Span);
    EXPECT_EQ(r.refPeak, 0);
    EXPECT_EQ(r.measPeak, 0);
    EXPECT_TRUE(r.completed) << "the page goes on with empty responses";
    for (int i = 0; i < Mls_Shift_Span; i += 1000) ASSERT_EQ(c.ch.ref[static_cast<size_t>(i)], 0.0f) << i;
}

TEST(MlsDeconvolution, TheEarlierOfTwoEqualPeaksWins) {
    // Two taps of the same height; the later one is written first.
    Mls_Tables t(14);
    Mls_Channels ch;
    for (int i = 0; i < Mls_Converted_Frames; ++i) {
        // Adding instead of assigning lets the two taps overlap. It relies on the channels
        // starting at zero.
        if (i >= 900) ch.ref[static_cast<size_t>(i)] += static_cast<float>(t.X(i - 900));
        if (i >= 400) ch.ref[static_cast<size_t>(i)] += static_cast<float>(t.X(i - 400));
        ch.meas[static_cast<size_t>(i)] = ch.ref[static_cast<size_t>(i)];
    }
    const Mls_Deconvolution_Result r = DeconvolveMlsChannels({14, 48000, 0, 0, 1.0f, 0}, ch.Arrays(t), {});
    // A later peak must be strictly higher to replace an earlier one; if equality were enough,
    // this would be 900.
    EXPECT_EQ(r.refPeak, 400);
    EXPECT_EQ(r.measPeak, 400);
}

struct Hook_Log {
    std::vector<std::string> texts;
    int references = 0;
    int microphones = 0;
    bool answer = true;
    float measValue = 0.0f;
};

TEST(MlsDeconvolution, HooksSeeTheStepsAndCanEndTheRunAfterTheFirstMicrophonePass) {
    for (bool goOn : {true, false}) {
        // 20 ms at 48000 is 960 samples, and nine tenths of that is 864. Adding it to both starts
        // leaves the peaks at 300 and 320 after the shift.
        Synthetic_Capture c(13, 300 + 864, 320 + 864, 1.0f, 0.5f);   // a 20 ms lag moves 864 samples
        Hook_Log log;
        log.answer = goOn;
        // The lambdas capture nothing and reach the log through the pointer given first, which
        // comes back as the first argument of each hook. The log must therefore outlive the run.
        Mls_Deconvolution_Hooks hooks{
            &log,
            [](void* l, int y, const char* text) { static_cast<Hook_Log*>(l)->texts.push_back(std::to_string(y) + ":" + text); },
            [](void* l, const float* ref) {
                EXPECT_NEAR(ref[60], 1.0f, 1e-5f);
                ++static_cast<Hook_Log*>(l)->references;
            },
            [](void* l, int refPeak, int measPeak, float value) {
                EXPECT_EQ(refPeak, 300);
                EXPECT_EQ(measPeak, 320);
                static_cast<Hook_Log*>(l)->measValue = value;
                // Returning false ends the run here: the final microphone hook is not called and
                // the result is marked as not completed, though the reference response is already
                // finished.
                return static_cast<Hook_Log*>(l)->answer;
            },
            [](void* l, const float*) { ++static_cast<Hook_Log*>(l)->microphones; },
        };
        const Mls_Deconvolution_Result r =
            DeconvolveMlsChannels({13, 48000, 1020, 1000, 1.0f, 1}, c.ch.Arrays(c.t), hooks);
        EXPECT_EQ(r.completed, goOn);
        EXPECT_EQ(log.references, 1);
        EXPECT_EQ(log.microphones, goOn ? 1 : 0);
        // The first pass still sees the silence before the microphone's first sample.
        EXPECT_NEAR(log.measValue, 0.5f * (8191 - 320) / 8191, 1e-5f);
        EXPECT_EQ(log.texts, (std::vector<std::string>{"60:R = 1020, C = 1000, Od = 20", "40:D1 = 20, k = 864"}));
    }
}

TEST(MlsDeconvolution, RefusesOrdersTheTagsCannotHold) {
    Synthetic_Capture c(13, 300, 320, 1.0f, 1.0f);
    const float before = c.ch.ref[400];
    // The tables in c belong to order 13, so the refusal has to come before any work with another
    // order, and the channels must be left as they were.
    for (int order : {0, 1, 19, 30}) {
        const Mls_Deconvolution_Result r =
            DeconvolveMlsChannels({order, 48000, 0, 0, 1.0f, 0}, c.ch.Arrays(c.t), {});
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(c.ch.ref[400], before);
    }
}

TEST(MlsDeconvolution, DisplayCurveIsScaledWithFlagAndPenBehindIt) {
    // The response is a ramp, so an element's value names its index, and 19.99 at 1999 gives a
    // scale of 0.01. Behind the 2000 points come a flag of 1 and five pen values, and the -1 at
    // 2006 shows that writing ends there.
    std::vector<float> response(3100), curve(3110, -1.0f);
    for (int i = 0; i < 3100; ++i) response[static_cast<size_t>(i)] = static_cast<float>(i);
    const int32_t pen[5] = {10, 20, 30, 2, 3};
    WriteMlsDisplayCurve(curve.data(), response.data(), 2000, pen);
    EXPECT_FLOAT_EQ(curve[1999], 19.99f);
    EXPECT_EQ(curve[2000], 1.0f);
    EXPECT_EQ(std::vector<float>(curve.begin() + 2001, curve.begin() + 2006), (std::vector<float>{10, 20, 30, 2, 3}));
    EXPECT_EQ(curve[2006], -1.0f);
}

// The main proof: the sequence played and captured exactly as the virtual sound card does it,
// with a single-tap loop-back on the left and a few hundred taps into the microphone.
struct Card_Run {
    Mls_Tables t{18};
    std::vector<uint8_t> playback = std::vector<uint8_t>(Mls_Playback_Bytes, 0);
    std::vector<float> work = std::vector<float>(1 << 19, 0.0f);
    std::vector<float> scratch = std::vector<float>(Impulse_Floats, 0.0f);
    Mls_Channels ch;
    // The microphone's response: a direct sound, a reflection and a decaying tail that never
    // drives the input into clipping at level 10.
    std::vector<double> room = std::vector<double>(320, 0.0);
    static constexpr int Latency = 37;                         // loop latency of both routes
    static constexpr int Acoustic = 25;                        // microphone taps start here

    Card_Run() {
        // The fixed seed makes every Card_Run on one platform use the same room, so a result can
        // be reproduced.
        std::mt19937 rng(62);
        std::normal_distribution<double> noise(0.0, 1.0);
        room[Acoustic] = 1.0;
        // The decay falls to 1/e every 50 taps, which leaves about 0.003 of the envelope at the
        // last tap, 319.
        for (size_t k = Acoustic + 1; k < room.size(); ++k) room[k] = 0.15 * noise(rng) * std::exp(-0.02 * double(k - Acoustic));
        // Set after the loop, which would otherwise overwrite the reflection with noise.
        room[Acoustic + 40] = -0.7;
    }

    Mls_Deconvolution_Result Run(bool is24) {
        const Mls_Signal_Arrays arrays{playback.data(), t.bits.data(), t.in.data(), t.out.data(), work.data(),
                                       scratch.data(), nullptr, nullptr, nullptr, nullptr, nullptr};
        EXPECT_TRUE(WriteMlsSignal({18, 200, 10, 0.0f, 1, is24 ? 1 : 0, 48000}, arrays));
        // The first route feeds the left channel back through a single tap of 1, the second sends
        // the right channel through the room. Both share one latency, which therefore cancels once
        // the microphone is aligned to the reference.
        const std::vector<uint8_t> capture =
            SimulateCardCapture(playback.data(), is24, {{0, 0, {1.0}, Latency}, {1, 1, room, Latency}});
        ConvertMlsChannels(capture.data(), is24 ? 1 : 0, 0, 1, 1, ch.ref.data(), ch.meas.data());
        // Copied before the deconvolution, which overwrites both channels; the 16-bit test
        // computes its expected values from these copies.
        converted = ch.meas;
        convertedRef = ch.ref;
        // A lag of 5 ms stays below the threshold, so no shift is mixed into the peak positions.
        return DeconvolveMlsChannels({18, 48000, 1005, 1000, 1.0f, 0}, ch.Arrays(t), {});
    }
    std::vector<float> converted, convertedRef;
};

TEST(MlsDeconvolution, TwentyFourBitCardCaptureGivesTheRoomTimesTheReferencePeak) {
    Card_Run run;
    const Mls_Deconvolution_Result r = run.Run(true);
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(r.refPeak, 100 + Card_Run::Latency);
    EXPECT_EQ(r.measPeak, 100 + Card_Run::Latency + Card_Run::Acoustic);
    const float peak = run.ch.ref[60];
    // 833860 / 102 is about 8175, so a tenth of a percent allows a deviation of about 8.
    EXPECT_NEAR(peak, 83386.0f * 10.0f / 102.0f, 0.001f * peak);
    const double tolerance = 0.0005 * peak;
    for (int i = 0; i < 4000; ++i) {
        const double ref = i == 60 ? peak : 0.0;
        ASSERT_NEAR(run.ch.ref[static_cast<size_t>(i)], ref, tolerance) << i;
        // Tap k of the room belongs at index 60 + k: the direct sound, tap 25, at 85 and the
        // reflection, tap 65, at 125. Indices before 60 and beyond the 320 taps must be silent
        // within the tolerance.
        const int k = i - 60;
        const double room = k >= 0 && k < static_cast<int>(run.room.size()) ? run.room[static_cast<size_t>(k)] : 0.0;
        ASSERT_NEAR(run.ch.meas[static_cast<size_t>(i)], room * peak, tolerance) << i;
    }
}

// 16-bit: the silent tail has sidelobes of its own, so the same steps are run in double on
// the converted channels: rotation by the found peaks, plain correlation, alignment.
TEST(MlsDeconvolution, SixteenBitCardCaptureEqualsTheStepsInDouble) {
    Card_Run run;
    const Mls_Deconvolution_Result r = run.Run(false);
    ASSERT_TRUE(r.completed);
    ASSERT_EQ(r.refPeak, 100 + Card_Run::Latency);
    ASSERT_EQ(r.measPeak, 100 + Card_Run::Latency + Card_Run::Acoustic);
    const int length = run.t.length;
    auto steady = [&](const std::vector<float>& channel, int peak) {
        std::vector<double> y(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
            // Samples before the peak were captured before the loop had settled, so the same phase
            // is taken one period later. With a peak of 137 and a period of 262143, index 0 reads
            // 262143, while index 137 reads itself.
            const int from = i < peak ? length + i : i;
            // Indices past the end of the channel count as silence instead of being read.
            y[static_cast<size_t>(i)] = from < Mls_Channel_Span ? channel[static_cast<size_t>(from)] : 0.0;
        }
        return y;
    };
    const std::vector<double> ref = steady(run.convertedRef, r.refPeak);
    // The microphone is rotated by its own peak, 162, not by the reference's 137, because its
    // signal begins 25 samples later.
    const std::vector<double> meas = steady(run.converted, r.measPeak);
    const double peak = DirectCorrelation(run.t, ref.data(), r.refPeak) / length;
    EXPECT_NEAR(run.ch.ref[60], peak, 1e-5 * peak);
    const double tolerance = 2e-5 * peak;
    for (int i = 0; i < 420; ++i) {
        // Both channels use the reference peak here, which is what preserves the microphone's
        // delay. i = 10 is the peak itself and is compared with output index 60.
        const int at = r.refPeak - 10 + i;
        ASSERT_NEAR(run.ch.ref[static_cast<size_t>(50 + i)], DirectCorrelation(run.t, ref.data(), at) / length, tolerance) << i;
        ASSERT_NEAR(run.ch.meas[static_cast<size_t>(50 + i)], DirectCorrelation(run.t, meas.data(), at) / length, tolerance) << i;
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(run.ch.meas[static_cast<size_t>(i)], 0.0f) << i;
}

}  // namespace
