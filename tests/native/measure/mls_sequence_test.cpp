// The sequence, its tags and the Hadamard transform.
#include "measure/mls_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mls_test_support.h"

namespace {

// Unpacks the packed bits into one int per position, so a whole period can be compared and printed
// by a single EXPECT_EQ.
std::vector<int> Bits(const Mls_Tables& t) {
    std::vector<int> s(static_cast<size_t>(t.length));
    for (int i = 0; i < t.length; ++i) s[static_cast<size_t>(i)] = MlsBit(t.bits.data(), i);
    return s;
}

// s[i] = XOR over the taps of s[i - 1 - t], with s[-1] = 1 and every earlier bit 0.
std::vector<int> RecurrenceBits(int order) {
    const int length = MlsLength(order);
    std::vector<int> s(static_cast<size_t>(length));
    // The lambda supplies the start state for negative indices, which must not reach the vector.
    // For order 2, taps 0 and 1: s[0] = 1 ^ 0 = 1, s[1] = s[0] ^ s[-1] = 0, s[2] = s[1] ^ s[0] =
    // 1.
    auto at = [&](int i) { return i >= 0 ? s[static_cast<size_t>(i)] : (i == -1 ? 1 : 0); };
    for (int i = 0; i < length; ++i) {
        int b = 0;
        // The table row for an order is order - 1. Negative entries are unused places and are
        // skipped; a -1 taken as a tap would read s[i], the bit being computed.
        for (int t : Mls_Tap_Table[order - 1])
            if (t >= 0) b ^= at(i - 1 - t);
        s[static_cast<size_t>(i)] = b;
    }
    return s;
}

// With `length` values, each in 1..length and none repeated, every value must occur once, so no
// separate search for gaps is needed. A failed ASSERT here leaves this helper but not the test
// that called it.
void ExpectPermutationOfOneToL(const std::vector<int32_t>& tags, int length, const char* what) {
    std::vector<char> seen(static_cast<size_t>(length) + 1, 0);
    for (int i = 0; i < length; ++i) {
        const int32_t v = tags[static_cast<size_t>(i)];
        // The range check has to come first, because v indexes `seen` on the next line.
        ASSERT_TRUE(v >= 1 && v <= length) << what << " " << i << " = " << v;
        ASSERT_FALSE(seen[static_cast<size_t>(v)]) << what << " repeats " << v;
        seen[static_cast<size_t>(v)] = 1;
    }
    // Entries past the period must be 0. This is what exposes tags left behind by a longer
    // sequence.
    for (int i = length; i < Mls_Tag_Ints; ++i) ASSERT_EQ(tags[static_cast<size_t>(i)], 0) << what << " " << i;
}

TEST(MlsSequence, SmallOrdersByHand) {
    // Order 2, taps 0 and 1: the register 1 -> 3 -> 6 -> 13 puts out 1, 0, 1.
    Mls_Tables two(2);
    EXPECT_EQ(Bits(two), (std::vector<int>{1, 0, 1}));
    // The window wraps round the period: 2 s[i] + s[i-1] gives 2 + 1 = 3 at i = 0, where s[-1] is
    // s[2], then 0 + 1 = 1 and 2 + 0 = 2.
    EXPECT_EQ(std::vector<int32_t>(two.in.begin(), two.in.begin() + 3), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>(two.out.begin(), two.out.begin() + 3), (std::vector<int32_t>{2, 1, 3}));
    // Order 3, taps 1 and 2: s[i] = s[i-2] ^ s[i-3].
    Mls_Tables three(3);
    EXPECT_EQ(Bits(three), (std::vector<int>{0, 1, 1, 1, 0, 0, 1}));
    // Input tag i is the window ending at i, newest bit on top: 4 s[i] + 2 s[i-1] + s[i-2].
    EXPECT_EQ(std::vector<int32_t>(three.in.begin(), three.in.begin() + 7), (std::vector<int32_t>{2, 5, 6, 7, 3, 1, 4}));
    // Single-one windows at k = 0 (bit 2), 5 (bit 1) and 6 (bit 4), each the sequence read
    // backwards from k.
    EXPECT_EQ(std::vector<int32_t>(three.out.begin(), three.out.begin() + 7), (std::vector<int32_t>{4, 2, 1, 5, 7, 6, 3}));
}

TEST(MlsSequence, EveryOrderIsTheRecurrenceAndMaximal) {
    for (int order = Mls_Min_Order; order <= Mls_Max_Order; ++order) {
        SCOPED_TRACE(order);
        Mls_Tables t(order);
        const std::vector<int> s = Bits(t);
        ASSERT_EQ(s, RecurrenceBits(order));
        long ones = 0;
        for (int b : s) ones += b;
        // The length is odd, so the halves differ by one: for order 3, 0111001 has four ones and
        // three zeros.
        EXPECT_EQ(ones, (t.length + 1) / 2) << "a maximal sequence has one more 1 than 0";
        ExpectPermutationOfOneToL(t.in, t.length, "input tags");
        ExpectPermutationOfOneToL(t.out, t.length, "output tags");
        // Word length / 32 still holds the last bits of the period, so the zero check begins one
        // word later: for length 8191 the bits end in word 255 and the loop starts at 256.
        for (int w = t.length / 32 + 1; w < Mls_Tag_Ints; ++w) ASSERT_EQ(t.bits[static_cast<size_t>(w)], 0u) << w;
    }
}

TEST(MlsSequence, OrdersThirteenAndEighteen) {
    Mls_Tables eighteen(18);
    // Taps 10 and 17 give s[i] = s[i-11] ^ s[i-18]. Up to i = 9 both terms lie before s[-1] and
    // are 0; at i = 10 the first term is s[-1] = 1, so the first one appears there.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(MlsBit(eighteen.bits.data(), i), 0) << i;
    EXPECT_EQ(MlsBit(eighteen.bits.data(), 10), 1);
    EXPECT_STREQ(eighteen.title, "MLS 2,  Taps [ 10,17,-1,-1 ],  Length = 262143   ");

    Mls_Tables thirteen(13);
    EXPECT_STREQ(thirteen.title, "MLS 4,  Taps [ 8,9,11,12 ],  Length = 8191   ");
    Mls_Tables five(5);
    EXPECT_STREQ(five.title, "MLS 4,  Taps [ 0,1,3,4 ],  Length = 31   ");
}

TEST(MlsSequence, OrdersOutsideTwoToEighteenAreRefused) {
    for (int order : {-3, 0, 1, 19, 24, 31}) {
        // Each buffer starts with its own recognisable value, so a refused order that had already
        // cleared or filled something would show.
        std::vector<uint32_t> bits(Mls_Tag_Ints, 0xA5A5A5A5u);
        std::vector<int32_t> in(Mls_Tag_Ints, 77), out(Mls_Tag_Ints, 88);
        char title[Mls_Title_Chars] = "kept";
        EXPECT_FALSE(BuildMlsSequence(order, bits.data(), in.data(), out.data(), title, sizeof title)) << order;
        EXPECT_EQ(bits[0], 0xA5A5A5A5u);
        EXPECT_EQ(in[0], 77);
        EXPECT_EQ(out[Mls_Tag_Ints - 1], 88);
        EXPECT_STREQ(title, "kept");
    }
}

// Order 18 fills 262143 tags and order 13 needs 8191. The helper's check of the tail fails if the
// rebuild overwrites just the new period.
TEST(MlsSequence, ANewOrderClearsWhatALongerOneLeft) {
    Mls_Tables t(18);
    ASSERT_TRUE(BuildMlsSequence(13, t.bits.data(), t.in.data(), t.out.data(), t.title, sizeof t.title));
    ExpectPermutationOfOneToL(t.in, 8191, "input tags");
    ExpectPermutationOfOneToL(t.out, 8191, "output tags");
}

// Walsh-Hadamard in natural order: out[k] = sum over j of x[j] (-1)^popcount(j & k).
double HadamardEntry(const std::vector<float>& x, int k) {
    double sum = 0.0;
    // The sign is the parity of the bits j and k share: j = 3, k = 1 share one bit, so x[3] is
    // subtracted; j = 3, k = 3 share two, so it is added.
    for (size_t j = 0; j < x.size(); ++j) sum += (__builtin_popcount(static_cast<unsigned>(j) & static_cast<unsigned>(k)) & 1) ? -x[j] : x[j];
    return sum;
}

TEST(HadamardTransform, MatchesTheDefinitionAtEverySize) {
    std::mt19937 rng(7);
    // The bound of 20 keeps the largest size exact in float: 2^18 * 20 = 5242880, below 2^24. A
    // wider range could make the exact comparisons fail through rounding alone.
    std::uniform_int_distribution<int> value(-20, 20);
    for (int log = 0; log <= 18; ++log) {
        const int n = 1 << log;
        SCOPED_TRACE(n);
        std::vector<float> x(static_cast<size_t>(n));
        for (float& v : x) v = static_cast<float>(value(rng));
        std::vector<float> w = x;
        ASSERT_EQ(HadamardTransform(w.data(), n), 1);
        // Integer data stays exact: every partial sum is below 2^24.
        const int checks = n <= 1024 ? n : 64;
        for (int c = 0; c < checks; ++c) {
            // One row costs n additions, so large sizes are sampled at 64 random rows while sizes
            // up to 1024 are checked in full.
            const int k = n <= 1024 ? c : static_cast<int>(rng() % static_cast<unsigned>(n));
            ASSERT_EQ(w[static_cast<size_t>(k)], HadamardEntry(x, k)) << k;
        }
        // Twice is n times the input.
        ASSERT_EQ(HadamardTransform(w.data(), n), 1);
        for (int j = 0; j < n; ++j) ASSERT_EQ(w[static_cast<size_t>(j)], static_cast<float>(n) * x[static_cast<size_t>(j)]) << j;
    }
}

TEST(HadamardTransform, SizesThatAreNoPowerOfTwoLeaveTheDataAlone) {
    std::vector<float> w(64, 3.0f);
    for (int n : {0, -4, 3, 6, 12, 48}) {
        EXPECT_EQ(HadamardTransform(w.data(), n), 0) << n;
        for (float v : w) ASSERT_EQ(v, 3.0f);
    }
}

// The identity every deconvolution rests on, with integer data so that the float transform
// is exact: scatter, transform and gather equal the plain circular cross-correlation.
TEST(CorrelateWithMls, EqualsTheCircularCrossCorrelationAtEveryOrder) {
    std::mt19937 rng(35);
    // The largest possible sum is 30 * 262143 = 7864290, still below 2^24, which is why the
    // results can be compared with ASSERT_EQ.
    std::uniform_int_distribution<int> value(-30, 30);
    for (int order = Mls_Min_Order; order <= Mls_Max_Order; ++order) {
        SCOPED_TRACE(order);
        Mls_Tables t(order);
        std::vector<double> y(static_cast<size_t>(t.length));
        std::vector<float> yf(static_cast<size_t>(t.length)), c(static_cast<size_t>(t.length));
        for (int i = 0; i < t.length; ++i) yf[static_cast<size_t>(i)] = static_cast<float>(y[static_cast<size_t>(i)] = value(rng));
        // The transform needs 2^order = L + 1 places. Tags run from 1 to L, so place 0 belongs to
        // no sample.
        std::vector<float> w(static_cast<size_t>(t.length) + 1, 0.0f);
        // The last argument is the divisor; 1 leaves the raw correlation sums, which stay
        // integers.
        CorrelateWithMls(yf.data(), c.data(), order, t.in.data(), t.out.data(), w.data(), 1.0f);
        const int checks = t.length <= 4095 ? t.length : 48;
        for (int n = 0; n < checks; ++n) {
            // Above order 12 the first two checks are the ends of the period, 0 and L - 1, and the
            // other 46 are random.
            const int i = t.length <= 4095 ? n : (n < 2 ? n * (t.length - 1) : static_cast<int>(rng() % static_cast<unsigned>(t.length)));
            ASSERT_EQ(c[static_cast<size_t>(i)], DirectCorrelation(t, y.data(), i)) << i;
        }
    }
}

// A periodic capture y = h (*) x gives ((L + 1) h[i] - sum h) / L at every i.
TEST(CorrelateWithMls, PeriodicCaptureOfAMultiTapResponseGivesTheClosedForm) {
    std::mt19937 rng(101);
    std::uniform_int_distribution<int> value(-9, 9);
    for (int order = Mls_Min_Order; order <= Mls_Max_Order; ++order) {
        SCOPED_TRACE(order);
        Mls_Tables t(order);
        // Up to 60 taps at random places, the first at 0.
        std::vector<double> h(static_cast<size_t>(t.length), 0.0);
        std::vector<int> places{0};
        for (int k = 1; k < std::min(t.length, 60); ++k) places.push_back(static_cast<int>(rng() % static_cast<unsigned>(t.length)));
        // Places can repeat, so values are added up and may cancel to 0. The list of taps is
        // therefore rebuilt from h below; convolving over `places` would count a repeated place
        // twice.
        for (int at : places) h[static_cast<size_t>(at)] += value(rng);
        double sum = 0.0;
        std::vector<int> taps;
        for (int at = 0; at < t.length; ++at)
            if (h[static_cast<size_t>(at)] != 0.0) {
                taps.push_back(at);
                sum += h[static_cast<size_t>(at)];
            }
        std::vector<float> y(static_cast<size_t>(t.length), 0.0f);
        for (int n = 0; n < t.length; ++n) {
            double v = 0.0;
            // n - at goes negative at the start of the period, where X has to continue the
            // sequence periodically for the capture to be circular.
            for (int at : taps) v += h[static_cast<size_t>(at)] * t.X(static_cast<long>(n) - at);
            y[static_cast<size_t>(n)] = static_cast<float>(v);
        }
        std::vector<float> w(static_cast<size_t>(t.length) + 1, 0.0f);
        // Input and output are the same array here, so this also pins down that the correlation
        // works in place.
        CorrelateWithMls(y.data(), y.data(), order, t.in.data(), t.out.data(), w.data(), static_cast<float>(t.length));
        for (int i = 0; i < t.length; ++i) {
            // For L = 7 and a single tap h[0] = 2 this gives (16 - 2) / 7 = 2 at i = 0 and -2 / 7
            // elsewhere: the tap comes back whole, on a small constant offset.
            const double expected = ((t.length + 1) * h[static_cast<size_t>(i)] - sum) / t.length;
            ASSERT_NEAR(y[static_cast<size_t>(i)], expected, 1e-6 * (std::fabs(expected) + 1.0)) << i;
        }
    }
}

}  // namespace
