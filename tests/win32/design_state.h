// tests/win32/design_state.h — all that an open of a project, a profile or a driver may replace,
// taken whole so that a refused or cancelled open can be shown to leave every part of it as it
// was: the nine pane records and the project record byte for byte (as fingerprints of every
// 8-byte word), the work network, the moved settings, the cleared part of the filter tables, the
// driver record and its baffle, the frame's title, the File menu's remembered files and which
// of the design's windows are open.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/project_file.h"
#include "engine/engine.h"
#include "network/network.h"
#include "network/pane_store.h"
#include "platform/message_box.h"
#include "platform/record_text.h"
#include "player/player.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "shell/win32/menu_commands.h"
#include "shell/win32/preferences_window.h"
#include "shell/win32/shell.h"
#include "support/file_dialog_answerer.h"
#include "support/hang_guard.h"

struct Design_Part {
    std::string name;
    std::string value;   // a fingerprint in hexadecimal, a number or a text
    bool operator==(const Design_Part&) const = default;
};
using Design_State = std::vector<Design_Part>;

// A change of any one word changes the fingerprint: each step is a bijection of the sum.
inline std::string DesignFingerprint(const void* data, size_t bytes) {
    const auto* at = static_cast<const unsigned char*>(data);
    uint64_t sum = 0xCBF29CE484222325ull;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, at + i, 8);
        sum = (sum ^ word) * 0x100000001B3ull + i;
    }
    for (; i < bytes; ++i) sum = (sum ^ at[i]) * 0x100000001B3ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
    return text;
}

inline std::string DesignWindowText(HWND window) {
    char text[4096] = "";
    if (window) GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string DesignMenuText(UINT command) {
    char text[4096] = "";
    if (File_Menu_Handle) GetMenuStringA(File_Menu_Handle, command, text, sizeof text, MF_BYCOMMAND);
    return text;
}

inline Design_State TakeDesignState() {
    Design_State state;
    const auto block = [&](std::string name, const void* data, size_t bytes) {
        state.push_back({std::move(name), data ? DesignFingerprint(data, bytes) : "no block"});
    };
    const auto number = [&](std::string name, long long value) {
        state.push_back({std::move(name), std::to_string(value)});
    };
    const auto text = [&](std::string name, std::string value) { state.push_back({std::move(name), std::move(value)}); };

    for (int k = 0; k < Channel_Count; ++k) block("pane record " + std::to_string(k + 1), Pane_Records[k], sizeof(Pane_Record));
    block("project record", pr_file, sizeof(Project_Record));
    number("project record's block", reinterpret_cast<intptr_t>(pr_file));

    number("Work_Node_Count", Work_Node_Count);
    number("Work_Wire_Count", Work_Wire_Count);
    number("Work_Element_Count", Work_Element_Count);
    number("Editor_Tool_Mode", Editor_Tool_Mode);
    number("Work_Network_Channel", Work_Network_Channel);
    block("Work_Element_Table", Work_Element_Table, sizeof Work_Element_Table);
    block("Work_Wires", Work_Wires, sizeof Work_Wires);
    block("Work_Reserved_Grid", Work_Reserved_Grid, sizeof Work_Reserved_Grid);
    block("Work_Nodes", Work_Nodes, sizeof Work_Nodes);
    block("Work_Element_Layout", Work_Element_Layout, sizeof Work_Element_Layout);
    block("Element_Correction", Element_Correction, sizeof Element_Correction);
    block("Element_Driver_Response", Element_Driver_Response, sizeof Element_Driver_Response);
    block("Element_Driver_Names", Element_Driver_Names, sizeof Element_Driver_Names);
    block("Element_Driver_Paths", Element_Driver_Paths, sizeof Element_Driver_Paths);

    const int moved[] = {Bass_Mode,        SX_Buffer_Size,   Ir_Opt_Method,           Output_Layout,
                         Inputs_Mode,      Lp_Wide_Window,   Sample_24Bit_Flag,       Preferred_Capture_Device,
                         Preferred_Render_Device, Spare_Device_Int};
    block("the moved settings", moved, sizeof moved);
    for (int o = 0; o < Output_Port_Count; ++o)
        block("Output_Fir_Table " + std::to_string(o + 1),
              Output_Fir_Table ? Output_Fir_Table[o] : nullptr, sizeof(float) * Fir_Floats_Cleared);

    block("driver record", Current_Driver_Data, sizeof(Driver_Record));
    number("driver record's block", reinterpret_cast<intptr_t>(Current_Driver_Data));
    block("Baffle_Data", Baffle_Data, sizeof(Baffle_Record));
    number("Edge_Element_Count", Edge_Element_Count);
    number("Baffle_Segment_Count", Baffle_Segment_Count);

    text("frame title", DesignWindowText(Frame_Window));
    text("Last Driver File item", DesignMenuText(IDM_LAST_DRIVER_FILE));
    text("Last Project File item", DesignMenuText(IDM_LAST_PROJECT_FILE));
    text("Last_Driver_File", Pref_Data->Last_Driver_File);
    text("Last_Project_File", Pref_Data->Last_Project_File);
    text("Loaded_Project_Name", Loaded_Project_Name);

    std::string open;
    const HWND windows[] = {Design_Dialog, Spl_Plot_Window, Preferences_Window, Hbt_Dialog, Hbt_Editor_Window};
    for (HWND window : windows) open += window ? '1' : '0';
    open += ' ';
    for (HWND layout : Layout_Windows) open += layout ? '1' : '0';
    text("open windows", open);
    return state;
}

// A design that is not the start's in every part an open could reach: the start's two-way
// network in panes 1 and 3 with channel 1 in the work network, a project and a driver that name
// their files in the title and the menu, other moved settings and filter taps, and the design
// view (its layout, plot and System Design dialog) open beside the Preferences window.
inline void MakeADesignOfTheUsers() {
    SendMessageA(Frame_Window, WM_COMMAND, IDM_CURRENT_SYSTEM, 0);
    OpenPreferencesWindow();
    LoadPaneRecord(1);
    pr_file->tail.Volume_Position = 33;
    pr_file->tail.KZR_Gain = 0.25f;
    Output_Layout = 2;
    Bass_Mode = 1;
    Output_Fir_Table[3][7] = 0.5f;
    SetText(Current_Driver_Data->Efficiency_Text, "91.5");
    SetText(Pref_Data->Last_Project_File, "C:\\Projects\\Before.hif");
    SetText(Pref_Data->Last_Driver_File, "C:\\Drivers\\Before.WFR");
    RenameFileMenuItem(IDM_LAST_PROJECT_FILE, Pref_Data->Last_Project_File);
    RenameFileMenuItem(IDM_LAST_DRIVER_FILE, Pref_Data->Last_Driver_File);
    SetFrameTitleToPath(Pref_Data->Last_Project_File);
    PumpMessages();   // the new windows' first paints and sizes
}

// A project file of the whole length whose tail is the current project's but for a buffer size
// (4) out of range; the panes before it are zeros, which a read takes as they are.
inline std::string ProjectWithBufferSizeOutOfRange(const std::string& path) {
    Project_Settings_Tail tail = pr_file->tail;
    tail.SX_Buffer_Size = 4;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offsetof(Project_Record, tail));
    DWORD written = 0;
    EXPECT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    EXPECT_TRUE(WriteFile(file, &tail, sizeof tail, &written, nullptr));
    EXPECT_EQ(written, sizeof tail);
    CloseHandle(file);
    return path;
}

