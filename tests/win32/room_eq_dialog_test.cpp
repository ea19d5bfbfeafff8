// The room equaliser opened by a right click on a room-EQ element of pane 1: its opening, its
// edits, scroll bars and pointer, and locations measured end to end on the virtual sound card
// through simulated rooms, read back from their location files, and refused; "Done" on two
// measured locations.
#include "capture_reference.h"
#include "element_dialog_script.h"
#include "room_fixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/room_eq_compute.h"
#include "measure/win32/measurement_run.h"
#include "player/win32/wasapi_stream.h"
#include "measure/win32/room_eq_dialog.h"
#include "measure/room_eq_measure.h"
#include "shell/preferences.h"
#include "support/screen_capture.h"
#include "support/virtual_sound_card.h"

namespace {

using namespace element_dialog_script;

constexpr const char* Caption = "Minimum-Phase Room Equalizer";
constexpr int Ref_Latency = 200;
constexpr double Pi_Value = 3.141592653589793;

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RoomEqDialog : public ElementDialogsTest {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, L"{room-in}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.AddEndpoint(eRender, L"{room-out}", L"Outputs (Virtual)", DEVICE_STATE_ACTIVE, 2);
        card.Install();
        ElementDialogsTest::SetUp();
        // The pointer's position shows in the title, by which the script finds the dialog.
        SetCursorPos(1590, 990);
        pr_file->tail.SX_Sampling = 1;   // 48 kHz bins 11.7 Hz apart: one line in 64 lands on each
        ASSERT_EQ(RebuildBinFrequency(), 0);
        InstallFileDialogAnswerer();
        Sample_24Bit_Flag = 1;
        Mls_Output_Level = 10;
        Use_Saved_Buffer = 0;
        Wasapi_Debug_Mode = 0;
        std::strcpy(Pre_Emphasis_Text, "0.0");
        Room_Eq_Threshold_Pos = 70;
        slot = PlaceRoomEq();
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    void Open(Dialog_Script script) { RightClick(slot, Caption, std::move(script)); }

    static void Send(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

    // Client x of the pointer column that lands on the first bin at or above `hz`.
    static int ColumnAt(float hz) {
        for (int x = 60; x <= 780; ++x) {
            const int point = RoomEqGridPointAt(x);
            if (Room_Eq_Frequency_Grid[point] >= hz) return x;
        }
        return -1;
    }
    static float BinUnder(int x) {
        return Bin_Frequency[RoomEqBinAtOrAbove(Bin_Frequency, Block_Frames, Room_Eq_Frequency_Grid[RoomEqGridPointAt(x)])];
    }

    // The location's button returns once the program's run has ended, or the test program ends.
    void MeasureThrough(HWND dialog, int location) {
        LoopThroughRoom(card, location, Ref_Latency);
        const Hang_Guard guard("the room-EQ measurement of location " + std::to_string(location + 1));
        Send(dialog, IDC_ROOM_EQ_LOCATION_1 + location);
    }

    std::string LocationFile(int location) const {
        return Dir() + "\\Front_Left_L" + std::to_string(location + 1) + ".res";
    }

    Virtual_Sound_Card card;
    int slot = 0;
};

TEST_F(RoomEqDialog, OpeningAppliesTheLimitsAndShowsTheSettings) {
    Record().Element_Table[slot][Param_Eq_Driver] = 3.5f;   // as a damaged project holds it
    Room_Eq_Threshold_Pos = 60;
    std::strcpy(Mls_Window_Width_Text, "24");                // half a millisecond
    Open([&](HWND dialog) {
        const float* e = Work_Element_Table[slot];
        EXPECT_EQ(Current_Pane, 1);
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_FROM), "5.0");
        EXPECT_EQ(e[Param_F1], 10.1f);
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_TO), "10000.0");
        EXPECT_EQ(e[Param_F2], 250.0f);
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_ADD_DELAY), "0.0000");
        EXPECT_EQ(SelectedEntry(dialog, IDC_ROOM_EQ_DRIVER), 16);
        EXPECT_EQ(EntryTexts(dialog, IDC_ROOM_EQ_DRIVER).back(), "No Correction");
        EXPECT_EQ(SelectedEntry(dialog, IDC_ROOM_EQ_RATE), 1);
        EXPECT_EQ(SelectedEntry(dialog, IDC_ROOM_EQ_LENGTH), 5);
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_THRESHOLD_TEXT), "EQ Threshold = 10 dB");
        EXPECT_EQ(Room_Eq_Threshold_Line[0], 10);
        EXPECT_EQ(Room_Eq_Threshold_Line[Bin_Axis_Size - 1], 10);
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_VOLUME_TEXT), "Volume = 10%");
        // A window below 1 ms becomes 1 ms as soon as it is shown.
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME), "1.0");
        EXPECT_STREQ(Mls_Window_Width_Text, "48.00000");
        EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Window_Curve][Room_Eq_Window_Samples], 1.0f);
        EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Window_Curve][49], 0.0f);
        EXPECT_GT(Room_Eq_Buffers[Room_Eq_Window_Curve][50], 100.0f);
        EXPECT_TRUE(IsChecked(dialog, IDC_ROOM_EQ_SHOW_PHASE));
        EXPECT_NE(Mls_Capture_Buffer, nullptr);
        // Pane placement is what the pointer mapping counts on.
        RECT spl;
        GetWindowRect(Room_Eq_Spl_Pane, &spl);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&spl), 2);
        EXPECT_EQ(spl.left, 0);
        EXPECT_EQ(spl.top + 20, Room_Eq_Spl_Rows_Top);
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "0.9");
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME), "1.0");
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        EXPECT_STREQ(Mls_Window_Width_Text, "2400.000");

        // The scroll bars stop at their ends.
        HWND threshold = GetDlgItem(dialog, IDC_ROOM_EQ_THRESHOLD), volume = GetDlgItem(dialog, IDC_ROOM_EQ_VOLUME);
        SendMessageA(dialog, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(threshold));
        SendMessageA(dialog, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(threshold));
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_THRESHOLD_TEXT), "EQ Threshold = 35 dB");
        SendMessageA(dialog, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(threshold));
        SendMessageA(dialog, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(threshold));
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_THRESHOLD_TEXT), "EQ Threshold = -55 dB");
        EXPECT_EQ(Room_Eq_Threshold_Pos, 125);
        EXPECT_EQ(Room_Eq_Threshold_Line[1000], -55);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 97), reinterpret_cast<LPARAM>(volume));
        SendMessageA(dialog, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(volume));
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_VOLUME_TEXT), "Volume = 100%");
        SendMessageA(dialog, WM_HSCROLL, SB_LEFT, reinterpret_cast<LPARAM>(volume));
        EXPECT_EQ(Mls_Output_Level, 0);

        // Edits and boxes write the element at once; Cancel keeps them.
        SetControlText(dialog, IDC_ROOM_EQ_ADD_DB, "2.5");
        SetControlText(dialog, IDC_ROOM_EQ_SLOPE, "-3");
        PressButton(dialog, IDC_ROOM_EQ_SCALAR_AVERAGE);
        PressButton(dialog, IDC_ROOM_EQ_BYPASS);
        SelectEntry(dialog, IDC_ROOM_EQ_DRIVER, 2);
        PressButton(dialog, IDCANCEL);
    });
    const float* p = Params(slot);
    EXPECT_EQ(p[Param_F1], 10.1f);
    EXPECT_EQ(p[Param_F2], 250.0f);
    EXPECT_EQ(p[Param_Eq_Spl_Offset], 2.5f);
    EXPECT_EQ(p[Param_Eq_Low_Slope], -3.0f);
    EXPECT_EQ(p[Param_Eq_Scalar_Average], 1.0f);
    EXPECT_EQ(p[Param_Bypass], 1.0f);
    EXPECT_EQ(p[Param_Eq_Driver], 2.0f);
    EXPECT_EQ(p[Param_Eq_Amplitude_Only], 0.0f);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(RoomEqDialog, ClicksChooseTheBandAndTheTitleReadsThePointer) {
    Open([&](HWND dialog) {
        const float* e = Work_Element_Table[slot];
        const int splY = 300, delayY = 650;
        Room_Eq_Buffers[Room_Eq_Average_Level][17] = -4.5f;
        Room_Eq_Buffers[Room_Eq_Average_Phase][17] = 12.25f;
        Room_Eq_Buffers[Room_Eq_Group_Delay][17] = 3.5f;
        const int x = ColumnAt(190.0f);
        ASSERT_GT(x, 0);
        ASSERT_EQ(RoomEqBinAtOrAbove(Bin_Frequency, Block_Frames, Room_Eq_Frequency_Grid[RoomEqGridPointAt(x)]), 17);
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(x, splY));
        EXPECT_EQ(WindowText(dialog),
                  Formatted("Minimum-Phase Room Equalizer: Ampl = 85.50 dB, Phase = 12.25 deg, Freq = %.1f Hz", Bin_Frequency[17]));
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(x, delayY));
        EXPECT_EQ(WindowText(dialog),
                  Formatted("Minimum-Phase Room Equalizer: Excess Group Delay = 3.5 ms,  Freq = %.1f Hz", Bin_Frequency[17]));
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(790, delayY));   // past the last point
        EXPECT_NE(WindowText(dialog).find("Excess Group Delay"), std::string::npos);
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(x, 560));
        EXPECT_EQ(WindowText(dialog), Caption);

        // From at or above To is refused; below it is taken as the bin's frequency.
        const int high = ColumnAt(255.0f), low = ColumnAt(40.0f);
        SendMessageA(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(high, splY));
        EXPECT_EQ(Messages(), std::vector<std::string>{"Frequency Selection Error"});
        EXPECT_EQ(e[Param_F1], 10.1f);
        SendMessageA(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(low, splY));
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_FROM), Formatted("%.1f", BinUnder(low)));
        EXPECT_FLOAT_EQ(e[Param_F1], static_cast<float>(std::atof(Formatted("%.1f", BinUnder(low)).c_str())));
        // To above 250 Hz: the edit shows the click, the element keeps 250.
        SendMessageA(dialog, WM_RBUTTONDOWN, 0, MAKELPARAM(high, splY));
        EXPECT_EQ(ControlText(dialog, IDC_ROOM_EQ_TO), Formatted("%.1f", BinUnder(high)));
        EXPECT_EQ(e[Param_F2], 250.0f);
        // To at or below From is refused; clicks outside the level pane choose nothing.
        SendMessageA(dialog, WM_RBUTTONDOWN, 0, MAKELPARAM(60, splY));
        SendMessageA(dialog, WM_RBUTTONDOWN, 0, MAKELPARAM(low, delayY));
        EXPECT_EQ(RecordedMessageBoxes().size(), 2u);

        // Clear All Data empties every buffer and the meter.
        Room_Eq_Location = 4;
        Room_Eq_In_Peak = 5.0f;
        Room_Eq_Buffers[39][3] = 1.0f;
        PressButton(dialog, IDC_ROOM_EQ_CLEAR_ALL);
        EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Average_Level][17], 0.0f);
        EXPECT_EQ(Room_Eq_Buffers[39][3], 0.0f);
        EXPECT_EQ(Room_Eq_Location, 0);
        EXPECT_EQ(Room_Eq_In_Peak, 0.0f);
        PressButton(dialog, IDOK);
    });
}

