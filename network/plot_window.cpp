// network/plot_window.cpp — the MDI child that shows the frequency-response chart. It keeps
// its outer rectangle in Window_Placements slot 7 and its client size for the chart, and
// repaints the whole chart on every paint.
#include "network/plot_window.h"

#include "shell/client_area.h"
#include "shell/preferences.h"
#include "shell/shell.h"

namespace {

constexpr const char* Plot_Class = "SPL_Plotting";
constexpr const char* Plot_Creation_Title = "Setting Internal Fields....";
constexpr const char* Plot_Moved_Caption = "Sorvanti Frequency Domain";

// lParam's origin words are unsigned: a window dragged past the client's left or top edge
// reads as a large origin, which the test against the client size turns into 0.
LRESULT OnMove(HWND window, LPARAM lparam) {
    Placement& slot = Window_Placements[Spl_Plot_Slot];
    int x = static_cast<int>(LOWORD(lparam)) - GetSystemMetrics(SM_CXFRAME);
    int y = static_cast<int>(HIWORD(lparam)) - GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYFRAME);
    if (x > Client_Width) x = 0;
    if (y > Client_Height) y = 0;
    slot.x = x;
    slot.y = y;
    SetWindowTextA(window, Plot_Moved_Caption);
    return 0;
}

// The size type is not looked at: a minimised window keeps its minimised size until it is
// restored.
LRESULT OnSize(HWND window, LPARAM lparam) {
    Spl_Plot_Size[0] = LOWORD(lparam);
    Spl_Plot_Size[1] = HIWORD(lparam);
    Placement& slot = Window_Placements[Spl_Plot_Slot];
    slot.width = Spl_Plot_Size[0] + 2 * GetSystemMetrics(SM_CXFRAME);
    slot.height = Spl_Plot_Size[1] + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    SetWindowTextA(window, Plot_Moved_Caption);
    if (slot.x < 0 || slot.x > Client_Width) slot.x = 0;
    if (slot.y < 0 || slot.y > Client_Height) slot.y = 0;
    if (slot.width > Client_Width) slot.width = Client_Width;
    if (slot.height > Client_Height) slot.height = Client_Height;
    return 0;
}

// The chart is drawn whole every time: the class brush erases the client area first.
LRESULT OnPaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (dc) PaintFrequencyPlot(dc);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

int Spl_Plot_Size[2];
int Plot_Control_Backup[Plot_Control_Count];

int OpenSplPlotWindow() {
    const Placement& slot = Window_Placements[Spl_Plot_Slot];
    MDICREATESTRUCTA create{};
    create.szClass = Plot_Class;
    create.szTitle = Plot_Creation_Title;
    create.hOwner = App_Instance;
    create.x = slot.x;
    create.y = slot.y;
    create.cx = slot.width;
    create.cy = slot.height;
    create.style = 0;
    create.lParam = 0;
    Spl_Plot_Window = Mdi_Client ? reinterpret_cast<HWND>(SendMessageA(Mdi_Client, WM_MDICREATE, 0,
                                                                       reinterpret_cast<LPARAM>(&create)))
                                 : nullptr;
    return 0;
}

// Every message, handled here or not, goes on to the default MDI child processing.
LRESULT CALLBACK SplPlotWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Spl_Plot_Window = nullptr; break;
    case WM_MOVE: OnMove(window, lparam); break;
    case WM_SIZE: OnSize(window, lparam); break;
    case WM_PAINT: OnPaint(window); break;
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}
