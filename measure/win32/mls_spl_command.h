// measure/win32/mls_spl_command.h — "Calculate SPL" of the MLS page bound to the working store: the
// last measurement's SPL and phase into Current_Driver_Data and the rings of measured curves.
// Win32 header.
#pragma once

#include <windows.h>

// Reports by message boxes owned by `page`; selects page 0 of the frequency-domain window.
void CalculateSpl(HWND page);

// The texts of the boxes it shows.
constexpr const char* No_Impulse_Text = "Please Generate Impulse Response First";
constexpr const char* Window_Too_Long_Text = "Please reduce Timw Window Length";
constexpr const char* Window_Off_Marker_Text = "Please reduce Time Window Length\n OR Re-position the Time Window";
constexpr const char* No_Linear_Mapping_Text =
    "The project's bin spacing does not suit this measurement: the linear SPL and phase stay empty.";
