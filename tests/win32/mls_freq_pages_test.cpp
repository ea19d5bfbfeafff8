// The MLS frequency-domain pages and the Processing page as the user meets them: each page
// painted from synthetic curves and read back pixel by pixel, the readout, a click that copies
// a curve into the overlay store until it is full, "Clear", and the Processing page's commands,
// refusals, text fields and thumbnails driven by messages.
#include "frame_fixture.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driverdata/driverdata.h"
#include "measure/measure.h"
#include "measure/win32/mls_acquire_page.h"
#include "measure/win32/mls_freq_pages.h"
#include "measure/mls_freq_pages_plot.h"
#include "measure/mls_post.h"
#include "measure/win32/mls_post_page.h"
#include "measure/win32/mls_windows.h"
#include "network/axes.h"
#include "resources/resource_ids.h"
#include "support/dialog_driver.h"
#include "support/screen_capture.h"

namespace {

// Fixed placements keep the plot size the same from run to run, since the pixel positions below
// are worked out from it.
const Placement Impulse_Place{10, 10, 700, 300};
const Placement Spl_Place{10, 320, 900, 460};
const Placement Control_Place{1000, 10, 0, 0};
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF Magenta = RGB(255, 0, 255);

// Reads the window as it stands on the screen, so it must be visible and already painted. Outside
// the visible area GetPixel gives CLR_INVALID, which equals none of the colours tested. The device
// context goes back before returning.
COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

void SetHeader(float* curve, float shown, int red, int green, int blue, int width = 1, int style = 1) {
    curve[Curve_Visible_Field] = shown;
    curve[Curve_Red_Field] = static_cast<float>(red);
    curve[Curve_Red_Field + 1] = static_cast<float>(green);
    curve[Curve_Red_Field + 2] = static_cast<float>(blue);
    curve[Curve_Width_Field] = static_cast<float>(width);
    curve[Curve_Style_Field] = static_cast<float>(style);
}

// Sets the curve's bins. The tests that need a particular pen or visibility set the header
// separately, through SetHeader.
void Fill(float* curve, float value) {
    for (int k = 0; k < Bin_Axis_Size; ++k) curve[k] = value;
}

// Worked out from the live window size and axis limits, so it is valid once the window is open. 90
// is the level of the reference grid line in dB, 5 the dB per division.
Mls_Spl_Geometry PageGeometry() { return MlsSplGeometry(Mls_Spl_Size[0], Mls_Spl_Size[1], Plot_Start_Freq_Index, Plot_Stop_Freq_Index, 90, 5); }

// Whether the colour lies within 2 px of (x, y) on the canvas.
bool CurveNear(const Canvas& c, int x, int y, COLORREF colour) { return c.Near(x, y, colour, 2); }

// Opens the MLS windows at known places with empty curves, so that what a test finds on a page is
// what it put there itself. The tests then paint pages into a canvas or send mouse messages to the
// page window.
class MlsFreqPages : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Written before Start, because the program reads its preferences when it comes up. The
        // calibration name is what the frequency window's title shows while there is no readout.
        WritePreferences([](Preferences_Record& r) {
            r.Window_Placements[Mls_Impulse_Slot] = Impulse_Place;
            r.Window_Placements[Mls_Spl_Slot] = Spl_Place;
            r.Window_Placements[Mls_Control_Slot] = Control_Place;
            r.Plot_Start_Freq_Index = 3;   // 10 Hz
            r.Plot_Stop_Freq_Index = 6;    // 50 kHz
            std::strcpy(r.Mike_Cal_File, "mike.cal");
        });
        ASSERT_TRUE(Start());
        Block_Frames = 1024;
        BuildBinFrequency(Bin_Frequency, 1, 1024);   // 48 kHz: 5.86 Hz per bin
        // Clears the headers along with the values, so that no curve left over from start-up is
        // shown.
        for (int i = 0; i < Mls_Curve_Count; ++i) std::memset(Mls_Curve_Buffers[i], 0, sizeof(float) * Curve_Floats);
        Mls_Overlay_Count = 0;
        for (int& pick : Mls_Page_Pick) pick = 0;
        Show_Measured_Phase = 1;
        // The slot is the next one to be filled, so with 1 the newest measured pair is the ring's
        // first: curve 0 for the level and curve 10 for the phase.
        Mls_Spl_Ring_Slot = Mls_Phase_Ring_Slot = 1;
        Command(IDM_DIGITAL_MLS);
        PumpMessages();
        ASSERT_NE(Mls_Spl_Window, nullptr);
        ClearRecordedMessageBoxes();
    }

    // The ring's first pair: 80 dB in red, +40 degrees in blue.
    static void MeasuredPair() {
        // Levels are stored relative to 90 dB, so -10 stands for 80 dB; phases are stored in
        // degrees.
        Fill(Mls_Curve_Buffers[0], -10.0f);
        SetHeader(Mls_Curve_Buffers[0], 1.0f, 255, 0, 0);
        Fill(Mls_Curve_Buffers[10], 40.0f);
        SetHeader(Mls_Curve_Buffers[10], 1.0f, 0, 0, 255);
    }

    // Switches the page and has it painted at once, so that pixels can be read on return. Callers
    // take Mls_Spl_Page again afterwards, as a handle from before the switch belongs to the
    // earlier page.
    static void Show(int page) {
        SelectMlsSplPage(page);
        PumpMessages();
        ASSERT_NE(Mls_Spl_Page, nullptr);
        UpdateWindow(Mls_Spl_Page);
    }

    static void Screenshot(const char* name) {
        if (const char* dir = std::getenv("SORVANTI_SCREENSHOT_DIR")) {
            GdiFlush();
            Sleep(300);
            WriteScreenshot(Frame_Window, (std::string(dir) + "/" + name).c_str());
        }
    }

    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    // x of the column a bin is drawn in.
    static int BinX(const Mls_Spl_Geometry& g, int bin) {
        // Goes by way of the column table, as the plot does: the bin's frequency picks a column
        // and the column gives the x. The table has to be built for the current axis first.
        return MlsColumnX(g, MlsColumnOfFrequency(Screen_Frequency_Grid, Bin_Frequency[bin]));
    }
};

