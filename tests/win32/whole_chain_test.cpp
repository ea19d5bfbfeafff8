// A user's whole day on the virtual sound card, through the real windows: a driver measured by
// MLS and Calculate SPL, its minimum-phase model and the output element's correction, a room
// measured at three locations and equalised, Play, the project saved and reopened, and Play
// again under each order of a moment, fixed and changing. Each step is checked against an
// offline computation of the same signal, so that a curve written where the next step does not
// read it, or a rate or block size one step sets and the next ignores, shows here even where
// every step passes its own tests.
#include "design_player_fixture.h"
#include "element_dialog_script.h"
#include "room_fixture.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/hbt_editor.h"
#include "engine/convolution_bank.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "engine/staging.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_windows.h"
#include "measure/win32/room_eq_dialog.h"
#include "network/axes.h"
#include "network/element_response.h"
#include "network/net_matrix.h"
#include "network/network_outputs.h"
#include "network/solver.h"
#include "player/player.h"
#include "shell/preferences_controls.h"
#include "shell/win32/shell.h"
#include "support/file_dialog_answerer.h"
#include "support/virtual_sound_card.h"

namespace {

using namespace element_dialog_script;
using Wide = std::complex<double>;

constexpr double Pi = 3.14159265358979323846;
constexpr double Rate = 48000.0;
constexpr double Turn = 2 * Pi * 57.288;   // a full turn in the program's degrees
constexpr int Ref_Latency = 200;
constexpr int Driver_Taps = 3000;           // the high-pass has died below -150 dB by then
constexpr int Driver_Lead = 64;             // frames of bulk delay that hold the band limit's pre-ringing

// The simulated driver: an analogue 2nd-order Butterworth high-pass at 80 Hz and 1st-order
// low-pass at 8 kHz at half of full scale, sampled band-limited: its spectrum on 8192 bins,
// rolled off by a raised cosine from 20 kHz to zero at 24 kHz and delayed by Driver_Lead
// frames, inversely transformed. A digital filter (a bilinear transform, say) would not do:
// its phase obeys the discrete form of the gain-phase relation, which warps the frequency axis
// towards the Nyquist frequency, and differs from the continuous relation the HBT evaluates by
// 7.7 degrees at 5 kHz for this low-pass. The sampled analogue response follows the continuous
// relation up to 20 kHz, where the HBT's tail takes over anyway.
struct Simulated_Driver {
    std::vector<double> taps;

