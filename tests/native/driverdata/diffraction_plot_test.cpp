// The diffraction calculator's Plot (checks, curve rings, pens, coupling) and the plot
// window's mappings, checked against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/diffraction_chart.h"
#include "driverdata/diffraction_curves.h"
#include "network/axes.h"

namespace {

// A null message means that the check accepted its input. Turning it into an empty string lets the
// test compare accepted and refused cases alike, by content instead of by pointer.
std::string Message(const char* message) { return message ? message : ""; }

struct Check_Case {
    const char* name;
    float diameter, width, height;
    int driverMode;
    Baffle_Point driver1, driver2;
    const char* message;
};

// Several rows fix the order of the checks. A diameter of -1 together with a width of 4 reports
// the diameter, so that check comes first. The limits themselves are accepted: sizes of 5 and 200
// cm pass, and so does a driver centre 2.5 cm from the side (77.5 = 80 − 2.5). The second driver
// is looked at only when the mode is not 0.
TEST(DiffractionPlotChecks, RefuseSizesAndDriversInTheirOrder) {
    const Check_Case cases[] = {
        {"defaults", 25.0f, 80.0f, 80.0f, 0, {40, 40}, {45, 50}, nullptr},
        {"no diameter", 0.0f, 80.0f, 80.0f, 0, {40, 40}, {45, 50}, Driver_Diameter_Error},
        {"negative diameter", -1.0f, 4.0f, 80.0f, 0, {40, 40}, {45, 50}, Driver_Diameter_Error},
        {"width 4.9", 25.0f, 4.9f, 80.0f, 0, {2.5f, 2.5f}, {45, 50}, Enclosure_Geometry_Error},
        {"width 5", 25.0f, 5.0f, 80.0f, 0, {2.5f, 2.5f}, {45, 50}, nullptr},
        {"height 200", 25.0f, 80.0f, 200.0f, 0, {40, 40}, {45, 50}, nullptr},
        {"height 200.1", 25.0f, 80.0f, 200.1f, 0, {40, 40}, {45, 50}, Enclosure_Geometry_Error},
        {"driver on the inner line", 25.0f, 80.0f, 80.0f, 0, {77.5f, 2.5f}, {45, 50}, nullptr},
        {"driver left of it", 25.0f, 80.0f, 80.0f, 0, {2.4f, 40}, {45, 50}, Driver1_Geometry_Error},
        {"driver above it", 25.0f, 80.0f, 80.0f, 0, {40, 77.6f}, {45, 50}, Driver1_Geometry_Error},
        {"one driver ignores driver 2", 25.0f, 80.0f, 80.0f, 0, {40, 40}, {99, 99}, nullptr},
        {"two drivers in one place", 25.0f, 80.0f, 80.0f, 1, {40, 40}, {40, 40}, Driver_Distance_Error},
        {"two drivers, 1 outside", 25.0f, 80.0f, 80.0f, 1, {78, 40}, {45, 50}, Driver1_Geometry_Error},
        {"two drivers, 2 outside", 25.0f, 80.0f, 80.0f, 1, {40, 40}, {45, 2}, Driver2_Geometry_Error},
        {"mode 3 counts as two", 25.0f, 80.0f, 80.0f, 3, {40, 40}, {45, 2}, Driver2_Geometry_Error},
    };
    for (const Check_Case& c : cases) {
        Baffle_Driver_Slot slots[Baffle_Driver_Slot_Count] = {
            {c.driver1.x, c.driver1.y, 1}, {c.driver2.x, c.driver2.y, 1}, {}, {}};
        EXPECT_EQ(Message(CheckDiffractionPlot(c.diameter, c.width, c.height, c.driverMode, slots).message),
                  Message(c.message))
            << c.name;
    }
    // The drivers are 3 and 4 apart along the axes, so the distance is √(9 + 16) = 5 cm, returned
    // in metres.
    Baffle_Driver_Slot slots[Baffle_Driver_Slot_Count] = {{40, 40, 1}, {43, 44, 1}, {}, {}};
    EXPECT_FLOAT_EQ(CheckDiffractionPlot(25.0f, 80.0f, 80.0f, 1, slots).spacing, 0.05f);   // 5 steps of 1 cm
}

TEST(DiffractionPlotValues, LevelPhaseAndCouplingOfOneBin) {
    EXPECT_NEAR(DiffractionLevelDb({3.0f, 4.0f}), 13.9794, 1e-4);   // 10·log10(25)
    EXPECT_NEAR(DiffractionLevelDb({0.0f, 0.0f}), -70.0, 1e-4);     // the 1e−7 floor
    // The factor 57.288 is part of the expected result. It gives about 53.123 degrees here, while
    // 180/π would give 53.130, which is outside the tolerance.
    EXPECT_NEAR(DiffractionPhaseDegrees({3.0f, 4.0f}), 0.9272952 * 57.288, 1e-4);
    // With a real part of 0 the quotient im ÷ re has no value, so a tiny real part stands in and
    // the sign of the imaginary part picks the side. A quarter turn then reads about 89.988
    // degrees.
    EXPECT_NEAR(DiffractionPhaseDegrees({0.0f, 1.0f}), 1.5707963 * 57.288, 1e-4);   // re 0 counts as 1e−12
    EXPECT_NEAR(DiffractionPhaseDegrees({0.0f, -1.0f}), -1.5707963 * 57.288, 1e-4);
    // x = π/2 at d = 0.344 m: sin x ÷ x = 2/π.
    const float hz = static_cast<float>(Pi / 2 * 1000.0 / 6.284);
    // At this spacing x is 6.284 · hz ÷ 1000, so the roughly 249.97 Hz chosen above gives π/2 and
    // a coupling of about 2.14 dB.
    EXPECT_NEAR(CouplingDb(hz, 0.344f), 10.0 * std::log10(1.0 + 2.0 / Pi), 1e-4);
    // As x goes to 0, sin x ÷ x goes to 1, so the result tends to 10·log10(2), about 3.01 dB.
    EXPECT_NEAR(CouplingDb(0.01f, 0.05f), 10.0 * std::log10(2.0), 1e-5);   // low frequencies add up
}

class DiffractionRings : public testing::Test {
protected:
    // The records are equal slices of one zeroed block, so each curve starts out hidden. The
    // pointers stay valid only as long as the block is not resized.
    void SetUp() override {
        store.assign(static_cast<size_t>(Diffraction_Curve_Count) * Curve_Floats, 0.0f);
        for (int i = 0; i < Diffraction_Curve_Count; ++i) buffers[i] = &store[static_cast<size_t>(i) * Curve_Floats];
        // The magnitude is √(0.36 + 0.64) = 1, so a plotted level is 0 dB. The negative imaginary
        // part makes the phase negative, which shows up a lost sign.
        pressure.assign(Bin_Axis_Size, Complex{0.6f, -0.8f});
        hz.resize(Bin_Axis_Size);
        for (int k = 0; k < Bin_Axis_Size; ++k) hz[k] = k == 0 ? 0.01f : k * 0.36621094f;   // 48 kHz, B = 16384
    }

