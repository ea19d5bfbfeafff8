// "Main_Menu" and the frame's commands: every item, the busy rule as the frame applies it,
// the window operations and the help command.
#include "frame_fixture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driverdata/driverdata.h"
#include "resources/resource_ids.h"
#include "shell/win32/menu_commands.h"

namespace {

// Line of a popup as the test expects it. For id 0 the text is not compared, only the separator
// state.
struct Item {
    int id;   // 0 = separator
    const char* text;
};
// Top-level menu with its items; a Popup's index in Main_Menu_Layout is also its position in the
// menu bar.
struct Popup {
    const char* title;
    std::vector<Item> items;
};

// The texts are compared character by character, so the leading and trailing blanks count. A new,
// moved or renamed item has to be entered here at the same position.
const Popup Main_Menu_Layout[] = {
    {"   File   ",
     {{100, "  New   "}, {0, ""}, {101, "Open Driver File"}, {102, "Save Driver As"}, {0, ""},
      {103, "Open Project File "}, {104, "Save Project As  "}, {0, ""}, {105, "  Print  "}, {0, ""},
      {106, "  Exit   "}, {0, ""}, {107, "  About  "}, {0, ""}, {108, "  Copy  "}, {0, ""},
      {109, "  Copy Screen  "}, {0, ""}, {110, "  Preferences "}, {0, ""},
      {113, "Last Driver File"}, {114, "Last Project File"}}},
    {"Import/Export Data",
     {{401, "Import IMP SPL, Z [Ref=0dB]"}, {402, "Import LMS SPL, Z, TS [Ref=SPLdB]"},
      {403, "Import CLIO SPL, Z, TS"}, {404, "Import MLSSA SPL, Z"}, {0, ""},
      {501, "Export SPL/Phase At 0.0dB [.TRG/.TXT]"}, {0, ""},
      {502, "Optimize / Export Impulse Response"}, {0, ""}, {503, "Position IR Windows"}}},
    {"Driver Files",
     {{306, "Diffraction Model"}, {0, ""}, {308, "File Editor"}, {0, ""}, {310, "Pen Colours"}}},
    {"  System Design  ",
     {{240, "Current System"}, {0, ""},
      {202, "Stereo 2 x 2 Way (Delta1010LT)"}, {200, "Stereo 2 x 3 Way (Delta1010LT)"},
      {201, "Stereo 2 x 4 Way (Delta1010LT)"}, {0, ""}, {239, "Stereo 2 x 2 Way + Subs"}, {0, ""},
      {210, "Home Theatre 1: FL2-C1-FR2-RR1-SUB1-RL1 (Delta1010LT)"},
      {211, "Home Theatre 2: FL2-C2-FR2-RR2-SUB1-RL2"},
      {212, "Home Theatre 3: FL3-C3-FR3-RR2-SUB1-RL2"},
      {213, "Home Theatre 4: FL3-C3-FR3-RR3-SUB1-RL3"},
      {214, "Home Theatre 5: FL4-C3-FR4-RR2-SUB1-RL2"}, {0, ""},
      {220, "Home Theatre 5: 6 x 1 Way (Delta1010LT)"}, {221, "Home Theatre 6: 6 x 2 Way"}, {0, ""},
      {236, "KZR Home Theatre 2: FL2-C2-FR2-RR2-SUB1-SUB2-RL2"}, {0, ""},
      {230, "BLANK Stereo"}, {0, ""}, {231, "BLANK Home Theatre"}, {0, ""}, {232, "BLANK Quadro"},
      {0, ""}, {235, "Blank 5.2 KZR"}, {0, ""}, {237, "7.2 Home Theatre + KZR"},
      {238, "7.2 Home Theatre + KZR + CABS"}, {0, ""}, {233, "Assign Profiles Remote"}}},
    {"Playback", {{234, "Player Mode"}, {250, "Wave Player Mode"}}},
    {"Measurements", {{1102, "Digital - MLS"}}},
    {"Help", {{1201, "SX Help"}}},
};

// A stand-in MDI child that, like every real tool window, clears its own handle when it is
// destroyed.
std::vector<HWND*> g_trackedHandles;

LRESULT CALLBACK StandInChildProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A handle is cleared only while it still names the window being destroyed, so a variable that
    // has since been given another window keeps it.
    if (message == WM_DESTROY)
        for (HWND* handle : g_trackedHandles)
            if (*handle == window) *handle = nullptr;
    // An MDI child must pass what it does not handle to DefMDIChildProc rather than DefWindowProc,
    // or activation and the child list of the MDI client go wrong.
    return DefMDIChildProcA(window, message, wparam, lparam);
}

class FrameMenuTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        WNDCLASSA standIn{};
        standIn.lpfnWndProc = StandInChildProc;
        standIn.hInstance = GetModuleHandleA(nullptr);
        standIn.lpszClassName = "StandInChild";
        // The result is not checked: for a later test in the same process the name may already be
        // registered, and the existing class then serves.
        RegisterClassA(&standIn);
        ASSERT_TRUE(Start());
        // Drops the box that a start without a preferences file shows, so the tests count their
        // own boxes from zero.
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        g_trackedHandles.clear();
        FrameTest::TearDown();
    }

    // The handle's address is kept in g_trackedHandles, so pass a variable that outlives the
    // window, such as a global. The ASSERT leaves only this helper; the calling test goes on after
    // a failure.
    static void OpenChild(HWND& handle) {
        MDICREATESTRUCTA create{};
        create.szClass = "StandInChild";
        create.szTitle = "stand-in";
        create.hOwner = GetModuleHandleA(nullptr);
        create.x = create.y = 10;
        create.cx = create.cy = 100;
        // The client window creates the child during the SendMessage call and returns its handle,
        // so the variable is set before it is tracked.
        handle = reinterpret_cast<HWND>(SendMessageA(Mdi_Client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        ASSERT_NE(handle, nullptr);
        g_trackedHandles.push_back(&handle);
    }
    static void OpenDialog(HWND& handle) {
        // Without WS_VISIBLE the popup stays hidden. Being owned by the frame, it is destroyed
        // with it, but the STATIC class knows nothing of our variable, which keeps the dead handle
        // until other code resets it.
        handle = CreateWindowExA(0, "STATIC", "stand-in", WS_POPUP, 0, 0, 50, 50, Frame_Window, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(handle, nullptr);
    }
};

using Handle_List = std::vector<HWND*>;

Handle_List AllMdiChildren() {
    Handle_List all = {&Spl_Plot_Window, &Hbt_Editor_Window, &Diffraction_Window, &Mls_Impulse_Window,
                       &Mls_Spl_Window, &Ir_Window, &Ir_Spl_Window, &Preferences_Window, &Pen_Colour_Window};
    // Taken by reference, since the list needs the addresses of the array's elements and not
    // copies of their values.
    for (HWND& layout : Layout_Windows) all.push_back(&layout);
    return all;
}

Handle_List AllDialogs() {
    return {&Design_Dialog, &Player_Dialog, &Wav_Player_Dialog, &Playlist_Dialog,
            &Hbt_Dialog, &Diffraction_Dialog, &Mls_Control_Dialog};
}

}  // namespace

// Walks the real menu by position and compares count, title, ids and texts with Main_Menu_Layout.
TEST_F(FrameMenuTest, MainMenuHoldsEveryItemInOrder) {
    CloseModelessDialogs();   // the MDI children that start-up opens list themselves in the File menu
    ASSERT_EQ(GetMenuItemCount(Main_Menu_Handle), static_cast<int>(std::size(Main_Menu_Layout)));
    for (int p = 0; p < static_cast<int>(std::size(Main_Menu_Layout)); ++p) {
        const Popup& popup = Main_Menu_Layout[p];
        SCOPED_TRACE(popup.title);
        char title[256] = "";
        GetMenuStringA(Main_Menu_Handle, p, title, sizeof title, MF_BYPOSITION);
        EXPECT_STREQ(title, popup.title);
        HMENU menu = GetSubMenu(Main_Menu_Handle, p);
        ASSERT_NE(menu, nullptr);
        // The File menu is also the MDI window menu: a separator and the open children follow
        // its own items.
        int children = 0;
        // Runs for the File menu only; for the other popups children stays 0 and the exact item
        // count is required.
        for (int i = 0; menu == File_Menu_Handle && i < GetMenuItemCount(menu); ++i) {
            const UINT id = GetMenuItemID(menu, i);
            children += id >= IDM_FIRST_MDI_CHILD && id < IDM_FIRST_MDI_CHILD + 10;
        }
        // The 22 File items stand alone with no child open; with two children the menu has 22 + 2
        // + 1 separator = 25. Stopping on a wrong count also protects the loop below, where
        // GetMenuState gives -1 for an absent item and would pass as a separator.
        ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(popup.items.size()) + (children ? children + 1 : 0));
        for (int i = 0; i < static_cast<int>(popup.items.size()); ++i) {
            const Item& item = popup.items[i];
            SCOPED_TRACE(i);
            if (item.id == 0) {
                EXPECT_TRUE(GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR);
                continue;
            }
            EXPECT_EQ(GetMenuItemID(menu, i), static_cast<UINT>(item.id));
            // 113 and 114 show the remembered files ("**" on a first start).
            const bool renamed = item.id == IDM_LAST_DRIVER_FILE || item.id == IDM_LAST_PROJECT_FILE;
            EXPECT_EQ(MenuText(menu, item.id), renamed ? "**" : item.text);
        }
    }
}

