// The measurement importers through the frame: the open dialog, the converter dialog with
// its length, preview, column boxes, corrections, Cancel and Amplitude, the efficiency refusal
// of the IMP converter, levels and corrections of any size, and the repair and HBT editor that
// follow a conversion.
#include "frame_fixture.h"

#include <commdlg.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>

#include "driverdata/driverdata.h"
#include "driverdata/win32/import_dialog.h"
#include "network/axes.h"
#include "engine/engine.h"
#include "platform/record_text.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/file_dialog_answerer.h"
#include "support/screen_capture.h"

namespace {

std::string ItemText(HWND dialog, int id) { return ControlText(dialog, id); }

// A click as the button sends it; the dialog may not be shown yet when the script runs.
void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

class ImportTest : public FrameWithFileDialogsTest {
protected:
    void SetUp() override {
        FrameWithFileDialogsTest::SetUp();
        Block_Frames = 512;
        ASSERT_EQ(RebuildBinFrequency(), 0);
        ASSERT_EQ(BuildPlotGrids(), 0);
    }

    // A header line and one record every 1/50 decade from 20 Hz to 20 kHz at 85 dB, -45 degrees.
    static std::string Measurement() {
        std::string text = "Freq(Hz)  SPL(dB)  Phase(deg)\r\n";
        for (int i = 0; i <= 150; ++i) {
            char row[64];
            std::snprintf(row, sizeof row, "%.3f\t85.0\t-45.0\r\n", 20.0 * std::pow(10.0, i / 50.0));
            text += row;
        }
        return text;
    }

    // Command `command` with the file dialog answered by `path` and `script` run on the converter.
    static void Import(int command, const std::string& path, std::function<void(HWND)> script) {
        QueueFileDialogPath(path.c_str());
        ScriptDialogWhenUp(path.c_str(), std::move(script));
        Command(command);
        EXPECT_FALSE(ScriptPending()) << "the script ran";
    }
};

TEST_F(ImportTest, ConverterShowsTheFileAndCancelKeepsTextsAndColumns) {
    const std::string text = Measurement();
    const std::string path = WriteTestFile("speaker.frd", text);
    SetText(Current_Driver_Data->Delay_Text, "0.1");
    Current_Driver_Data->Log_Spl[5] = 77.0f;
    Import(IDM_IMPORT_IMP, path, [&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_IMPORT_LENGTH), std::to_string(text.size()));
        EXPECT_EQ(ItemText(dialog, IDC_IMPORT_DELAY), "0.1");
        EXPECT_EQ(ItemText(dialog, IDC_IMPORT_EFFICIENCY), Current_Driver_Data->Efficiency_Text);
        EXPECT_EQ(ItemText(dialog, IDC_IMPORT_ERASE_LINES), "0");
        EXPECT_EQ(ItemText(dialog, IDC_IMPORT_COLUMN_COUNT), "3");
        EXPECT_TRUE(Ticked(dialog, IDC_IMPORT_COLUMN_1));
        EXPECT_TRUE(Ticked(dialog, IDC_IMPORT_COLUMN_3));
        EXPECT_FALSE(Ticked(dialog, IDC_IMPORT_COLUMN_4));
        Click(dialog, IDC_IMPORT_COLUMN_4);
        EXPECT_TRUE(Ticked(dialog, IDC_IMPORT_COLUMN_4));
        Click(dialog, IDC_IMPORT_COLUMN_1);
        EXPECT_FALSE(Ticked(dialog, IDC_IMPORT_COLUMN_1));
        SetDlgItemTextA(dialog, IDC_IMPORT_DELAY, "0.123456789012");
        SetDlgItemTextA(dialog, IDC_IMPORT_SCALE, "-3");
        Click(dialog, IDCANCEL);
    });
    EXPECT_STREQ(Current_Driver_Data->Delay_Text, "0.1234567");
    EXPECT_STREQ(Current_Driver_Data->Scale_Text, "-3");
    const int32_t expectedColumns[5] = {0, 1, 1, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Pref_Data->Import_Include_Columns[i], expectedColumns[i]) << i;
    EXPECT_EQ(Current_Driver_Data->Log_Spl[5], 77.0f);
    EXPECT_EQ(Hbt_Dialog, nullptr);
    EXPECT_EQ(Hotkeys_Suspended, 0);

    const auto asked = RecordedFileDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, (std::vector<std::string>{"IMP Files (*.FRD)", "*.frd", "IMP Files (*.IMP)", "*.imp",
                                                         "IMP Files (*.ZMA)", "*.zma", "TRG Files (*.TRG)", "*.trg",
                                                         "All Files (*.FRD;*.IMP;*.ZMA;*.TRG)",
                                                         "*.frd;*.imp;*.zma;*.trg"}));
    EXPECT_EQ(asked[0].filterIndex, 0u);
    EXPECT_EQ(asked[0].flags, static_cast<DWORD>(OFN_CREATEPROMPT | OFN_HIDEREADONLY));
    EXPECT_EQ(asked[0].defaultExtension, "*.*");
    EXPECT_EQ(asked[0].owner, Frame_Window);
}