// The names of the parts that differ, empty when none does.
inline std::vector<std::string> ChangedDesignParts(const Design_State& before, const Design_State& after) {
    std::vector<std::string> changed;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (!(before[i] == after[i])) changed.push_back(before[i].name + ": " + before[i].value + " -> " + after[i].value);
    return changed;
}

// One open through the frame's menu: the command, the file the dialog answers with (empty: the
// dialog is cancelled) and the refusal expected after the question (empty: none).
struct Open_Attempt {
    int command;
    std::string answer;
    std::string refusal;
};

// Runs each attempt, answering the question Yes, and expects the design to stay `before` in
// every part, the question and the refusal shown with their caption and icon, and the hot keys
// back on. It stops at the first attempt that fails: the design it left would fail the rest.
inline void ExpectOpensThatChangeNothing(const std::vector<Open_Attempt>& attempts, const char* question,
                                         const Design_State& before) {
    for (const Open_Attempt& attempt : attempts) {
        SCOPED_TRACE("command " + std::to_string(attempt.command) + ", " +
                     (attempt.answer.empty() ? std::string("cancelled") : attempt.answer));
        ClearRecordedMessageBoxes();
        QueueMessageBoxAnswer(Sx_Id_Yes);
        if (attempt.answer.empty())
            QueueFileDialogCancel();
        else
            QueueFileDialogPath(attempt.answer.c_str());
        SendMessageA(Frame_Window, WM_COMMAND, attempt.command, 0);

        EXPECT_EQ(ChangedDesignParts(before, TakeDesignState()), std::vector<std::string>{});
        EXPECT_EQ(Hotkeys_Suspended, 0);
        const auto boxes = RecordedMessageBoxes();
        ASSERT_EQ(boxes.size(), attempt.refusal.empty() ? 1u : 2u);
        EXPECT_EQ(boxes[0].text, question);
        if (!attempt.refusal.empty()) {
            EXPECT_EQ(boxes[1].text, attempt.refusal);
            EXPECT_EQ(boxes[1].caption, "SX Message");
            EXPECT_EQ(boxes[1].flags, Sx_Mb_IconWarning);
        }
        if (testing::Test::HasFailure()) return;
    }
}
