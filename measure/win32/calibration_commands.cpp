// measure/win32/calibration_commands.cpp — the calibration, template and 44.1 kHz commands of the MLS
// page on the shared store. The curves they draw are entries of Mls_Curve_Buffers: 25 and 26
// the microphone's dB and degrees, 27 and 28 the preamplifier's, 51 and 52 the template.
#include "measure/win32/calibration_commands.h"

#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "driverdata/win32/trg_files.h"
#include "engine/engine.h"
#include "measure/calibration.h"
#include "measure/measure.h"
#include "measure/mls_resample.h"
#include "measure/mls_spl.h"
#include "measure/win32/calibration_dialog.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "platform/dialog_kit.h"
#include "platform/message_box.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

// Runs the MLS page's calibration commands on the shared store. A calibration is either
// synthesised from Cal_Settings or read from a file, and DrawCalibration then copies its pairs
// into two entries of Mls_Curve_Buffers. Two Cal_Curve records tell the common functions which
// data, driver copy, curves and pens belong to the microphone and which to the preamplifier. The
// commands that change or show curves finish by selecting the calibration page, after the buffers
// are filled. The 48 kHz conversion works on the impulse responses instead.
char Mike_Cal_Name[Path_Text];
char Mike_Cal_Title[Path_Text];
char Preamp_Cal_Name[Path_Text];
char Preamp_Cal_Title[Path_Text];

namespace {

constexpr int Calibration_Page = 1;   // "Mike + Preamp" of the frequency-domain window

// Where one calibration curve lives and how it is drawn.
struct Cal_Curve {
    // A reference to the global pointer, not a copy of it: these records are set up once, and the
    // null tests must see the pointer's value at the time of the call.
    Cal_Pair*& data;
    // A pointer to member, so the copy is found in whichever driver record is current when a
    // command runs.
    Cal_Pair (Driver_Record::*copy)[Bin_Axis_Size];
    double epsilon;
    // Indices into Mls_Curve_Buffers; the pens below index Curve_Pens.
    int dbCurve, degreesCurve;
    int dbPen, degreesPen;
};
const Cal_Curve Mike_Curve{Mike_Cal_Data, &Driver_Record::Mike_Cal_Copy, Mike_Cal_Epsilon, 25, 26, 5, 6};
const Cal_Curve Preamp_Curve{Preamp_Cal_Data, &Driver_Record::Preamp_Cal_Copy, Preamp_Cal_Epsilon, 27, 28, 3, 4};

constexpr int Template_Db_Curve = 51;
constexpr int Template_Degrees_Curve = 52;

// The curve pair takes the calibration's values; with pens given, they are shown with them.
void DrawCalibration(const Cal_Curve& c, int dbPen, int degreesPen, bool setPens) {
    if (!Mls_Curve_Buffers || !c.data) return;
    float* db = Mls_Curve_Buffers[c.dbCurve];
    float* degrees = Mls_Curve_Buffers[c.degreesCurve];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        db[k] = c.data[k].db;
        degrees[k] = c.data[k].degrees;
    }
    if (!setPens) return;
    SetCurvePen(db, Curve_Pens[dbPen]);
    SetCurvePen(degrees, Curve_Pens[degreesPen]);
}

void BuildCalibration(const Cal_Curve& c) {
    if (!c.data) return;
    BuildCalibrationCurve(Cal_Settings, Bin_Frequency, Bin_Axis_Size, c.epsilon, c.data);
    // The driver record keeps its own copy of the curve; with no current record only the working
    // data changes.
    if (Current_Driver_Data) std::memcpy(Current_Driver_Data->*c.copy, c.data, sizeof(Cal_Pair) * Bin_Axis_Size);
    DrawCalibration(c, c.dbPen, c.degreesPen, true);
}

// Only a file that was read becomes the calibration the preferences remember and the window
// names: a cancelled dialog or a refused file leaves the curve, its name and the page as they were.
void ImportCalibration(const Cal_Curve& c, void (*init)(HWND), int (*open)(HWND, char*, char*), char* name,
                       char* title, char* preferencesPath) {
    init(Frame_Window);
    if (open(Frame_Window, name, title) != 1) return;
    // The path is null when there are no preferences; the window title is then left alone too, as
    // it is made from this text.
    if (preferencesPath) std::snprintf(preferencesPath, Path_Text, "%s", name);
    if (Mls_Spl_Window && preferencesPath) {
        // The 32 extra characters cover the prefix: 20 for the name and 2 spaces, with the path
        // and its terminator fitting in Path_Text.
        char text[Path_Text + 32];
        std::snprintf(text, sizeof text, "%s  %s", "MLS Frequency Domain", preferencesPath);
        SetWindowTextA(Mls_Spl_Window, text);
    }
    DrawCalibration(c, c.dbPen, c.degreesPen, true);
    SelectMlsSplPage(Calibration_Page);
}

}  // namespace

