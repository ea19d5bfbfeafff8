// The baffle canvas and the edge-profile sketch painted on static controls of a test window,
// read back pixel by pixel. With SORVANTI_CANVAS_SHOTS set to a folder, each picture is also
// saved there as a bitmap to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driverdata/win32/baffle_canvas.h"
#include "driverdata/diffraction.h"
#include "driverdata/driverdata.h"
#include "shell/win32/gdi_set.h"
#include "shell/preferences.h"
#include "support/hang_guard.h"

namespace {

constexpr COLORREF Background = RGB(200, 220, 240);

// Saves the control's client area as a 24-bit bitmap file when a folder for them is set.
void SaveShot(HWND control, const char* name) {
    const char* folder = std::getenv("SORVANTI_CANVAS_SHOTS");
    if (!folder) return;
    RECT r;
    GetClientRect(control, &r);
    const int w = r.right, h = r.bottom;
    HDC dc = GetDC(control);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * h);
    GetDIBits(memory, bitmap, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(control, dc);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    const std::string path = std::string(folder) + "\\" + name + ".bmp";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::fwrite(pixels.data(), 1, pixels.size(), out);
    std::fclose(out);
}

class BaffleCanvas : public testing::Test {
protected:
    static void SetUpTestSuite() { CreateGdiSet(); }
    static void TearDownTestSuite() { DeleteGdiSet(); }

    void SetUp() override {
        baffle_ = std::make_unique<Baffle_Record>();
        driver_ = std::make_unique<Driver_Record>();
        Baffle_Data = baffle_.get();
        Current_Driver_Data = driver_.get();
        InitDiffractionModel();
        std::strcpy(driver_->Diameter_Text, "25.0");
        Baffle_Data->Baffle_Driver_Slots[0] = {25.0f, 30.0f, 1};
        Baffle_Data->Baffle_Driver_Slots[1] = {55.0f, 60.0f, 1};
        Baffle_Data->Baffle_Mic_Position = {60.0f, 20.0f};
        savedPen_ = Curve_Pens[0];
        Curve_Pens[0].red = GetRValue(Background);
        Curve_Pens[0].green = GetGValue(Background);
        Curve_Pens[0].blue = GetBValue(Background);

        window_ = CreateWindowExA(0, "STATIC", "Baffle canvas test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 620, 540,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        canvas_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 1, 1, 412, 472, window_, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        sketch_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 430, 10, 140, 100, window_, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(canvas_, nullptr);
        ASSERT_NE(sketch_, nullptr);
        UpdateWindow(window_);
        PumpMessages();
    }

    void TearDown() override {
        DestroyWindow(window_);
        Curve_Pens[0] = savedPen_;
        Baffle_Data = nullptr;
        Current_Driver_Data = nullptr;
    }

    COLORREF At(HWND control, int x, int y) {
        HDC dc = GetDC(control);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(control, dc);
        return colour;
    }

    // Whether a line of the colour passes within a pixel of (x, y): wide pens spread to one side.
    bool Near(HWND control, int x, int y, COLORREF colour) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (At(control, x + dx, y + dy) == colour) return true;
        return false;
    }