// Two refusals are tried: a running engine stops even the About box, while an open player dialog
// stops design commands but lets About through.
TEST_F(FrameMenuTest, BusyRuleRefusesSilently) {
    Engine_Running = 1;
    for (int id : {IDM_ABOUT, IDM_SX_HELP, IDM_PLAYER_MODE, IDM_DIGITAL_MLS}) Command(id);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // Has to be reset before the second half, or About would be refused there too.
    Engine_Running = 0;

    OpenDialog(Player_Dialog);
    OpenDialog(Design_Dialog);
    Command(IDM_SX_HELP);             // a design command: refused while a player dialog is open
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    // SX Help closes the design dialog when it is accepted, as the missing-help test shows, so a
    // surviving dialog proves the command stopped before that step.
    EXPECT_NE(Design_Dialog, nullptr);
    Command(IDM_ABOUT);               // still works
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Sorvanti V10.0 - Velden");
}

TEST_F(FrameMenuTest, ItemsWithoutActionDoNothing) {
    for (int id : {IDM_NEW, IDM_PRINT, IDM_COPY, IDM_COPY_SCREEN}) Command(id);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_TRUE(IsWindow(Frame_Window));
}

TEST_F(FrameMenuTest, MissingHelpFileIsReportedAfterClosingTheDesignWindows) {
    OpenDialog(Design_Dialog);
    // A copy, because the global is expected to be null after the command and IsWindow still needs
    // the old value.
    HWND design = Design_Dialog;
    OpenChild(Layout_Windows[1]);
    Command(IDM_SX_HELP);
    const auto& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable To Locate Sorvanti_Help.CHM File");
    EXPECT_EQ(boxes[0].caption, "SX Message");
    EXPECT_EQ(boxes[0].flags, Sx_Mb_Ok);
    EXPECT_EQ(Design_Dialog, nullptr);
    EXPECT_FALSE(IsWindow(design));
    EXPECT_EQ(Layout_Windows[1], nullptr);
    // The path the command tried stays in the global: the program's directory followed by the help
    // file's name.
    EXPECT_EQ(std::string(Program_File_Path), Dir() + "\\Sorvanti_Help.CHM");
}

TEST_F(FrameMenuTest, WindowOperationsCloseExactlyTheirWindows) {
    struct Operation {
        const char* name;
        void (*run)();
        Handle_List closes;
    };
    // Built in code rather than in the table because it takes in every element of Layout_Windows,
    // however many there are.
    Handle_List modeless = {&Playlist_Dialog, &Player_Dialog, &Wav_Player_Dialog, &Design_Dialog,
                            &Spl_Plot_Window, &Ir_Window, &Ir_Spl_Window};
    for (HWND& layout : Layout_Windows) modeless.push_back(&layout);
    const Operation operations[] = {
        {"CloseToolWindows", [] { CloseToolWindows(); },
         {&Mls_Impulse_Window, &Mls_Spl_Window, &Mls_Control_Dialog, &Diffraction_Window,
          &Diffraction_Dialog, &Hbt_Editor_Window, &Hbt_Dialog, &Ir_Window, &Ir_Spl_Window}},
        {"CloseModelessDialogs", [] { CloseModelessDialogs(); }, modeless},
        {"CloseMdiTools", [] { CloseMdiTools(); },
         {&Preferences_Window, &Pen_Colour_Window, &Ir_Window, &Ir_Spl_Window}},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        // Keeps the variable's address together with the window it held, as the variable alone no
        // longer tells which window to ask about once it has been cleared.
        std::vector<std::pair<HWND*, HWND>> opened;
        for (HWND* child : AllMdiChildren()) {
            OpenChild(*child);
            opened.emplace_back(child, *child);
        }
        for (HWND* dialog : AllDialogs()) {
            OpenDialog(*dialog);
            opened.emplace_back(dialog, *dialog);
        }
        operation.run();
        for (const auto& [handle, window] : opened) {
            const bool named = std::find(operation.closes.begin(), operation.closes.end(), handle) !=
                               operation.closes.end();
            // Both sides are checked, so a handle cleared without destroying its window fails, and
            // so does a destroyed window whose handle remains. Windows not in the list must pass
            // the opposite test.
            EXPECT_EQ(*handle == nullptr, named);
            EXPECT_EQ(IsWindow(window) == FALSE, named);
        }
        // Removes the survivors before the next round. The children clear their globals through
        // StandInChildProc; those of the STATIC dialogs still hold dead handles after this loop.
        for (const auto& [handle, window] : opened)
            if (*handle) DestroyWindow(window);
        ForgetDestroyedWindows();
        // OpenChild adds every address again in the next round, so the list would otherwise fill
        // with duplicates.
        g_trackedHandles.clear();
    }
}

