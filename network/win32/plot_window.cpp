// network/win32/plot_window.cpp — the MDI child that shows the frequency-response chart. It keeps
// its outer rectangle in Window_Placements slot 7 and its client size for the chart, and
// repaints the whole chart on every paint.
#include "network/win32/plot_window.h"

#include "shell/win32/layout_window.h"
#include "shell/preferences.h"
#include "shell/win32/shell.h"

namespace {

constexpr const char* Plot_Class = "SPL_Plotting";
constexpr const char* Plot_Creation_Title = "Setting Internal Fields....";
constexpr const char* Plot_Moved_Caption = "Sorvanti Frequency Domain";

// Slot 7 follows the window by the placement rule of every MDI child.
LRESULT OnMove(HWND window, LPARAM lparam) {
    KeepPlacementOnMove(Spl_Plot_Slot, lparam);
    SetWindowTextA(window, Plot_Moved_Caption);
    return 0;
}

// The size type is not looked at: a minimised window stores its minimised size until it is
// restored.
LRESULT OnSize(HWND window, LPARAM lparam) {
    Spl_Plot_Size[0] = LOWORD(lparam);
    Spl_Plot_Size[1] = HIWORD(lparam);
    SetWindowTextA(window, Plot_Moved_Caption);
    KeepPlacementOnSize(window, Spl_Plot_Slot, Minimised_Size::Stored);
    return 0;
}


}  // namespace

int Spl_Plot_Size[2];
int Plot_Control_Backup[Plot_Control_Count];

int OpenSplPlotWindow() {
    Spl_Plot_Window = CreateMdiChildAtSlot(Plot_Class, Plot_Creation_Title, Spl_Plot_Slot);
    return 0;
}

// Every message, handled here or not, goes on to the default MDI child processing.
LRESULT CALLBACK SplPlotWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Spl_Plot_Window = nullptr; break;
    case WM_MOVE: OnMove(window, lparam); break;
    case WM_SIZE: OnSize(window, lparam); break;
    case WM_PAINT: PaintWholeClient(window, PaintFrequencyPlot); break;   // the chart whole every time
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}
