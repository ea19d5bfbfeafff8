// platform/file_dialog.cpp — the common open and save dialogs behind the seam.
#include "platform/file_dialog.h"

#include <atomic>

namespace {

// Hands an open or save request to the installed function, or to the Windows common dialog while
// none is installed.
BOOL ShowCommonDialog(File_Dialog_Kind kind, OPENFILENAMEA* ofn) {
    return kind == File_Dialog_Kind::Save ? GetSaveFileNameA(ofn) : GetOpenFileNameA(ofn);
}

std::atomic<File_Dialog_Function> Installed_File_Dialog{nullptr};

}  // namespace

BOOL SxFileDialog(File_Dialog_Kind kind, OPENFILENAMEA* ofn) {
    if (ofn == nullptr) return FALSE;
    // Loaded once, so a swap to nullptr between the test and the call cannot cause a null call.
    File_Dialog_Function function = Installed_File_Dialog.load();
    return function != nullptr ? function(kind, ofn) : ShowCommonDialog(kind, ofn);
}

File_Dialog_Function SetFileDialogFunction(File_Dialog_Function function) {
    return Installed_File_Dialog.exchange(function);
}