    // Each call stores one plot in the records the slots point at and moves the slots on. Tests
    // call it repeatedly to fill the rings: levels start at record 0, phases at 5 and couplings at
    // 10.
    void Plot(bool twoDrivers) {
        StoreDiffractionCurves(buffers, slots, pressure.data(), hz.data(), twoDrivers, 0.05f, pens, progress);
    }

    bool Visible(int buffer) const { return buffers[buffer][Curve_Visible_Field] == 1.0f; }

    std::vector<float> store;
    float* buffers[Diffraction_Curve_Count];
    std::vector<Complex> pressure;
    std::vector<float> hz;
    Diffraction_Curve_Slots slots{0, 0, 0};
    // The pens are given in the order level, phase, coupling. All three differ in colour and in
    // their last two values, so a pen stored with the wrong curve is noticed.
    const Diffraction_Pen pens[3] = {{255, 0, 0, 2, 1}, {0, 0, 255, 1, 2}, {0, 128, 0, 3, 3}};
    Diffraction_Progress progress{nullptr, nullptr};
};

TEST_F(DiffractionRings, APlotFillsTheCurrentRecordsWithTheirPens) {
    std::vector<int> reported;
    // The lambda captures nothing, so the vector it fills travels through the context pointer.
    progress = {&reported, [](void* context, int bin, float, float) {
                    static_cast<std::vector<int>*>(context)->push_back(bin);
                }};
    Plot(true);
    EXPECT_NEAR(buffers[0][1000], 0.0, 1e-5);   // |0.6 − 0.8i| = 1
    EXPECT_NEAR(buffers[5][1000], std::atan2(-0.8, 0.6) * 57.288, 1e-4);
    EXPECT_NEAR(buffers[10][1000], CouplingDb(hz[1000], 0.05f), 1e-6);
    for (int buffer : {0, 5, 10}) EXPECT_TRUE(Visible(buffer)) << buffer;
    const float* level = buffers[0];
    // The five pen values lie next to each other in the record, from the red field to the style
    // field. The range ends one past the style field so that the style is included.
    EXPECT_EQ(std::vector<float>(level + Curve_Red_Field, level + Curve_Style_Field + 1),
              (std::vector<float>{255, 0, 0, 2, 1}));
    EXPECT_EQ(buffers[5][Curve_Style_Field], 2.0f);
    EXPECT_EQ(buffers[10][Curve_Red_Field + 1], 128.0f);
    // Each slot names the record the next plot will write, so after one plot from slot 0 all three
    // read 1.
    EXPECT_EQ(slots.spl, 1);
    EXPECT_EQ(slots.phase, 1);
    EXPECT_EQ(slots.coupling, 1);
    // Reading the front or back of an empty vector is undefined, so the test must stop here if
    // nothing was reported.
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), 0);
    EXPECT_EQ(reported.back(), Bin_Axis_Size - 1);
    EXPECT_LT(reported.size(), 1000u);   // every few hundred bins, not every bin
}