// Dark pixels of the preview box in x0..x1, y0..y1, and the rows between the first and last one.
struct Ink {
    int pixels = 0, top = 1 << 20, bottom = -1;
};
Ink InkIn(HWND box, int x0, int y0, int x1, int y1) {
    Ink ink;
    HDC dc = GetDC(box);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (c == CLR_INVALID || GetRValue(c) + GetGValue(c) + GetBValue(c) > 3 * 128) continue;
            ++ink.pixels;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    ReleaseDC(box, dc);
    return ink;
}

TEST_F(ImportTest, ThePreviewIsReadableAndShowsTabsAsBlanks) {
    const std::string path = WriteTestFile("speaker.frd", Measurement());
    Import(IDM_IMPORT_IMP, path, [&](HWND dialog) {
        ShowWindow(dialog, SW_SHOW);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const HWND box = GetDlgItem(dialog, IDC_IMPORT_PREVIEW);
        // Row 1 is "20.000<TAB>85.0<TAB>-45.0": its digits stand taller than a 6-pixel font can draw
        // them, the first TAB leaves columns 6 and 7 blank and "85.0" starts at the stop, column 8.
        const Ink digits = InkIn(box, 5, 17, 5 + 8 * 6, 29);
        EXPECT_GT(digits.pixels, 0);
        EXPECT_GT(digits.bottom - digits.top + 1, 6);
        EXPECT_EQ(InkIn(box, 5 + 8 * 6 + 1, 17, 5 + 8 * 8, 29).pixels, 0);
        EXPECT_GT(InkIn(box, 5 + 8 * 8, 17, 5 + 8 * 12, 29).pixels, 0);
        if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR"))
            WriteScreenshot(dialog, (std::string(dir) + "\\import_preview.bmp").c_str());
        Click(dialog, IDCANCEL);
    });
}

TEST_F(ImportTest, AmplitudeConvertsRepairsAndOpensTheEditor) {
    const std::string path = WriteTestFile("speaker.txt", Measurement());
    SetText(Current_Driver_Data->Efficiency_Text, "88.0");
    Current_Driver_Data->dr.Curve_Kind = 1;
    Import(IDM_IMPORT_LAUD, path, [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_IMPORT_ERASE_LINES, "1");
        SetDlgItemTextA(dialog, IDC_IMPORT_SCALE, "2");
        Click(dialog, IDC_IMPORT_CONVERT);
    });
    EXPECT_EQ(Pref_Data->Import_Erase_Lines, 1);
    EXPECT_STREQ(Current_Driver_Data->Scale_Text, "2");
    EXPECT_EQ(Current_Driver_Data->dr.Curve_Kind, 0);
    // Every point in band got 85 + 2 dB; the repair filled the rest from the ends.
    for (int i : {0, 1500, 2000, 3099}) EXPECT_FLOAT_EQ(Current_Driver_Data->Log_Spl[i], 87.0f) << i;
    for (int i : {0, 1500, 3099}) EXPECT_NEAR(Current_Driver_Data->Log_Phase[i], -44.99388f, 1e-4) << i;
    EXPECT_FLOAT_EQ(Current_Driver_Data->Lin_Spl[Bin_Axis_Size - 1], 87.0f);
    EXPECT_NE(Hbt_Editor_Window, nullptr);
    EXPECT_NE(Hbt_Dialog, nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    ASSERT_EQ(RecordedFileDialogs().size(), 1u);
    EXPECT_EQ(RecordedFileDialogs()[0].filter[0], "LMS Files (*.TXT)");
}

