// A user's whole path with values at the edge of the float range: each case enters its values
// as a user does (typed into a dialog, or in a file another program or a damaged disk left),
// the program saves what it made and opens it again. Every file opens without a refusal, every
// value comes back bit for bit, and nothing the program keeps (curves, calibrations,
// corrections, spectra, kernels) holds a value that is not finite. One frame serves every case;
// each starts from the records as the start-up left them.
#include "element_dialog_script.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/trg_text.h"
#include "driverdata/win32/hbt_editor.h"
#include "engine/engine.h"
#include "engine/kernel_builder.h"
#include "measure/calibration.h"
#include "measure/win32/calibration_dialog.h"
#include "measure/measure.h"
#include "measure/win32/mls_windows.h"
#include "network/channel_compile.h"
#include "player/win32/system_design_dialog.h"
#include "support/file_dialog_answerer.h"

namespace {

using namespace element_dialog_script;

constexpr const char* Load_Driver_Question = "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW DRIVER ?";
constexpr const char* Load_Project_Question =
    "Last chance to save current data !\n\nDO YOU WISH TO LOAD NEW PROJECT ?";
constexpr const char* Impulse_Text_Caption = "Warning !! Importing Impulse Response TXT File";

// The bin of about 1 kHz at 48 kHz in blocks of 512: inside every band the cases use.
constexpr int Kilohertz_Bin = 85;

// The first index of `values` that holds no finite number, -1 when every one does.
long FirstNotFinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return static_cast<long>(i);
    return -1;
}

template <typename T>
const float* Floats(const T* values) {
    return reinterpret_cast<const float*>(values);
}

// The first point where `read` differs from `saved` in its bits; points for which `compared`
// says no are left out. -1 when none differs.
template <typename Compared>
long FirstDifference(const float* saved, const float* read, int count, Compared compared) {
    for (int i = 0; i < count; ++i)
        if (compared(saved[i]) && std::memcmp(&saved[i], &read[i], sizeof(float)) != 0) return i;
    return -1;
}

// The stores looked at that hold a value that is not finite, each with the first such index.
class Not_Finite {
public:
    void At(const std::string& name, const float* values, size_t count) {
        const long at = FirstNotFinite(values, count);
        if (at >= 0) found_.push_back(name + " [" + std::to_string(at) + "]");
    }
    const std::vector<std::string>& Found() const { return found_; }

private:
    std::vector<std::string> found_;
};

bool SameBytes(const void* a, const void* b, size_t count) { return std::memcmp(a, b, count) == 0; }

std::vector<char> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pane 1 as a project file holds it: its first slot.
std::unique_ptr<Pane_Record> ReadFirstPane(const std::string& path) {
    auto pane = std::make_unique<Pane_Record>();
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(pane.get()), sizeof(Pane_Record));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(sizeof(Pane_Record))) << path;
    return pane;
}

// Types five Q-Parametric sections of `gain` dB at 1 kHz, Q 1, into the calibration dialog once
// it shows (the program opens it modally, and it can be found before it is visible), sets
// "Invert Response" as `invert` says, then Done.
void TypeCalibrationSections(const char* gain, bool invert) {
    ScriptDialogWhenUp("Calibration File Data", [gain, invert](HWND dialog) {
        if (!IsWindowVisible(dialog)) {
            TypeCalibrationSections(gain, invert);
            return;
        }
        for (const Section_Controls& ids : Section_Ids) {
            SelectEntry(dialog, ids.type, Cal_Q_Parametric);
            SetControlText(dialog, ids.cutoff, "1000");
            SetControlText(dialog, ids.q, "1");
            SetControlText(dialog, ids.gain, gain);
        }
        if ((Cal_Settings.invert == 1) != invert) PressButton(dialog, IDC_CAL_INVERT);
        PressButton(dialog, IDOK);
    });
}

// An IMP text: a header, then a record every 1/50 decade from 20 Hz to 20 kHz at `level`.
std::string ImpText(const char* level) {
    std::string text = "Freq(Hz)  SPL(dB)  Phase(deg)\r\n";
    for (int i = 0; i <= 150; ++i) {
        char row[96];
        std::snprintf(row, sizeof row, "%.3f\t%s\t-45.0\r\n", 20.0 * std::pow(10.0, i / 50.0), level);
        text += row;
    }
    return text;
}

