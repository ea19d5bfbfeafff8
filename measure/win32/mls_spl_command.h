// measure/win32/mls_spl_command.h — "Calculate SPL" of the MLS page bound to the working store: the
// last measurement's SPL and phase into Current_Driver_Data and the rings of measured curves.
// Win32 header.
#pragma once

#include <windows.h>

// What the command takes from the page that runs it: the octave smoothing chosen there, and
// the next slots of the rings of measured curves, which a calculation advances.
struct Mls_Spl_Page_Choices {
    int smoothingPasses;   // 16, 8, 4, 2, 1, 0
    int& splRingSlot;
    int& phaseRingSlot;
};

// Reports by message boxes owned by `page`; selects page 0 of the frequency-domain window.
void CalculateSpl(HWND page, const Mls_Spl_Page_Choices& choices);

// The texts of the boxes it shows.
constexpr const char* No_Impulse_Text = "Please Generate Impulse Response First";
constexpr const char* Window_Too_Long_Text = "Please reduce Timw Window Length";
constexpr const char* Window_Off_Marker_Text = "Please reduce Time Window Length\n OR Re-position the Time Window";
constexpr const char* No_Linear_Mapping_Text =
    "The project's bin spacing does not suit this measurement: the linear SPL and phase stay empty.";