TEST_F(ImportTest, ImpRefusesAnEfficiencyOfZeroAndStaysOpen) {
    const std::string path = WriteTestFile("speaker.imp", Measurement());
    Current_Driver_Data->Log_Spl[5] = 77.0f;
    Import(IDM_IMPORT_IMP, path, [](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_IMPORT_EFFICIENCY, "0");
        SetDlgItemTextA(dialog, IDC_IMPORT_COLUMN_COUNT, "4");
        Click(dialog, IDC_IMPORT_CONVERT);
        EXPECT_TRUE(IsWindow(dialog));
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, "Enter Reference Efficiency");
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX MEssage");
        EXPECT_STREQ(Current_Driver_Data->Efficiency_Text, "0");
        EXPECT_EQ(Pref_Data->Import_Column_Count, 4);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Current_Driver_Data->Log_Spl[5], 77.0f);
    EXPECT_EQ(Hbt_Dialog, nullptr);
}

// Levels and corrections of any size convert: the dialog ends, the repair and the editor follow,
// and every curve is finite, a level beyond the float range stopped at the largest float and one
// below 1 dB kept as no data.
TEST_F(ImportTest, LevelsAndCorrectionsOfAnySizeConvertToFiniteCurves) {
    const std::string good = WriteTestFile("speaker.txt", Measurement());
    const std::string huge = WriteTestFile("huge.txt", "Freq SPL Phase\r\n1000 3E38 10\r\n2000 80 20\r\n" +
                                                       std::string(40, ' '));
    const struct {
        const char* name;
        int command;
        const std::string& path;
        const char* efficiency;
        const char* scale;
        float highest;   // the largest level of Log_Spl after the repair
    } cases[] = {
        {"IMP, E = 3e38", IDM_IMPORT_IMP, good, "3e38", "0", 3e38f},
        {"LMS, S = -2000", IDM_IMPORT_LMS, good, "90", "-2000", 1.0f},
        {"CLIO, a level of 3E38 and S = 3e38", IDM_IMPORT_CLIO, huge, "90", "3e38", FLT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecordedMessageBoxes();
        Import(c.command, c.path, [&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_IMPORT_EFFICIENCY, c.efficiency);
            SetDlgItemTextA(dialog, IDC_IMPORT_SCALE, c.scale);
            SetDlgItemTextA(dialog, IDC_IMPORT_ERASE_LINES, "1");
            Click(dialog, IDC_IMPORT_CONVERT);
        });
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        EXPECT_NE(Hbt_Dialog, nullptr);
        const Driver_Record& d = *Current_Driver_Data;
        for (const float* curve : {d.Log_Spl, d.Log_Phase})
            for (int i = 0; i < Log_Grid_Points; ++i) ASSERT_TRUE(std::isfinite(curve[i])) << i;
        for (const float* curve : {d.Lin_Spl, d.Lin_Phase})
            for (int k = 0; k < Bin_Axis_Size; ++k) ASSERT_TRUE(std::isfinite(curve[k])) << k;
        EXPECT_EQ(*std::max_element(d.Log_Spl, d.Log_Spl + Log_Grid_Points), c.highest);
        EXPECT_EQ(*std::max_element(d.Lin_Spl, d.Lin_Spl + Bin_Axis_Size), c.highest);
    }
}

TEST_F(ImportTest, AFileThatCannotBeReadIsReportedWithItsPath) {
    const std::string path = Dir() + "\\missing.txt";
    QueueFileDialogPath(path.c_str());
    Command(IDM_IMPORT_CLIO);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, path);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    EXPECT_EQ(Hbt_Dialog, nullptr);
    EXPECT_EQ(RecordedFileDialogs()[0].filter[0], "CLIO Files (*.TXT)");
}

}  // namespace
