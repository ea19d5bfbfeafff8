// measure/win32/mls_page_table.cpp — the pages of the MLS windows' tab controls, kept apart from the
// windows so that the windows and their pages do not include each other.
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_freq_pages.h"
#include "measure/win32/mls_post_page.h"
#include "measure/win32/mls_windows.h"

const Mls_Page_Entry Mls_Control_Pages[2] = {
    {"TAB_MLS_Acquire", MlsAcquireDlgProc},
    {"TAB_MLS_Process", MlsProcessDlgProc},
};
const Mls_Page_Entry Mls_Spl_Pages[4] = {
    {"TAB_MLS_Spl", MlsSplPageDlgProc},
    {"TAB_MLS_Spl", MlsCalPageDlgProc},
    {"TAB_MLS_Spl", MlsPostPageDlgProc},
    {"TAB_MLS_Spl", MlsOverlayPageDlgProc},
};
