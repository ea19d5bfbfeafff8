/*
 * Checks how a block of real samples becomes a spectrum in a rotating history of eight slot
 * arrays. The tests write samples into the real floats of a block, push it, and read bins 0 to B
 * of slot 7, the newest. A push is expected to move pointers and not contents, leaving eight
 * distinct arrays in the first eight slots. The last test runs the same step through two banks of
 * ports, which look up their buffer and history row in tables.
 */
#include "engine/input_stage.h"

#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.h"

namespace {

constexpr int B = 512;

// A history row of eight slot arrays (plus the eight unused ones) and an input block.
struct PortFixture {
    std::vector<std::vector<float>> storage = std::vector<std::vector<float>>(16, std::vector<float>(4 * B));
    float* slots[16];
    std::vector<float> block = std::vector<float>(4 * B, 0.0f);
    // The slots point into this object's own storage, so a copied fixture would still point at the
    // arrays of the one it came from.
    PortFixture() {
        for (int s = 0; s < 16; ++s) slots[s] = storage[s].data();
    }
    // Writes the first 2B floats only. The upper half keeps whatever the last push left there, so
    // repeated pushes rely on PushInputSpectrum to clear the padding itself.
    void SetSamples(const std::vector<float>& x) {
        for (int j = 0; j < B; ++j) {
            block[2 * j] = x[j];
            block[2 * j + 1] = 0.0f;
        }
    }
};

TEST(InputStage, ImpulseGivesAFlatSpectrumInSlot7AndOlderSlotsMoveDown) {
    PortFixture f;
    FftWork fft;
    for (int s = 0; s < 8; ++s) std::fill(f.storage[s].begin(), f.storage[s].end(), float(s + 1));
    float* before[8];
    std::copy(f.slots, f.slots + 8, before);

    std::vector<float> x(B, 0.0f);
    x[0] = 1.0f;
    f.SetSamples(x);
    PushInputSpectrum(f.block.data(), f.slots, B, fft.arrays());

    for (int k = 0; k <= B; ++k) {
        ASSERT_NEAR(SplitRe(f.slots[7], k), 1.0f, 1e-6f) << k;
        ASSERT_NEAR(SplitIm(f.slots[7], B, k), 0.0f, 1e-6f) << k;
    }
    // Array s was filled with s + 1, so slot 0 must now show 2 and slot 6 must show 8: the pointer
    // and its contents moved together.
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(f.slots[s], before[s + 1]);
        EXPECT_EQ(f.slots[s][0], float(s + 2));
    }
    EXPECT_EQ(f.slots[8], f.storage[8].data()) << "unused slots stay where they are";
}

TEST(InputStage, SpectrumIsThatOfTheZeroExtendedBlockWhateverThePaddingHeld) {
    PortFixture f;
    FftWork fft;
    const auto x = RandomSignal(B, 3);
    f.SetSamples(x);
    for (int i = 2 * B; i < 4 * B; ++i) f.block[i] = 1e6f;  // last block's spectrum, say
    PushInputSpectrum(f.block.data(), f.slots, B, fft.arrays());

    std::vector<std::complex<double>> padded(2 * B, 0.0);
    for (int j = 0; j < B; ++j) padded[j] = x[j];
    const auto ref = NaiveDft(padded);
    for (int k = 0; k <= B; ++k) {
        ASSERT_NEAR(SplitRe(f.slots[7], k), ref[k].real(), 2e-4) << k;
        ASSERT_NEAR(SplitIm(f.slots[7], B, k), ref[k].imag(), 2e-4) << k;
    }
}

TEST(InputStage, EightBlocksFillTheHistoryOldestFirst) {
    PortFixture f;
    FftWork fft;
    // Block n is a constant n + 1: bin 0 of its spectrum is (n + 1) * B.
    for (int n = 0; n < 10; ++n) {
        f.SetSamples(std::vector<float>(B, float(n + 1)));
        PushInputSpectrum(f.block.data(), f.slots, B, fft.arrays());
    }
    // Ten pushes into eight slots drop blocks 0 and 1. Slot 0 then holds block 2, 3 * 512 = 1536,
    // and slot 7 holds block 9, 5120.
    for (int s = 0; s < 8; ++s) EXPECT_NEAR(f.slots[s][0], float((s + 3) * B), 1e-3f) << s;
    std::set<float*> distinct(f.slots, f.slots + 8);
    EXPECT_EQ(distinct.size(), 8u);
}

TEST(InputStage, EachBankTransformsItsPortsIntoTheirRows) {
    FftWork fft;
    std::vector<std::vector<float>> buffers(11, std::vector<float>(4 * B, 0.0f));
    float* blockBuffers[11];
    for (int e = 0; e < 11; ++e) blockBuffers[e] = buffers[e].data();
    // The -1 marks rows that no bank has written yet; a port's bin 0 is at least 512.
    std::vector<std::vector<float>> slotStorage(9 * 16, std::vector<float>(4 * B, -1.0f));
    float* history[9][16];
    for (int r = 0; r < 9; ++r)
        for (int s = 0; s < 16; ++s) history[r][s] = slotStorage[r * 16 + s].data();

    // Port p carries a constant p: its newest bin 0 is p * B.
    for (int port = 1; port <= 9; ++port)
        for (int j = 0; j < B; ++j) blockBuffers[Input_Port_Buffer_Entry[port - 1]][2 * j] = float(port);

    RunInputSpectrumBank(Spectrum_Bank1_Ports, 5, blockBuffers, history, B, fft.arrays());
    struct Case { int port, entry, row; bool bank1; };
    const Case table[] = {{1, 0, 1, true},  {2, 2, 6, true},  {3, 1, 0, true},
                          {4, 3, 3, false}, {5, 9, 4, true},  {6, 4, 2, false},
                          {7, 5, 8, false}, {8, 6, 7, false}, {9, 10, 5, true}};
    for (const Case& c : table) {
        EXPECT_EQ(Input_Port_Buffer_Entry[c.port - 1], c.entry);
        EXPECT_EQ(Input_Port_History_Row[c.port - 1], c.row);
        // After the first bank alone, ports 4, 6, 7 and 8 must still show the marker, which proves
        // that the bank kept to its own list.
        const float expected = c.bank1 ? float(c.port * B) : -1.0f;
        EXPECT_NEAR(history[c.row][7][0], expected, 1e-3f) << "port " << c.port;
    }
    RunInputSpectrumBank(Spectrum_Bank2_Ports, 4, blockBuffers, history, B, fft.arrays());
    // The second bank must fill the remaining rows without pushing the first bank's rows again or
    // changing them. Port 5, for example, reads entry 9 and keeps 5 * 512 = 2560 in row 4.
    for (const Case& c : table) EXPECT_NEAR(history[c.row][7][0], float(c.port * B), 1e-3f) << c.port;
}

}  // namespace
