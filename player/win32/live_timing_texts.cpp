// player/win32/live_timing_texts.cpp — the player dialogs' timing texts, written on the UI thread
// from the numbers that the audio threads leave.
#include "player/win32/live_threads.h"
#include "player/player.h"

void ShowLiveTimingTexts(HWND dialog) {
    if (!dialog) return;
    const Live_Timing_Texts t = LiveTimingTexts(Live_Timing);
    if (Live_Timing.capturePosted.load(std::memory_order_acquire)) {
        SetDlgItemTextA(dialog, Processing_Time_Text, t.processing);
        SetDlgItemTextA(dialog, Loop_Time_Text, t.loop);
        SetDlgItemTextA(dialog, Block_Count_Text, t.blocks);
    }
    if (Live_Timing.renderPosted.load(std::memory_order_acquire)) {
        SetDlgItemTextA(dialog, Lag_Text_Even, t.lag[0]);
        SetDlgItemTextA(dialog, Lag_Text_Odd, t.lag[1]);
        SetDlgItemTextA(dialog, Queue_Depth_Text, t.queue);
    }
}
