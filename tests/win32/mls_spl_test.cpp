// "Calculate SPL" after a live measurement on the virtual sound card: a loop-back reference and
// a simulated driver, the page's own settings; the SPL and phase in the driver record against
// the driver's known response, a microphone curve divided out, the rings, and the refusals.
#include "mls_loopback_fixture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/mls_spl.h"
#include "measure/win32/mls_spl_command.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/virtual_sound_card.h"

namespace {

using Wide = std::complex<double>;

const double Rate = 48000.0;
const double Turn = 2 * 3.14159265358979323846 * 57.288;   // a full turn in the program's degrees

class MlsSpl : public MlsLoopbackTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        StartOnLoopbackCard();
        if (HasFatalFailure()) return;
        Mike_Cal_Use = Preamp_Cal_Use = 0;
        ASSERT_EQ(BuildBinFrequency(Bin_Frequency, 1, 512), 0);   // a 48 kHz project, 512-frame blocks
        OpenMlsPage();
        if (HasFatalFailure()) return;
        // Both smoothings "None", a rectangular window twice the driver's length from the marker.
        SelectEntry(page, IDC_MLS_SPL_SMOOTHING, 5);
        SelectEntry(page, IDC_MLS_CPLX_SMOOTHING, 0);
        SelectEntry(page, IDC_MLS_WINDOW_TYPE, 2);
        SetControlText(page, IDC_MLS_WINDOW_WIDTH, "600");
        SetControlText(page, IDC_MLS_ADD_DB, "0");
        SetControlText(page, IDC_MLS_PULSE_DELAY, "0");
        PumpMessages();
        Mls_Spl_Ring_Slot = Mls_Phase_Ring_Slot = 0;   // the rings outlive a test in this program
    }


    // The response the calculation should find at f: the driver behind its extra delay, as the In
    // window from the marker sees it, referred to the Ref pulse as its window from time zero sees it.
    Wide Expected(double f) const {
        const std::vector<double> h = DriverResponse();
        const int inOffset = Ref_Pulse + (Driver_Latency - Ref_Latency) - Impulse_Marker_Bin;
        Wide sum = 0.0;
        for (size_t n = 0; n < h.size(); ++n) sum += h[n] * std::polar(1.0, -2 * 3.14159265358979323846 * f * double(inOffset + int(n)) / Rate);
        return sum * std::polar(1.0, 2 * 3.14159265358979323846 * f * double(Ref_Pulse - 50) / Rate);
    }

    static constexpr int Ref_Pulse = 60;   // where the deconvolution puts the loop-back pulse
};

struct Agreement {
    double db = 0, degrees = 0;   // the largest deviations seen
    int points = 0;
};

