// The playback signal: layout, delay, level, silent tail and pre-emphasis.
#include "measure/mls_signal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/fft.h"
#include "mls_test_support.h"

namespace {

// Owns the buffers a write needs and reads the result back slot by slot. A slot is one channel's
// sample: even slots are left, odd ones right, and two make a frame.
struct Signal_Fixture {
    Mls_Tables t;
    // The 0xEE fill makes untouched bytes visible: silence has to be written, it cannot be left
    // over from the allocation. The count and fill need parentheses, since braces would make a
    // two-element list.
    std::vector<uint8_t> playback = std::vector<uint8_t>(Mls_Playback_Bytes, 0xEE);
    std::vector<float> work = std::vector<float>(1 << 19, 0.0f);
    std::vector<float> emphasised = std::vector<float>(Impulse_Floats, 0.0f);
    std::vector<float> tails[3] = {std::vector<float>(1 << 20), std::vector<float>(1 << 20), std::vector<float>(1 << 20)};
    std::vector<int32_t> ip = std::vector<int32_t>(Fft_Ip_Work_Ints, 0);
    std::vector<float> w = std::vector<float>(Fft_W_Table_Floats, 0.0f);

    explicit Signal_Fixture(int order) : t(order) {}

    // Hands out bare pointers into the vectors, so they hold only while the fixture lives and no
    // vector is resized. The order of the entries must follow the fields of Mls_Signal_Arrays.
    Mls_Signal_Arrays Arrays() {
        return {playback.data(), t.bits.data(), t.in.data(), t.out.data(), work.data(), emphasised.data(),
                tails[0].data(), tails[1].data(), tails[2].data(), ip.data(), w.data()};
    }
    // The 0.0f is the time constant, and 0 selects the signal without pre-emphasis. The 1 after it
    // asks for pre-emphasis in both slots and has no bearing on the plain signal checked here.
    Mls_Signal_Settings Plain(int32_t delay, int level, int is24) const {
        return {t.order, delay, level, 0.0f, 1, is24, 48000};
    }
    bool Write(const Mls_Signal_Settings& s) { return WriteMlsSignal(s, Arrays()); }
    int Slots(bool is24) const { return Mls_Playback_Bytes / (is24 ? 4 : 2); }
    int32_t Slot(int n, bool is24) const {
        if (is24) {
            int32_t v;
            // memcpy reads the sample out of a byte buffer without breaking aliasing rules; the
            // 16-bit value below is then widened with its sign.
            std::memcpy(&v, playback.data() + 4 * static_cast<size_t>(n), 4);
            return v;
        }
        int16_t v;
        std::memcpy(&v, playback.data() + 2 * static_cast<size_t>(n), 2);
        return v;
    }
};

// Every slot of the buffer: the sequence (by `expected`) at slots D .. D + 2L - 1, 0 elsewhere.
template <typename Expected>
void ExpectLayout(const Signal_Fixture& f, bool is24, int delay, Expected expected) {
    const int slots = f.Slots(is24);
    for (int n = 0; n < slots; ++n) {
        // Two neighbouring slots share one sample: with delay 200, slots 200 and 201 give i = 0
        // and slot 203 gives i = 1. Before the delay i is negative, so n >= delay is tested ahead
        // of any call to `expected`.
        const int i = (n - delay) >> 1;
        const int32_t want = n >= delay && i < f.t.length ? expected(i, (n - delay) & 1) : 0;
        ASSERT_EQ(f.Slot(n, is24), want) << "slot " << n;
    }
}

TEST(MlsSignal, SixteenBitPlainEndsItsPeriodInSilence) {
    Signal_Fixture f(13);
    ASSERT_TRUE(f.Write(f.Plain(200, 100, 0)));
    // 6691 is 8191 - 1500: the last 1500 samples of the 16-bit period are silent. Level 100 gives
    // 32000, or 320 per level step.
    ExpectLayout(f, false, 200, [&](int i, int) { return i >= 6691 ? 0 : (f.t.X(i) * 32000); });
    EXPECT_EQ(f.Slot(200, false), f.t.X(0) * 32000) << "frame 100 starts the sequence";
}

TEST(MlsSignal, TwentyFourBitPlainCarriesTheFullPeriodAtTheLevel) {
    Signal_Fixture f(13);
    ASSERT_TRUE(f.Write(f.Plain(200, 10, 1)));
    // 213468160 is level 10 times 21346816. At level 100 the product is 2134681600, which still
    // fits in int32_t. No cut-off index appears because the 24-bit period has no silent tail.
    ExpectLayout(f, true, 200, [&](int i, int) { return f.t.X(i) * 213468160; });
    // Any non-zero width flag is 24-bit.
    Signal_Fixture g(13);
    ASSERT_TRUE(g.Write(g.Plain(200, 10, -7)));
    EXPECT_EQ(g.playback, f.playback);
}

TEST(MlsSignal, AnOddDelaySwapsTheSlots) {
    // Both channels equal in the plain signal, so the swap shows as a one-slot move: sample i
    // of the left signal in the right slot of frame i + 100, of the right in the left slot of
    // frame i + 101.
    Signal_Fixture f(13);
    ASSERT_TRUE(f.Write(f.Plain(201, 50, 1)));
    for (int i : {0, 1, 5, 8190}) {
        EXPECT_EQ(f.Slot(2 * (i + 100) + 1, true), f.t.X(i) * 50 * Mls_Level_24Bit) << i;
        EXPECT_EQ(f.Slot(2 * (i + 101), true), f.t.X(i) * 50 * Mls_Level_24Bit) << i;
    }
    // Slot 200, the left one of frame 100, comes before the odd delay and stays silent.
    EXPECT_EQ(f.Slot(200, true), 0);
    ExpectLayout(f, true, 201, [&](int i, int) { return f.t.X(i) * 50 * Mls_Level_24Bit; });
}

// The first three fields are the request; the last two are the delay and level the writer must
// actually use.
struct Hostile_Case {
    int32_t delay;
    int level;
    int is24;
    int32_t expectedDelay;
    int expectedLevel;
};

TEST(MlsSignal, DelayAndLevelStayInsideTheBufferAndTheSampleRange) {
    const int length = MlsLength(18);
    const Hostile_Case cases[] = {
        {-5, 10, 1, 0, 10},
        {INT32_MIN, 10, 0, 0, 10},
        {INT32_MAX, 10, 1, Mls_Playback_Bytes / 4 - 2 * length, 10},
        {INT32_MAX, 10, 0, Mls_Playback_Bytes / 2 - 2 * length, 10},
        {200, 1000, 1, 200, 100},
        {200, INT_MAX, 0, 200, 100},
        {200, -3, 1, 200, 0},
    };
    // Order 18 has the longest period and so leaves the least room for delay. One fixture serves
    // all the cases, so each write must also replace what the previous one left.
    Signal_Fixture f(18);
    for (const Hostile_Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " level " << c.level << " 24-bit " << c.is24);
        EXPECT_EQ(ClampMlsDelay(c.delay, 18, c.is24), c.expectedDelay);
        ASSERT_TRUE(f.Write(f.Plain(c.delay, c.level, c.is24)));
        const int32_t high = (c.is24 ? Mls_Level_24Bit : Mls_Level_16Bit) * c.expectedLevel;
        EXPECT_EQ(f.Slot(c.expectedDelay, c.is24), f.t.X(0) * high);
        EXPECT_EQ(f.Slot(c.expectedDelay + 1, c.is24), f.t.X(0) * high);
        // Checked for 24-bit alone, because the 16-bit period ends in silence.
        if (c.is24) {
            EXPECT_EQ(f.Slot(c.expectedDelay + 2 * length - 1, c.is24), f.t.X(length - 1) * high);
        }
        // With delay 0 there is no slot in front of the sequence to look at.
        if (c.expectedDelay > 0) {
            EXPECT_EQ(f.Slot(c.expectedDelay - 1, c.is24), 0);
        }
    }
}