TEST_F(MlsFreqPages, EveryPagePaintsItsCurvesWhereTheRulesPutThem) {
    MeasuredPair();
    Fill(Mls_Curve_Buffers[25], -20.0f);   // microphone calibration: 70 dB, green, phase -60
    SetHeader(Mls_Curve_Buffers[25], 1.0f, 0, 160, 0);
    Fill(Mls_Curve_Buffers[26], -60.0f);
    SetHeader(Mls_Curve_Buffers[26], 1.0f, 0, 160, 0);
    // Post buffers hold linear amplitudes, not dB: 2.0 is 20 * log10(2) = 6.02 dB above the 90 dB
    // line.
    Fill(Post_Buffers[2], 2.0f);           // buffer 2: +6 dB, 0 degrees, red and blue pens
    Fill(Post_Buffers[3], 0.0f);
    SetHeader(Post_Buffers[2], 1.0f, 255, 0, 0);
    // The phase's own shown field is 0 and yet its curve is expected below: the level's header
    // decides whether the pair is drawn, while the phase keeps its own pen.
    SetHeader(Post_Buffers[3], 0.0f, 0, 0, 255);
    // The other level buffers are hidden, so that buffer 2 is the only pair on the post page.
    for (int a : {0, 4, 6, 8, 10}) Post_Buffers[a][Curve_Visible_Field] = 0.0f;
    Show_Window_Shape = 0;
    Mls_Rate_Index = 1;
    std::strcpy(Mls_Window_Width_Text, "480");   // 100 Hz at 48 kHz

    const Mls_Spl_Geometry g = PageGeometry();
    ASSERT_GT(g.sx, 0);
    const int bin = 170;   // about 1 kHz
    struct Expect {
        int page;
        float level;
        COLORREF levelColour;
        float phase;
        COLORREF phaseColour;
    };
    const Expect pages[] = {{0, -10.0f, Red, 40.0f, Blue},
                            {1, -20.0f, RGB(0, 160, 0), -60.0f, RGB(0, 160, 0)},
                            {2, 20.0f * std::log10(2.0f), Red, 0.0f, Blue}};
    for (const Expect& e : pages) {
        SCOPED_TRACE(e.page);
        // A fresh canvas for each page, so that nothing drawn for the one before can satisfy a
        // check.
        Canvas c(Mls_Spl_Size[0], Mls_Spl_Size[1]);
        PaintMlsSplPlot(c.Dc(), e.page);
        const int x = BinX(g, bin);
        // 90 dB on grid line 7, 5 dB per division; 0 degrees on grid line 9, 20 per division.
        const int levelY = static_cast<int>(20 + 7 * g.dy - g.dy / 5.0 * e.level);
        const int phaseY = static_cast<int>(20 + 9 * g.dy - 0.05 * g.dy * e.phase);
        EXPECT_TRUE(CurveNear(c, x, levelY, e.levelColour)) << levelY;
        EXPECT_TRUE(CurveNear(c, x, phaseY, e.phaseColour)) << phaseY;
        EXPECT_EQ(c.Pixel(59, 100), RGB(0, 0, 192));   // the frame
        EXPECT_EQ(c.Pixel(g.width / 2, 4), RGB(255, 255, 0)) << "title box";
        // Grey shading only where the page always shows it.
        const int shaded = c.Count(60, 19, 62, Mls_Spl_Size[1] - 22, RGB(128, 128, 128));
        // The window width of 480 samples at 48 kHz puts the limit at 100 Hz, and the axis starts
        // at 10 Hz, so where shading is drawn it covers the left edge that is counted here. With
        // the window shape off, page 0 has none.
        if (e.page == 0) {
            EXPECT_EQ(shaded, 0);
        } else {
            EXPECT_GT(shaded, 0);
        }
    }
    // The post page's phase curve at 0 degrees lies on the zero line in blue.
    {
        Canvas c(Mls_Spl_Size[0], Mls_Spl_Size[1]);
        PaintMlsSplPlot(c.Dc(), 2);
        EXPECT_TRUE(CurveNear(c, BinX(g, 400), 9 * g.dy + 20, Blue));
    }
    // Without the phase switch the measured phase is gone; page 1 keeps its own.
    Show_Measured_Phase = 0;
    {
        Canvas c(Mls_Spl_Size[0], Mls_Spl_Size[1]);
        PaintMlsSplPlot(c.Dc(), 0);
        // Counts over the whole plot area. The frame cannot be mistaken for the curve, as its blue
        // is 192 and not 255.
        EXPECT_EQ(c.Count(60, 18, Mls_Spl_Size[0] - 20, Mls_Spl_Size[1] - 20, Blue), 0);
        Canvas cal(Mls_Spl_Size[0], Mls_Spl_Size[1]);
        PaintMlsSplPlot(cal.Dc(), 1);
        EXPECT_TRUE(CurveNear(cal, BinX(g, bin), static_cast<int>(20 + 9 * g.dy + 0.05 * g.dy * 60), RGB(0, 160, 0)));
    }
    for (int page = 0; page < 4; ++page) {
        Show(page);
        Screenshot(("mls_page_" + std::to_string(page) + ".bmp").c_str());
    }
}