TEST_F(MlsSpl, CalculatedSplAndPhaseFollowTheSimulatedDriver) {
    PressRun("the MLS page's run through the loop-back");
    ASSERT_EQ(RecordedMessageBoxes().size(), 0u);
    ASSERT_GT(std::fabs(Ref_Impulse[Ref_Pulse]), 100.0f);
    Impulse_Marker_Bin = Ref_Pulse;
    Press(IDC_MLS_CALCULATE_SPL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 0u);
    const Driver_Record& d = *Current_Driver_Data;

    // The constant: the level of the loop-back pulse. Found at the driver's loudest bin.
    const double w = Rate / 262144.0;
    const int step = 64;
    double loudest = -1e9, constant = 0;
    for (int j = 1; j < 2000; ++j) {
        const double db = 20 * std::log10(std::abs(Expected(j * step * w)));
        if (db > loudest) {
            loudest = db;
            constant = d.Lin_Spl[j] - db;
        }
    }
    Agreement top, wide;   // within 6 dB of the loudest, and down to 20 dB below it
    for (int j = 1; j < 2000; ++j) {
        const Wide want = Expected(j * step * w);
        const double db = 20 * std::log10(std::abs(want));
        if (db < loudest - 20) continue;
        Agreement& a = db >= loudest - 6 ? top : wide;
        a.db = std::max(a.db, std::fabs(d.Lin_Spl[j] - constant - db));
        a.degrees = std::max(a.degrees, std::fabs(std::remainder(d.Lin_Phase[j] - std::arg(want) * 57.288, Turn)));
        ++a.points;
    }
    std::printf("linear: constant %.3f dB; within 6 dB of the top %d bins, largest %.4f dB %.4f deg; "
                "down to 20 dB %d bins, largest %.4f dB %.4f deg\n",
                constant, top.points, top.db, top.degrees, wide.points, wide.db, wide.degrees);
    EXPECT_GT(top.points, 50);
    EXPECT_LT(top.db, 0.1);
    EXPECT_LT(top.degrees, 1.0);
    EXPECT_LT(wide.db, 0.3);
    EXPECT_LT(wide.degrees, 3.0);
    for (int j = 2048; j < Bin_Axis_Size; j += 511) EXPECT_EQ(d.Lin_Spl[j], -160.0f) << j;

    Agreement grid;
    for (int i = 1; i < Log_Grid_Points; ++i) {
        const float g = Plot_Frequency_Grid[i];
        if (g >= 24000.0f) continue;
        const long k = long(std::ceil(g / w)) - 1;
        if (k * w < Plot_Frequency_Grid[i - 1]) continue;   // no bin of its own: a filled gap
        const Wide want = Expected(k * w);
        const double db = 20 * std::log10(std::abs(want));
        if (db < loudest - 20) continue;
        grid.db = std::max(grid.db, std::fabs(d.Log_Spl[i] - constant - db));
        grid.degrees = std::max(grid.degrees, std::fabs(std::remainder(d.Log_Phase[i] - std::arg(want) * 57.288, Turn)));
        ++grid.points;
    }
    std::printf("grid: %d points down to 20 dB, largest %.4f dB %.4f deg\n", grid.points, grid.db, grid.degrees);
    EXPECT_GT(grid.points, 500);
    EXPECT_LT(grid.db, 0.3);
    EXPECT_LT(grid.degrees, 3.0);

    // The first ring slots hold the result less the efficiency, shown; the next pair is due.
    const float efficiency = float(std::atof(d.Efficiency_Text));
    EXPECT_EQ(Mls_Curve_Buffers[0][100], d.Lin_Spl[100] - efficiency);
    EXPECT_EQ(Mls_Curve_Buffers[10][100], d.Lin_Phase[100]);
    EXPECT_EQ(Mls_Curve_Buffers[0][Curve_Visible_Field], 1.0f);
    EXPECT_EQ(Mls_Curve_Buffers[10][Curve_Red_Field], float(Curve_Pens[2].red));
    EXPECT_EQ(Mls_Spl_Ring_Slot, 1);
    EXPECT_EQ(Mls_Phase_Ring_Slot, 1);
    EXPECT_EQ(Mls_Spl_Page_Index, 0);

    // A microphone curve moves the result by exactly itself.
    const std::vector<float> linSpl(d.Lin_Spl, d.Lin_Spl + Bin_Axis_Size), linPhase(d.Lin_Phase, d.Lin_Phase + Bin_Axis_Size);
    const std::vector<float> logSpl(d.Log_Spl, d.Log_Spl + Log_Grid_Points);
    for (int k = 0; k < Bin_Axis_Size; ++k) Mike_Cal_Data[k] = {float(2.5 * std::sin(k / 300.0)), float(15 * std::cos(k / 200.0))};
    Press(IDC_MLS_MIKE_USE);
    ASSERT_EQ(Mike_Cal_Use, 1);
    Press(IDC_MLS_CALCULATE_SPL);
    double worstDb = 0, worstDeg = 0, worstGrid = 0;
    for (int j = 1; j < 2048; ++j) {
        if (linSpl[j] < -100.0f) continue;
        worstDb = std::max(worstDb, double(std::fabs(d.Lin_Spl[j] - (linSpl[j] - Mike_Cal_Data[j].db))));
        worstDeg = std::max(worstDeg, std::fabs(std::remainder(d.Lin_Phase[j] - (linPhase[j] - Mike_Cal_Data[j].degrees), Turn)));
    }
    for (int i = 0; i < Log_Grid_Points; ++i) {
        if (logSpl[i] < -100.0f || Plot_Frequency_Grid[i] >= 24000.0f) continue;
        // the grid takes the curve between its two neighbouring bins
        const float f = Plot_Frequency_Grid[i];
        const int lo = std::min(int(f / Bin_Frequency[1]), Bin_Axis_Size - 2);
        const double t = (f - Bin_Frequency[lo]) / (Bin_Frequency[lo + 1] - Bin_Frequency[lo]);
        const double cal = Mike_Cal_Data[lo].db + t * (Mike_Cal_Data[lo + 1].db - Mike_Cal_Data[lo].db);
        worstGrid = std::max(worstGrid, std::fabs(d.Log_Spl[i] - (logSpl[i] - cal)));
    }
    std::printf("microphone curve: largest deviation %.5f dB, %.5f deg linear, %.5f dB on the grid\n", worstDb, worstDeg,
                worstGrid);
    EXPECT_LT(worstDb, 1e-3);
    EXPECT_LT(worstDeg, 1e-2);
    EXPECT_LT(worstGrid, 1e-3);
    EXPECT_EQ(Mls_Spl_Ring_Slot, 2);
    EXPECT_EQ(Mls_Curve_Buffers[1][100], d.Lin_Spl[100] - efficiency);
    Press(IDC_MLS_MIKE_USE);
}

