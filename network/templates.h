// network/templates.h — the ready-made channel networks and the two-way channel presets.
// A template writes a whole channel's layout, wires and terminal nodes into the
// Work_Network, which the caller has cleared; a preset then sets the parameters of a
// two-way channel. Each returns 0.
#pragma once

int BuildTwoWayTemplate();
int BuildThreeWayTemplate();
int BuildFourWayTemplate();
int BuildOneWayTemplate();
int BuildSubwooferTemplate();
int BuildSubwooferCabsTemplate();

// Channel n = 1..6 of a two-way system: input port n, output ports 2n - 1 and 2n.
int SetTwoWayChannel(int channel);
int SetTwoWayChannel1();
int SetTwoWayChannel2();
int SetTwoWayChannel3();
int SetTwoWayChannel4();
int SetTwoWayChannel5();
int SetTwoWayChannel6();

// The stereo 2 x 2-way system of a fresh start: every pane cleared, then the two-way
// channel 1 stored into pane 1 (Front Left) and channel 3 into pane 3 (Front Right).
int BuildDefaultStereoSystem();