// Three locations measured live through their own simulated rooms: each location's level and
// phase are those of its room response as the dialog windows it. Where a capture's and a render's
// periods fall at one moment a real card gives either first: the second location is measured
// with the render's first, the others with the capture's.
TEST_F(RoomEqDialog, ThreeLocationsMeasuredLiveHoldTheirRoomsAndReadBackFromTheirFiles) {
    std::vector<std::vector<float>> levels(3), phases(3);
    // A capture is analysed with the lag between the start ticks of the run that is current, so
    // each file is read back with the ticks of the run that made it.
    std::vector<std::pair<uint32_t, uint32_t>> startTicks(3);
    Open([&](HWND dialog) {
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        for (int l = 0; l < 3; ++l) {
            const EDataFlow first = l == 1 ? eRender : eCapture;
            SCOPED_TRACE(Card_Moment_Order::First(first).Name());
            card.SetMomentOrder(first);
            MeasureThrough(dialog, l);
            startTicks[l] = {Render_Start_Tick, Capture_Start_Tick};
            ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
            ASSERT_EQ(Engine_Running.load(), 0);
            EXPECT_EQ(Room_Eq_Location, l);
            EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Level + l][Room_Eq_Data_Field], 1.0f);
            EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Ref_Ir + l][Room_Eq_Ir_Samples], 1.0f);
            EXPECT_EQ(FileSize(LocationFile(l).c_str()), 2108007);
            const std::vector<double> h = RoomResponse(l);
            const int extra = 160 + 50 * l;
            // Everything the render played came back: the capture holds the loop-back of all 256
            // packets, which sound from its second packet on, the last one whole.
            const std::vector<Loop_Route> routes = {{0, 0, {1.0}, Ref_Latency}, {1, 1, h, Ref_Latency + extra}};
            const Capture_Comparison heard =
                CompareCapture(Mls_Capture_Buffer, Mls_Playback_Buffer, 1, routes, 256 * Measurement_Packet_Frames,
                               330 * Measurement_Packet_Frames, Measurement_Packet_Frames, Summed_Taps_Tolerance);
            EXPECT_EQ(heard.mismatches, 0) << "capture frames that differ from the loop-back, the first "
                                           << heard.first;
            // What the room's response is read from is wrong: the rest says nothing more.
            if (heard.mismatches != 0) {
                PressButton(dialog, IDCANCEL);
                return;
            }

            // The expected response: the room delayed by its extra latency, from the window's
            // start 10 samples before the reference peak, times the window.
            const float* level = Room_Eq_Buffers[Room_Eq_Level + l];
            const float* phase = Room_Eq_Buffers[Room_Eq_Phase + l];
            std::vector<double> expectedDb(2048);
            std::vector<double> expectedDeg(2048);
            for (int k = 1; k < 2048; ++k) {
                const double omega = 2.0 * Pi_Value * Bin_Frequency[k] / 48000.0;
                std::complex<double> sum = 0.0;
                for (size_t n = 0; n < h.size(); ++n) {
                    const int at = 10 + extra + static_cast<int>(n);
                    sum += h[n] * static_cast<double>(Main_Impulse_Window[at]) * std::polar(1.0, -omega * (extra + static_cast<double>(n)));
                }
                expectedDb[k] = 20.0 * std::log10(std::abs(sum));
                expectedDeg[k] = std::arg(sum) * 57.288;
            }
            const double top = *std::max_element(expectedDb.begin() + 1, expectedDb.end());
            std::vector<double> offsets;
            for (int k = 1; k < 2048; ++k)
                if (expectedDb[k] > top - 6.0) offsets.push_back(level[k] + 90.0 - expectedDb[k]);
            std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
            const double constant = offsets[offsets.size() / 2];
            // The measured reference carries a slow negative tail (about -3.5 % of its peak over
            // the window) that the window cuts at another place on the microphone channel, so
            // the lowest bin (11.7 Hz) reads about 0.2 dB low. From the second bin up:
            double worstDb = 0.0, worstDeg = 0.0;
            int worstBin = 0;
            for (int k = 2; k < 2048; ++k) {
                if (expectedDb[k] <= top - 6.0) continue;
                const double errorDb = std::fabs(level[k] + 90.0 - constant - expectedDb[k]);
                if (errorDb > worstDb) worstBin = k;
                worstDb = std::max(worstDb, errorDb);
                const double turn = 2.0 * Pi_Value * 57.288;   // a full turn in the measurement's degrees
                const double d = std::fmod(std::fabs(phase[k] - expectedDeg[k]), turn);
                worstDeg = std::max(worstDeg, std::min(d, turn - d));
            }
            EXPECT_LT(worstDb, 0.2) << "the worst level error in dB, location " << l + 1;
            EXPECT_LT(worstDeg, 1.5) << "the worst phase error in degrees, location " << l + 1;
            std::printf("location %d: %zu bins within 6 dB, worst %.4f dB (at %.1f Hz), %.4f deg\n", l + 1, offsets.size(),
                        worstDb, Bin_Frequency[worstBin], worstDeg);
            levels[l].assign(level, level + Curve_Floats);
            phases[l].assign(phase, phase + Curve_Floats);
        }
        if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
            InvalidateRect(dialog, nullptr, TRUE);
            UpdateWindow(dialog);
            GdiFlush();
            Sleep(300);
            WriteScreenshot(dialog, (std::string(dir) + "/room_eq_three_locations.bmp").c_str());
        }

        // Each location file read back gives the same curves, and is written back unchanged.
        PressButton(dialog, IDC_ROOM_EQ_USE_SAVED);
        for (int l = 0; l < 3; ++l) {
            const std::vector<char> before = FileBytes(LocationFile(l));
            std::fill(Room_Eq_Buffers[Room_Eq_Level + l], Room_Eq_Buffers[Room_Eq_Level + l] + Bin_Axis_Size, 0.0f);
            std::tie(Render_Start_Tick, Capture_Start_Tick) = startTicks[l];
            QueueFileDialogPath(LocationFile(l).c_str());
            Send(dialog, IDC_ROOM_EQ_LOCATION_1 + l);
            ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
            EXPECT_TRUE(std::equal(levels[l].begin(), levels[l].end(), Room_Eq_Buffers[Room_Eq_Level + l]))
                << "the level read back, location " << l + 1;
            EXPECT_TRUE(std::equal(phases[l].begin(), phases[l].end(), Room_Eq_Buffers[Room_Eq_Phase + l]))
                << "the phase read back, location " << l + 1;
            EXPECT_EQ(FileBytes(LocationFile(l)), before) << "the file written back, location " << l + 1;
        }
        PressButton(dialog, IDCANCEL);
    });
}

