// measure/win32/room_eq_recalculation.cpp — the room equaliser's recalculation and "Done" as the
// dialog calls them: the arithmetic on the store under the wait cursor, then the panes.
#include <windows.h>

#include "measure/win32/room_eq_dialog.h"
#include "measure/room_eq_store.h"

void RecalculateRoomEq(bool endOfMeasurement) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    RecalculateRoomEqResults(Room_Eq_Threshold_Pos);
    RedrawRoomEqSplPhase();
    RedrawExcessGroupDelay();
    RedrawRoomEqImpulse();
    // At the end of a measurement the measurement itself brings the arrow back.
    if (!endOfMeasurement) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}