TEST_F(DiffractionRings, TheSixthPlotWrapsAndClearStartsAgain) {
    // Five plots fill the five records of each ring, and the slot goes from 4 back to 0.
    for (int plot = 0; plot < 5; ++plot) Plot(true);
    EXPECT_EQ(slots.spl, 0);
    for (int buffer = 0; buffer < Diffraction_Curve_Count; ++buffer) EXPECT_TRUE(Visible(buffer)) << buffer;
    // A magnitude of 10 gives 20 dB, which sets the sixth plot apart from the 0 dB of the earlier
    // ones. Record 1 must still hold the old level.
    pressure.assign(Bin_Axis_Size, Complex{10.0f, 0.0f});
    Plot(true);   // the sixth overwrites slot 0
    EXPECT_NEAR(buffers[0][5], 20.0, 1e-4);
    EXPECT_NEAR(buffers[1][5], 0.0, 1e-4);
    EXPECT_EQ(slots.spl, 1);

    ClearDiffractionCurves(buffers, slots);
    for (int buffer = 0; buffer < Diffraction_Curve_Count; ++buffer) EXPECT_FALSE(Visible(buffer)) << buffer;
    EXPECT_EQ(slots.spl, 0);
    EXPECT_EQ(slots.phase, 0);
    EXPECT_EQ(slots.coupling, 0);
    // After the clear the next plot must land in record 0 again, whatever the slot was before.
    Plot(false);
    EXPECT_TRUE(Visible(0));
    EXPECT_EQ(slots.spl, 1);
}

TEST_F(DiffractionRings, OneDriverHidesTheCouplingOfTheCurrentSlot) {
    Plot(true);   // coupling in record 10, slot now 1
    // Moving the slot back makes record 10, which holds a visible coupling, the current one.
    // Record 11 is marked visible by hand to show that its neighbour is left alone.
    slots.coupling = 0;
    buffers[11][Curve_Visible_Field] = 1.0f;
    Plot(false);
    EXPECT_FALSE(Visible(10));
    EXPECT_TRUE(Visible(11));
    // With one driver no coupling is stored, so its slot stays where it is while the level slot
    // moves on to 2. The rings can therefore get out of step.
    EXPECT_EQ(slots.coupling, 0);
    EXPECT_EQ(slots.spl, 2);
}

TEST(DiffractionProgress, TitleShowsFrequencyAndLevel) {
    char title[128];
    DiffractionProgressTitle(title, sizeof title, 23999.6338f, -3.14159f);
    EXPECT_STREQ(title, "Enclosure Diffraction Modeling  Frequency = 23999.6 Hz, SPL = -3.14");
}

// The plot window for a client of 800 × 400: dy = 20.
class DiffractionChartMapping : public testing::Test {
protected:
    // The client size stays fixed so that the tests can state pixels. With dy = 20, row r lies at
    // y = 20 · (r + 1). The typed top and step are passed as text, as they come from the window.
    Diffraction_Chart Chart(const char* top, const char* step) const { return MakeDiffractionChart(800, 400, top, step, 9); }
};