class RoundTrip : public ElementDialogsTest {
protected:
    void SetUp() override {
        ElementDialogsTest::SetUp();
        if (HasFatalFailure()) return;
        InstallFileDialogAnswerer();
        // The driver the start-up made for the block size now in force, as the preferences make it.
        Current_Driver_Data->dr.Buffer_Size = SX_Buffer_Size;
        Current_Driver_Data->dr.Sampling = pr_file->tail.SX_Sampling;
        startDriver_ = std::make_unique<Driver_Record>(*Current_Driver_Data);
        startPane_ = std::make_unique<Pane_Record>(*Pane_Records[0]);
        for (int c = 0; c < Mls_Curve_Count; ++c)
            startMlsCurves_.insert(startMlsCurves_.end(), Mls_Curve_Buffers[c], Mls_Curve_Buffers[c] + Curve_Floats);
    }
    void TearDown() override {
        RemoveFileDialogAnswerer();
        ElementDialogsTest::TearDown();
    }

    // The records as the start-up left them, the design view open and nothing asked yet.
    void StartCase(int number) {
        caseNumber_ = number;
        *Current_Driver_Data = *startDriver_;
        std::fill_n(Mike_Cal_Data, Bin_Axis_Size, Cal_Pair{0.0f, 0.0f});
        std::fill_n(Preamp_Cal_Data, Bin_Axis_Size, Cal_Pair{0.0f, 0.0f});
        *Pane_Records[0] = *startPane_;
        for (int c = 0; c < Mls_Curve_Count; ++c)
            std::copy_n(startMlsCurves_.data() + size_t(c) * Curve_Floats, Curve_Floats, Mls_Curve_Buffers[c]);
        ClearPlotsAndSpectra();
        for (auto& output : Output_Kernel_Partitions)
            for (float* partition : output) std::fill_n(partition, 4 * Block_Frames, 0.0f);
        Use_Saved_Buffer = 0;
        Command(IDM_CURRENT_SYSTEM);
        ClearRecordedMessageBoxes();
        ClearRecordedFileDialogs();
    }

    // A file of this case in the test folder.
    std::string CasePath(const char* extension) const {
        return Dir() + "\\case" + std::to_string(caseNumber_) + extension;
    }

    // The boxes shown since the last look are exactly `texts` (by text, or caption for the
    // impulse import's report).
    void ExpectBoxes(std::initializer_list<const char*> texts, const char* step) {
        std::vector<std::string> shown;
        for (const Recorded_Message_Box& box : RecordedMessageBoxes())
            shown.push_back(box.caption == Impulse_Text_Caption ? box.caption : box.text);
        EXPECT_EQ(shown, std::vector<std::string>(texts.begin(), texts.end())) << step;
        ClearRecordedMessageBoxes();
    }

    // ---------------------------------------------------------------- entering values

    void OpenHbtEditor() {
        Command(IDM_FILE_EDITOR);
        ASSERT_NE(Hbt_Dialog, nullptr);
    }
    void TypeInHbtEditor(int id, const char* text) {
        if (!Hbt_Dialog) OpenHbtEditor();
        ASSERT_NE(Hbt_Dialog, nullptr);
        SetControlText(Hbt_Dialog, id, text);
    }
    void PressInHbtEditor(int id) {
        ASSERT_NE(Hbt_Dialog, nullptr);
        EXPECT_TRUE(PressButton(Hbt_Dialog, id)) << id;
        ExpectBoxes({}, "HBT editor button");
    }
    // The linear run and, when asked, the log run.
    void RunHbt(bool logToo) {
        PressInHbtEditor(IDC_HBT_LINEAR_RUN);
        if (logToo) PressInHbtEditor(IDC_HBT_LOG_RUN);
    }

    HWND OpenMlsPage() {
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        EXPECT_NE(Mls_Control_Page, nullptr);
        return Mls_Control_Page;
    }
    void PressOnMlsPage(int id) {
        HWND page = Mls_Control_Page;
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        PumpMessages();
    }

    // A driver file as another program or a damaged disk leaves it: the start-up's record of
    // this project's sampling and block size, changed by `edit`.
    template <typename Edit>
    std::string WriteDriverImage(Edit edit) {
        auto image = std::make_unique<Driver_Record>(*startDriver_);
        edit(*image);
        const std::string name = "case" + std::to_string(caseNumber_) + "_written.wfr";
        return WriteTestFile(name.c_str(), std::string(reinterpret_cast<const char*>(image.get()), sizeof *image));
    }

