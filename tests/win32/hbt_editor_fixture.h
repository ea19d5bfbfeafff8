// The HBT editor's frame fixture: driver files written from the current record and opened
// through the frame's command, with the message box and file dialog answered.
#pragma once

#include "frame_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "driverdata/driverdata.h"
#include "driverdata/win32/file_dialogs.h"
#include "driverdata/win32/hbt_editor.h"
#include "network/axes.h"
#include "engine/engine.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"

class HbtEditorTest : public FrameWithFileDialogsTest {
protected:
    void SetUp() override {
        FrameWithFileDialogsTest::SetUp();
        Block_Frames = 512;
        ASSERT_EQ(RebuildBinFrequency(), 0);
    }

    std::string Path(const char* name) const { return Dir() + "\\" + name; }

    // Writes the current record to `name` as changed by `edit`, then restores it.
    template <typename Edit>
    std::string DriverFile(const char* name, Edit edit) {
        const std::string path = Path(name);
        std::vector<char> saved(sizeof(Driver_Record));
        std::memcpy(saved.data(), Current_Driver_Data, sizeof(Driver_Record));
        edit(*Current_Driver_Data);
        EXPECT_EQ(WriteDriverFile(Frame_Window, path.c_str()), 1);
        std::memcpy(Current_Driver_Data, saved.data(), sizeof(Driver_Record));
        return path;
    }

    void OpenDriver(const std::string& path) {
        QueueMessageBoxAnswer(Sx_Id_Yes);
        QueueFileDialogPath(path.c_str());
        Command(IDM_OPEN_DRIVER_FILE);
    }

    static int BarPosition() { return GetScrollPos(GetDlgItem(Hbt_Dialog, IDC_HBT_DISTANCE), SB_CTL); }
};