TEST(MlsSignal, OrdersOutsideTwoToEighteenWriteNothing) {
    Signal_Fixture f(13);
    for (int order : {1, 19, 25}) {
        Mls_Signal_Settings s = f.Plain(200, 10, 1);
        s.order = order;
        EXPECT_FALSE(f.Write(s));
        // Byte 400 lies before the start at slot 200, so a write would have made it 0. Finding
        // 0xEE shows that not even the silence was written.
        EXPECT_EQ(f.playback[400], 0xEE);
    }
}

TEST(SaturatedSample, TruncatesLimitsAndMapsNanToZero) {
    EXPECT_EQ(SaturatedSample(3.7, -10, 10), 3);
    EXPECT_EQ(SaturatedSample(-3.7, -10, 10), -3);
    // Converting an out-of-range double to an integer is undefined in C++, so the limits have to
    // be applied before the cast. The same goes for infinity and NaN.
    EXPECT_EQ(SaturatedSample(1e30, INT16_MIN, INT16_MAX), INT16_MAX);
    EXPECT_EQ(SaturatedSample(-1e30, INT32_MIN, INT32_MAX), INT32_MIN);
    EXPECT_EQ(SaturatedSample(HUGE_VAL, INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(SaturatedSample(std::nan(""), INT32_MIN, INT32_MAX), 0);
    // Above the limit by a fraction: truncation and limiting must agree on INT32_MAX.
    EXPECT_EQ(SaturatedSample(2147483647.9, INT32_MIN, INT32_MAX), INT32_MAX);
}

// e in double from the definition: g[n] = (40 / N) Re sum over k < N/2 of H[k] e^(2 pi i k n / N),
// H = jx / (1 + jx) with x = 0.001 tau 2 pi k fs / N; e = g circularly convolved with x.
std::vector<double> ReferenceEmphasis(const Mls_Tables& t, double tauMs, int rate) {
    const int n = t.length + 1;
    // The spacing of the spectrum lines: 44100 / 1024 is about 43.07 Hz for order 10.
    const float lineHz = static_cast<float>(rate) / static_cast<float>(n);
    std::vector<std::complex<double>> h(static_cast<size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        const double x = 0.001 * tauMs * k * 6.283185307179586 * lineHz;
        // At k = 0 x is 0 and so is H, which removes the constant part.
        h[static_cast<size_t>(k)] = std::complex<double>(0.0, x) / std::complex<double>(1.0, x);
    }
    std::vector<double> g(static_cast<size_t>(t.length));
    // The inverse transform has N = L + 1 points, but the first L are kept, because the circular
    // convolution below must have the period of the sequence.
    for (int m = 0; m < t.length; ++m) {
        double sum = 0.0;
        for (int k = 0; k < n / 2; ++k)
            sum += (h[static_cast<size_t>(k)] * std::polar(1.0, 6.283185307179586 * double(k) * m / n)).real();
        g[static_cast<size_t>(m)] = 40.0 * sum / n;
    }
    std::vector<double> e(static_cast<size_t>(t.length));
    for (int m = 0; m < t.length; ++m) {
        double sum = 0.0;
        for (int j = 0; j < t.length; ++j) sum += g[static_cast<size_t>(j)] * t.X(static_cast<long>(m) - j);
        e[static_cast<size_t>(m)] = sum;
    }
    return e;
}

TEST(MlsSignal, PreEmphasisIsTheHighPassedImpulseConvolvedWithTheSequence) {
    // Time constants in milliseconds. The corner 1 / (2 pi tau) falls at about 3183, 159 and 8 Hz,
    // the last one below the first spectrum line above zero.
    for (double tau : {0.05, 1.0, 20.0}) {
        SCOPED_TRACE(tau);
        Signal_Fixture f(10);
        BuildPreEmphasisedSequence(10, static_cast<float>(tau), 44100, f.Arrays());
        const std::vector<double> e = ReferenceEmphasis(f.t, tau, 44100);
        double largest = 0.0;
        for (double v : e) largest = std::max(largest, std::fabs(v));
        // The tolerance below scales with this peak, so a reference that was almost silent would
        // make the comparison meaningless.
        ASSERT_GT(largest, 1.0);
        for (int i = 0; i < f.t.length; ++i) ASSERT_NEAR(f.emphasised[static_cast<size_t>(i)], e[static_cast<size_t>(i)], 1e-4 * largest) << i;
    }
}

TEST(MlsSignal, PreEmphasisFillsBothSlotsOrOnlyTheRightOneAndIgnoresTheLevel) {
    for (int order : {13, 18}) {
        for (int is24 : {0, 1}) {
            for (float tau : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f}) {
                SCOPED_TRACE(testing::Message() << "order " << order << " 24-bit " << is24 << " tau " << tau);
                Signal_Fixture f(order);
                const int32_t lo = is24 ? INT32_MIN : INT16_MIN, hi = is24 ? INT32_MAX : INT16_MAX;
                Mls_Signal_Settings both{order, 200, 7, tau, 1, is24, 96000};
                ASSERT_TRUE(f.Write(both));
                // A copy is needed, since the later writes reuse the same playback buffer.
                const std::vector<uint8_t> bothSlots = f.playback;
                int32_t largest = 0;
                for (int i = 0; i < f.t.length; ++i) {
                    const int32_t left = f.Slot(200 + 2 * i, is24), right = f.Slot(201 + 2 * i, is24);
                    ASSERT_EQ(left, right) << i;
                    // A saturated sample sits exactly on a limit, so the comparison is strict and
                    // touching the limit counts as clipping.
                    ASSERT_TRUE(left > lo && left < hi) << i << " is clipped: " << left;
                    const float e = f.emphasised[static_cast<size_t>(i)];
                    // Repeats the scaling in float and truncates, so the match is exact. An e of 1
                    // gives 21346816 in 24-bit and 320 in 16-bit; the level of 7 takes no part.
                    ASSERT_EQ(right, is24 ? static_cast<int32_t>(83386.0f * e * 256.0f) : static_cast<int32_t>(320.0f * e));
                    largest = std::max(largest, std::abs(right));
                }
                EXPECT_GT(largest, is24 ? 1 << 20 : 100) << "the signal is audible";
                // The level does not scale the pre-emphasised signal.
                both.level = 100;
                ASSERT_TRUE(f.Write(both));
                EXPECT_EQ(f.playback, bothSlots);

                // With the fifth field 0, the left slot carries the plain sequence at the
                // requested level and the right slot the same pre-emphasised samples as before.
                Mls_Signal_Settings rightOnly{order, 200, 7, tau, 0, is24, 96000};
                ASSERT_TRUE(f.Write(rightOnly));
                const int32_t plain = (is24 ? Mls_Level_24Bit : Mls_Level_16Bit) * 7;
                const size_t bytes = is24 ? 4 : 2;
                for (int i = 0; i < f.t.length; ++i) {
                    // Holds for 16-bit as well: here the plain sequence runs to the end of its
                    // period, unlike the plain signal in both slots.
                    ASSERT_EQ(f.Slot(200 + 2 * i, is24), f.t.X(i) * plain) << "no silent tail: " << i;
                    const size_t right = (201 + 2 * static_cast<size_t>(i)) * bytes;
                    ASSERT_EQ(std::memcmp(&f.playback[right], &bothSlots[right], bytes), 0) << i;
                }
            }
        }
    }
}

TEST(MlsSignal, HugeTimeConstantsStayDefined) {
    // A typed "1e30" or the largest float: the high-pass is flat, nothing non-finite reaches a
    // sample conversion and the signal stays in range.
    for (float tau : {1e30f, FLT_MAX}) {
        Signal_Fixture f(13);
        ASSERT_TRUE(f.Write({13, 200, 10, tau, 1, 0, 48000}));
        for (int i = 0; i < f.t.length; ++i) ASSERT_TRUE(std::isfinite(f.emphasised[static_cast<size_t>(i)])) << i;
        EXPECT_NE(f.Slot(200, false), 0);
    }
    // NaN is not above 0: the plain signal.
    Signal_Fixture f(13);
    // Comparisons with NaN are false, so a test for tau > 0 falls through to the plain signal:
    // level 100 times 320 is 32000.
    ASSERT_TRUE(f.Write({13, 200, 100, std::nanf(""), 1, 0, 48000}));
    EXPECT_EQ(f.Slot(200, false), f.t.X(0) * 32000);
}

}  // namespace