    std::unique_ptr<Baffle_Record> baffle_;
    std::unique_ptr<Driver_Record> driver_;
    Pen_Entry savedPen_{};
    HWND window_ = nullptr, canvas_ = nullptr, sketch_ = nullptr;
};

TEST_F(BaffleCanvas, SceneShowsGridOutlineDriversAndMicrophone) {
    ClearBaffleCanvas(canvas_);
    DrawBaffleScene(canvas_, 0);
    SaveShot(canvas_, "canvas_scene");
    EXPECT_EQ(At(canvas_, 6, 6), Background);
    EXPECT_EQ(At(canvas_, 8, 8), RGB(0, 0, 0));             // a dot of the grid
    EXPECT_EQ(At(canvas_, 408, 468), RGB(0, 0, 0));         // the last dot
    EXPECT_EQ(At(canvas_, 5, 468), RGB(255, 255, 0));       // node 0's square
    EXPECT_EQ(At(canvas_, 324, 469), RGB(255, 255, 0));     // node 1 at (80, 0)
    EXPECT_EQ(At(canvas_, 200, 148), RGB(0, 0, 0));         // the top side of the outline
    EXPECT_EQ(At(canvas_, 4, 302), RGB(0, 0, 0));           // the closing line
    // Driver 1 at (25, 30): centre (104, 348), a sample square on it and one 47 pixels left.
    EXPECT_EQ(At(canvas_, 104, 348), RGB(0, 32, 255));
    EXPECT_EQ(At(canvas_, 57, 348), RGB(0, 32, 255));
    EXPECT_EQ(At(canvas_, 104 + 35, 348 + 20), RGB(128, 128, 128));   // the cone between the points
    EXPECT_EQ(At(canvas_, 224, 228), RGB(0, 32, 255));                 // driver 2's centre
    // The microphone at (60, 20): its line at x = 251 and its circle's white face.
    EXPECT_EQ(At(canvas_, 251, 390), RGB(164, 0, 0));
    EXPECT_EQ(At(canvas_, 244, 389), RGB(255, 255, 255));
}

TEST_F(BaffleCanvas, UnplacedDriversAndAnOpenOutlineAreLeftOut) {
    Baffle_Data->Baffle_Driver_Slots[1].placed = 2;
    Baffle_Data->Baffle_Closed_Flag = Baffle_Outline_Open;
    ClearBaffleCanvas(canvas_);
    DrawBaffleScene(canvas_, 0);
    EXPECT_EQ(At(canvas_, 225, 229), Background);   // off the dots of the grid
    EXPECT_EQ(At(canvas_, 4, 302), Background);
    EXPECT_EQ(At(canvas_, 104, 348), RGB(0, 32, 255));
}

TEST_F(BaffleCanvas, EdgeElementsAfterACut) {
    ASSERT_EQ(BuildBaffleEdgeElements(nullptr), 0);
    ClearBaffleCanvas(canvas_);
    DrawEdgeElements(canvas_);
    SaveShot(canvas_, "canvas_edges");
    EXPECT_EQ(At(canvas_, 8, 467), RGB(0, 228, 0));      // element 0's mid point (1, 0)
    EXPECT_EQ(At(canvas_, 12, 467), RGB(255, 255, 0));   // element 1 starts at (2, 0)
    EXPECT_EQ(At(canvas_, 105, 349), Background);        // no drivers yet
    DrawBaffleScene(canvas_, 4);
    SaveShot(canvas_, "canvas_edges_scene");
    EXPECT_EQ(At(canvas_, 8, 467), RGB(0, 228, 0));      // the scene draws over the elements
    EXPECT_EQ(At(canvas_, 104, 348), RGB(0, 32, 255));
}

TEST_F(BaffleCanvas, EachEdgeProfileSketch) {
    const char* names[3] = {"sketch_square", "sketch_bevel", "sketch_round"};
    for (int type = 0; type < 3; ++type) {
        DrawEdgeProfileSketch(sketch_, type);
        SaveShot(sketch_, names[type]);
        EXPECT_TRUE(Near(sketch_, 100, 70, RGB(0, 0, 192))) << type;   // the baffle's side
        EXPECT_EQ(At(sketch_, 10, 60), RGB(255, 255, 0)) << type;  // the box
    }
    DrawEdgeProfileSketch(sketch_, 0);
    EXPECT_TRUE(Near(sketch_, 85, 30, RGB(0, 0, 192)));
    DrawEdgeProfileSketch(sketch_, 1);
    EXPECT_TRUE(Near(sketch_, 85, 45, RGB(0, 0, 192)));   // the bevel
    EXPECT_NE(At(sketch_, 95, 30), RGB(0, 0, 192));   // the front stops at 70
}

}  // namespace