    // The IMP converter on a text at `level`, with E and S typed into its dialog.
    void ImportImp(const char* level, const char* efficiency, const char* scale) {
        const std::string path = WriteTestFile("case_imp.frd", ImpText(level));
        QueueFileDialogPath(path.c_str());
        ScriptDialogWhenUp(path.c_str(), [&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_IMPORT_EFFICIENCY, efficiency);
            SetDlgItemTextA(dialog, IDC_IMPORT_SCALE, scale);
            SetDlgItemTextA(dialog, IDC_IMPORT_ERASE_LINES, "1");
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_IMPORT_CONVERT, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_IMPORT_CONVERT)));
        });
        Command(IDM_IMPORT_IMP);
        EXPECT_FALSE(ScriptPending()) << "the converter opened";
        ExpectBoxes({}, "IMP conversion");
        EXPECT_NE(Hbt_Dialog, nullptr) << "the converted driver is in the HBT editor";
    }

    // A TRG calibration text, one line per bin: `low` dB below 1 kHz, `high` from there on.
    void ImportMikeCalibration(float low, float high) {
        std::string text;
        for (int k = 0; k < Bin_Axis_Size; ++k)
            AppendTrgLine(text, Bin_Frequency[k], Bin_Frequency[k] < 1000.0f ? low : high, 0.0f);
        const std::string path = WriteTestFile("case_mike.trg", text);
        OpenMlsPage();
        QueueFileDialogPath(path.c_str());
        PressOnMlsPage(IDC_MLS_IMPORT_MIKE);
        ExpectBoxes({}, "calibration import");
        EXPECT_STREQ(Pref_Data->Mike_Cal_File, path.c_str());
    }

    // "Create Cal. Files" for the microphone curve alone, with five sections of `gain` dB,
    // inverted when told.
    void CreateMikeCalibration(const char* gain, bool invert = false) {
        OpenMlsPage();
        if (Mike_Cal_Use != 1) PressOnMlsPage(IDC_MLS_MIKE_USE);
        if (Preamp_Cal_Use == 1) PressOnMlsPage(IDC_MLS_PREAMP_USE);
        TypeCalibrationSections(gain, invert);
        PressOnMlsPage(IDC_MLS_CREATE_CAL);
        EXPECT_FALSE(ScriptPending()) << "the calibration dialog opened";
        ExpectBoxes({}, "Create Cal. Files");
    }

    // "Run MLS" on a saved impulse text of silence, then "Calculate SPL".
    void CalculateSplOfSilence() {
        std::string zeros;
        for (int i = 0; i < 4000; ++i) zeros += "0.0\r\n";
        const std::string path = WriteTestFile("case_silence.txt", zeros + std::string(40, ' '));
        OpenMlsPage();
        PressOnMlsPage(IDC_MLS_USE_SAVED);
        ASSERT_EQ(Use_Saved_Buffer, 1);
        QueueFileDialogPath(path.c_str());
        PressOnMlsPage(IDC_MLS_RUN);
        ExpectBoxes({Impulse_Text_Caption}, "impulse text import");
        PressOnMlsPage(IDC_MLS_CALCULATE_SPL);
        ExpectBoxes({}, "Calculate SPL");
    }

    // ---------------------------------------------------------------- driver files

    void SaveDriver() {
        driverPath_ = CasePath(".wfr");
        QueueFileDialogPath(driverPath_.c_str());
        Command(IDM_SAVE_DRIVER_AS);
        ExpectBoxes({}, "Save Driver As");
        savedDriver_ = ReadWhole(driverPath_);
        ASSERT_EQ(savedDriver_.size(), sizeof(Driver_Record)) << driverPath_;
        ExpectDriverFinite(Saved(), "the saved driver file");
    }
    const Driver_Record& Saved() const { return *reinterpret_cast<const Driver_Record*>(savedDriver_.data()); }

    // Open Driver File on `path`, its record kept as the one saved.
    void OpenDriver(const std::string& path) {
        driverPath_ = path;
        savedDriver_ = ReadWhole(path);
        ASSERT_EQ(savedDriver_.size(), sizeof(Driver_Record)) << path;
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueFileDialogPath(path.c_str());
        Command(IDM_OPEN_DRIVER_FILE);
        ExpectBoxes({Load_Driver_Question}, "Open Driver File");
        EXPECT_EQ(std::string(Pref_Data->Last_Driver_File), path) << "the open was taken";
        ExpectSameDriver(*Current_Driver_Data);
        EXPECT_NE(Hbt_Dialog, nullptr);
    }
    void SaveDriverAndOpenAgain() {
        SaveDriver();
        if (!HasFatalFailure()) OpenDriver(driverPath_);
    }

    // The record read back is the one saved, but for the points the repair after an open
    // fills: a level of 1 dB or less, a phase of exactly 0 carry no data.
    void ExpectSameDriver(const Driver_Record& read) const {
        const Driver_Record& saved = Saved();
        const auto upTo = [&](size_t from, size_t to) {
            return SameBytes(reinterpret_cast<const char*>(&saved) + from, reinterpret_cast<const char*>(&read) + from,
                             to - from);
        };
        EXPECT_TRUE(upTo(0, offsetof(Driver_Record, Log_Spl))) << "texts";
        EXPECT_TRUE(upTo(offsetof(Driver_Record, Log_Hbt_Re), offsetof(Driver_Record, Lin_Spl))) << "log model";
        EXPECT_TRUE(upTo(offsetof(Driver_Record, Lin_Hbt_Re), offsetof(Driver_Record, dr))) << "linear model";
        EXPECT_TRUE(upTo(offsetof(Driver_Record, dr), sizeof(Driver_Record))) << "settings and calibration copies";
        const auto level = [](float v) { return v > 1.0f; };
        const auto phase = [](float v) { return v != 0.0f; };
        EXPECT_EQ(FirstDifference(saved.Log_Spl, read.Log_Spl, Log_Grid_Points, level), -1) << "Log_Spl";
        EXPECT_EQ(FirstDifference(saved.Lin_Spl, read.Lin_Spl, Bin_Axis_Size, level), -1) << "Lin_Spl";
        EXPECT_EQ(FirstDifference(saved.Log_Phase, read.Log_Phase, Log_Grid_Points, phase), -1) << "Log_Phase";
        EXPECT_EQ(FirstDifference(saved.Lin_Phase, read.Lin_Phase, Bin_Axis_Size, phase), -1) << "Lin_Phase";
    }

    // ---------------------------------------------------------------- the output element

    int OutputSlot() { return SlotOfKind(Kind_Output); }

    // The output-port dialog of pane 1's first output: `typing` fills it, then Done.
    void OutputDialogDone(const std::function<void(HWND)>& typing) {
        Command(IDM_CURRENT_SYSTEM);
        ASSERT_NE(Pane_Windows[0], nullptr);
        RightClick(OutputSlot(), Output_Caption, [&](HWND dialog) {
            typing(dialog);
            PressButton(dialog, IDOK);
        });
        ExpectBoxes({}, "the output-port dialog");
    }

    // Browse in the output-port dialog onto the driver file of this case, then Done.
    void BrowseDriverIntoOutput() {
        QueueFileDialogPath(driverPath_.c_str());
        OutputDialogDone([](HWND dialog) { PressButton(dialog, IDC_DRIVER_BROWSE); });
        EXPECT_TRUE(SameBytes(SX_Driver_Data, savedDriver_.data(), sizeof(Driver_Record))) << "the driver read";
        const Driver_Response& response = Record().Driver_Responses[OutputSlot()];
        EXPECT_TRUE(SameBytes(response.re, Saved().Lin_Hbt_Re, sizeof response.re)) << "the element's response";
        EXPECT_TRUE(SameBytes(response.im, Saved().Lin_Hbt_Im, sizeof response.im)) << "the element's response";
    }

    // The Front Left button, then the kernel build that Play does.
    void ComputeChannel() {
        ASSERT_NE(Design_Dialog, nullptr);
        SendMessageA(Design_Dialog, WM_COMMAND, MAKEWPARAM(IDC_FRONT_LEFT, BN_CLICKED), 0);
        EXPECT_EQ(Channel_Button_Result, 0);
        ExpectBoxes({}, "Front Left");
        BuildConvolutionKernels(nullptr);
    }

    // Save Project As, then Open Project File on it: pane 1 comes back as the file holds it, byte
    // for byte. The panes paint before and after, as a user's message loop lets them: painting
    // writes the output nodes into the pane record.
    void SaveProjectAndOpenAgain() {
        const std::string path = CasePath(".hif");
        PumpMessages();
        QueueFileDialogPath(path.c_str());
        Command(IDM_SAVE_PROJECT_AS);
        ExpectBoxes({}, "Save Project As");
        EXPECT_EQ(FileSize(path.c_str()), static_cast<long long>(sizeof(Project_Record)));
        const auto saved = ReadFirstPane(path);
        EXPECT_TRUE(SameBytes(saved.get(), Pane_Records[0], sizeof(Pane_Record))) << "the project file's pane 1";
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueFileDialogPath(path.c_str());
        Command(IDM_OPEN_PROJECT_FILE);
        ExpectBoxes({Load_Project_Question}, "Open Project File");
        EXPECT_EQ(std::string(Pref_Data->Last_Project_File), path) << "the open was taken";
        PumpMessages();
        EXPECT_TRUE(SameBytes(saved.get(), Pane_Records[0], sizeof(Pane_Record))) << "pane 1";
        DeleteFileA(path.c_str());   // 303 MB each
    }

    // What follows an output's Done: the channel computed, the project saved and opened, computed again.
    void ComputeSaveOpenAndComputeAgain() {
        ComputeChannel();
        ExpectStoreFinite("before the project is saved");
        SaveProjectAndOpenAgain();
        ComputeChannel();
    }

    // ---------------------------------------------------------------- nothing but numbers

    // The driver record's curves and calibration copies, and its distance.
    static void LookAtDriver(Not_Finite& look, const Driver_Record& d, const std::string& which) {
        const std::pair<const char*, std::pair<const float*, size_t>> curves[] = {
            {"Log_Spl", {d.Log_Spl, Log_Grid_Points}},       {"Log_Phase", {d.Log_Phase, Log_Grid_Points}},
            {"Log_Hbt_Re", {d.Log_Hbt_Re, Log_Grid_Points}}, {"Log_Hbt_Im", {d.Log_Hbt_Im, Log_Grid_Points}},
            {"Lin_Spl", {d.Lin_Spl, Bin_Axis_Size}},         {"Lin_Phase", {d.Lin_Phase, Bin_Axis_Size}},
            {"Lin_Hbt_Re", {d.Lin_Hbt_Re, Bin_Axis_Size}},   {"Lin_Hbt_Im", {d.Lin_Hbt_Im, Bin_Axis_Size}},
            {"Mike_Cal_Copy", {Floats(d.Mike_Cal_Copy), 2 * Bin_Axis_Size}},
            {"Preamp_Cal_Copy", {Floats(d.Preamp_Cal_Copy), 2 * Bin_Axis_Size}},
            {"dr.Hbt_Distance", {&d.dr.Hbt_Distance, 1}},
        };
        for (const auto& [name, curve] : curves) look.At(which + "." + name, curve.first, curve.second);
    }

    static void ExpectDriverFinite(const Driver_Record& d, const char* which) {
        Not_Finite look;
        LookAtDriver(look, d, which);
        EXPECT_EQ(look.Found(), std::vector<std::string>{}) << "values that are not finite";
    }

    // Every curve, calibration, correction, spectrum and kernel the program keeps.
    static void ExpectStoreFinite(const char* when) {
        Not_Finite look;
        LookAtDriver(look, *Current_Driver_Data, "Current_Driver_Data");
        look.At("Mike_Cal_Data", Floats(Mike_Cal_Data), 2 * Bin_Axis_Size);
        look.At("Preamp_Cal_Data", Floats(Preamp_Cal_Data), 2 * Bin_Axis_Size);
        const Pane_Record& pane = *Pane_Records[0];
        look.At("pane 1 parameters", &pane.Element_Table[0][0], Max_Elements * Element_Param_Count);
        look.At("pane 1 corrections", Floats(pane.Correction), 2 * Max_Elements * Element_Bins);
        look.At("pane 1 driver responses", Floats(pane.Driver_Responses),
                Max_Elements * (sizeof(Driver_Response) / sizeof(float)));
        look.At("Element_Correction", Floats(Element_Correction), 2 * Max_Elements * Element_Bins);
        for (int o = 0; o < Output_Port_Count; ++o) {
            const std::string output = " of output " + std::to_string(o + 1);
            look.At("Output_Transfer_Spectra" + output, Floats(Output_Transfer_Spectra[o]), 2 * Transfer_Bins);
            look.At("Output_Phase_Reference" + output, Floats(Output_Phase_Reference[o]), 2 * Transfer_Bins);
            for (int p = 0; p < Kernel_Partition_Count; ++p)
                look.At("Output_Kernel_Partitions" + output + " partition " + std::to_string(p),
                        Output_Kernel_Partitions[o][p], 4 * Block_Frames);
        }
        for (int c = 0; c < Plot_Curve_Count; ++c)
            look.At("Plot_Curves " + std::to_string(c), Plot_Curves[c], Curve_Floats);
        for (int c = 0; c < Mls_Curve_Count; ++c)
            look.At("Mls_Curve_Buffers " + std::to_string(c), Mls_Curve_Buffers[c], Curve_Floats);
        EXPECT_EQ(look.Found(), std::vector<std::string>{}) << "values that are not finite " << when;
    }

    int caseNumber_ = 0;
    std::string driverPath_;
    std::vector<char> savedDriver_;
    std::unique_ptr<Driver_Record> startDriver_;
    std::unique_ptr<Pane_Record> startPane_;
    std::vector<float> startMlsCurves_;
};

