// The room equaliser's arithmetic: the average of the locations, the driver correction, the
// cut, the minimum phase against closed forms and an independent cepstrum, the unwrapping,
// the group delay and what "Done" stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <vector>

#include "measure/room_eq_compute.h"
#include "network/axes.h"
#include "network/network.h"
#include "room_eq_reference.h"
#include "shell/preferences.h"

namespace {

// The steps of the room equaliser are tested one at a time on curves made by hand, then together
// through RecalculateRoomEqCurves. Curve_Store holds the curves, Network the elements and their
// corrections, and Recalculation_Fixture joins both with an axis and work arrays into one request.
// Measured levels are stored as dB minus 90, so 0 stands for 90 dB. Outputs are often filled with
// a marker value first, to show which entries a step leaves alone. Degrees is the exact
// conversion, while several expected values use 57.288 degrees per radian, the factor the tested
// phases follow.
constexpr double Degrees = 180.0 / M_PI;

// The bin width is 6000 / blockFrames Hz: 11.71875 for 512, 5.859375 for 1024 and 1.46484375 for
// 4096. The tests work out their bin numbers from these widths.
std::vector<float> BinAxis(int blockFrames) {
    std::vector<float> hz(Bin_Axis_Size);
    BuildBinFrequency(hz.data(), 1, blockFrames);
    return hz;
}

// Finds the first index whose size of 512 << index is at least blockFrames: 512 gives 0, 1024
// gives 1, 2048 gives 2 and 4096 gives 3.
int BufferSizeOf(int blockFrames) {
    int index = 0;
    while ((512 << index) < blockFrames) ++index;
    return index;
}

// Room_Eq_Buffers of the test's own.
struct Curve_Store {
    std::vector<std::vector<float>> curves;
    // These point into the vectors of curves, so the curves must not be resized. A copied
    // Curve_Store would still point at the curves of the one it was copied from.
    std::vector<float*> pointers;
    Curve_Store() : curves(Room_Eq_Curve_Count, std::vector<float>(Curve_Floats, 0.0f)) {
        for (auto& c : curves) pointers.push_back(c.data());
    }
    float* operator[](int i) { return curves[i].data(); }
    // Gives a location a flat level and phase and sets the data flag in its level curve. The flag
    // is what makes the averaging count the location; values written without it are ignored.
    void Measure(int location, float levelDbMinus90, float phaseDegrees) {
        std::fill_n(curves[Room_Eq_Level + location].begin(), Bin_Axis_Size, levelDbMinus90);
        std::fill_n(curves[Room_Eq_Phase + location].begin(), Bin_Axis_Size, phaseDegrees);
        curves[Room_Eq_Level + location][Room_Eq_Data_Field] = 1.0f;
    }
};

// A work network of the test's own, all slots empty.
struct Network {
    int32_t layout[Max_Elements][Layout_Columns] = {};
    float params[Max_Elements][Element_Param_Count] = {};
    // The trailing parentheses zero the table. A slot that a test selects must have its correction
    // filled in first, or it would multiply by 0.
    std::unique_ptr<Complex[][Element_Bins]> correction{new Complex[Max_Elements][Element_Bins]()};
    void Output(int slot, float port) {
        layout[slot][Layout_Kind] = Kind_Output;
        params[slot][Param_Output_Port] = port;
    }
    // The view holds bare pointers into this object, so the Network has to outlive every use of
    // it.
    Room_Eq_Network View() const { return {layout, params, correction.get()}; }
};

// ------------------------------------------------------------------------------ averaging

struct Average_Case {
    const char* name;
    std::vector<std::pair<float, float>> locations;   // level dB - 90, phase degrees
    bool scalar;
    double level, phase;                               // expected, dB - 90 and degrees
};

TEST(RoomEqAverage, ScalarAndVectorAverageOfTheMeasuredLocations) {
    // A magnitude of 2 in dB. Vectors of 2 at 0 and 90 degrees average to 1 + j, which is 3.01 dB
    // at 45 degrees. The scalar average keeps the magnitude of 2, or 6.02 dB, and reports a phase
    // of 0.
    const double twoDb = 20.0 * std::log10(2.0);
    const Average_Case cases[] = {
        {"two in quadrature, vector", {{twoDb - 90, 0}, {twoDb - 90, 90}}, false, 10 * std::log10(2.0) - 90, 45},
        {"two in quadrature, scalar", {{twoDb - 90, 0}, {twoDb - 90, 90}}, true, twoDb - 90, 0},
        {"one location, vector", {{-84, 120}}, false, -84, 120},
        {"one location, scalar", {{-84, 120}}, true, -84, 0},
    };
    for (const Average_Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve_Store store;
        for (size_t l = 0; l < c.locations.size(); ++l) store.Measure(static_cast<int>(l), c.locations[l].first, c.locations[l].second);
        // The 7s would remain in any bin the averaging failed to write.
        std::vector<float> level(Bin_Axis_Size, 7.0f), phase(Bin_Axis_Size, 7.0f);
        // The return value is the number of locations that were averaged.
        EXPECT_EQ(AverageRoomEqLocations(store.pointers.data(), c.scalar, level.data(), phase.data()),
                  static_cast<int>(c.locations.size()));
        for (int k : {0, 4097, Bin_Axis_Size - 1}) {
            EXPECT_NEAR(level[k], c.level, 0.01) << k;
            EXPECT_NEAR(phase[k], c.phase, 0.02) << k;
        }
    }
}

TEST(RoomEqAverage, LocationsWithoutTheDataFlagAreLeftOut) {
    Curve_Store store;
    // Only location 2 is complete, so measured locations need not start at 0 or follow one
    // another.
    store.Measure(2, -80.0f, 30.0f);
    store[Room_Eq_Level + 4][0] = 50.0f;   // data, but no flag
    // The flag must reach 1; 0.999 does not count as data.
    store[Room_Eq_Level + 5][Room_Eq_Data_Field] = 0.999f;
    std::vector<float> level(Bin_Axis_Size), phase(Bin_Axis_Size);
    EXPECT_EQ(AverageRoomEqLocations(store.pointers.data(), false, level.data(), phase.data()), 1);
    EXPECT_NEAR(level[0], -80.0, 1e-3);

    Curve_Store empty;
    std::fill(level.begin(), level.end(), 3.0f);
    // With nothing measured the function returns 0 and leaves the output arrays as they were.
    EXPECT_EQ(AverageRoomEqLocations(empty.pointers.data(), false, level.data(), phase.data()), 0);
    EXPECT_EQ(level[100], 3.0f);
}

// ------------------------------------------------------------------------ driver correction

TEST(RoomEqDriver, TheFirstOutputOnTheChosenPortByUsableSlot) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> outputs;   // slot, port
        int terminatorAt;                             // slot given kind 0 after the outputs, -1 none
        // The choice counts from 0 and the port from 1, so choice 2 looks for port 3. That is why
        // port 9 matches choice 8 but not choice 9. Choice 16 means no correction, even when an
        // element sits on port 17.
        int choice;
        int expected;
    };
    const Case cases[] = {
        {"first of two by slot", {{1, 3}, {4, 3}}, 6, 2, 1},
        {"no element on the port", {{1, 4}, {2, 5}}, 6, 2, -1},
        {"no correction chosen", {{0, 17}}, 6, 16, -1},
        {"a match after the end of the list", {{1, 4}, {5, 3}}, 3, 2, -1},
        {"a full table, match in the last slot", {{31, 9}}, -1, 8, 31},
        {"a full table without a match", {{31, 9}}, -1, 9, -1},
        {"a fractional port is truncated", {{2, 3.7f}}, 6, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Network net;
        // Slots below the terminator get a kind other than 0, so the search passes over them. With
        // the terminator at 3, the match in slot 5 is never reached. With -1 the whole table is
        // filled, and the search has to stop at its end.
        const int filled = c.terminatorAt < 0 ? Max_Elements : c.terminatorAt;
        for (int s = 0; s < filled; ++s) net.layout[s][Layout_Kind] = Kind_Joint;
        // The outputs go in after the joints and overwrite them; in the reverse order the joints
        // would erase them.
        for (auto [slot, port] : c.outputs) net.Output(slot, port);
        EXPECT_EQ(FindRoomEqDriverSlot(net.layout, net.params, c.choice), c.expected);
    }
}

