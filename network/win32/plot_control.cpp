// network/win32/plot_control.cpp — the Plot Control dialog: which curve families the network check
// makes visible. Its values are the system's own Plot_Control_Flags, with Plot_Control_Backup
// for Cancel: toggles take effect at once, and the chart follows only when the caller checks
// the network again after Done.
#include "network/win32/plot_window.h"
#include "platform/dialog_kit.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"

namespace {

struct Plot_Check_Entry {
    int control;
    int flag;   // index into Plot_Control_Flags
};

const Plot_Check_Entry Plot_Checks[Plot_Control_Count] = {
    {IDC_PLOT_FILTER_SPL, 0},        {IDC_PLOT_DRIVER_SPL, 1},    {IDC_PLOT_HBT_SPL, 2},
    {IDC_PLOT_FINAL_SPL, 3},         {IDC_PLOT_FILTER_PHASE, 4},  {IDC_PLOT_DRIVER_PHASE, 5},
    {IDC_PLOT_HBT_PHASE, 6},         {IDC_PLOT_FINAL_PHASE, 7},   {IDC_PLOT_SYSTEM_SPL, 8},
    {IDC_PLOT_SYSTEM_PHASE, 9},      {IDC_PLOT_HBT_FILTER_SPL, 10}, {IDC_PLOT_HBT_FILTER_PHASE, 11},
};

const Plot_Check_Entry* CheckOf(int control) {
    for (const Plot_Check_Entry& check : Plot_Checks)
        if (check.control == control) return &check;
    return nullptr;
}

INT_PTR OnInitDialog(HWND dialog) {
    for (int i = 0; i < Plot_Control_Count; ++i) Plot_Control_Backup[i] = Plot_Control_Flags[i];
    for (const Plot_Check_Entry& check : Plot_Checks) CheckControl(dialog, check.control, false);
    for (const Plot_Check_Entry& check : Plot_Checks)
        if (Plot_Control_Flags[check.flag] == 1) CheckControl(dialog, check.control, true);
    return FALSE;   // the focus stays where the dialog manager put it
}

void Toggle(HWND dialog, const Plot_Check_Entry& check) {
    int& flag = Plot_Control_Flags[check.flag];
    flag = flag == 0 ? 1 : 0;
    CheckControl(dialog, check.control, flag == 1);
}

INT_PTR OnCommand(HWND dialog, int control) {
    switch (control) {
    case IDOK:
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        for (int i = 0; i < Plot_Control_Count; ++i) Plot_Control_Flags[i] = Plot_Control_Backup[i];
        EndDialog(dialog, 0);
        return TRUE;
    }
    if (const Plot_Check_Entry* check = CheckOf(control)) Toggle(dialog, *check);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK PlotControlDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog);
    case WM_COMMAND: return OnCommand(dialog, LOWORD(wparam));
    case WM_SYSCOMMAND:
        // The close box keeps the toggles, like Done (the dialog manager would cancel).
        if ((wparam & 0xFFF0) == SC_CLOSE) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}