struct Round_Trip_Case {
    const char* name;
    std::function<void()> path;
};

TEST_F(RoundTrip, EveryValueAUserCanEnterIsSavedOpenedAgainAndStaysFinite) {
    const auto efficiencyTyped = [this](const char* text) {
        return [this, text] {
            TypeInHbtEditor(IDC_HBT_EFFICIENCY, text);
            SaveDriver();
            BrowseDriverIntoOutput();
            ComputeSaveOpenAndComputeAgain();
        };
    };
    const auto slopesTyped = [this](const char* lpSlope, const char* hpSlope) {
        return [this, lpSlope, hpSlope] {
            TypeInHbtEditor(IDC_HBT_LP_SLOPE, lpSlope);
            TypeInHbtEditor(IDC_HBT_HP_SLOPE, hpSlope);
            RunHbt(true);
            SaveDriverAndOpenAgain();
            PressInHbtEditor(IDC_HBT_MIKE_CAL);
            SaveDriverAndOpenAgain();   // the save copies the calibration into the record
        };
    };
    // A microphone calibration of five sections of `gain` dB typed into the dialog, inverted
    // when told: its level at 1 kHz within [least, most], then Calculate SPL with it.
    const auto calibratedSpl = [this](const char* gain, bool invert, float least, float most) {
        return [this, gain, invert, least, most] {
            CreateMikeCalibration(gain, invert);
            EXPECT_GE(Mike_Cal_Data[Kilohertz_Bin].db, least);
            EXPECT_LE(Mike_Cal_Data[Kilohertz_Bin].db, most);
            CalculateSplOfSilence();
            SaveDriverAndOpenAgain();
            PressOnMlsPage(IDC_MLS_MIKE_USE);
            Cal_Settings = DefaultCalSettings();
        };
    };
    // A driver file of another program: opened, the linear HBT run on it, saved and opened.
    const auto openedRunAndSaved = [this](std::function<void(Driver_Record&)> edit) {
        return [this, edit] {
            OpenDriver(WriteDriverImage(edit));
            RunHbt(false);
            SaveDriverAndOpenAgain();
        };
    };
    // A driver file of another program in the output-port dialog.
    const auto browsedResponse = [this](float value, int from, int to) {
        return [this, value, from, to] {
            driverPath_ = WriteDriverImage([&](Driver_Record& r) {
                std::fill(r.Lin_Hbt_Re + from, r.Lin_Hbt_Re + to, value);
                std::fill(r.Lin_Hbt_Im + from, r.Lin_Hbt_Im + to, value);
            });
            savedDriver_ = ReadWhole(driverPath_);
            BrowseDriverIntoOutput();
            ComputeSaveOpenAndComputeAgain();
        };
    };

    const Round_Trip_Case cases[] = {
        {"efficiency 1001 in the HBT editor", efficiencyTyped("1001")},
        {"efficiency 8700 in the HBT editor", efficiencyTyped("8700")},
        {"efficiency -1001 in the HBT editor", efficiencyTyped("-1001")},
        {"efficiency 1e39 in the HBT editor", efficiencyTyped("1e39")},
        {"efficiency 1e39 on the MLS page",
         [&] {
             SetControlText(OpenMlsPage(), IDC_MLS_EFFICIENCY, "1e39");
             EXPECT_STREQ(Current_Driver_Data->Efficiency_Text, "1e39");
             SaveDriver();
             BrowseDriverIntoOutput();
             ComputeSaveOpenAndComputeAgain();
         }},
        {"IMP record level, E and S of 1000 dB each",
         [&] {
             ImportImp("1000.0", "1000", "1000");
             EXPECT_EQ(Current_Driver_Data->Lin_Spl[Kilohertz_Bin], 3000.0f);
             SaveDriverAndOpenAgain();
         }},
        {"microphone calibration of +900 and -900 dB",
         [&] {
             ImportMikeCalibration(900.0f, -900.0f);
             SaveDriverAndOpenAgain();
             EXPECT_TRUE(SameBytes(Current_Driver_Data->Mike_Cal_Copy, Mike_Cal_Data, sizeof Saved().Mike_Cal_Copy));
         }},
        {"one response bin of 2.41e38", browsedResponse(2.41e38f, Kilohertz_Bin, Kilohertz_Bin + 1)},
        {"every used response bin at 1e20",
         [&] {
             browsedResponse(1e20f, 0, Element_Bins)();
             // The correction is the inverse of a magnitude of 1.414e20 wherever the model reaches.
             const Complex c = Record().Correction[OutputSlot()][Kilohertz_Bin];
             EXPECT_NEAR(std::hypot(double(c.re), double(c.im)) * 1.4142135e20, 1.0, 1e-3);
         }},
        {"LP slope -130 dB/oct", slopesTyped("-130", "24.0")},
        {"LP slope -200 dB/oct", slopesTyped("-200", "24.0")},
        {"HP slope -300 dB/oct", slopesTyped("48.0", "-300")},
        {"one SPL point of 861 dB", openedRunAndSaved([](Driver_Record& r) { r.Lin_Spl[Kilohertz_Bin] = 861.0f; })},
        {"every SPL point at 1000 dB", openedRunAndSaved([](Driver_Record& r) {
             std::fill_n(r.Log_Spl, Log_Grid_Points, 1000.0f);
             std::fill_n(r.Lin_Spl, Bin_Axis_Size, 1000.0f);
         })},
        {"HBT distance 1e35 m in the phase", openedRunAndSaved([](Driver_Record& r) {
             r.dr.Hbt_Distance = 1e35f;
             r.dr.Phase_Distance_Flag = 1;
         })},
        {"HBT distance 1e-39 m in the amplitude", openedRunAndSaved([](Driver_Record& r) {
             r.dr.Hbt_Distance = 1e-39f;
             r.dr.Amplitude_Distance_Flag = 1;
         })},
        {"channel gain 760 dB",
         [&] {
             OutputDialogDone([](HWND dialog) { SetControlText(dialog, IDC_CHANNEL_GAIN, "760"); });
             EXPECT_EQ(Record().Element_Table[OutputSlot()][Param_Channel_Gain], 760.0f);
             ComputeSaveOpenAndComputeAgain();
         }},
        {"Calculate SPL of silence",
         [&] {
             CalculateSplOfSilence();
             EXPECT_LT(Current_Driver_Data->Lin_Spl[Kilohertz_Bin], 0.0f) << "the microphone heard nothing";
             SaveDriverAndOpenAgain();
         }},
        {"microphone calibration of five 760 dB peaks, then Calculate SPL",
         calibratedSpl("760", false, 3799.0f, 3801.0f)},
        {"microphone calibration of five 1000 dB peaks, then Calculate SPL",
         calibratedSpl("1000", false, 700.0f, FLT_MAX)},
        {"microphone calibration of five peaks of the largest float, then Calculate SPL",
         calibratedSpl("3.4e38", false, 700.0f, FLT_MAX)},
        {"microphone calibration of five -80 dB cuts inverted, then Calculate SPL",
         calibratedSpl("-80", true, 399.9f, 400.1f)},
        {"microphone calibration of five -300 dB cuts inverted, then Calculate SPL",
         calibratedSpl("-300", true, 700.0f, FLT_MAX)},
    };

    int number = 0;
    for (const Round_Trip_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int partsBefore = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        StartCase(++number);
        c.path();
        ExpectStoreFinite("at the end");
        const bool passed =
            testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() == partsBefore;
        std::printf("[ %s ] %s\n", passed ? "passed" : "FAILED", c.name);
    }
}

}  // namespace