TEST(RoomEqDriver, ParamsReadAStrayChoiceAsNone) {
    // Negative, fractional, too large and non-finite values all fall back to no driver, so a
    // damaged setting cannot select a slot.
    for (float stray : {-1.0f, 2.5f, 17.0f, NAN, INFINITY}) {
        float row[Element_Param_Count] = {};
        row[Param_Eq_Driver] = stray;
        EXPECT_EQ(RoomEqParamsOf(row).driverChoice, Room_Eq_No_Driver) << stray;
    }
    float row[Element_Param_Count] = {};
    row[Param_Eq_Driver] = 4.0f;
    row[Param_Eq_Amplitude_Only] = 1.0f;
    // A flag of 0.5 reads as off, while 1 reads as on.
    row[Param_Eq_Scalar_Average] = 0.5f;
    const Room_Eq_Params p = RoomEqParamsOf(row);
    EXPECT_EQ(p.driverChoice, 4);
    EXPECT_TRUE(p.amplitudeOnly);
    EXPECT_FALSE(p.scalarAverage);
}

TEST(RoomEqDriver, CorrectionMultipliesTheLowerBinsOnly) {
    std::vector<float> level(Bin_Axis_Size, -90.0f + 6.0f), phase(Bin_Axis_Size, 30.0f);
    // The level changes by 20 log10(0.5) = -6.02 dB and the phase goes from 30 to 30 + 90 = 120
    // degrees.
    std::vector<Complex> correction(Element_Bins, Complex{0.0f, 0.5f});   // -6.02 dB, +90 degrees
    ApplyRoomEqDriverCorrection(correction.data(), level.data(), phase.data());
    for (int k : {0, 1000, Element_Bins - 1}) {
        EXPECT_NEAR(level[k], -90.0 + 6.0 - 6.0206, 1e-3) << k;
        EXPECT_NEAR(phase[k], 120.0, 0.02) << k;
    }
    // The correction holds Element_Bins entries, fewer than the axis has, so the bins above them
    // keep their level and phase.
    for (int k : {Element_Bins, Bin_Axis_Size - 1}) {
        EXPECT_EQ(level[k], -84.0f) << k;
        EXPECT_EQ(phase[k], 30.0f) << k;
    }
}

