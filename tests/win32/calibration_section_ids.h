// tests/win32/calibration_section_ids.h — the controls of each filter section of the
// "Calibration File Data" dialog, for the tests that fill it in.
#pragma once

#include "measure/calibration.h"
#include "resources/resource_ids.h"

struct Section_Ids {
    int type, slope, cutoff, q, gain;
};
inline const Section_Ids Sections[Cal_Section_Count] = {
    {IDC_CAL_HP_TYPE, IDC_CAL_HP_SLOPE, IDC_CAL_HP_CUTOFF, IDC_CAL_HP_Q, IDC_CAL_HP_GAIN},
    {IDC_CAL_LP1_TYPE, IDC_CAL_LP1_SLOPE, IDC_CAL_LP1_CUTOFF, IDC_CAL_LP1_Q, IDC_CAL_LP1_GAIN},
    {IDC_CAL_LP2_TYPE, IDC_CAL_LP2_SLOPE, IDC_CAL_LP2_CUTOFF, IDC_CAL_LP2_Q, IDC_CAL_LP2_GAIN},
    {IDC_CAL_LP3_TYPE, IDC_CAL_LP3_SLOPE, IDC_CAL_LP3_CUTOFF, IDC_CAL_LP3_Q, IDC_CAL_LP3_GAIN},
    {IDC_CAL_LP4_TYPE, IDC_CAL_LP4_SLOPE, IDC_CAL_LP4_CUTOFF, IDC_CAL_LP4_Q, IDC_CAL_LP4_GAIN},
};
