// A user places every palette element in a pane with the mouse, and a right click on each
// element that has a dialog opens it: real button presses at screen points, through the
// system's own hit testing, as a user's hand makes them.
#include "frame_fixture.h"

#include <string>

#include "driverdata/driverdata.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"

namespace {

// A press and release of one button at a point of `window`'s client area.
void Click(HWND window, POINT at, bool right) {
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        Sleep(20);
    }
}

// The window a user reaches at this client point of `window`, by its class and caption.
std::string WindowAt(HWND window, POINT at) {
    ClientToScreen(window, &at);
    const HWND found = WindowFromPoint(at);
    char name[128] = "", text[128] = "";
    GetClassNameA(found, name, sizeof name);
    GetWindowTextA(found, text, sizeof text);
    return std::string(name) + " \"" + text + "\"";
}

// Whether a user can reach this client point of `window`: no other window lies over it.
bool Reachable(HWND window, POINT at) {
    ClientToScreen(window, &at);
    return WindowFromPoint(at) == window;
}

class MousePlacementTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        ASSERT_NE(Design_Dialog, nullptr);
        ASSERT_NE(Pane_Windows[0], nullptr);
        ClearRecordedMessageBoxes();
        // Pane 1 of a fresh diagram: no element to collide with, the pane the user works in.
        Pane_Records[0]->Element_Count = 0;
        Pane_Records[0]->Wire_Count = 0;
        Current_Pane = 1;
        LoadPaneRecord(1);
        InvalidateRect(Pane_Windows[0], nullptr, TRUE);
        PumpMessages();
    }
};

TEST_F(MousePlacementTest, EveryPaletteElementIsPlacedAndOpensItsDialogByMouse) {
    struct Element {
        int32_t kind;
        const char* dialogCaption;   // nullptr: no dialog
    };
    const Element elements[] = {{Kind_Output, "Driver And Output Port Control"},
                                {Kind_Input, "Enter Sound Card INPUT Port"},
                                {Kind_Filter, "Filter And Voicing Element Data"},
                                {Kind_Joint, nullptr},
                                {Kind_Ground, nullptr},
                                {Kind_Room_Eq, "Minimum-Phase Room Equalizer"}};
    const HWND pane = Pane_Windows[0];
    RECT client;
    GetClientRect(pane, &client);
    int placed = 0;
    for (const Element& e : elements) {
        SCOPED_TRACE(e.kind);
        const int x = 100 + 80 * (placed % 4), y = 100 + 100 * (placed / 4);
        ++placed;
        // Its palette cell, in the middle. On a display without a window manager nothing keeps
        // the frame's owned dialog above the frame once a click in a pane has raised the frame,
        // and the pane would take the click meant for the palette; the test restacks the dialog
        // as a window manager does.
        SetWindowPos(Design_Dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        PumpMessages();
        const POINT cell{20, 40 * e.kind - 20};
        ASSERT_TRUE(Reachable(GetDlgItem(Design_Dialog, IDC_DESIGN_PALETTE), cell) ||
                    Reachable(Design_Dialog, cell))
            << WindowAt(Design_Dialog, cell);
        Click(Design_Dialog, cell, false);
        EXPECT_EQ(Palette_Kind, e.kind);
        EXPECT_EQ(Placing_Flag, 1);

        // A free raster point of the pane, four to a row.
        const POINT spot{x, y};
        ASSERT_LT(x + 60, client.right);
        ASSERT_TRUE(Reachable(pane, spot)) << "pane point " << x << ": " << WindowAt(pane, spot);
        const int before = Pane_Records[0]->Element_Count;
        Click(pane, spot, false);
        EXPECT_TRUE(RecordedMessageBoxes().empty()) << RecordedMessageBoxes()[0].text;
        ASSERT_EQ(Pane_Records[0]->Element_Count, before + 1);
        const int32_t* layout = Pane_Records[0]->Element_Layout[before];
        EXPECT_EQ(layout[Layout_Kind], e.kind);
        EXPECT_EQ(layout[Layout_X1], x);
        EXPECT_EQ(layout[Layout_Y1], y);

        if (e.dialogCaption) {
            ScriptDialogWhenUp(e.dialogCaption, [](HWND dialog) {
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            });
            Click(pane, spot, true);
            EXPECT_FALSE(ScriptPending()) << e.dialogCaption << " did not open";
            EXPECT_EQ(Current_Element, before);
        }
    }
}

}  // namespace
