// shell/autostart.cpp — the autostart chain's table and the project name.
#include "shell/autostart.h"

#include <cstring>
#include <iterator>

#include "resources/resource_ids.h"

namespace {

constexpr int Chain_Configs = 7;   // Stereo, Home Theatre, Quadro, 5.2, 7.2, 7.2 again, 2.2
constexpr int Chain_Timers = 10;   // 10100..10109 arm a successor; 10110 is the last

// [timer - 10100][System_Config]: the successor, 0 = the chain ends.
constexpr int Next_Timer[Chain_Timers][Chain_Configs] = {
    {10101, 10101, 10101, 10101, 10101, 10101, 10101},   // after the load
    {10103, 10102, 10103, 10102, 10102, 10102, 10103},   // after Front Left
    {0, 10103, 0, 10103, 10103, 10103, 0},               // after Centre
    {10110, 10104, 10104, 10104, 10108, 10108, 10105},   // after Front Right
    {0, 10105, 10106, 10105, 10105, 10105, 0},           // after Rear Left
    {0, 10106, 0, 10107, 10107, 10107, 10107},           // after Sub
    {0, 10110, 10110, 10110, 10110, 10110, 0},           // after Rear Right
    {0, 10106, 0, 10106, 10106, 10106, 10110},           // after Sub 2
    {0, 0, 0, 0, 10109, 10109, 0},                       // after Side Left
    {0, 0, 0, 0, 10104, 10104, 0},                       // after Side Right
};

// [timer - 10101]
constexpr int Pressed_Button[] = {IDC_FRONT_LEFT, IDC_CENTRE, IDC_FRONT_RIGHT, IDC_REAR_LEFT, IDC_SUB,
                                  IDC_REAR_RIGHT, IDC_SUB_2, IDC_SIDE_LEFT, IDC_SIDE_RIGHT, IDC_PLAY};

}  // namespace

int NextAutostartTimer(int timer, int32_t systemConfig) {
    const int step = timer - Autostart_Load_Timer;
    if (step < 0 || step >= Chain_Timers || systemConfig < 0 || systemConfig >= Chain_Configs) return 0;
    return Next_Timer[step][systemConfig];
}

int AutostartButton(int timer) {
    const int step = timer - Autostart_First_Press;
    if (step < 0 || step >= static_cast<int>(std::size(Pressed_Button))) return 0;
    return Pressed_Button[step];
}
