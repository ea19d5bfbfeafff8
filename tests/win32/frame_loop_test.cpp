// The message loop hands keyboard messages to the System Design, Player and WAV player
// dialogs, so Tab moves between their controls; the Playlist Editor is not among them.
#include "frame_fixture.h"

#include <cstring>

namespace {

// A modeless dialog with two edit controls (ids 1 and 2), built in memory.
class Two_Edit_Template {
public:
    Two_Edit_Template() {
        Dword(WS_POPUP | WS_VISIBLE);
        Dword(0);
        words_.push_back(2);                                   // controls
        for (int v : {10, 10, 120, 60}) words_.push_back(static_cast<WORD>(v));  // x, y, cx, cy
        words_.insert(words_.end(), {0, 0, 0});                // no menu, default class, no title
        for (WORD id : {1, 2}) {
            if (words_.size() % 2) words_.push_back(0);        // items start on a DWORD
            Dword(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
            Dword(0);
            for (int v : {5, 5 + 20 * (id - 1), 100, 14}) words_.push_back(static_cast<WORD>(v));
            words_.push_back(id);
            words_.insert(words_.end(), {0xFFFF, 0x0081, 0, 0});   // Edit, no text, no data
        }
        storage_.resize((words_.size() + 1) / 2);
        std::memcpy(storage_.data(), words_.data(), words_.size() * sizeof(WORD));
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(storage_.data()); }

private:
    void Dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    std::vector<WORD> words_;
    std::vector<DWORD> storage_;
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

TEST_F(FrameTest, TabMovesFocusOnlyInTheDialogsOfTheMessageLoop) {
    ASSERT_TRUE(Start());
    const Two_Edit_Template dialogTemplate;
    const struct {
        const char* name;
        HWND* handle;
        bool navigates;
    } dialogs[] = {
        {"Design_Dialog", &Design_Dialog, true},
        {"Player_Dialog", &Player_Dialog, true},
        {"Wav_Player_Dialog", &Wav_Player_Dialog, true},
        {"Playlist_Dialog", &Playlist_Dialog, false},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate.Get(),
                                                 Frame_Window, PlainDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        *d.handle = dialog;
        HWND first = GetDlgItem(dialog, 1);
        HWND second = GetDlgItem(dialog, 2);
        SetActiveWindow(dialog);
        SetFocus(first);
        ASSERT_EQ(GetFocus(), first);

        PostMessageA(first, WM_KEYDOWN, VK_TAB, 0x000F0001);
        PostMessageA(first, WM_KEYUP, VK_TAB, 0xC00F0001);
        PostQuitMessage(0);   // seen once the keys above have been handled
        EXPECT_EQ(RunMessageLoop(), 0);

        EXPECT_EQ(GetFocus(), d.navigates ? second : first);
        DestroyWindow(dialog);
        *d.handle = nullptr;
    }
}