void CreateCalibrationFiles(HWND page) {
    // Cal_Settings describes a single curve, so one construction serves either the microphone or
    // the preamplifier. With neither in use the dialog still opens, but no curve is built.
    if (Mike_Cal_Use == 1 && Preamp_Cal_Use == 1) {
        SxMessageBox(page, Both_Cal_Uses_Text, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
        return;
    }
    // Any result but IDOK, including a dialog that could not be created, leaves both curves as
    // they were.
    if (DialogBoxParamA(App_Instance, "EnterCreateCalibration", Frame_Window, CreateCalibrationDlgProc, 0) != IDOK)
        return;
    if (Mike_Cal_Use == 1) BuildCalibration(Mike_Curve);
    if (Preamp_Cal_Use == 1) BuildCalibration(Preamp_Curve);
    SelectMlsSplPage(Calibration_Page);
}

void ImportMikeCalibration() {
    ImportCalibration(Mike_Curve, InitMikeCalDialog, OpenMikeCalFile, Mike_Cal_Name, Mike_Cal_Title,
                      Pref_Data ? Pref_Data->Mike_Cal_File : nullptr);
}

void ImportPreampCalibration() {
    ImportCalibration(Preamp_Curve, InitPreampCalDialog, OpenPreampCalFile, Preamp_Cal_Name, Preamp_Cal_Title,
                      Pref_Data ? Pref_Data->Preamp_Cal_File : nullptr);
}

void ShowCalibrationFiles() {
    // Showing uses pens 1 and 2 for the microphone, where building and importing use the record's
    // 5 and 6.
    if (Mike_Cal_Use == 1) DrawCalibration(Mike_Curve, 1, 2, true);
    if (Preamp_Cal_Use == 1) DrawCalibration(Preamp_Curve, Preamp_Curve.dbPen, Preamp_Curve.degreesPen, true);
    SelectMlsSplPage(Calibration_Page);
}

void ResetCalibrationFiles() {
    // Both calibrations are cleared, whatever the two use flags say.
    for (const Cal_Curve* c : {&Mike_Curve, &Preamp_Curve}) {
        // The data has to be zeroed before DrawCalibration copies it, or the old curve would stay
        // in the display buffers.
        if (c->data) std::memset(c->data, 0, sizeof(Cal_Pair) * Bin_Axis_Size);
        if (Current_Driver_Data) std::memset(Current_Driver_Data->*(c->copy), 0, sizeof(Cal_Pair) * Bin_Axis_Size);
        DrawCalibration(*c, 0, 0, false);   // the headers stay as they were
    }
    SelectMlsSplPage(Calibration_Page);
}

void ToggleTemplate(HWND page, int& shown) {
    shown = shown == 1 ? 0 : 1;
    CheckControl(page, IDC_MLS_TEMPLATE, shown == 1);
    // Switching the template off leaves its curve values and pens in place; only the flag and the
    // check box change.
    if (shown == 1 && Mls_Curve_Buffers && Current_Driver_Data) {
        float* db = Mls_Curve_Buffers[Template_Db_Curve];
        float* degrees = Mls_Curve_Buffers[Template_Degrees_Curve];
        for (int k = 0; k < Bin_Axis_Size; ++k) {
            // The level is the distance below 90 dB: a Lin_Spl of 85 gives +5 and one of 93 gives
            // -3. The phase is taken over unchanged.
            db[k] = 90.0f - Current_Driver_Data->Lin_Spl[k];
            degrees[k] = Current_Driver_Data->Lin_Phase[k];
        }
        SetCurvePen(db, Curve_Pens[3]);
        SetCurvePen(degrees, Curve_Pens[4]);
    }
    SelectMlsSplPage(Calibration_Page);
}

void ConvertFrom48kHz(HWND page, bool byDecimation, void (*showResponses)()) {
    if (!Ref_Impulse || !Meas_Impulse || !Resample_Work) return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    // The responses hold 2^order samples: order 16 gives 65,536.
    const int points = 1 << Mls_Order;
    // Both responses go through the same method, so they stay on a common time base.
    for (float* x : {Ref_Impulse, Meas_Impulse}) {
        if (byDecimation)
            ResampleByDecimation(x);
        else
            ResampleByInterpolation(x, points, reinterpret_cast<float*>(Resample_Work));
    }
    KeepMlsDisplayCurves();
    // The rate index changes before showResponses and BuildImpulseWindows run, so both work with
    // the new rate selected.
    Mls_Rate_Index = 0;
    SelectComboBoxEntry(page, IDC_MLS_RATE, 0);
    showResponses();
    BuildImpulseWindows();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    Engine_Running.store(0);
    if (Mls_Impulse_Window) InvalidateRect(Mls_Impulse_Window, nullptr, TRUE);
}