TEST_F(MlsFreqPages, ReadoutClickToCopyUntilFullAndClear) {
    MeasuredPair();
    Show(0);
    const Mls_Spl_Geometry g = PageGeometry();
    const int x = 60 + g.sx / 2;
    const int column = MlsColumnOfX(g, x);
    ASSERT_GE(column, 990);
    const int curveY = static_cast<int>(20 + 7 * g.dy + 2 * g.dy);   // -10 dB: two divisions down
    HWND page = Mls_Spl_Page;

    SendMessageA(page, WM_MOUSEMOVE, 0, At(x, curveY));
    // 8 * 1024 is the transform length that goes with Block_Frames, and 48000 / 8192 gives the
    // 5.86 Hz per bin. The readout names the frequency of the bin it found, not that of the mouse
    // position.
    const int k = MlsReadoutBin(Screen_Frequency_Grid, Bin_Frequency, 8 * 1024, column);
    char expected[160];
    std::snprintf(expected, sizeof expected, "MLS Frequency Domain, Ampl = 80.00 dB, Phase = 40.00 deg, Freq = %.1f Hz",
                  static_cast<double>(Bin_Frequency[k]));
    EXPECT_EQ(WindowText(Mls_Spl_Window), expected);
    // y = 10 is above the plot, which starts at 20, so the readout gives way to the resting title.
    SendMessageA(page, WM_MOUSEMOVE, 0, At(x, 10));
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  mike.cal");

    // A miss changes nothing.
    SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, At(x, curveY + 3));
    EXPECT_EQ(Mls_Overlay_Count, 0);

    SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, At(x, curveY - 2));
    // One click takes the level and its phase together. The store is 20 buffers, 30 to 49, so 18
    // are left; the level goes to 30 and the phase to 31.
    EXPECT_EQ(Mls_Overlay_Count, 2);
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  Copied Curve 1, 18 Buffer(s) Left");
    EXPECT_EQ(Mls_Curve_Buffers[30][500], -10.0f);
    EXPECT_EQ(Mls_Curve_Buffers[30][Mls_Curve_Tag_Field], 1.0f);
    EXPECT_EQ(Mls_Curve_Buffers[31][500], 40.0f);
    EXPECT_EQ(Mls_Curve_Buffers[31][Mls_Curve_Tag_Field], 2.0f);
    // The copy is drawn at once in magenta, before the release repaints.
    bool magenta = false;
    for (int dy = -1; dy <= 1 && !magenta; ++dy) magenta = PixelOf(page, x, curveY + dy) == Magenta;
    EXPECT_TRUE(magenta);
    SendMessageA(page, WM_LBUTTONUP, 0, At(x, curveY));

    // Nine more clicks on the same curve, which may be copied repeatedly, make ten pairs and fill
    // the 20 buffers.
    for (int n = 2; n <= 10; ++n) SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, At(x, curveY));
    EXPECT_EQ(Mls_Overlay_Count, 20);
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  Copied Curve 1, 0 Buffer(s) Left");
    SendMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, At(x, curveY));   // the eleventh
    // A click with no room left adds nothing and overwrites nothing, and the title goes back to
    // its resting text.
    EXPECT_EQ(Mls_Overlay_Count, 20);
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  mike.cal");

    // The post page copies a converted pair: buffer 3 at -6 dB.
    Show(2);
    for (int k2 = 0; k2 < Bin_Axis_Size; ++k2) Post_Buffers[4][k2] = 0.5f;
    Show(3);
    HWND clear = GetDlgItem(Mls_Spl_Page, IDC_OVERLAY_CLEAR);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(ControlText(Mls_Spl_Page, IDC_OVERLAY_CLEAR), "Clear");
    {
        Canvas c(Mls_Spl_Size[0], Mls_Spl_Size[1]);
        PaintMlsSplPlot(c.Dc(), 3);
        // In the overlay page the copy has the red pen of its source; magenta was only the mark
        // drawn at the moment of copying.
        EXPECT_TRUE(CurveNear(c, x, curveY, Red));
    }
    Screenshot("mls_overlay.bmp");
    SendMessageA(Mls_Spl_Page, WM_COMMAND, IDC_OVERLAY_CLEAR, 0);
    EXPECT_EQ(Mls_Overlay_Count, 0);
    // Clear hides every buffer of the store as well as resetting the count.
    for (int i = 30; i < 50; ++i) EXPECT_EQ(Mls_Curve_Buffers[i][Curve_Visible_Field], 0.0f) << i;

    Show(2);
    const int postY = static_cast<int>(20 + 7 * g.dy - g.dy / 5.0 * 20.0 * std::log10(0.5));
    SendMessageA(Mls_Spl_Page, WM_LBUTTONDOWN, MK_LBUTTON, At(x, postY));
    EXPECT_EQ(Mls_Overlay_Count, 2);
    // The pick is the array index, 4, the level of buffer 3, while the title counts from 1 and
    // says 5.
    EXPECT_EQ(Mls_Page_Pick[2], 4);
    EXPECT_EQ(WindowText(Mls_Spl_Window), "MLS Frequency Domain  Copied Curve 5, 18 Buffer(s) Left");
    // The copy is converted from linear amplitude to dB on the way in, so it can stand beside
    // copied measurements: 10 * log10(0.25) is the same as 20 * log10(0.5), -6.02.
    EXPECT_NEAR(Mls_Curve_Buffers[30][77], 10.0 * std::log10(0.25), 1e-4);
    EXPECT_EQ(Mls_Curve_Buffers[30][Curve_Visible_Field], 1.0f);
}

