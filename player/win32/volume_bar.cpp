// player/win32/volume_bar.cpp — a player dialog's volume: the bar, Master_Gain and the gain text
// that repaints with it.
#include "player/win32/volume_bar.h"

#include <atomic>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "player/play_protocol.h"
#include "player/player.h"
#include "resources/resource_ids.h"

// Bar, Volume_Position and Master_Gain are set from one position: opening reads it from pr_file,
// or takes Volume_After_Stop when there is none, and later scrolls go through SetVolumePosition.
void InitVolumeBar(HWND dialog) {
    HWND bar = GetDlgItem(dialog, IDC_VOLUME);
    const int position = pr_file ? pr_file->tail.Volume_Position : Volume_After_Stop;
    SetScrollRange(bar, SB_CTL, 0, Volume_Positions, FALSE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
    Master_Gain.store(MasterGainOf(position));
}

void SetVolumePosition(HWND dialog, int position) {
    // Without pr_file only the bar keeps the position. The relaxed store is atomic in itself but
    // orders no other memory.
    if (pr_file) std::atomic_ref<int32_t>(pr_file->tail.Volume_Position).store(position, std::memory_order_relaxed);
    SetScrollPos(GetDlgItem(dialog, IDC_VOLUME), SB_CTL, position, TRUE);
    Master_Gain.store(MasterGainOf(position));
    SetDlgItemTextA(dialog, IDC_GAIN_TEXT, "");
}

BOOL ScrollVolumeBar(HWND dialog, HWND bar, int scrollCode, int thumbPosition) {
    if (GetDlgCtrlID(bar) != IDC_VOLUME) return TRUE;
    // The bar's own position is the starting point, so scrolling works without pr_file too.
    SetVolumePosition(dialog, ScrolledVolumePosition(GetScrollPos(bar, SB_CTL), scrollCode, thumbPosition));
    return TRUE;
}
