// player/level_meter_scale.h — what the level meters draw for a level: the bar heights from
// fixed thresholds, the overload ticks and each bar's pen. Pure: no <windows.h>.
#pragma once

// The meter pens, by colour.
enum Meter_Pen { Meter_Green, Meter_Orange, Meter_Blue, Meter_Magenta, Meter_Purple };

constexpr float Input_Overload_Level = 7854000.0f;      // 24-bit scale
constexpr float Output_Overload_Level = 2010624000.0f;  // int32 scale

// Pixels above the stub: 5 per input threshold reached (0..165), 4 per output one (0..176).
int InputBarHeight(float level);
int OutputBarHeight(float level);

// Pen of input port 1..8.
Meter_Pen InputPortPen(int port);

// The outputs' roles, output numbers 1..16 (anything else matches nothing).
struct Output_Roles {
    int bassFeedTarget1, bassFeedTarget2;
    int cabsSub[2];
    int rear[4];
};
// Pen of output 1..16: green (orange for 3 and 4), then magenta for a bass-feed target,
// purple for a CABS subwoofer, blue for a rear output; the last that matches is used.
Meter_Pen OutputPen(int output, const Output_Roles& roles);