// ----------------------------------------------------------------------------------- the cut

TEST(RoomEqCut, EdgesOfTheBandAndOfTheThreshold) {
    const std::vector<float> hz = BinAxis(1024);   // bins of 5.859375 Hz
    // The limits are taken from the axis itself, so the comparisons at bins 10 and 30 are between
    // equal floats and show which end belongs to the band.
    const float from = hz[10], to = hz[30];
    std::vector<float> level(Bin_Axis_Size, -5.0f), eq(Bin_Axis_Size, 9.0f), equalised(Bin_Axis_Size);
    level[20] = -3.0f;     // exactly the threshold
    level[21] = -2.99f;    // just above it
    level[22] = 7.0f;      // a 10 dB peak
    // The same peak stands on both edges and just outside, so different results there can only
    // come from the band limits.
    level[10] = level[30] = level[31] = 7.0f;
    // Inside the band the cut is the threshold minus the level, and never a boost: bin 22 gets -3
    // - 7 = -10 dB, while bin 11 at -5 dB gets 0.
    CutRoomEqPeaks(level.data(), hz.data(), -3, from, to, eq.data(), equalised.data());
    struct Expect { int bin; float eq; } expects[] = {
        {10, 0.0f},     // at From: not cut
        {11, 0.0f},     // below the threshold: nothing to cut
        {20, 0.0f}, {21, -0.01f}, {22, -10.0f},
        {30, -10.0f},   // at To: cut
        {31, 0.0f},
    };
    for (const Expect& e : expects) {
        EXPECT_NEAR(eq[e.bin], e.eq, 1e-5) << e.bin;
        EXPECT_NEAR(equalised[e.bin], level[e.bin] + e.eq, 1e-5) << e.bin;
    }
}

// --------------------------------------------------------------------- the minimum phase

// Level in dB of the shelf (1 + j f/80) / (1 + j f/40) and its exact minimum phase.
double ShelfDb(double f) { return 10.0 * std::log10((1 + f * f / 6400.0) / (1 + f * f / 1600.0)); }
// In radians. The phase is most negative at sqrt(40 * 80), about 56.6 Hz, where it reaches about
// -19.5 degrees, so tolerances of 0.1 and 1 degree are a real test.
double ShelfPhase(double f) { return std::atan(f / 80.0) - std::atan(f / 40.0); }

TEST(RoomEqMinimumPhase, AShelfMatchesItsClosedForm) {
    struct Case { int blockFrames; double toleranceDegrees; };
    // The wider bins of the 512-frame block sample the shelf more coarsely, so it is allowed ten
    // times the error.
    for (const Case c : {Case{4096, 0.1}, Case{512, 1.0}}) {
        SCOPED_TRACE(c.blockFrames);
        const std::vector<float> hz = BinAxis(c.blockFrames);
        // The usable part of the axis is 16 bins per block frame: 65536 bins for 4096 frames and
        // 8192 for 512.
        const int n = 16 * c.blockFrames;
        std::vector<float> level(n), phases(n);
        for (int k = 0; k < n; ++k) level[k] = static_cast<float>(ShelfDb(hz[k]));
        RoomEqMinimumPhase(level.data(), hz.data(), n, 0.0f, phases.data());
        double worst = 0.0;
        // The result is in radians, hence the factor. Bin 0 is left out of the comparison.
        for (int k = 1; k < n; ++k) worst = std::max(worst, std::fabs(phases[k] - ShelfPhase(hz[k])) * Degrees);
        EXPECT_LT(worst, c.toleranceDegrees);
    }
}

TEST(RoomEqMinimumPhase, AConstantLevelHasNoPhase) {
    const std::vector<float> hz = BinAxis(1024);
    const int n = 16 * 1024;
    // The starting value of 1 proves that the zeros checked below were written.
    std::vector<float> level(n, -12.5f), phases(n, 1.0f);
    RoomEqMinimumPhase(level.data(), hz.data(), n, 0.0f, phases.data());
    for (int k = 0; k < n; k += 97) EXPECT_NEAR(phases[k], 0.0, 1e-6) << k;
}

