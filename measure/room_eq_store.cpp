// measure/room_eq_store.cpp — the room equaliser's arithmetic bound to the working store.
#include "measure/room_eq_store.h"

#include "driverdata/driverdata.h"
#include "measure/measure.h"
#include "measure/room_eq_compute.h"
#include "network/axes.h"
#include "network/network.h"
#include "shell/preferences.h"

namespace {

// Binds the room equaliser's arithmetic to the working store by collecting the element's
// parameters, the bin axis and the shared buffers for each call. A slot is checked before its
// table row is touched. StoreRoomEqCorrection takes the EQ curves from Room_Eq_Buffers, so
// RecalculateRoomEqResults has to run first.
bool UsableSlot(int element) { return element >= 0 && element < Max_Elements; }

Room_Eq_Axis StoreAxis() { return {Bin_Frequency, Block_Frames, SX_Buffer_Size}; }

}  // namespace

int ComputeMeasuredMinimumPhase(int element) {
    if (!UsableSlot(element)) return 0;
    const Room_Eq_Params p = RoomEqParamsOf(Work_Element_Table[element]);
    return MeasuredMinimumPhase(Room_Eq_Buffers[Room_Eq_Average_Level], StoreAxis(), p.lowSlopeDb,
                                Room_Eq_Level_Work, Complex_Scratch);
}

int ComputeEqMinimumPhase(int element) {
    if (!UsableSlot(element)) return 0;
    const Room_Eq_Params p = RoomEqParamsOf(Work_Element_Table[element]);
    return EqMinimumPhase(Room_Eq_Buffers[Room_Eq_Eq_Level], StoreAxis(), p.from, p.to, Room_Eq_Level_Work,
                          Complex_Scratch);
}

void RecalculateRoomEqResults(int thresholdPos) {
    if (!UsableSlot(Current_Element)) return;
    Room_Eq_Recalculation r{};
    r.buffers = Room_Eq_Buffers;
    r.params = RoomEqParamsOf(Work_Element_Table[Current_Element]);
    r.thresholdPos = thresholdPos;
    r.axis = StoreAxis();
    // Element_Correction goes in here and is also what StoreRoomEqCorrection writes, so a stored
    // EQ is part of the network handed to the next recalculation.
    r.network = {Work_Element_Layout, Work_Element_Table, Element_Correction};
    r.pens = Curve_Pens;
    r.levelWork = Room_Eq_Level_Work;
    r.scratch = Complex_Scratch;
    RecalculateRoomEqCurves(r);
}

void StoreRoomEqCorrection() {
    if (!UsableSlot(Current_Element)) return;
    // The flag is read from the element row at the time of storing, while level and phase date
    // from the last recalculation.
    const bool amplitudeOnly = RoomEqParamsOf(Work_Element_Table[Current_Element]).amplitudeOnly;
    RoomEqCorrectionOf(Room_Eq_Buffers[Room_Eq_Eq_Level], Room_Eq_Buffers[Room_Eq_Eq_Phase], amplitudeOnly,
                       Element_Correction[Current_Element]);
}
