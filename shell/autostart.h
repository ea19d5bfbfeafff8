// shell/autostart.h — the chain of one-shot frame timers that loads the last project, presses
// the System Design dialog's channel buttons one by one and then Play. Pure: the table of
// which timer follows which, the button each timer presses, and the name kept of a path.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int Autostart_Load_Timer = 10100;    // load the project, open its windows
constexpr int Autostart_First_Press = 10101;   // Front Left: where every button run begins
constexpr int Autostart_Play_Timer = 10110;    // Play, and the title
constexpr int Autostart_Step_Ms = 500;         // between the timers the chain arms itself

// The timer that follows `timer` for a project of `systemConfig` (4 and 5 are both the 7.2
// system), or 0 when the chain ends there. A configuration outside 0..6, or a timer outside
// the chain, ends it.
int NextAutostartTimer(int timer, int32_t systemConfig);

// The control id that timer 10101..10110 presses in the System Design dialog; 0 for others.
int AutostartButton(int timer);