    static Wide Analog(double hz) {
        const Wide s(0.0, hz);
        const double hp = 80.0, lp = 8000.0;
        return 0.5 * (s * s / (s * s + std::sqrt(2.0) * hp * s + hp * hp)) * (lp / (s + lp));
    }
    Simulated_Driver() : taps(Driver_Taps) {
        constexpr int N = 8192;
        std::vector<Wide> spectrum(N / 2 + 1);
        for (int k = 0; k <= N / 2; ++k) {
            const double f = k * Rate / N;
            const double roll = f <= 20000.0 ? 1.0 : 0.5 * (1 + std::cos(Pi * (f - 20000.0) / 4000.0));
            spectrum[k] = Analog(f) * roll * std::polar(1.0, -2 * Pi * f * Driver_Lead / Rate);
        }
        std::vector<double> cosines(N);
        for (int m = 0; m < N; ++m) cosines[m] = std::cos(2 * Pi * m / N);
        for (int n = 0; n < Driver_Taps; ++n) {
            double x = spectrum[0].real();
            for (int k = 1; k < N / 2; ++k) {
                const size_t m = (size_t(k) * n) % N;
                x += 2 * (spectrum[k].real() * cosines[m] - spectrum[k].imag() * cosines[(m + 3 * N / 4) % N]);
            }
            taps[n] = x / N;
        }
    }
    // What the card's loop-back does: the transform of the taps.
    Wide Response(double hz) const {
        Wide sum = 0;
        const Wide step = std::polar(1.0, -2 * Pi * hz / Rate);
        Wide turn = 1;
        for (double h : taps) {
            sum += h * turn;
            turn *= step;
        }
        return sum;
    }
    const std::vector<double>& Impulse() const { return taps; }
};

double Degrees(Wide v) { return std::arg(v) * 57.288; }
double AngleGap(double a, double b) { return std::fabs(std::remainder(a - b, Turn)); }

// The largest deviations found over a band.
struct Deviation {
    double db = 0, degrees = 0;
    int points = 0;
    void Take(double dDb, double dDeg) {
        db = std::max(db, std::fabs(dDb));
        degrees = std::max(degrees, dDeg);
        ++points;
    }
};


// The known input on both capture channels: a 100 ms chirp from 50 Hz to 15 kHz from frame
// 2000, then an impulse at frame 12000, both at 2 % of full scale; silence else. Front Left's
// kernels (up to 21 dB of gain) then keep the outputs below a quarter of full scale, where the
// float path of the convolution rounds to well within an LSB (see CheckConvolution).
int32_t ChainInput(int, int64_t frame, int bits24) {
    const double fullScale = bits24 ? 8388608.0 : 32768.0;
    if (frame == 12000) return static_cast<int32_t>(0.02 * fullScale);
    const double t = (frame - 2000) / Rate, length = 0.1;
    if (t < 0 || t >= length) return 0;
    const double phase = 2 * Pi * (50.0 * t + (15000.0 - 50.0) * t * t / (2 * length));
    return static_cast<int32_t>(std::lround(0.02 * fullScale * std::sin(phase)));
}

class WholeChain : public ElementDialogsTest {
protected:
    void SetUp() override {
        card.AddEndpoint(eCapture, L"{chain-in}", L"Line In (Virtual)", DEVICE_STATE_ACTIVE, 12);
        card.AddEndpoint(eRender, L"{chain-out}", L"Outputs 1-16 (Virtual)", DEVICE_STATE_ACTIVE, 16);
        card.Install();
        ElementDialogsTest::SetUp();
        if (HasFatalFailure()) return;
        InstallFileDialogAnswerer();
    }
    void TearDown() override {
        Engine_Running = 0;
        card.HoldClockAfter(eCapture, -1);   // a play a failed step left held sees the end too
        PumpUntilOrEnd(PreviousRunOver, "the end of the last run's threads after the test");
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    std::string Path(const char* name) const { return Dir() + "\\" + name; }

    // 48 kHz and blocks of 1024, chosen in the preferences window as a user does.
    void ChooseRateAndBlock() {
        Command(IDM_PREFERENCES);
        PumpMessages();
        const HWND prefs = Preferences_Window;
        ASSERT_NE(prefs, nullptr);
        ASSERT_TRUE(SelectEntry(prefs, Sampling_List, 1));
        ASSERT_TRUE(SelectEntry(prefs, Buffer_Size_List, 1));
        SendMessageA(prefs, WM_CLOSE, 0, 0);
        PumpMessages();
        ASSERT_EQ(pr_file->tail.SX_Sampling, 1);
        ASSERT_EQ(SX_Buffer_Size, 1);
        ASSERT_EQ(Block_Frames, 1024);
        ASSERT_FLOAT_EQ(Bin_Frequency[1], 48000.0f / 8192.0f);
    }

    void PressOnPage(int id) {
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PumpMessages();
    }

    // Step 1: Run MLS and Calculate SPL on the simulated driver; the driver file saved.
    void MeasureDriver(const std::string& driverPath) {
        card.ClearLoopback();
        card.AddLoopback(0, 0, {1.0}, Ref_Latency);
        // The driver sounds a little after the loop-back, as through air.
        card.AddLoopback(1, 1, driver.Impulse(), Ref_Latency + Driver_Extra_Delay);
        Sample_24Bit_Flag = 1;
        Mls_Rate_Index = 1;
        Mls_Output_Level = 10;
        Use_Saved_Buffer = 0;
        Delay_Read = 0;
        Wasapi_Debug_Mode = 0;
        std::strcpy(Pre_Emphasis_Text, "0.0");
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        page = Mls_Control_Page;
        ASSERT_NE(page, nullptr);
        if (Mike_Cal_Use == 1) PressOnPage(IDC_MLS_MIKE_USE);
        if (Preamp_Cal_Use == 1) PressOnPage(IDC_MLS_PREAMP_USE);
        ASSERT_EQ(Mike_Cal_Use, 0);
        ASSERT_EQ(Preamp_Cal_Use, 0);
        // The finest smoothing: "None" for both; a rectangular window over the whole driver.
        SelectEntry(page, IDC_MLS_SPL_SMOOTHING, 5);
        SelectEntry(page, IDC_MLS_CPLX_SMOOTHING, 0);
        SelectEntry(page, IDC_MLS_WINDOW_TYPE, 2);
        SetControlText(page, IDC_MLS_WINDOW_WIDTH, "3200");
        SetControlText(page, IDC_MLS_ADD_DB, "0");
        SetControlText(page, IDC_MLS_PULSE_DELAY, "0");
        PumpMessages();
        PressOnPage(IDC_MLS_RUN);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        ASSERT_GT(std::fabs(Ref_Impulse[Ref_Pulse]), 100.0f);
        Impulse_Marker_Bin = Ref_Pulse;   // the marker on the reference pulse
        PressOnPage(IDC_MLS_CALCULATE_SPL);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;

        // The Ref is referred to time zero (sample 50), the In to the marker: the result is the
        // driver behind its extra delay, turned by the reference's distance from time zero.
        const int turn = Impulse_Marker_Bin - 50 - Driver_Extra_Delay;
        const auto measured = [&](double hz) { return driver.Response(hz) * std::polar(1.0, 2 * Pi * hz * turn / Rate); };
        const Driver_Record& d = *Current_Driver_Data;
        std::vector<double> offsets;
        for (int k = 1; k < Bin_Axis_Size && Bin_Frequency[k] <= 10000.0f; ++k)
            if (Bin_Frequency[k] >= 100.0f) offsets.push_back(d.Lin_Spl[k] - 20 * std::log10(std::abs(driver.Response(Bin_Frequency[k]))));
        ASSERT_FALSE(offsets.empty());
        std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
        levelOffset = offsets[offsets.size() / 2];
        Deviation lin;
        for (int k = 1; k < Bin_Axis_Size && Bin_Frequency[k] <= 10000.0f; ++k) {
            if (Bin_Frequency[k] < 100.0f) continue;
            const Wide want = measured(Bin_Frequency[k]);
            lin.Take(d.Lin_Spl[k] - levelOffset - 20 * std::log10(std::abs(want)), AngleGap(d.Lin_Phase[k], Degrees(want)));
        }
        std::printf("measured driver, 100 Hz - 10 kHz: %d bins, level %+.3f dB re the simulation, largest %.4f dB, %.4f deg\n",
                    lin.points, levelOffset, lin.db, lin.degrees);
        EXPECT_GT(lin.points, 1600);
        EXPECT_LT(lin.db, 0.2);
        EXPECT_LT(lin.degrees, 2.0);

        QueueFileDialogPath(driverPath.c_str());
        Command(IDM_SAVE_DRIVER_AS);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        ASSERT_EQ(FileSize(driverPath.c_str()), static_cast<long long>(sizeof(Driver_Record)));
    }

    // Step 2: the driver file opened in the HBT editor, both runs, saved again; then loaded by
    // Front Left's output element, whose Done stores the correction.
    void EqualiseDriver(const std::string& driverPath) {
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueFileDialogPath(driverPath.c_str());
        Command(IDM_OPEN_DRIVER_FILE);
        ASSERT_NE(Hbt_Dialog, nullptr);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << RecordedMessageBoxes().back().text;
        ClearRecordedMessageBoxes();
        Driver_Record& d = *Current_Driver_Data;
        EXPECT_EQ(d.dr.Sampling, 1);
        EXPECT_EQ(d.dr.Buffer_Size, 1);
        // The tails follow the driver's own slopes below and above the measured band.
        SetControlText(Hbt_Dialog, IDC_HBT_HP_STOP, "20.0");
        SetControlText(Hbt_Dialog, IDC_HBT_HP_SLOPE, "12.0");
        SetControlText(Hbt_Dialog, IDC_HBT_LP_START, "16000.0");
        SetControlText(Hbt_Dialog, IDC_HBT_LP_SLOPE, "6.0");
        if (IsChecked(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE)) PressButton(Hbt_Dialog, IDC_HBT_PHASE_DISTANCE);
        if (IsChecked(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE)) PressButton(Hbt_Dialog, IDC_HBT_AMPLITUDE_DISTANCE);
        ASSERT_STREQ(d.Lp_Start_Text, "16000.0");
        PressButton(Hbt_Dialog, IDC_HBT_LOG_RUN);
        PressButton(Hbt_Dialog, IDC_HBT_LINEAR_RUN);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        ASSERT_EQ(d.dr.Hbt_Done, 1);

        Deviation lin, log;
        for (int k = 1; Bin_Frequency[k] <= 5000.0f; ++k) {
            if (Bin_Frequency[k] < 200.0f) continue;
            lin.Take(0, AngleGap(Degrees({d.Lin_Hbt_Re[k], d.Lin_Hbt_Im[k]}), Degrees(Simulated_Driver::Analog(Bin_Frequency[k]))));
        }
        for (int i = 0; i < Log_Grid_Points; ++i) {
            const float f = Plot_Frequency_Grid[i];
            if (f < 200.0f || f > 5000.0f) continue;
            log.Take(0, AngleGap(Degrees({d.Log_Hbt_Re[i], d.Log_Hbt_Im[i]}), Degrees(Simulated_Driver::Analog(f))));
        }
        std::printf("HBT model phase, 200 Hz - 5 kHz: linear %d bins largest %.4f deg, log %d points largest %.4f deg\n",
                    lin.points, lin.degrees, log.points, log.degrees);
        EXPECT_GT(lin.points, 500);
        EXPECT_GT(log.points, 100);
        EXPECT_LT(lin.degrees, 2.0);
        EXPECT_LT(log.degrees, 2.0);
        model.assign(Element_Bins, Complex{});
        for (int k = 0; k < Element_Bins; ++k) model[k] = {d.Lin_Hbt_Re[k], d.Lin_Hbt_Im[k]};

        QueueFileDialogPath(driverPath.c_str());
        Command(IDM_SAVE_DRIVER_AS);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;

        Command(IDM_CURRENT_SYSTEM);   // back to the design view: the layout and its panes
        ASSERT_NE(Pane_Windows[0], nullptr);
        outputSlot = SlotOfKind(Kind_Output);
        QueueFileDialogPath(driverPath.c_str());
        RightClick(outputSlot, Output_Caption, [&](HWND dialog) {
            PressButton(dialog, IDC_DRIVER_BROWSE);
            SetControlText(dialog, IDC_EQ_F1, "100");
            SetControlText(dialog, IDC_EQ_F2, "8000");
            PressButton(dialog, IDOK);
        });
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        ASSERT_EQ(std::string(Record().Driver_Paths[outputSlot]), driverPath);
        // The element holds the file's model, and inverts its level inside the band.
        const Driver_Response& held = Record().Driver_Responses[outputSlot];
        const Complex* correction = Record().Correction[outputSlot];
        std::vector<double> corrected;
        for (int k = 1; Bin_Frequency[k] <= 8000.0f; ++k) {
            ASSERT_EQ(held.re[k], model[k].re) << "the real part of bin " << k;
            ASSERT_EQ(held.im[k], model[k].im) << "the imaginary part of bin " << k;
            if (Bin_Frequency[k] >= 200.0f && Bin_Frequency[k] <= 5000.0f)
                corrected.push_back(20 * std::log10(std::hypot(correction[k].re, correction[k].im) * std::abs(driver.Response(Bin_Frequency[k]))));
        }
        ASSERT_FALSE(corrected.empty());
        Deviation flat;
        for (double db : corrected) flat.Take(db - corrected[corrected.size() / 2], 0);
        std::printf("driver correction x simulated driver, 200 Hz - 5 kHz: largest %.4f dB from flat (%.2f dB)\n", flat.db,
                    corrected[corrected.size() / 2]);
        EXPECT_LT(flat.db, 0.2);
    }


    // A room-EQ element in series behind the input: the filter on the input's node becomes one,
    // with the fields a new element holds.
    int PlaceRoomEqBehindTheInput() {
        Pane_Record& r = Record();
        const int input = SlotOfKind(Kind_Input);
        for (int s = 0; s < r.Element_Count; ++s) {
            int32_t* layout = r.Element_Layout[s];
            if (layout[Layout_Kind] != Kind_Filter || layout[Layout_Node1] != r.Element_Layout[input][Layout_Node2]) continue;
            layout[Layout_Kind] = Kind_Room_Eq;
            FillNewRoomEqFields(r.Element_Table[s]);
            return s;
        }
        ADD_FAILURE() << "no filter behind the input";
        return -1;
    }

    // Step 3: three locations measured through three rooms, the band and threshold chosen,
    // Re-Calculate EQ and Done; the stored correction against the arithmetic offline.
    void CorrectRoom() {
        roomSlot = PlaceRoomEqBehindTheInput();
        ASSERT_GE(roomSlot, 0);
        SetCursorPos(1590, 990);   // off the panes: the title stays the caption the script looks for
        Room_Eq_Threshold_Pos = 70;
        Mls_Output_Level = 10;
        constexpr float From_Hz = 30.0f, To_Hz = 200.0f;
        std::vector<std::vector<float>> levels(3), phases(3);
        std::vector<float> average;
        int threshold = 0;
        RightClick(roomSlot, "Minimum-Phase Room Equalizer", [&](HWND dialog) {
            SetControlText(dialog, IDC_ROOM_EQ_WINDOW_TIME, "50");
            for (int l = 0; l < 3; ++l) {
                LoopThroughRoom(card, l, Ref_Latency);
                SendMessageA(dialog, WM_COMMAND, IDC_ROOM_EQ_LOCATION_1 + l, 0);
                ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
                ASSERT_EQ(Room_Eq_Buffers[Room_Eq_Level + l][Room_Eq_Data_Field], 1.0f)
                    << "location " << l + 1 << " holds data";
            }
            SetControlText(dialog, IDC_ROOM_EQ_FROM, "30");
            SetControlText(dialog, IDC_ROOM_EQ_TO, "200");
            const float* level = Room_Eq_Buffers[Room_Eq_Average_Level];
            float top = -1000.0f;
            for (int k = 0; k < Element_Bins; ++k)
                if (Bin_Frequency[k] > From_Hz && Bin_Frequency[k] <= To_Hz) top = std::max(top, level[k]);
            threshold = static_cast<int>(std::floor(top)) - 3;
            HWND bar = GetDlgItem(dialog, IDC_ROOM_EQ_THRESHOLD);
            SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 70 - threshold), reinterpret_cast<LPARAM>(bar));
            PressButton(dialog, IDC_ROOM_EQ_RECALCULATE);
            average.assign(level, level + Bin_Axis_Size);
            for (int l = 0; l < 3; ++l) {
                levels[l].assign(Room_Eq_Buffers[Room_Eq_Level + l], Room_Eq_Buffers[Room_Eq_Level + l] + Curve_Floats);
                phases[l].assign(Room_Eq_Buffers[Room_Eq_Phase + l], Room_Eq_Buffers[Room_Eq_Phase + l] + Curve_Floats);
            }
            PressButton(dialog, IDOK);
        });
        ASSERT_FALSE(average.empty());
        ASSERT_EQ(Room_Eq_Threshold_Pos, 70 - threshold);
        const float* p = Params(roomSlot);
        const std::vector<Complex> expected = OfflineRoomCorrection(levels, phases, p, 70 - threshold);
        const Complex* stored = Record().Correction[roomSlot];
        double worst = 0.0, deepestDb = 0.0;
        int cutBins = 0;
        for (int k = 0; k < Element_Bins; ++k) {
            worst = std::max(worst, double(std::hypot(stored[k].re - expected[k].re, stored[k].im - expected[k].im)));
            const double db = 20.0 * std::log10(std::hypot(stored[k].re, stored[k].im));
            if (Bin_Frequency[k] > From_Hz && Bin_Frequency[k] <= To_Hz && average[k] > threshold) {
                ++cutBins;
                deepestDb = std::min(deepestDb, db);
            }
        }
        std::printf("room EQ: threshold %d dB, %d bins cut, deepest %.3f dB, largest difference from offline %.3g\n",
                    threshold, cutBins, deepestDb, worst);
        EXPECT_LT(worst, 1e-6);
        EXPECT_GT(cutBins, 0);
        EXPECT_LT(deepestDb, -3.0);
    }