TEST(RoomEqMinimumPhase, UnusableAxisOrBlockLeavesTheScratch) {
    std::vector<float> zeros(Bin_Axis_Size, 0.0f), level(Bin_Axis_Size, -3.0f), work(Curve_Floats);
    const std::vector<float> hz = BinAxis(512);
    std::vector<Complex> scratch(Bin_Axis_Size, Complex{1.0f, 0.0f});
    // An axis without rising frequencies, a block below 512, one that is no power of two, one
    // above 4096 and a missing axis. All must be refused before anything is written.
    const Room_Eq_Axis cases[] = {{zeros.data(), 512, 0}, {hz.data(), 256, 0}, {hz.data(), 768, 0},
                                  {hz.data(), 8192, 0}, {nullptr, 512, 0}};
    for (const Room_Eq_Axis& axis : cases) {
        EXPECT_FALSE(RoomEqAxisUsable(axis));
        EXPECT_EQ(MeasuredMinimumPhase(level.data(), axis, 0.0f, work.data(), scratch.data()), 0);
        EXPECT_EQ(EqMinimumPhase(level.data(), axis, 20.0f, 100.0f, work.data(), scratch.data()), 0);
    }
    for (const Complex& c : scratch) ASSERT_TRUE(c.re == 1.0f && c.im == 0.0f);
}

TEST(RoomEqMinimumPhase, EqOfAnEmptyBandWritesNothing) {
    const std::vector<float> hz = BinAxis(512);
    const Room_Eq_Axis axis{hz.data(), 512, 0};
    std::vector<float> eq(Bin_Axis_Size, -4.0f), work(Curve_Floats, 5.0f);
    std::vector<Complex> scratch(Bin_Axis_Size, Complex{1.0f, 0.0f});
    // A return of 1 reports a band with no width, whether the limits are equal or reversed.
    // Nothing is computed then, so the caller's work and scratch arrays still hold their old
    // contents.
    EXPECT_EQ(EqMinimumPhase(eq.data(), axis, 120.0f, 120.0f, work.data(), scratch.data()), 1);
    EXPECT_EQ(EqMinimumPhase(eq.data(), axis, 300.0f, 250.0f, work.data(), scratch.data()), 1);
    EXPECT_EQ(work[0], 5.0f);
    EXPECT_EQ(scratch[0].re, 1.0f);
}

TEST(RoomEqMinimumPhase, EqLevelHeldFlatOutsideTheBand) {
    const std::vector<float> hz = BinAxis(2048);   // 2.9296875 Hz bins
    const Room_Eq_Axis axis{hz.data(), 2048, 2};
    std::vector<float> eq(Bin_Axis_Size), work(Curve_Floats);
    // Each bin holds its own number, negated, so a value in work tells which bin it was copied
    // from.
    for (int k = 0; k < Bin_Axis_Size; ++k) eq[k] = static_cast<float>(-k);
    std::vector<Complex> scratch(Bin_Axis_Size);
    // Here 0 means that the phase was computed, yet an unusable axis returns 0 as well. A caller
    // that must tell the two apart has to ask RoomEqAxisUsable.
    EXPECT_EQ(EqMinimumPhase(eq.data(), axis, 30.0f, 90.0f, work.data(), scratch.data()), 0);
    // j(30 Hz) = 10, j(90 Hz) = 30: bins up to 10 take bin 11, bins from 30 take bin 29.
    EXPECT_EQ(work[0], -11.0f);
    EXPECT_EQ(work[10], -11.0f);
    EXPECT_EQ(work[11], -11.0f);
    EXPECT_EQ(work[12], -12.0f);
    EXPECT_EQ(work[29], -29.0f);
    EXPECT_EQ(work[30], -29.0f);
    EXPECT_EQ(work[Bin_Axis_Size - 1], -29.0f);
    // The scratch array receives the held level as a linear magnitude: -11 dB becomes about 0.282.
    EXPECT_NEAR(std::hypot(scratch[0].re, scratch[0].im), std::pow(10.0, -11.0 / 20.0), 1e-6);
}

