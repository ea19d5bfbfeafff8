// measure/win32/calibration_dialog.h — the "Calibration File Data" dialog: its procedure, and the
// controls of each of its filter sections in section order, which the dialog reads and fills
// through this table and the tests that type into the dialog find here. Win32 header.
#pragma once

#include <windows.h>

#include "measure/calibration.h"
#include "resources/resource_ids.h"

INT_PTR CALLBACK CreateCalibrationDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

struct Section_Controls {
    int type, slope, cutoff, q, gain;
};
inline constexpr Section_Controls Section_Ids[Cal_Section_Count] = {
    {IDC_CAL_HP_TYPE, IDC_CAL_HP_SLOPE, IDC_CAL_HP_CUTOFF, IDC_CAL_HP_Q, IDC_CAL_HP_GAIN},
    {IDC_CAL_LP1_TYPE, IDC_CAL_LP1_SLOPE, IDC_CAL_LP1_CUTOFF, IDC_CAL_LP1_Q, IDC_CAL_LP1_GAIN},
    {IDC_CAL_LP2_TYPE, IDC_CAL_LP2_SLOPE, IDC_CAL_LP2_CUTOFF, IDC_CAL_LP2_Q, IDC_CAL_LP2_GAIN},
    {IDC_CAL_LP3_TYPE, IDC_CAL_LP3_SLOPE, IDC_CAL_LP3_CUTOFF, IDC_CAL_LP3_Q, IDC_CAL_LP3_GAIN},
    {IDC_CAL_LP4_TYPE, IDC_CAL_LP4_SLOPE, IDC_CAL_LP4_CUTOFF, IDC_CAL_LP4_Q, IDC_CAL_LP4_GAIN},
};