TEST_F(DiffractionChartMapping, LevelsLandOnTheirLabels) {
    // A level v is drawn at the height of the label v + 90: 0 dB on row 7 (label 90).
    const Diffraction_Chart chart = Chart("90", "5");
    EXPECT_EQ(DiffractionLevelY(chart, 0.0f), DiffractionRowY(chart, 7));   // 160
    // Row 0 carries the label top + 7 · step = 90 + 35 = 125. A level of 35 dB has the label 125
    // and therefore sits on that row.
    EXPECT_EQ(DiffractionLevelY(chart, 35.0f), 20);                         // label 125, row 0
    EXPECT_EQ(DiffractionLevelY(chart, -2.5f), 170);
    EXPECT_EQ(DiffractionLevelY(chart, -90.0f), 379);   // held to H − 21
    EXPECT_EQ(DiffractionLevelY(chart, 100.0f), 19);
    // Converting a NaN or an infinity to an integer is undefined, so these values have to be held
    // to the limits before the conversion.
    EXPECT_EQ(DiffractionLevelY(chart, std::nanf("")), 379);
    EXPECT_EQ(DiffractionLevelY(chart, INFINITY), 19);

    // Row 0 now reads 60 + 7 · 10 = 130, so the label 90 lies four steps of 10 further down.
    const Diffraction_Chart shifted = Chart("60", "10");   // label 90 is now on row 4
    EXPECT_EQ(DiffractionLevelY(shifted, 0.0f), DiffractionRowY(shifted, 4));
    EXPECT_EQ(DiffractionLevelY(shifted, -30.0f), DiffractionRowY(shifted, 7));

    Diffraction_Scales scales;
    BuildDiffractionScales(chart, scales);
    EXPECT_STREQ(scales.level[0].text, "125");
    EXPECT_STREQ(scales.level[7].text, "90");
    EXPECT_STREQ(scales.level[18].text, "35");
    // The text starts 10 pixels above its row, which lies at 160.
    EXPECT_EQ(scales.level[7].y, 150);
    // The phase scale does not depend on the typed top and step: 18 steps of 20 degrees lead from
    // 180 to -180.
    EXPECT_STREQ(scales.phase[0].text, "180");
    EXPECT_STREQ(scales.phase[18].text, "-180");
    EXPECT_EQ(scales.phase[9].x, 30);
    // The top label would be 12345 + 35 = 12380, one character more than is kept.
    BuildDiffractionScales(Chart("12345", "5"), scales);
    EXPECT_STREQ(scales.level[0].text, "1238");   // cut to 4 characters
    EXPECT_STREQ(scales.units[1].text, "dB");
}

TEST_F(DiffractionChartMapping, AStepThatCannotDivideCountsAsFive) {
    const Diffraction_Chart reference = Chart("90", "5");
    // The list covers zero, a negative number, a NaN and texts without a number. Each has to end
    // up as the step 5, since the mapping divides by it.
    for (const char* step : {"0", "-2", "nan", "", "abc"}) {
        const Diffraction_Chart chart = Chart("90", step);
        EXPECT_EQ(chart.step, 5.0f) << step;
        EXPECT_EQ(DiffractionLevelY(chart, 10.0f), DiffractionLevelY(reference, 10.0f)) << step;
    }
    EXPECT_EQ(Chart("nan", "5").top, 0.0f);   // no number: 0, as every typed text
    const Diffraction_Chart huge = Chart("1e99", "5");   // the reader stops at the float range
    EXPECT_EQ(DiffractionLevelY(huge, 0.0f), 379);   // far below the scale, held to its lower line
}

TEST_F(DiffractionChartMapping, PhasesAndGridIndices) {
    const Diffraction_Chart chart = Chart("90", "5");
    EXPECT_EQ(DiffractionPhaseY(chart, 0.0f), 200);
    EXPECT_EQ(DiffractionPhaseY(chart, 180.0f), 20);
    // One degree is one pixel here: y = 200 − phase. That would give 380 for -180 degrees, and the
    // lower limit holds it to 379.
    EXPECT_EQ(DiffractionPhaseY(chart, -180.0f), 379);
    EXPECT_EQ(DiffractionPhaseY(chart, 90.0f), 110);
    EXPECT_EQ(DiffractionGridX(chart, 0), 60);
    EXPECT_EQ(DiffractionGridX(chart, 3100), 780);
    EXPECT_EQ(DiffractionGridX(chart, 699), 222);   // 699 · 720 ÷ 3100 + 60 = 222.35
}