TEST(RoomEqMinimumPhase, AverageProjectedBelow12HzAndFlatAbove498Hz) {
    const std::vector<float> hz = BinAxis(512);   // 11.71875 Hz bins: bin 1 is the last at or below 12 Hz
    const Room_Eq_Axis axis{hz.data(), 512, 0};
    std::vector<float> average(Bin_Axis_Size, -90.0f), work(Curve_Floats);
    // Bin 2 is the first one above 12 Hz, so the projection starts from its -80 and the -90 in
    // bins 0 and 1 is replaced.
    average[2] = -80.0f;
    std::vector<Complex> scratch(Bin_Axis_Size);
    MeasuredMinimumPhase(average.data(), axis, 6.0f, work.data(), scratch.data());
    // The slope of 6 gives s = 16. Each step down subtracts 6.355 * 16 = 101.68 divided by the
    // middle frequency of the two bins: 101.68 / 17.578 = 5.78 takes bin 1 to -85.78, and 101.68 /
    // 5.859 = 17.35 takes bin 0 to -103.14.
    const double s = 6.0 / 0.375;
    const double w1 = -80.0 - 6.355 * s / ((hz[1] + hz[2]) / 2.0);
    EXPECT_NEAR(work[1], w1, 1e-4);
    EXPECT_NEAR(work[0], w1 - 6.355 * s / ((hz[0] + hz[1]) / 2.0), 1e-3);
    // 498 Hz lies in bin 42: from there every bin holds bin 41.
    EXPECT_EQ(work[41], -90.0f);
    // Changing bin 41 alone must move every bin above it, which shows that they are copied from it
    // and not from their own averages.
    average[41] = -70.0f;
    MeasuredMinimumPhase(average.data(), axis, 6.0f, work.data(), scratch.data());
    EXPECT_EQ(work[42], -70.0f);
    EXPECT_EQ(work[Bin_Axis_Size - 1], -70.0f);
}

// ------------------------------------------------------------------- unwrapping and delay

TEST(RoomEqExcess, UnwrapsStepsAboveAndOnlyAbove270Degrees) {
    // Steps are measured between neighbouring inputs, and the turns add up. From 0 to 271 the step
    // exceeds 270, so 360 is taken off from there on, giving -89 and then 275 - 360 = -85. A step
    // of exactly 270 is left alone. From 170 to -170 a turn is added, giving 190, and the step
    // back removes it again. A jump of 700 still loses only one turn and becomes 340.
    struct Case { std::vector<float> x, u; } cases[] = {
        {{0, 270, 275}, {0, 270, 275}},
        {{0, 271, 275}, {0, -89, -85}},
        {{10, -261, -250}, {10, 99, 110}},
        {{170, -170, 170, -170}, {170, 190, 170, 190}},
        {{0, 700, 700}, {0, 340, 340}},   // one turn per step at most
    };
    for (const Case& c : cases) {
        std::vector<float> u(c.x.size());
        UnwrapExcessPhase(c.x.data(), static_cast<int>(c.x.size()), u.data());
        for (size_t k = 0; k < u.size(); ++k) EXPECT_FLOAT_EQ(u[k], c.u[k]) << k;
    }
}

TEST(RoomEqExcess, GroupDelayOfAStepAndTheLastEntryKept) {
    const std::vector<float> hz = BinAxis(4096);
    std::vector<float> u(Bin_Axis_Size, 0.0f), delay(Bin_Axis_Size, 42.0f);
    // A single fall of 100 degrees between bins 5 and 6, with flat phase on both sides.
    for (int k = 6; k < Bin_Axis_Size; ++k) u[k] = -100.0f;
    ExcessGroupDelay(u.data(), hz.data(), Bin_Axis_Size, delay.data());
    // The delay of a bin comes from the step to the next bin, and a falling phase gives a positive
    // delay: 900 / (pi * 1.4648) is about 195.6.
    EXPECT_NEAR(delay[5], 9.0 * 100.0 / (M_PI * (hz[6] - hz[5])), 1e-3);
    EXPECT_EQ(delay[4], 0.0f);
    EXPECT_EQ(delay[6], 0.0f);
    // The last bin has no next one, so its entry is not written and the caller's value stays.
    EXPECT_EQ(delay[Bin_Axis_Size - 1], 42.0f);
}

// ------------------------------------------------------------------------- stored correction

TEST(RoomEqCorrection, MagnitudeAndPhaseOrTheMagnitudeAlone) {
    std::vector<float> eq(Bin_Axis_Size), phase(Bin_Axis_Size);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // The level runs from 0 to -12 dB. The phase runs from -175 to 174 degrees, away from the
        // jump at 180 where atan2 could return the other sign.
        eq[k] = -static_cast<float>(k % 13);
        phase[k] = static_cast<float>(k % 350) - 175.0f;
    }
    std::vector<Complex> full(Element_Bins), real(Element_Bins);
    RoomEqCorrectionOf(eq.data(), phase.data(), false, full.data());
    RoomEqCorrectionOf(eq.data(), phase.data(), true, real.data());
    for (int k = 0; k < Element_Bins; ++k) {
        const double m = std::pow(10.0, eq[k] / 20.0);
        // With the amplitude-only switch the phase is dropped and the magnitude is stored as a
        // real number.
        ASSERT_EQ(real[k].im, 0.0f) << k;
        ASSERT_NEAR(real[k].re, m, 1e-6) << k;
        ASSERT_NEAR(std::hypot(full[k].re, full[k].im), m, 1e-6) << k;
        // The exact factor would fail here: at 175 degrees it differs from 57.288 by about 0.024
        // degrees, more than the tolerance.
        ASSERT_NEAR(std::atan2(full[k].im, full[k].re) * 57.288, phase[k], 0.02) << k;
    }
}

