// Every plot at its default size: the scale labels its painter draws never print over each other.
#include "frame_fixture.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "measure/measure.h"
#include "measure/room_eq_measure.h"
#include "measure/room_eq_plot_geometry.h"
#include "measure/room_eq_store.h"
#include "measure/win32/room_eq_dialog.h"
#include "network/axes.h"
#include "platform/axis_label_paint.h"
#include "resources/resource_ids.h"
#include "shell/preferences.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"
#include "support/solved_channel.h"

namespace {

// Collects the scale labels that the plot painters report while they paint, and fails when two of
// them overlap. The fixture installs Record as the label watcher, so a paint fills Drawn; Overlaps
// and Shows then read it. Drawn is shared by all the tests and must be emptied before each
// measured paint, or labels of an earlier plot would be compared with the new ones. Windows are
// checked through ExpectClearLabels, while the room equaliser panes are painted straight onto a
// canvas.
struct Drawn_Label {
    HDC dc;
    RECT box;
    std::string text;
};
std::vector<Drawn_Label> Drawn;

void Record(HDC dc, const RECT& box, const char* text) { Drawn.push_back({dc, box, text}); }

bool Overlap(const RECT& a, const RECT& b) {
    // Right and bottom edges are exclusive, so boxes that only touch are clear of each other: one
    // ending at x = 40 and one starting at 40 share no pixel.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Labels of one device context that share a pixel, as "text@x,y / text@x,y".
std::vector<std::string> Overlaps() {
    // Each pair is tested once. Labels of different device contexts are skipped, since their
    // coordinates need not have the same origin.
    std::vector<std::string> found;
    for (size_t i = 0; i < Drawn.size(); ++i)
        for (size_t j = i + 1; j < Drawn.size(); ++j)
            if (Drawn[i].dc == Drawn[j].dc && Overlap(Drawn[i].box, Drawn[j].box))
                found.push_back(Drawn[i].text + "@" + std::to_string(Drawn[i].box.left) + " / " + Drawn[j].text + "@" +
                                std::to_string(Drawn[j].box.left));
    return found;
}

// The whole label must match: "Hz" is not found in a label such as "20 Hz".
bool Shows(const char* text) {
    for (const Drawn_Label& label : Drawn)
        if (label.text == text) return true;
    return false;
}

void ScreenshotIfAsked(HWND window, const char* name) {
    if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR"))
        WriteScreenshot(window, (std::string(dir) + "\\" + name).c_str());
}

class AxisLabelsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(Start());
        PumpMessages();
        ClearRecordedMessageBoxes();
        // Installed only after start-up has been pumped through, so the paints of the opening
        // windows are not recorded.
        SetAxisLabelWatcher(Record);
    }
    void TearDown() override {
        // Removed before the base class tears down, so nothing painted from then on reaches
        // Record.
        SetAxisLabelWatcher(nullptr);
        FrameTest::TearDown();
    }

    // One paint of the window and its children at the size it has, the labels it draws recorded.
    static void Repaint(HWND window) {
        if (GetParent(window) == Mdi_Client) SendMessageA(Mdi_Client, WM_MDIACTIVATE, WPARAM(window), 0);
        // Paints still pending are handled before Drawn is emptied; recorded together with the
        // forced paint, the same label could appear twice and overlap itself.
        PumpMessages();
        Drawn.clear();
        // RDW_UPDATENOW paints before the call returns, so Drawn is complete for the caller
        // without another pump.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    static void ExpectClearLabels(HWND window, const char* name, const std::vector<const char*>& shown) {
        ASSERT_NE(window, nullptr) << name;
        Repaint(window);
        // A plot that draws no labels has no overlaps either, so a minimum count keeps the check
        // from passing on an empty paint. The `shown` list does the same for labels that a painter
        // might drop to make room.
        EXPECT_GT(Drawn.size(), 3u) << name;
        for (const std::string& overlap : Overlaps()) ADD_FAILURE() << name << ": " << overlap;
        for (const char* text : shown) EXPECT_TRUE(Shows(text)) << name << " lost " << text;
        ScreenshotIfAsked(window, name);
    }
};

TEST_F(AxisLabelsTest, FrequencyPlotsOfTheChartHbtAndDiffraction) {
    for (int& flag : Plot_Control_Flags) flag = 1;   // every legend drawn too
    ASSERT_TRUE(SolveFrontLeftChannel());
    ShowWindow(Design_Dialog, SW_HIDE);   // a clear view of the plots for the screenshots
    ExpectClearLabels(Spl_Plot_Window, "axis_plot_window.bmp", {"Hz"});

    Command(IDM_FILE_EDITOR);
    PumpMessages();
    // The crowded ends of the fixed axis keep their first labels and "Hz".
    ExpectClearLabels(Hbt_Editor_Window, "axis_hbt_window.bmp", {"0.5", "1k", "Hz"});

    Command(IDM_DIFFRACTION_MODEL);
    PumpMessages();
    ASSERT_NE(Diffraction_Dialog, nullptr);
    ASSERT_TRUE(PressButton(Diffraction_Dialog, IDC_DIFF_PLOT));
    ExpectClearLabels(Diffraction_Window, "axis_diffraction_window.bmp", {"0.5", "1k", "Hz"});
}

TEST_F(AxisLabelsTest, ImpulseResponseWindowsBlockMarksAndFrequencies) {
    ASSERT_TRUE(SolveFrontLeftChannel());
    Block_Frames = 512;
    Command(IDM_POSITION_IR_WINDOWS);
    ExpectClearLabels(Ir_Window, "axis_ir_window.bmp", {"P0"});
    ExpectClearLabels(Ir_Spl_Window, "axis_ir_spl_window.bmp", {"0.5", "Hz"});
}

TEST_F(AxisLabelsTest, MlsImpulseWindowAndFrequencyPage) {
    Command(IDM_DIGITAL_MLS);
    PumpMessages();
    // No label is required by name here; the count and the overlaps are still checked.
    ExpectClearLabels(Mls_Impulse_Window, "axis_mls_impulse_window.bmp", {});
    ExpectClearLabels(Mls_Spl_Window, "axis_mls_spl_window.bmp", {"Hz"});
}

TEST_F(AxisLabelsTest, RoomEqualiserPanes) {
    Block_Frames = 1024;
    ASSERT_EQ(RebuildBinFrequency(), 0);
    BuildRoomEqFrequencyGrid(Room_Eq_Frequency_Grid, 10.0, 50000.0);
    // These painters take a device context and need no window, so the loop makes the checks of
    // ExpectClearLabels itself.
    struct Pane { void (*paint)(HDC); int height; const char* unit; };
    for (const Pane& pane : {Pane{PlotRoomEqImpulse, Room_Eq_Impulse_Height, "ms"},
                             Pane{PlotRoomEqSplPhase, Room_Eq_Spl_Height, "Hz"},
                             Pane{PlotExcessGroupDelay, Room_Eq_Delay_Height, "Hz"}}) {
        Canvas canvas(Room_Eq_Plot_Width, pane.height);
        // Each pane has a new canvas, but a freed context's handle value can be used again, so
        // comparing contexts alone would not keep the panes apart.
        Drawn.clear();
        pane.paint(canvas.Dc());
        EXPECT_GT(Drawn.size(), 3u) << pane.height;
        EXPECT_TRUE(Shows(pane.unit)) << pane.height;
        for (const std::string& overlap : Overlaps()) ADD_FAILURE() << pane.height << ": " << overlap;
    }
}

}  // namespace