TEST_F(DiffractionChartMapping, FrequencyLinesAndLabels) {
    Diffraction_Axis axis;
    BuildDiffractionAxis(Chart("90", "5"), axis);
    EXPECT_EQ(axis.lineCount, 52);   // 0.5 .. 0.9, 1 .. 9, ..., 10k .. 90k, 100k, 200k
    EXPECT_EQ(axis.labelCount, 38);
    std::vector<std::string> texts;
    for (int i = 0; i < axis.labelCount; ++i) texts.push_back(axis.labels[i].text);
    EXPECT_EQ(texts.front(), "0.5");
    EXPECT_EQ(texts[5], "1.0");
    EXPECT_EQ(texts[11], "8.0");
    EXPECT_EQ(texts[12], "10");
    EXPECT_EQ(texts[22], "600");   // no 800
    EXPECT_EQ(texts[23], "1k");
    EXPECT_EQ(texts.back(), "200k");
    // The axis: 0.51 Hz at 60, 274,640 Hz at W − 20; 1 kHz in between by the logarithm.
    const double a = 720.0 / std::log10(538509.8039215687);
    // 0.5 Hz lies below the start of the axis at 0.51 Hz, so its logarithm is negative. The line
    // falls at about 58.92, cut to 58, just left of the plot's edge at 60.
    EXPECT_EQ(axis.lineX[0], static_cast<int>(60.0 + a * std::log10(0.5 / 0.51)));
    EXPECT_EQ(axis.labels[23].x, static_cast<int>(60.0 + a * std::log10(1000.0 / 0.51)) - 1);
    EXPECT_EQ(axis.labels[23].y, 385);
}

TEST_F(DiffractionChartMapping, LegendsByRing) {
    // Buffers 2, 7 and 14 belong to the level, phase and coupling rings. The legend depends on the
    // ring alone, and each ring's text stands 20 pixels below the previous one.
    const Diffraction_Chart chart = Chart("90", "5");
    const Diffraction_Legend spl = DiffractionLegendOf(chart, 2), phase = DiffractionLegendOf(chart, 7),
                             coupling = DiffractionLegendOf(chart, 14);
    EXPECT_STREQ(spl.text, "SPL");
    EXPECT_EQ(spl.textY, 25);
    EXPECT_EQ(spl.lineY, 31);
    EXPECT_STREQ(phase.text, "Ph");
    EXPECT_EQ(phase.textY, 45);
    EXPECT_EQ(phase.lineY, 51);
    EXPECT_STREQ(coupling.text, "Cpl");
    EXPECT_EQ(coupling.textY, 65);
    EXPECT_EQ(coupling.lineY, 77);
    EXPECT_EQ(coupling.textX, 725);
    EXPECT_EQ(coupling.lineX1, 750);
    EXPECT_EQ(coupling.lineX2, 775);
}

// The walk over both axes finds the grid index the plain search finds, bin for bin.
TEST_F(DiffractionChartMapping, TheWalkFindsWhatTheSearchFinds) {
    std::vector<float> grid(Log_Grid_Points), hz(Bin_Axis_Size);
    ASSERT_EQ(BuildPlotFrequencyGrid(grid.data(), 3, 6), 0);   // 10 Hz .. 50 kHz
    ASSERT_EQ(BuildBinFrequency(hz.data(), 1, 512), 0);   // 8B bins reach 384 kHz
    // A walk that carries its grid index from bin to bin relies on rising frequencies. These two
    // bins break that order, and the result must still match a fresh search for each bin.
    hz[5000] = 3.0f;              // a bin below its predecessor
    hz[5001] = std::nanf("");     // and one that is not a number
    const int bins = 8 * 4096 + 1;
    std::vector<float> values(Bin_Axis_Size, 0.0f);
    const Diffraction_Chart chart = Chart("90", "5");
    // A bin at grid index 0 yields two points, a move and a line, while other bins yield at most
    // one. Two per bin is therefore enough room.
    std::vector<Diffraction_Curve_Point> points(2 * bins);
    const int count = TraceDiffractionCurve(chart, false, values.data(), hz.data(), bins, grid.data(), points.data(),
                                            static_cast<int>(points.size()));
    std::vector<Diffraction_Curve_Point> expected;
    // The expected points come from an independent search per bin. All values are 0 dB, so y is
    // 160 throughout and only x and the move flags can differ.
    for (int k = 0; k < bins; ++k) {
        const int g = FirstGridIndexAbove(grid.data(), hz[k]);
        if (g < 0) continue;
        const int x = DiffractionGridX(chart, g);
        if (g == 0) expected.push_back({x, 160, true});
        expected.push_back({x, 160, false});
    }
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(points[i].x, expected[i].x) << i;
        ASSERT_EQ(points[i].y, expected[i].y) << i;
        ASSERT_EQ(points[i].move, expected[i].move) << i;
    }
    EXPECT_TRUE(points[0].move);               // bin 0 (0.01 Hz) lies below the grid: index 0
    EXPECT_EQ(points[0].x, 60);
    EXPECT_LT(count, 2 * bins);                // bins at or above the grid's last point are left out
}

}  // namespace