// The location reads the same from every offset only up to the rounding of floats: the shifted
// capture passes through the transforms at other places. The level carries the reference's own
// level, a float of 128 to 256 dB on the capture's raw scale, and the phase is a float of up to
// 180 degrees: both round in steps of 1.5e-5; the impulse rounds in steps of its peak's float.
// A correct program keeps within one or two steps; four bound it, and nothing coarser passes.
constexpr int Float_Steps = 4;
constexpr double Rounded_Db_And_Degrees = 180.0;   // a size of those floats

// The step of a float in the last place at the size of `x`.
double FloatStep(double x) {
    const float size = std::fabs(static_cast<float>(x));
    return static_cast<double>(std::nextafter(size, std::numeric_limits<float>::infinity()) - size);
}

// A real card's streams start apart: here the render is held in its Start for an offset, which
// the loop-back shows as much later in the capture. The threads' counters, which read card time,
// show the offset as the loop lag (render minus capture), and once it passes 10 ms the analysis
// moves both channels 0.9 of it earlier: the reference peak lands that much nearer, and the
// location reads as it does measured with no offset. Order 17 (131,071 samples): its sequence
// and the longest offset, 2.5 s, fit in what the analysis converts of the capture; past about
// 2.1 s the sequence would lie beyond the analysis's peak search without the correction.
TEST_F(RoomEqDialog, ALocationMeasuredWithItsStreamsStartedApartReadsAsOneMeasuredTogether) {
    Open([&](HWND dialog) {
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        SelectEntry(dialog, IDC_ROOM_EQ_LENGTH, 4);
        ASSERT_EQ(Mls_Order, 17);
        std::vector<float> level0, phase0, ir0;
        int refPeak0 = 0;
        for (int offsetMs : {0, 5, 15, 25, 60, 2500}) {
            SCOPED_TRACE("render started " + std::to_string(offsetMs) + " ms late");
            const int offsetFrames = 48 * offsetMs;
            card.StartLate(eRender, offsetFrames);
            MeasureThrough(dialog, 0);
            if (!RecordedMessageBoxes().empty()) {
                ADD_FAILURE() << RecordedMessageBoxes()[0].text;
                break;
            }
            const int shift = offsetMs > 10 ? 9 * offsetFrames / 10 : 0;
            EXPECT_EQ(Thread_Lag_Ms, offsetMs) << "the lag the threads' counters read";
            const float* level = Room_Eq_Buffers[Room_Eq_Level];
            const float* phase = Room_Eq_Buffers[Room_Eq_Phase];
            const float* ir = Room_Eq_Buffers[Room_Eq_Meas_Ir];
            if (offsetMs == 0) {
                refPeak0 = Ref_Peak_Index;
                level0.assign(level, level + Bin_Axis_Size);
                phase0.assign(phase, phase + Bin_Axis_Size);
                ir0.assign(ir, ir + Room_Eq_Ir_Samples);
            }
            EXPECT_EQ(Ref_Peak_Index - refPeak0, offsetFrames - shift) << "the reference peak, moved by the shift";
            const double top = *std::max_element(level0.begin() + 1, level0.begin() + 2048);
            double worstDb = 0.0, worstDeg = 0.0, worstIr = 0.0, irPeak = 0.0;
            for (int k = 2; k < 2048; ++k) {
                if (level0[k] <= top - 6.0) continue;
                worstDb = std::max(worstDb, std::fabs(double(level[k]) - level0[k]));
                const double turn = 2.0 * Pi_Value * 57.288;
                const double d = std::fmod(std::fabs(double(phase[k]) - phase0[k]), turn);
                worstDeg = std::max(worstDeg, std::min(d, turn - d));
            }
            for (int i = 0; i < Room_Eq_Ir_Samples; ++i) {
                worstIr = std::max(worstIr, std::fabs(double(ir[i]) - ir0[i]));
                irPeak = std::max(irPeak, std::fabs(double(ir0[i])));
            }
            std::printf("offset %4d ms: lag %4d ms, shift %6d, reference peak %6d; from offset 0: level %.2e dB, "
                        "phase %.2e deg, impulse %.2e of its peak\n",
                        offsetMs, Thread_Lag_Ms, Ref_Peak_Index - refPeak0 - offsetFrames == -shift ? shift : -1,
                        Ref_Peak_Index, worstDb, worstDeg, worstIr / irPeak);
            EXPECT_LE(worstDb, Float_Steps * FloatStep(Rounded_Db_And_Degrees));
            EXPECT_LE(worstDeg, Float_Steps * FloatStep(Rounded_Db_And_Degrees));
            EXPECT_LE(worstIr, Float_Steps * FloatStep(irPeak));
            // The first offset that fails says enough, and a fault fails fast.
            if (HasFailure()) break;
        }
        card.StartLate(eRender, 0);
        PressButton(dialog, IDCANCEL);
    });
}