TEST(RoomEqCorrection, ReciprocalAngleIsTheNegatedPhase) {
    // The third value lies just above the negative real axis, which settles the sign: its own
    // angle is just under +180, so the reciprocal's is just above -180. The small imaginary part
    // accounts for about 0.06 of the 0.1 degrees allowed.
    const Complex c[] = {{1, 0}, {0, 2}, {-1, 1e-3f}, {3, -3}};
    float degrees[4];
    ReciprocalAngles(c, 4, degrees);
    const float expected[] = {0.0f, -90.0f, -180.0f, 45.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(degrees[i], expected[i] * 57.288 / Degrees, 0.1) << i;
}

// ------------------------------------------------------------------- a whole recalculation

struct Recalculation_Fixture {
    Curve_Store store;
    Network net;
    std::vector<float> hz, work = std::vector<float>(Curve_Floats);
    std::vector<Complex> scratch = std::vector<Complex>(Transfer_Bins);
    // The request points into the other members of this fixture. Copying or moving a fixture would
    // leave r tied to the old one, so the tests build it in place and change r directly.
    Room_Eq_Recalculation r{};
    explicit Recalculation_Fixture(int blockFrames) : hz(BinAxis(blockFrames)) {
        r.buffers = store.pointers.data();
        r.params = {50.0f, 200.0f, Room_Eq_No_Driver, 0.0f, false, false};
        // The threshold in dB is 70 minus this position: 70 means 0 dB on the stored scale, and 80
        // means -10 dB.
        r.thresholdPos = 70;
        r.axis = {hz.data(), blockFrames, BufferSizeOf(blockFrames)};
        r.network = net.View();
        // Without pens the curves are still computed and marked visible.
        r.pens = nullptr;
        r.levelWork = work.data();
        r.scratch = scratch.data();
    }
};

TEST(RoomEqRecalculation, NoLocationAndALowThresholdCutsTheBandFlat) {
    Recalculation_Fixture f(1024);
    // No location is measured, so the average is 0 dB in every bin. A threshold of 0 would cut
    // nothing; at -10 dB the whole band lies above it.
    f.r.thresholdPos = 80;   // -10 dB
    RecalculateRoomEqCurves(f.r);
    const float* eq = f.store[Room_Eq_Eq_Level];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        // The band excludes its lower limit and includes its upper one, as in the cut itself.
        const bool inBand = f.hz[k] > 50.0f && f.hz[k] <= 200.0f;
        ASSERT_EQ(eq[k], inBand ? -10.0f : 0.0f) << k;
        ASSERT_EQ(f.store[Room_Eq_Average_Level][k], 0.0f) << k;
        ASSERT_EQ(f.store[Room_Eq_Equalized][k], eq[k]) << k;
        // Held flat beyond the band, the cut is -10 dB everywhere: no phase.
        ASSERT_NEAR(f.store[Room_Eq_Eq_Phase][k], 0.0f, 1e-3) << k;
    }
    EXPECT_EQ(f.store[Room_Eq_Average_Level][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(f.store[Room_Eq_Unwrapped][Curve_Visible_Field], 1.0f);
}

// Level in dB - 90 of a room with a broad peak at 80 Hz, 6 dB above the 90 dB line.
double PeakRoom(double f) { return 8.0 * std::exp(-std::pow(std::log2(f / 80.0), 2) / (2 * 0.35 * 0.35)) - 2.0; }

TEST(RoomEqRecalculation, APeakIsCutToTheThresholdWithTheNegatedMinimumPhase) {
    Recalculation_Fixture f(4096);
    Curve_Store& s = f.store;
    // Only the level and the data flag are written. The phase of location 0 stays at the zeros of
    // the new store.
    for (int k = 0; k < Bin_Axis_Size; ++k) s[Room_Eq_Level][k] = static_cast<float>(PeakRoom(f.hz[k]));
    s[Room_Eq_Level][Room_Eq_Data_Field] = 1.0f;
    f.r.params.from = 30.0f;
    f.r.params.to = 200.0f;
    RecalculateRoomEqCurves(f.r);

    const int n = 16 * 4096;
    const float* eq = s[Room_Eq_Eq_Level];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        const bool inBand = f.hz[k] > 30.0f && f.hz[k] <= 200.0f;
        const float level = s[Room_Eq_Average_Level][k];
        // Inside the band the equalised level is held at the threshold of 0 dB where it was
        // higher, and is unchanged where it was lower. Outside the band it equals the average.
        ASSERT_NEAR(s[Room_Eq_Equalized][k], inBand ? std::min(level, 0.0f) : level, 1e-4) << k;
    }
    // W: the EQ held flat below From and above To; its minimum phase by an independent
    // cepstrum in double precision. The stored phase is its negative.
    const int low = RoomEqLastBinAtOrBelow(f.hz.data(), n, 30.0), high = RoomEqLastBinAtOrBelow(f.hz.data(), n, 200.0);
    std::vector<double> w(n);
    // The limits fall in bins 20 and 136, so bins up to 20 take the EQ of bin 21 and bins from 136
    // take that of bin 135. This must mirror the hold in EqMinimumPhase, or the two phases would
    // belong to different curves.
    for (int k = 0; k < n; ++k) w[k] = eq[std::clamp(k, low + 1, high - 1)];
    const std::vector<double> reference = room_eq_reference::CepstralMinimumPhase(w);
    double worst = 0.0, largest = 0.0;
    for (int k = 1; k < n; ++k) {
        // The stored phase is the negative of the reference, so their sum should be near 0.
        worst = std::max(worst, std::fabs(s[Room_Eq_Eq_Phase][k] + reference[k] * 57.288));
        largest = std::max(largest, std::fabs(reference[k] * 57.288));
    }
    // Guards the next check: if the reference itself were nearly flat, a stored phase of zero
    // would pass the limit of 2 degrees.
    EXPECT_GT(largest, 10.0);
    EXPECT_LT(worst, 2.0);
}

TEST(RoomEqRecalculation, EmptyBandGivesNoEqAndDoneStoresOne) {
    Recalculation_Fixture f(512);
    f.store.Measure(0, 10.0f, 0.0f);
    // The level of 10 lies above the threshold, but no frequency is both above 260 and at most 250
    // Hz, so nothing is cut.
    f.r.params.from = 260.0f;
    f.r.params.to = 250.0f;
    RecalculateRoomEqCurves(f.r);
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        ASSERT_EQ(f.store[Room_Eq_Eq_Level][k], 0.0f) << k;
        ASSERT_EQ(f.store[Room_Eq_Eq_Phase][k], 0.0f) << k;
    }
    std::vector<Complex> stored(Element_Bins);
    RoomEqCorrectionOf(f.store[Room_Eq_Eq_Level], f.store[Room_Eq_Eq_Phase], false, stored.data());
    // 0 dB at 0 degrees must become exactly 1 + 0j, so that applying the stored correction changes
    // nothing.
    for (const Complex& c : stored) ASSERT_TRUE(c.re == 1.0f && c.im == 0.0f);
}

