// tests/win32/room_fixture.h — the simulated rooms the room-equaliser tests measure through,
// and the correction the arithmetic gives offline for curves measured in them.
#pragma once

#include <cmath>
#include <vector>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "measure/measure.h"
#include "measure/room_eq_compute.h"
#include "measure/room_eq_store.h"
#include "network/axes.h"
#include "network/network.h"
#include "shell/preferences.h"
#include "support/virtual_sound_card.h"

// A room heard at one location: direct sound after `delay` frames, two reflections and a
// damped low resonance, dying away within about 40 ms at 48 kHz.
inline std::vector<double> RoomResponse(int location) {
    std::vector<double> h(1920);
    const double resonanceHz = 38.0 + 9.0 * location, tau = 0.0065 + 0.001 * location;
    for (size_t k = 0; k < h.size(); ++k) {
        const double t = k / 48000.0;
        h[k] = 0.0035 * std::exp(-t / tau) * std::sin(2.0 * 3.141592653589793 * resonanceHz * t);
    }
    h[0] += 0.8;
    h[150 + 40 * location] += 0.45;
    h[340 + 25 * location] -= 0.3;
    return h;
}

// The card's loop-back while location `location` is measured: the reference straight through
// after `refLatency` frames, the microphone through the location's room, 160 + 50 · location
// frames later.
inline void LoopThroughRoom(Virtual_Sound_Card& card, int location, int refLatency) {
    card.ClearLoopback();
    card.AddLoopback(0, 0, {1.0}, refLatency);
    card.AddLoopback(1, 1, RoomResponse(location), refLatency + 160 + 50 * location);
}

// The correction of a room-EQ element with `params` whose locations measured `levels` and
// `phases` (one curve each per location), recalculated in a store of its own at threshold
// position `thresholdPos` on the working network's axis.
inline std::vector<Complex> OfflineRoomCorrection(const std::vector<std::vector<float>>& levels,
                                                  const std::vector<std::vector<float>>& phases, const float* params,
                                                  int thresholdPos) {
    std::vector<std::vector<float>> store(Room_Eq_Cleared_On_Resize, std::vector<float>(Curve_Floats, 0.0f));
    std::vector<float*> buffers;
    for (std::vector<float>& entry : store) buffers.push_back(entry.data());
    for (size_t l = 0; l < levels.size(); ++l) {
        store[Room_Eq_Level + l] = levels[l];
        store[Room_Eq_Phase + l] = phases[l];
    }
    std::vector<float> levelWork(Curve_Floats);
    std::vector<Complex> scratch(Bin_Axis_Size);
    Room_Eq_Recalculation r{};
    r.buffers = buffers.data();
    r.params = RoomEqParamsOf(params);
    r.thresholdPos = thresholdPos;
    r.axis = {Bin_Frequency, Block_Frames, SX_Buffer_Size};
    r.network = {Work_Element_Layout, Work_Element_Table, Element_Correction};
    r.pens = Curve_Pens;
    r.levelWork = levelWork.data();
    r.scratch = scratch.data();
    RecalculateRoomEqCurves(r);
    std::vector<Complex> expected(Element_Bins);
    RoomEqCorrectionOf(store[Room_Eq_Eq_Level].data(), store[Room_Eq_Eq_Phase].data(), false, expected.data());
    return expected;
}