    static LRESULT PressOnDesign(int id) { return SendMessageA(Design_Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    // The card turned from measuring to playing: no loop-back, the known input on the capture
    // side.
    void CardPlaysTheInput() {
        card.ClearLoopback();
        card.SetCaptureSignal([](int ch, int64_t j) { return ChainInput(ch, j, 1) / 8388608.0; });
        card.SetRecordingLimit(int64_t(16) * 48000 * 8);
        pr_file->tail.Fifo_Preroll_Blocks = Preroll;
        pr_file->tail.Capture_Waits_Render_Ready = 1;
        pr_file->tail.Render_Waits_First_Block = 1;
        Inputs_Mode = 0;
        Output_Layout = 0;
        Bass_Mode = 0;
        Test_Tone_Port = 0;
        // The dialog takes the settings when it opens.
        if (Design_Dialog) SendMessageA(Design_Dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(Design_Dialog, nullptr);
        OpenSystemDesignDialog(Frame_Window);
        ASSERT_NE(Design_Dialog, nullptr);
    }

    // Front Left computed, Play at 0 dB, held after Play_Periods capture periods, STOP: what the
    // card's outputs played.
    Rendered_Stream ComputeAndPlay() {
        if (!Design_Dialog) OpenSystemDesignDialog(Frame_Window);
        EXPECT_NE(Design_Dialog, nullptr);
        if (!Design_Dialog) return {};
        PressOnDesign(IDC_FRONT_LEFT);
        EXPECT_EQ(Channel_Button_Result, 0);
        SendMessageA(Design_Dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 51),
                     reinterpret_cast<LPARAM>(GetDlgItem(Design_Dialog, IDC_VOLUME)));
        EXPECT_EQ(Master_Gain.load(), 1.0f);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const size_t streamsBefore = card.RenderedStreams().size();
        // The hold counts from the capture stream's Start, which comes two seconds after Play.
        card.HoldClockAfter(eCapture, Play_Periods);
        PressOnDesign(IDC_PLAY);
        EXPECT_TRUE(PumpUntil([] { return Engine_Running.load() == 1; }, Dialog_Timer_Deadline_Ms))
            << "the start timer started no run";
        EXPECT_EQ(card.PumpUntilResting("the periods of the play"), Card_Motion::Held) << "the run went on to its hold";
        PressOnDesign(IDC_STOP);
        card.HoldClockAfter(eCapture, -1);   // the clock goes on, so that the threads see STOP
        PumpUntilOrEnd(PreviousRunOver, "the end of every thread of the run after STOP");
        // The dialog turns the volume down 200 ms after STOP; a Play after that sets it again.
        EXPECT_TRUE(PumpUntil([] { return pr_file->tail.Volume_Position == 9; }, Dialog_Timer_Deadline_Ms))
            << "the reset 200 ms after STOP";
        const std::vector<Rendered_Stream> rendered = card.RenderedStreams();
        EXPECT_EQ(rendered.size(), streamsBefore + 1);
        if (rendered.size() != streamsBefore + 1) return {};
        capturedBlocks = card.CapturedStreams().back().framesDelivered / Block_Frames;
        return rendered.back();
    }

    // Step 4: the rendered outputs against the program's own stages run offline on the input.
    void Play() {
        CardPlaysTheInput();
        ASSERT_FALSE(HasFatalFailure());
        const Rendered_Stream r = ComputeAndPlay();
        ASSERT_EQ(r.channels, 8);
        // The program's own queue tells of a block dropped or missing when the render asked.
        EXPECT_EQ(Render_Fifo.dropped.load(), 0);
        EXPECT_EQ(Render_Fifo.ranDry.load(), 0);
        // Held after the play's periods, then STOP: one packet more taken, and every block written
        // but the pre-roll's and the first block event's own, which the queue still held; the
        // render's Stop cut the last one written short as it sounded.
        const int B = Block_Frames;
        const int64_t blocks = Play_Periods - (Preroll + 1) - 1;
        EXPECT_EQ(capturedBlocks, Play_Periods + 1);
        ASSERT_EQ(r.Frames(), blocks * B);
        EXPECT_EQ(r.cutFrames, B);
        EXPECT_EQ(r.underruns, 0);
        EXPECT_EQ(card.CapturedStreams().back().overruns, 0);
        // The same blocks through the pure stages from the state Play left: cleared buffers and
        // Front Left's kernels, at the volume the run played with (STOP turned it down since).
        Master_Gain.store(MasterGainOf(51));
        ClearEngineBuffers(true);
        for (float* block : Input_Block_Buffers) std::memset(block, 0, sizeof(float) * Input_Block_Floats);
        const std::vector<int32_t> offline = RunLiveStagesOffline(StereoRunConfig(), blocks + 1, ChainInput);
        const size_t S = size_t(8) * B;
        // The input is sparse: whether the cut block carried anything is the offline block's say.
        const bool cutBlockSounds = std::any_of(offline.begin() + blocks * S, offline.begin() + (blocks + 1) * S,
                                                [](int32_t x) { return x != 0; });
        EXPECT_EQ(r.cutSounded, cutBlockSounds);
        int64_t worst = 0, sounding = 0;
        for (size_t i = 0; i < size_t(blocks) * S; ++i) {
            worst = std::max<int64_t>(worst, std::llabs(int64_t(r.samples[i]) - offline[i]) >> 8);
            sounding += r.samples[i] != 0;
        }
        std::printf("play: %lld blocks of %d frames, %lld samples sounding, largest difference %lld LSB\n",
                    static_cast<long long>(blocks), B, static_cast<long long>(sounding), static_cast<long long>(worst));
        EXPECT_LE(worst, Offline_Tolerance_Lsb) << "the same stages on the same blocks, with kernels designed apart";
        EXPECT_GT(sounding, 1000);
        EXPECT_TRUE(PortPlays(static_cast<int>(Params(outputSlot)[Param_Output_Port])));
        played.assign(r.samples.begin(), r.samples.begin() + size_t(blocks) * S);
        CheckKernels();
        ASSERT_FALSE(HasFatalFailure());
        CheckConvolution(r, blocks * B);
    }

    // Step 5: the project saved, the program closed and started again, the project opened: a
    // second Play renders the same samples, with the render's periods coming first this time
    // where both flows' fall on one moment (the first Play had the capture's first), as a real
    // card may give them.
    void Reopen() {
        const std::string projectPath = Path("Chain.pro");
        QueueFileDialogPath(projectPath.c_str());
        Command(IDM_SAVE_PROJECT_AS);
        ASSERT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        // The program closed and started again on the same card: the open brings back everything.
        ShutDown();
        ASSERT_TRUE(Start());
        ClearRecordedMessageBoxes();
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueFileDialogPath(projectPath.c_str());
        Command(IDM_OPEN_PROJECT_FILE);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u) << RecordedMessageBoxes().back().text;
        ClearRecordedMessageBoxes();
        EXPECT_EQ(SX_Buffer_Size, 1);
        EXPECT_EQ(pr_file->tail.SX_Sampling, 1);
        card.SetMomentOrder(eRender);
        const Rendered_Stream r = ComputeAndPlay();
        ASSERT_EQ(r.channels, 8);
        // Both runs hold after the same periods: the same number of samples.
        ASSERT_EQ(r.samples.size(), played.size());
        size_t differing = 0;
        for (size_t i = 0; i < played.size(); ++i) differing += r.samples[i] != played[i];
        std::printf("reopened: %zu of %zu samples differ from the first Play\n", differing, played.size());
        EXPECT_EQ(differing, 0u);
    }


    // Step 6: the reopened project played where the order of a moment changes from period to
    // period, as on a real card whose threads wake late now and then, alternately and from a seed:
    // every block once, in order, the first Play's.
    void PlayUnderAChangingOrder() {
        const Card_Moment_Order orders[] = {Card_Moment_Order::Alternate(eCapture), Card_Moment_Order::FromSeed(40)};
        for (const Card_Moment_Order& order : orders) {
            SCOPED_TRACE(order.Name());
            card.SetMomentOrder(order);
            const Rendered_Stream r = ComputeAndPlay();
            ASSERT_EQ(r.channels, 8);
            ASSERT_EQ(r.samples.size(), played.size()) << "samples played, against the first Play's";
            ExpectEveryBlockOnceInOrder(card, r, played, "the whole chain's Play", order);
        }
    }

    // The outputs of Front Left's network: element slot and output port.
    std::vector<std::pair<int, int>> FrontLeftOutputs() const {
        std::vector<std::pair<int, int>> outputs;
        for (int s = 0; s < Max_Elements && Work_Element_Layout[s][Layout_Kind] > 0; ++s)
            if (Work_Element_Layout[s][Layout_Kind] == Kind_Output) {
                const int port = static_cast<int>(Work_Element_Table[s][Param_Output_Port]);
                if (port >= 1 && port <= Output_Port_Count) outputs.push_back({s, port});
            }
        return outputs;
    }

    // The kernels Play built, each against the network's response with neither correction
    // (solved offline) times the output's driver correction times the room EQ: first the
    // spectrum the builder took, then the taps designed from it in double precision.
    void CheckKernels() {
        ASSERT_EQ(Work_Element_Layout[roomSlot][Layout_Kind], Kind_Room_Eq);
        ASSERT_EQ(Work_Element_Layout[outputSlot][Layout_Kind], Kind_Output);
        const int B = Block_Frames, N = 8 * B;
        auto plain = std::make_unique<Complex[][Element_Bins]>(Max_Elements);
        std::memcpy(plain.get(), Element_Correction, sizeof(Element_Correction));
        const std::vector<std::pair<int, int>> outputs = FrontLeftOutputs();
        ASSERT_FALSE(outputs.empty());
        for (const auto& [slot, port] : outputs) std::fill_n(plain[slot], Element_Bins, Complex{1.0f, 0.0f});
        std::fill_n(plain[roomSlot], Element_Bins, Complex{1.0f, 0.0f});
        float taper = Keele_Taper_Level;
        const Solve_Network net{Work_Node_Count, Work_Element_Layout, Work_Element_Table, plain.get(), Element_Driver_Response};
        const Solve_Settings settings{B, Bin_Frequency, pr_file->tail.SPL_Only_EQ, Curve_Pens, &taper, nullptr};
        Owned_Net_Matrix_Set matrices;
        auto network = std::make_unique<Owned_Solve_Results>();
        ASSERT_EQ(SolveNetwork(net, settings, matrices.set, network->View()), 0);

        // 20 frequencies from 25 Hz to 20 kHz, on bins of the kernel's axis.
        std::vector<int> bins;
        for (int i = 0; i < 20; ++i) bins.push_back(static_cast<int>(std::lround(25.0 * std::pow(800.0, i / 19.0) / (Rate / N))));
        const std::vector<double> cosines = [&] {
            std::vector<double> c(N);
            for (int m = 0; m < N; ++m) c[m] = std::cos(2 * Pi * m / N);
            return c;
        }();
        const KernelBuildSettings build{B, 48000.0f, pr_file->tail.SPL_Only_EQ, Ir_Opt_Method};
        std::vector<float> scratch(N + 2), shift(N), parts(size_t(8) * 4 * B);
        for (const auto& [slot, port] : outputs) {
            SCOPED_TRACE("output " + std::to_string(port));
            const int o = port - 1;
            // The spectrum the builder took: the product, within the solver's float rounding.
            std::vector<Wide> product(4 * B + 1);
            double largest = 0;
            for (int k = 0; k <= 4 * B; ++k) {
                const Complex n = network->transfer[o][k], c = Element_Correction[slot][k], r = Element_Correction[roomSlot][k];
                product[k] = Wide(n.re, n.im) * Wide(c.re, c.im) * Wide(r.re, r.im);
                largest = std::max(largest, std::abs(product[k]));
            }
            double worstTransfer = 0;
            for (int k : bins) {
                const Complex t = Output_Transfer_Spectra[o][k];
                worstTransfer = std::max(worstTransfer, std::abs(Wide(t.re, t.im) - product[k]) / largest);
            }
            EXPECT_LT(worstTransfer, 1e-5);

            // The same kernel built again from the store's inputs is the one Play convolved with.
            float* partitions[8];
            for (int p = 0; p < 8; ++p) partitions[p] = &parts[size_t(p) * 4 * B];
            const OutputKernelInputs in{Output_Transfer_Spectra[o], Output_Phase_Reference[o], Output_Polarity[o],
                                        Output_Kernel_Delay_Ms[o], Output_Kernel_Window[o]};
            BuildOutputKernel(build, in, Main_Impulse_Window, KernelWork{scratch.data(), shift.data()}, partitions,
                              FftArrays{Fft_Ip_Work, Fft_W_Table});
            for (int p = 0; p < 8; ++p)
                ASSERT_EQ(std::memcmp(partitions[p], Output_Kernel_Partitions[o][p], sizeof(float) * 4 * B), 0)
                    << "partition " << p;
            taps[port].assign(scratch.begin(), scratch.begin() + N);

            // Offline design in double: linearised phase (unless SPL-only), polarity, delay, a
            // real inverse of 8B points, the pre-delay and the two windows.
            std::vector<Wide> e(4 * B + 1);
            for (int k = 0; k <= 4 * B; ++k) {
                Wide v = product[k];
                if (!build.splOnlyEq) {
                    const Complex ref = Output_Phase_Reference[o][k];
                    const double phi = ref.re == 0.0f ? 0.0 : -std::atan2(ref.im, ref.re);
                    v *= std::polar(1.0, phi + Kernel_Phase_Offset);
                }
                v *= double(Output_Polarity[o]) * std::polar(1.0, -2 * Pi * (Rate / N) * k * Output_Kernel_Delay_Ms[o] * 0.001);
                e[k] = v;
            }
            const int pre = KernelPreDelayFrames(build);
            std::vector<double> designed(N);
            for (int n = 0; n < N; ++n) {
                double x = e[0].real() + e[4 * B].real() * ((n & 1) ? -1 : 1);
                for (int k = 1; k < 4 * B; ++k) {
                    const size_t m = (size_t(k) * n) % N;
                    x += 2 * (e[k].real() * cosines[m] - e[k].imag() * cosines[(m + 3 * N / 4) % N]);
                }
                const int at = (n + pre) % N;
                designed[at] = x / N * Main_Impulse_Window[2 * at] * Output_Kernel_Window[o][2 * at];
            }
            double worst = 0, scale = 0;
            for (int k : bins) {
                Wide got = 0, want = 0;
                for (int n = 0; n < N; ++n) {
                    const Wide w = std::polar(1.0, -2 * Pi * double((size_t(k) * n) % N) / N);
                    got += double(taps[port][n]) * w;
                    want += designed[n] * w;
                }
                worst = std::max(worst, std::abs(got - want));
                scale = std::max(scale, std::abs(want));
            }
            std::printf("output %d: transfer = network x correction x room EQ within %.2g; kernel response at 20 "
                        "frequencies within %.2g of the offline design (largest %.3g)\n",
                        port, worstTransfer, worst / scale, scale);
            EXPECT_LT(worst / scale, 1e-5);
        }
    }

    // The rendered outputs against the direct convolution of the input with the kernel taps in
    // double precision, at the output's gain and the CABS delay, truncated to 24 bits as the
    // staging truncates: within 1 LSB. The partitioned convolution multiplies float spectra of
    // 2B points and turns the sum back to floats, which holds a value to about 2^-22 of itself:
    // below a quarter of full scale that stays under a quarter of an LSB, above it a rounding
    // can tip the truncation by a second LSB (5 % input, 4.9 million peak: 37 frames by 2).
    void CheckConvolution(const Rendered_Stream& r, int64_t frames) {
        std::vector<std::pair<int64_t, double>> heard;   // the input's sounding frames
        for (int64_t m = 0; m < frames; ++m)
            if (const int32_t x = ChainInput(0, m, 1)) heard.push_back({m, double(x)});
        for (const auto& [port, h] : taps) {
            SCOPED_TRACE("output " + std::to_string(port));
            const int input = RoutedInputPort(Input_Output_Routing, port);
            // Both capture channels carry the input.
            ASSERT_TRUE(input == 1 || input == 3) << "the input port routed to the output: " << input;
            const int delay = EffectiveDelayFrames(Output_Delay_Enabled[port - 1], Output_Delay_Frames[port - 1], Block_Frames);
            const double gain = double(Output_Gain[port - 1].load()) * MasterGainOf(51);
            int64_t worst = 0, sounding = 0, peak = 0;
            for (int64_t n = 0; n < frames; ++n) {
                double y = 0;
                for (const auto& [m, x] : heard)
                    if (n - delay - m >= 0 && n - delay - m < int64_t(h.size())) y += x * h[n - delay - m];
                const int32_t want = SampleFromGainedValue(y * gain);
                const int32_t got = r.At(n, port - 1) >> 8;
                const int64_t difference = std::llabs(int64_t(got) - want);
                worst = std::max(worst, difference);
                peak = std::max<int64_t>(peak, std::llabs(want));
                sounding += got != 0;
            }
            std::printf("output %d: %lld of %lld frames sounding, peak %lld, largest difference from the direct "
                        "convolution %lld LSB\n",
                        port, static_cast<long long>(sounding), static_cast<long long>(frames), static_cast<long long>(peak),
                        static_cast<long long>(worst));
            EXPECT_GT(sounding, 1000);
            EXPECT_LT(peak, 1 << 21);
            EXPECT_LE(worst, 1);
        }
    }

    static constexpr int Driver_Extra_Delay = 10;   // frames
    static constexpr int Play_Periods = 40;         // capture periods of each Play
    static constexpr int Ref_Pulse = 60;            // where the deconvolution puts the loop-back pulse

    Virtual_Sound_Card card;
    Simulated_Driver driver;
    HWND page = nullptr;
    double levelOffset = 0;
    std::vector<Complex> model;   // the driver's linear HBT model
    int outputSlot = 0;
    int roomSlot = -1;
    int64_t capturedBlocks = 0;
    std::vector<int32_t> played;   // the outputs of the first Play
    std::map<int, std::vector<float>> taps;   // Front Left's kernels by output port
};

TEST_F(WholeChain, MeasureEqualiseCorrectTheRoomPlayAndReopen) {
    const std::string driverPath = Path("Chain.wfr");
    ChooseRateAndBlock();
    ASSERT_FALSE(HasFatalFailure());
    {
        SCOPED_TRACE("step 1: measure the driver");
        MeasureDriver(driverPath);
        ASSERT_FALSE(HasFatalFailure());
    }
    {
        SCOPED_TRACE("step 2: equalise it");
        EqualiseDriver(driverPath);
        ASSERT_FALSE(HasFatalFailure());
    }
    {
        SCOPED_TRACE("step 3: correct the room");
        CorrectRoom();
        ASSERT_FALSE(HasFatalFailure());
    }
    {
        SCOPED_TRACE("step 4: play");
        Play();
        ASSERT_FALSE(HasFatalFailure());
    }
    {
        SCOPED_TRACE("step 5: reopen");
        Reopen();
        ASSERT_FALSE(HasFatalFailure());
    }
    // The Plays under a changing order are compared with the first: after a failure they say no
    // more, and a fault fails fast.
    if (HasFailure()) return;
    {
        SCOPED_TRACE("step 6: play under a changing order");
        PlayUnderAChangingOrder();
    }
}

}  // namespace