TEST(RoomEqRecalculation, ScalarAverageHasNoExcessPhaseOrDelay) {
    Recalculation_Fixture f(1024);
    // Two phases that differ, so a vector average would not come out at 0 degrees.
    f.store.Measure(0, 3.0f, 40.0f);
    f.store.Measure(3, -2.0f, -75.0f);
    f.r.params.scalarAverage = true;
    RecalculateRoomEqCurves(f.r);
    // The last bin is left out because the group delay is not computed there.
    for (int k = 0; k < Bin_Axis_Size - 1; k += 7) {
        ASSERT_EQ(f.store[Room_Eq_Average_Phase][k], 0.0f) << k;
        ASSERT_EQ(f.store[Room_Eq_Excess_Phase][k], 0.0f) << k;
        ASSERT_EQ(f.store[Room_Eq_Group_Delay][k], 0.0f) << k;
    }
}

TEST(RoomEqRecalculation, DriverCorrectionEntersTheAverageAndTheTrailersTakeThePens) {
    Recalculation_Fixture f(512);
    f.store.Measure(1, 0.0f, 0.0f);
    // Slot 0 needs a kind other than 0, or the search for the driver would end before it reached
    // the output in slot 1.
    f.net.layout[0][Layout_Kind] = Kind_Input;
    f.net.Output(1, 3.0f);
    // A factor of 2j adds 6.02 dB and a quarter turn to the flat location. Choice 2 finds it
    // through port 3.
    for (int k = 0; k < Element_Bins; ++k) f.net.correction[1][k] = {0.0f, 2.0f};
    f.r.params.driverChoice = 2;
    Pen_Entry pens[Pen_Count] = {};
    // The fields vary with the pen's index, so a curve that took the wrong pen shows a wrong green
    // value.
    for (int i = 0; i < Pen_Count; ++i) pens[i] = {i, 2 * i, 3 * i, 1 + i % 4, 1 + i % 3};
    f.r.pens = pens;
    RecalculateRoomEqCurves(f.r);
    EXPECT_NEAR(f.store[Room_Eq_Average_Level][100], 6.0206, 1e-3);
    // This tolerance also separates the two factors: the expected value is about 89.988 degrees,
    // and an exact 90 would miss it by 0.012.
    EXPECT_NEAR(f.store[Room_Eq_Average_Phase][100], 90.0 * 57.288 / Degrees, 0.01);
    // The first bin beyond the correction keeps the measured level.
    EXPECT_EQ(f.store[Room_Eq_Average_Level][Element_Bins], 0.0f);
    struct Pen_Of { int curve, pen; } pensOf[] = {{Room_Eq_Average_Level, 1}, {Room_Eq_Average_Phase, 2},
                                                  {Room_Eq_Equalized, 12}, {Room_Eq_Eq_Level, 13},
                                                  {Room_Eq_Eq_Phase, 14}, {Room_Eq_Group_Delay, 16}};
    for (const Pen_Of& p : pensOf) {
        const float* c = f.store[p.curve];
        EXPECT_EQ(c[Curve_Visible_Field], 1.0f) << p.curve;
        // The field after red is green, twice the pen's index: pen 12 gives 24.
        EXPECT_EQ(c[Curve_Red_Field + 1], static_cast<float>(2 * p.pen)) << p.curve;
        EXPECT_EQ(c[Curve_Style_Field], static_cast<float>(1 + p.pen % 3)) << p.curve;
    }
}