TEST_F(MlsFreqPages, ProcessingPageCommandsRefusalsFieldsAndThumbnails) {
    ClickTab(Mls_Control_Tab, 1);
    PumpMessages();
    HWND page = Mls_Control_Page;
    ASSERT_NE(page, nullptr);
    // Choosing the Processing tab also turns the frequency window to the post page, where its
    // buffers are drawn.
    EXPECT_EQ(Mls_Spl_Page_Index, 2);
    UpdateWindow(Mls_Spl_Page);   // the plot builds the column table the thumbnails use
    EXPECT_TRUE(IsChecked(page, IDC_POST_SHOW_1));
    EXPECT_EQ(ControlText(page, IDC_POST_MERGE_FREQUENCY), "500.0");
    EXPECT_EQ(ControlText(page, IDC_POST_PHASE_SECOND), "2");

    for (int i = 0; i < Bin_Axis_Size; ++i) {
        Current_Driver_Data->Lin_Spl[i] = 97.0f;
        Current_Driver_Data->Lin_Phase[i] = 0.0f;
    }
    // Set before the store, because the buffer takes its pen from this entry at that moment.
    Curve_Pens[3] = {0, 0, 255, 1, 1};
    PressButton(page, IDC_POST_STORE_2);
    // Stored as a linear amplitude relative to 90 dB: (97 - 90) / 20 = 0.35, and 10 to the power
    // 0.35 is 2.239. Buffer n on the page has its level in Post_Buffers[2 * (n - 1)] and its signs
    // in row n - 1.
    EXPECT_NEAR(Post_Buffers[2][100], std::pow(10.0, 0.35), 1e-5);
    EXPECT_EQ(Post_Buffers[2][Curve_Red_Field + 2], 255.0f);
    // Its thumbnail: 97 dB is 3.5 px above the 90 dB row 15.
    HWND thumb = Post_Thumbnail_Windows[1];
    ASSERT_NE(thumb, nullptr);
    const int column = MlsColumnOfFrequency(Screen_Frequency_Grid, Bin_Frequency[300]);
    // Half a pixel per dB puts the curve at 15 - 3.5 = 11.5, which is row 11. Across, a column
    // takes 0.06 px after a margin of 2.
    EXPECT_EQ(PixelOf(thumb, 2 + static_cast<int>(0.06 * column), 11), Blue);

    PressButton(page, IDC_POST_PLUS_2);
    EXPECT_EQ(Post_Buffer_Signs[1][0], 1);
    // Plus and minus exclude each other: ticking one takes the other off, in the signs and on the
    // page.
    PressButton(page, IDC_POST_MINUS_2);
    EXPECT_EQ(Post_Buffer_Signs[1][0], 0);
    EXPECT_EQ(Post_Buffer_Signs[1][1], 1);
    EXPECT_FALSE(IsChecked(page, IDC_POST_PLUS_2));
    EXPECT_TRUE(IsChecked(page, IDC_POST_MINUS_2));
    PressButton(page, IDC_POST_EXECUTE);
    // With buffer 2 as the one signed term, the result in Post_Buffers[10] is its negated
    // amplitude.
    EXPECT_NEAR(Post_Buffers[10][100], -std::pow(10.0, 0.35), 1e-5);

    // The fields keep their lengths.
    SetControlText(page, IDC_POST_DELAY_TEXT, "123456789");
    // Seven characters of the delay are kept and nine of the merge frequency below; the rest of a
    // longer text is dropped.
    EXPECT_STREQ(Buffer_Add_Delay_Text, "1234567");
    SetControlText(page, IDC_POST_MERGE_FREQUENCY, "1234567890");
    EXPECT_STREQ(Merge_Frequency_Text, "123456789");
    SetControlText(page, IDC_POST_DB_TEXT, "-6.0");
    EXPECT_STREQ(Buffer_Add_Db_Text, "-6.0");

    SetControlText(page, IDC_POST_DB_INDEX, "7");
    PressButton(page, IDC_POST_ADD_DB);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, "Incorrect SAVE Destination");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, "SX Message");
    // The refused destination left the result buffer as it was.
    EXPECT_NEAR(Post_Buffers[10][100], -std::pow(10.0, 0.35), 1e-5);
    SetControlText(page, IDC_POST_DB_INDEX, "x");   // not a number: the driver record
    PressButton(page, IDC_POST_ADD_DB);
    // The text without a number reads 0, which selects the driver record: 97 - 6 = 91 dB. The
    // measured curve stores this relative to 90, hence 1.0.
    EXPECT_FLOAT_EQ(Current_Driver_Data->Lin_Spl[7], 91.0f);
    EXPECT_FLOAT_EQ(Mls_Curve_Buffers[0][7], 1.0f);   // the newest measured curve follows

    SetControlText(page, IDC_POST_COPY_INDEX, "3");
    PressButton(page, IDC_POST_COPY_MASTER);
    EXPECT_TRUE(IsChecked(page, IDC_POST_SHOW_3));
    EXPECT_EQ(Post_Buffers[4][Curve_Visible_Field], 1.0f);
    EXPECT_NEAR(Post_Buffers[4][100], -std::pow(10.0, 0.35), 1e-5);

    SetControlText(page, IDC_POST_PHASE_FIRST, "0");
    PressButton(page, IDC_POST_PHASE_DIFF);
    EXPECT_EQ(RecordedMessageBoxes().back().text, "Incorrect PHASE 1 Source");

    std::strcpy(Current_Driver_Data->Diameter_Text, "0");
    SetControlText(page, IDC_POST_DIFFRACTION_INDEX, "2");
    PressButton(page, IDC_POST_ADD_DIFFRACTION);
    EXPECT_EQ(RecordedMessageBoxes().back().text, "Driver's Dia Data Error");
    // With the start-up baffle and driver the sweep runs and changes buffer 2 only.
    std::strcpy(Current_Driver_Data->Diameter_Text, "25.0");
    const size_t boxes = RecordedMessageBoxes().size();
    // Buffer 3 is kept as a witness that the sweep writes to no buffer but the chosen one.
    const float before = Post_Buffers[2][1000], other = Post_Buffers[4][1000];
    PressButton(page, IDC_POST_ADD_DIFFRACTION);
    EXPECT_EQ(RecordedMessageBoxes().size(), boxes);
    EXPECT_NE(Post_Buffers[2][1000], before);
    EXPECT_TRUE(std::isfinite(Post_Buffers[2][1000]));
    EXPECT_EQ(Post_Buffers[4][1000], other);
    EXPECT_GT(Edge_Element_Count, 0);

    // Tested against its starting value, so the check holds whichever way the switch stands.
    const int phase = Show_Measured_Phase;
    PressButton(page, IDC_POST_SHOW_PHASE);
    EXPECT_EQ(Show_Measured_Phase, 1 - phase);
    // Set to shown first, so that the first press is sure to switch the pair off and the second to
    // bring it back.
    Mls_Curve_Buffers[0][Curve_Visible_Field] = 1.0f;
    PressButton(page, IDC_POST_SHOW_DRIVER);   // the newest measured pair, ring entries 0 and 10
    EXPECT_EQ(Mls_Curve_Buffers[0][Curve_Visible_Field], 0.0f);
    EXPECT_EQ(Mls_Curve_Buffers[10][Curve_Visible_Field], 0.0f);
    PressButton(page, IDC_POST_SHOW_DRIVER);
    EXPECT_EQ(Mls_Curve_Buffers[10][Curve_Visible_Field], 1.0f);
    EXPECT_TRUE(IsChecked(page, IDC_POST_SHOW_DRIVER));
    PressButton(page, IDC_POST_SHOW_1);
    EXPECT_EQ(Post_Buffers[0][Curve_Visible_Field], 0.0f);
    EXPECT_FALSE(IsChecked(page, IDC_POST_SHOW_1));

    PressButton(page, IDC_POST_CLEAR_2);
    EXPECT_EQ(Post_Buffers[2][100], 0.0f);
    EXPECT_NE(PixelOf(thumb, 2 + static_cast<int>(0.06 * column), 11), Blue);   // redrawn at the bottom, in white

    // The presses above switched the measured phase off, so it is put back before the page is
    // drawn for the picture.
    Show_Measured_Phase = 1;
    SelectMlsSplPage(2);
    PumpMessages();
    Screenshot("mls_processing.bmp");
}

}  // namespace
