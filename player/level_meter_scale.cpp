// player/level_meter_scale.cpp — thresholds and pens of the level meters.
#include "player/level_meter_scale.h"

namespace {

// Turns a level into a bar height and a port or output number into a pen. Each height function
// counts the thresholds of its own table that the level reaches and multiplies by a fixed step, so
// heights move in whole steps. The pens depend on the number and the roles passed in, and no state
// is kept between calls.
const double Input_Thresholds[33] = {
    25638, 30605, 36605, 43289, 52289, 61229, 72229, 86605, 104605, 122496, 152496,
    173262, 213262, 245067, 295067, 346629, 416629, 490282, 590282, 693468, 853468, 980860,
    1180860, 1387356, 1687356, 1962314, 2312314, 2775551, 3315551, 3925814, 4792581, 5552778, 6752778};

const double Output_Thresholds[44] = {
    1576752, 1855003, 2182356, 2567478, 3020562, 3553603, 4180709, 4918482, 5786449,
    6807587, 8008927, 9422267, 11085020, 13041200, 15342588, 18050103, 21235416, 24982842,
    29391579, 34578329, 40680387, 47859279, 56305034, 66241216, 77930843, 91683345,
    107862759, 126897363, 149291016, 175636489, 206631164, 243095487, 285994690, 336464342,
    395840402, 465694591, 547875989, 644559987, 758305867, 892124550, 1049558294,
    1234774464, 1452675840, 1709030400};

// Counts comparisons instead of searching, so a level equal to a threshold counts as reached, and
// a negative or NaN level gives 0. An input level of 40000 passes 25638, 30605 and 36605, so its
// bar is 3 * 5 = 15 pixels.
template <int N>
int Reached(const double (&thresholds)[N], float level) {
    int k = 0;
    for (double t : thresholds) k += static_cast<double>(level) >= t;
    return k;
}

}  // namespace

int InputBarHeight(float level) { return 5 * Reached(Input_Thresholds, level); }
int OutputBarHeight(float level) { return 4 * Reached(Output_Thresholds, level); }

Meter_Pen InputPortPen(int port) {
    switch (port) {
    case 2: return Meter_Orange;
    case 4:
    case 6: return Meter_Blue;
    case 5: return Meter_Magenta;
    default: return Meter_Green;
    }
}

// Each test overwrites the one before, so their order is the priority: output 3 that is also a
// bass-feed target and a rear output goes orange, magenta, then blue.
Meter_Pen OutputPen(int output, const Output_Roles& roles) {
    Meter_Pen pen = output == 3 || output == 4 ? Meter_Orange : Meter_Green;
    if (output == roles.bassFeedTarget1 || output == roles.bassFeedTarget2) pen = Meter_Magenta;
    if (output == roles.cabsSub[0] || output == roles.cabsSub[1]) pen = Meter_Purple;
    for (int r : roles.rear)
        if (output == r) pen = Meter_Blue;
    return pen;
}
