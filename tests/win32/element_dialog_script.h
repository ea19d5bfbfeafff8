// tests/win32/element_dialog_script.h — a right click on an element of pane 1 on the real
// start-up opens its modal dialog; a script types into it and presses its buttons from inside
// the dialog's own message loop, and the test reads the pane record that the editor saved
// when the dialog ended.
#pragma once

#include "frame_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "network/axes.h"
#include "network/element_dialogs.h"
#include "network/network.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"

namespace element_dialog_script {

using Dialog_Script = std::function<void(HWND dialog)>;

// The script waiting for the next dialog of its caption, and whether it found one.
struct Pending_Script {
    const char* caption = nullptr;
    Dialog_Script script;
    HWND dialog = nullptr;
    UINT_PTR timer = 0;
    UINT_PTR watchdog = 0;
};
inline Pending_Script Pending;

// A script that left its dialog open would hold the test: end it and say so.
inline void CALLBACK EndForgottenDialog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Pending.watchdog = 0;
    if (Pending.dialog && IsWindow(Pending.dialog)) {
        ADD_FAILURE() << "the script left " << Pending.caption << " open";
        EndDialog(Pending.dialog, IDABORT);
    }
}

inline void CALLBACK RunPendingScript(HWND, UINT, UINT_PTR id, DWORD) {
    // The dialog manager shows the dialog once its queue runs empty; buttons take clicks after.
    HWND dialog = FindWindowA("#32770", Pending.caption);
    if (!dialog || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, id);
    Pending.timer = 0;
    Pending.dialog = dialog;
    Pending.script(dialog);
    Pending.watchdog = SetTimer(nullptr, 0, 5000, EndForgottenDialog);
}

// The message texts recorded so far.
inline std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const Recorded_Message_Box& box : RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
}

class ElementDialogsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        ASSERT_NE(Pane_Windows[0], nullptr);
        // The smallest block: Done's model costs the square of its bins.
        SX_Buffer_Size = 0;
        Block_Frames = 512;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        ClearRecordedMessageBoxes();
    }

    static Pane_Record& Record() { return *Pane_Records[0]; }
    static float* Params(int slot) { return Record().Element_Table[slot]; }

    static int SlotOfKind(int32_t kind) {
        for (int slot = 0; slot < Record().Element_Count; ++slot)
            if (Record().Element_Layout[slot][Layout_Kind] == kind) return slot;
        ADD_FAILURE() << "pane 1 has no element of kind " << kind;
        return 0;
    }

    // A fresh room-EQ element in pane 1 with fields as a new element may hold them.
    static int PlaceRoomEq() {
        Pane_Record& r = Record();
        const int s = r.Element_Count++;
        int32_t* layout = r.Element_Layout[s];
        std::fill(layout, layout + Layout_Columns, 0);
        layout[Layout_X1] = 600;
        layout[Layout_Y1] = 500;
        layout[Layout_X2] = 640;
        layout[Layout_Y2] = 500;
        layout[Layout_Kind] = Kind_Room_Eq;
        layout[Layout_Node1] = layout[Layout_Node2] = layout[Layout_Node3] = -1;
        FillNewRoomEqFields(r.Element_Table[s]);
        return s;
    }

    // The fields a room-EQ element holds when it is new.
    static void FillNewRoomEqFields(float* p) {
        std::fill(p, p + Element_Param_Count, 0.0f);
        p[Param_F1] = 5.0f;
        p[Param_F2] = 10000.0f;
        p[Param_Eq_Driver] = 16.0f;
    }

    // Right-clicks terminal 1 of the slot in pane 1 and runs `script` on the dialog it opens.
    static void RightClick(int slot, const char* caption, Dialog_Script script) {
        Pending = {caption, std::move(script)};
        Pending.timer = SetTimer(nullptr, 0, 10, RunPendingScript);
        const int32_t* layout = Record().Element_Layout[slot];
        SendMessageA(Pane_Windows[0], WM_RBUTTONDOWN, 0, MAKELPARAM(layout[Layout_X1], layout[Layout_Y1]));
        if (Pending.timer) KillTimer(nullptr, Pending.timer);
        if (Pending.watchdog) KillTimer(nullptr, Pending.watchdog);
        EXPECT_NE(Pending.dialog, nullptr) << caption << " did not open";
        EXPECT_EQ(Current_Element, slot);
        EXPECT_EQ(Hotkeys_Suspended, 0);
    }

    static std::string Formatted(const char* format, double value) {
        char text[128];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }
};

constexpr const char* Input_Caption = "Enter Sound Card INPUT Port";
constexpr const char* Filter_Caption = "Filter And Voicing Element Data";
constexpr const char* Output_Caption = "Driver And Output Port Control";

}  // namespace element_dialog_script