TEST_F(RoomEqDialog, AFailedRunOrARefusedFileStoresNothing) {
    Open([&](HWND dialog) {
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        MeasureThrough(dialog, 0);
        ASSERT_TRUE(RecordedMessageBoxes().empty());
        const std::vector<char> file = FileBytes(LocationFile(0));
        const std::vector<float> level(Room_Eq_Buffers[Room_Eq_Level], Room_Eq_Buffers[Room_Eq_Level] + Curve_Floats);
        const std::vector<float> ir(Room_Eq_Buffers[Room_Eq_Meas_Ir], Room_Eq_Buffers[Room_Eq_Meas_Ir] + 3106);

        // The render never starts: the capture waits its 1000 ms of card time for it.
        card.InjectFault(Card_Call::Initialize, AUDCLNT_E_UNSUPPORTED_FORMAT, eRender);
        MeasureThrough(dialog, 0);
        EXPECT_EQ(card.LastThreadMs(RoomEqCaptureThread), 1000.0) << "ms the capture waited";
        EXPECT_EQ(Messages(), std::vector<std::string>{"The measurement did not complete: nothing was measured."});
        EXPECT_TRUE(std::equal(level.begin(), level.end(), Room_Eq_Buffers[Room_Eq_Level]));
        EXPECT_TRUE(std::equal(ir.begin(), ir.end(), Room_Eq_Buffers[Room_Eq_Meas_Ir]));
        EXPECT_EQ(FileBytes(LocationFile(0)), file);
        EXPECT_EQ(Engine_Running.load(), 0);
        EXPECT_EQ(Render_Running.load(), 0);
        card.ClearFaults();

        // Capture files: the wrong width, any other size, a cancelled choice.
        const std::string sixteen = Dir() + "\\sixteen.res", short_ = Dir() + "\\short.res";
        std::ofstream(sixteen, std::ios::binary) << std::string(1054007, '\0');
        std::ofstream(short_, std::ios::binary) << std::string(1000, '\0');
        PressButton(dialog, IDC_ROOM_EQ_USE_SAVED);
        ClearRecordedMessageBoxes();
        for (const std::string* path : {&sixteen, &short_}) {
            QueueFileDialogPath(path->c_str());
            Send(dialog, IDC_ROOM_EQ_LOCATION_1);
        }
        QueueFileDialogCancel();
        Send(dialog, IDC_ROOM_EQ_LOCATION_1);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"MLS  Is Set To 24bit", "This IR File is NOT Recognized"}));
        EXPECT_TRUE(std::equal(level.begin(), level.end(), Room_Eq_Buffers[Room_Eq_Level]));
        EXPECT_EQ(FileBytes(LocationFile(0)), file);

        // A window wider than an 8191-point sequence keeps the new responses, not the curves.
        PressButton(dialog, IDC_ROOM_EQ_USE_SAVED);
        ClearRecordedMessageBoxes();
        SelectEntry(dialog, IDC_ROOM_EQ_LENGTH, 0);
        EXPECT_EQ(Mls_Order, 13);
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "625");   // 30,000 samples
        MeasureThrough(dialog, 1);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Please reduce Timw Window Length"});
        EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Meas_Ir + 0][Room_Eq_Ir_Samples], 1.0f);
        EXPECT_TRUE(std::equal(level.begin(), level.end(), Room_Eq_Buffers[Room_Eq_Level]));
        EXPECT_EQ(Room_Eq_Buffers[Room_Eq_Level + 1][Room_Eq_Data_Field], 0.0f);
        EXPECT_EQ(FileSize(LocationFile(1).c_str()), -1);
        PressButton(dialog, IDCANCEL);
    });
}

