// measure/measure.h — shared state of measurement and room EQ that other subsystems read.
// Pure: no <windows.h>.
#pragma once

// The "Use It" boxes of the microphone and preamplifier calibrations on the MLS page, 1 when
// ticked; kept with the preferences. They also choose the curve of the calibration export.
extern int Mike_Cal_Use;
extern int Preamp_Cal_Use;