TEST_F(MlsSpl, RefusalsAndTheUnsuitedProject) {
    Ref_Peak_Index = 0;
    Press(IDC_MLS_CALCULATE_SPL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, No_Impulse_Text);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");

    // A pulse in each channel stands in for a measurement.
    Ref_Peak_Index = Meas_Peak_Index = 60;
    Ref_Impulse[60] = 1000.0f;
    Meas_Impulse[70] = 500.0f;
    Current_Driver_Data->Log_Spl[100] = 1.0f;
    SetControlText(page, IDC_MLS_WINDOW_WIDTH, "300000");
    ClearRecordedMessageBoxes();
    Press(IDC_MLS_CALCULATE_SPL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Window_Too_Long_Text);
    EXPECT_EQ(Current_Driver_Data->Log_Spl[100], -160.0f);   // the reset was done

    SelectEntry(page, IDC_MLS_WINDOW_TYPE, 9);   // two-sided: the segment would start before sample 0
    SetControlText(page, IDC_MLS_WINDOW_WIDTH, "600");
    Impulse_Marker_Bin = 600;
    ClearRecordedMessageBoxes();
    Press(IDC_MLS_CALCULATE_SPL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Window_Off_Marker_Text);
    EXPECT_EQ(Mls_Spl_Ring_Slot, 0);
    Impulse_Marker_Bin = 601;
    ClearRecordedMessageBoxes();
    Press(IDC_MLS_CALCULATE_SPL);
    EXPECT_EQ(RecordedMessageBoxes().size(), 0u);
    EXPECT_EQ(Mls_Spl_Ring_Slot, 1);

    // A 44.1 kHz project measured at 48 kHz: the grid result, then the warning.
    ASSERT_EQ(BuildBinFrequency(Bin_Frequency, 0, 512), 0);
    SelectEntry(page, IDC_MLS_WINDOW_TYPE, 2);
    Impulse_Marker_Bin = 60;
    ClearRecordedMessageBoxes();
    Press(IDC_MLS_CALCULATE_SPL);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, No_Linear_Mapping_Text);
    EXPECT_EQ(Current_Driver_Data->Lin_Spl[100], -160.0f);
    EXPECT_NEAR(Current_Driver_Data->Log_Spl[1500], 20 * std::log10(500.0), 0.01);   // In over a flat Ref
    EXPECT_EQ(Mls_Spl_Ring_Slot, 2);
}

}  // namespace
