// measure/room_eq_compute_stub.cpp — stand-ins for the EQ computation and the plots until
// they arrive; they do nothing.
#include "measure/room_eq_dialog.h"

void RecalculateRoomEq(bool) {}
void StoreRoomEqCorrection() {}
void PlotRoomEqImpulse(HDC) {}
void PlotRoomEqSplPhase(HDC) {}
void PlotExcessGroupDelay(HDC) {}
void DrawLocationMarks(HDC) {}