// Each command meets one window of every sort it must close: a dialog, the plot, a layout and a
// tool child.
TEST_F(FrameMenuTest, PlayerModesCloseEveryDesignWindow) {
    for (int id : {IDM_PLAYER_MODE, IDM_WAVE_PLAYER_MODE, IDM_DIGITAL_MLS}) {
        SCOPED_TRACE(id);
        CloseModelessDialogs();   // the previous mode's player dialogs refuse the next mode while open
        OpenDialog(Design_Dialog);
        OpenChild(Spl_Plot_Window);
        OpenChild(Layout_Windows[1]);
        OpenChild(Preferences_Window);
        Command(id);
        EXPECT_EQ(Design_Dialog, nullptr);
        EXPECT_EQ(Spl_Plot_Window, nullptr);
        EXPECT_EQ(Layout_Windows[1], nullptr);
        EXPECT_EQ(Preferences_Window, nullptr);
        // An open player refuses the next mode's command, as the user's would.
        for (HWND* player : {&Player_Dialog, &Wav_Player_Dialog, &Playlist_Dialog})
            if (*player) DestroyWindow(*player);
        ForgetDestroyedWindows();
        g_trackedHandles.clear();
    }
    // The record is not cleared between rounds, so this covers all three commands.
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Only the last extension is cut: ".WFR" goes, while the dots in "my.drivers" and
// "Tweeter.version2" stay. Buffer size 3 then adds "_4096b" and sampling 2 adds "_96k".
TEST_F(FrameMenuTest, SaveDriverAsProposesANameForTheProjectsBlockSizeAndRate) {
    std::strcpy(Driver_File_Path, "C:\\my.drivers\\Tweeter.version2.WFR");
    std::strcpy(Driver_File_Title, "Tweeter.version2.WFR");
    SX_Buffer_Size = 3;
    pr_file->tail.SX_Sampling = 2;
    ProposeDriverSaveName();
    EXPECT_STREQ(Driver_File_Path, "C:\\my.drivers\\Tweeter.version2_4096b_96k");
    EXPECT_STREQ(Driver_File_Title, "Tweeter.version2_4096b_96k");

    pr_file->tail.SX_Sampling = 7;   // from a damaged project: the names stay as they are
    ProposeDriverSaveName();
    // The call started from the name made above, so a further cut or a second suffix would show
    // here.
    EXPECT_STREQ(Driver_File_Title, "Tweeter.version2_4096b_96k");
    // Leaves the global at 1 instead of the 3 used by this test.
    SX_Buffer_Size = 1;
}

TEST_F(FrameMenuTest, FrameTitleStaysBoundedAndKeepsItsName) {
    SetFrameTitleToPath("C:\\Projects\\Den.HIF");
    EXPECT_EQ(WindowText(Frame_Window), "Sorvanti V10.0 - Velden - C:\\Projects\\Den.HIF");

    // 3,003 characters, chosen to be longer than Frame_Title.
    const std::string longPath = "C:\\" + std::string(3000, 'd');
    SetFrameTitleToPath(longPath.c_str());
    // The cut title fills the array up to its last byte, which holds the terminator.
    EXPECT_EQ(std::strlen(Frame_Title), sizeof Frame_Title - 1);
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test
    // that ignores where the text was cut.
    EXPECT_EQ(WindowText(Frame_Window).rfind("Sorvanti V10.0 - Velden - C:\\ddd", 0), 0u);
}