// Two locations measured live, a band and a threshold that cut the averaged room's highest
// peak, then "Done": the element keeps the correction the arithmetic gives offline on the
// same measured curves, and it cuts the average down to the threshold inside the band only.
TEST_F(RoomEqDialog, DoneStoresTheCorrectionOfTheMeasuredLocations) {
    constexpr float From_Hz = 30.0f, To_Hz = 200.0f;
    std::vector<std::vector<float>> measured(4);   // levels of locations 1 and 2, then phases
    std::vector<float> average;
    int threshold = 0;
    Open([&](HWND dialog) {
        SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
        for (int l = 0; l < 2; ++l) {
            MeasureThrough(dialog, l);
            ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        }
        SetControlText(dialog, IDC_ROOM_EQ_FROM, "30");
        SetControlText(dialog, IDC_ROOM_EQ_TO, "200");
        // The measurement's own recalculation left the average: the threshold goes 3 dB or
        // more below its highest point in the band.
        const float* level = Room_Eq_Buffers[Room_Eq_Average_Level];
        float top = -1000.0f;
        for (int k = 0; k < Element_Bins; ++k)
            if (Bin_Frequency[k] > From_Hz && Bin_Frequency[k] <= To_Hz) top = std::max(top, level[k]);
        threshold = static_cast<int>(std::floor(top)) - 3;
        ASSERT_GE(threshold, -55);
        ASSERT_LE(threshold, 35);
        HWND bar = GetDlgItem(dialog, IDC_ROOM_EQ_THRESHOLD);
        SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70 - threshold), reinterpret_cast<LPARAM>(bar));
        ASSERT_EQ(Room_Eq_Threshold_Pos, 70 - threshold);
        PressButton(dialog, IDC_ROOM_EQ_RECALCULATE);
        average.assign(level, level + Bin_Axis_Size);
        for (int l = 0; l < 2; ++l) {
            measured[l].assign(Room_Eq_Buffers[Room_Eq_Level + l], Room_Eq_Buffers[Room_Eq_Level + l] + Curve_Floats);
            measured[2 + l].assign(Room_Eq_Buffers[Room_Eq_Phase + l], Room_Eq_Buffers[Room_Eq_Phase + l] + Curve_Floats);
        }
        PressButton(dialog, IDOK);
    });
    ASSERT_FALSE(average.empty());
    const float* p = Params(slot);
    EXPECT_FLOAT_EQ(p[Param_F1], From_Hz);
    EXPECT_FLOAT_EQ(p[Param_F2], To_Hz);

    // Offline: the same two curves in a store of their own, recalculated and turned into the
    // correction.
    const std::vector<Complex> expected = OfflineRoomCorrection({measured[0], measured[1]}, {measured[2], measured[3]},
                                                                p, 70 - threshold);

    const Complex* stored = Record().Correction[slot];
    double worst = 0.0, deepestDb = 0.0, worstOverDb = -1000.0;
    int cutBins = 0;
    for (int k = 0; k < Element_Bins; ++k) {
        worst = std::max(worst, static_cast<double>(std::hypot(stored[k].re - expected[k].re, stored[k].im - expected[k].im)));
        const double db = 20.0 * std::log10(std::hypot(stored[k].re, stored[k].im));
        const bool inBand = Bin_Frequency[k] > From_Hz && Bin_Frequency[k] <= To_Hz;
        if (!inBand || average[k] <= threshold) {
            ASSERT_NEAR(db, 0.0, 1e-5) << "the level in dB of bin " << k << " at " << Bin_Frequency[k] << " Hz";
            continue;
        }
        ++cutBins;
        deepestDb = std::min(deepestDb, db);
        worstOverDb = std::max(worstOverDb, average[k] + db - threshold);
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_GT(cutBins, 0);
    EXPECT_LT(deepestDb, -3.0);
    EXPECT_LT(std::fabs(worstOverDb), 1e-3);
    std::printf("threshold %d dB re 90 dB, %d bins cut, deepest cut %.3f dB, largest difference from offline %.3g, "
                "equalised peak %.2g dB from the threshold\n",
                threshold, cutBins, deepestDb, worst, worstOverDb);
}

}  // namespace