// Location levels as a file may hold them, from far below any measurement to the float limits,
// projected slopes of the largest float either way (a tail that falls to no magnitude at all,
// or climbs past the float range) and a driver correction of the largest floats: every curve of
// the recalculation, and the correction "Done" stores from it, is finite.
TEST(RoomEqRecalculation, LevelsSlopesAndCorrectionsAtTheFloatLimitsGiveFiniteCurves) {
    const struct {
        const char* name;
        float level0, level1;   // dB - 90 at locations 0 and 1
        float lowSlope;
        // 1 + 0j leaves the locations as they are. In the last case both parts are at the float
        // limit, so the magnitude, about 1.41 times the largest float, cannot be held in a float.
        Complex driver;
    } cases[] = {
        {"1,000 dB", 1000.0f, 1000.0f, 0.0f, {1.0f, 0.0f}},
        {"the largest float at both", FLT_MAX, FLT_MAX, 12.0f, {1.0f, 0.0f}},
        {"the largest float either way", FLT_MAX, -FLT_MAX, 0.0f, {1.0f, 0.0f}},
        {"far below any measurement", -FLT_MAX, -FLT_MAX, 0.0f, {1.0f, 0.0f}},
        {"a falling slope of the largest float", 0.0f, 0.0f, FLT_MAX, {1.0f, 0.0f}},
        {"a rising slope of the largest float", 0.0f, 0.0f, -FLT_MAX, {1.0f, 0.0f}},
        {"a driver correction of the largest floats", 700.0f, 690.0f, 0.0f, {FLT_MAX, -FLT_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recalculation_Fixture f(512);
        f.store.Measure(0, c.level0, 30.0f);
        f.store.Measure(1, c.level1, -60.0f);
        f.r.params.lowSlopeDb = c.lowSlope;
        // Port 1 answers to choice 0, so the driver correction takes part in every case.
        f.net.Output(0, 1.0f);
        for (int k = 0; k < Element_Bins; ++k) f.net.correction[0][k] = c.driver;
        f.r.params.driverChoice = 0;
        RecalculateRoomEqCurves(f.r);
        // Walks the computed curves by index, which relies on their constants being consecutive
        // from Room_Eq_Eq_Level to Room_Eq_Average_Phase.
        for (int curve = Room_Eq_Eq_Level; curve <= Room_Eq_Average_Phase; ++curve)
            for (int k = 0; k < Bin_Axis_Size; ++k) ASSERT_TRUE(std::isfinite(f.store[curve][k])) << curve << "@" << k;
        // Only the first 16 * 512 = 8192 scratch entries belong to this block size.
        for (int k = 0; k < 16 * 512; ++k)
            ASSERT_TRUE(std::isfinite(f.scratch[k].re) && std::isfinite(f.scratch[k].im)) << k;
        std::vector<Complex> stored(Element_Bins);
        RoomEqCorrectionOf(f.store[Room_Eq_Eq_Level], f.store[Room_Eq_Eq_Phase], false, stored.data());
        for (const Complex& z : stored) ASSERT_TRUE(std::isfinite(z.re) && std::isfinite(z.im));
    }
    // An EQ level beyond the float range as a magnitude stops at the largest float.
    std::vector<float> eq(Bin_Axis_Size, 8700.0f), phase(Bin_Axis_Size, 0.0f);
    eq[1] = FLT_MAX;
    std::vector<Complex> stored(Element_Bins);
    RoomEqCorrectionOf(eq.data(), phase.data(), false, stored.data());
    EXPECT_EQ(stored[0].re, FLT_MAX);
    EXPECT_EQ(stored[1].re, FLT_MAX);
    // The amplitude-only path must keep to the same limit.
    RoomEqCorrectionOf(eq.data(), phase.data(), true, stored.data());
    EXPECT_EQ(stored[1].re, FLT_MAX);
    // The angle of a model of exactly 0 is 0.
    const Complex zero[1] = {{0.0f, 0.0f}};
    // The 7 shows that the angle is written even when the value has no direction of its own.
    float degrees[1] = {7.0f};
    ReciprocalAngles(zero, 1, degrees);
    EXPECT_EQ(degrees[0], 0.0f);
}

}  // namespace
