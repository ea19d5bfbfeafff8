// engine/win32/ir_window.cpp — the impulse-response window and its designers. Everything is computed
// again on every paint: the window keeps no picture and the designs no cache.
#include <cstdio>
#include <cstring>

#include "driverdata/driverdata.h"
#include "engine/engine.h"
#include "engine/ir_design.h"
#include "engine/win32/ir_draw.h"
#include "engine/ir_plot.h"
#include "engine/win32/ir_windows.h"
#include "engine/kernel_builder.h"
#include "measure/measure.h"
#include "network/network.h"
#include "network/network_outputs.h"
#include "platform/axis_label_paint.h"
#include "shell/win32/gdi_set.h"
#include "shell/win32/layout_window.h"
#include "shell/win32/shell.h"

namespace {

// Designs an output's impulse response and draws it with its windows, and on request with a
// temporal mask, a measured response, a driver convolution or a minimum-phase version. A paint
// draws the frame, checks that a design may run, fills and draws both windows, then computes the
// taps and draws them. The steps hand their results on through shared global arrays, so their
// order matters: Kernel_Scratch holds the latest taps until the next design overwrites them. The
// key and mouse read-outs show what the last design left in those arrays. The summary design takes
// the same path for another output, with that output's stored window settings.
constexpr COLORREF Grid_Grey = RGB(128, 128, 128);
constexpr COLORREF Fine_Grey = RGB(196, 196, 196);

Ir_Plot CurrentPlot() { return MakeIrPlot(Ir_Window_Width, Ir_Window_Height, Ir_Time_Scale, Ir_Magnitude_Gain); }

// One polyline of frames: a move to the first drawn point, then lines.
template <typename YOf>
void DrawFrames(HDC dc, const Ir_Plot& plot, HPEN pen, int first, int count, int xOffset, YOf yOf) {
    SelectObject(dc, pen);
    IrPolyline line(dc);
    for (int n = first; n < first + count; ++n) {
        // The offset moves only the drawn position; yOf still gets the unshifted frame n as its
        // index.
        const double x = IrFrameX(plot, n + xOffset);
        if (IrXDrawn(plot, x)) line.To(IrPixelX(x), yOf(n));
    }
}

// Draws nothing without a project or when TemporalMaskOf returns false.
void DrawTemporalMask(HDC dc, const Ir_Plot& plot, int b) {
    Temporal_Mask mask;
    if (!pr_file || !TemporalMaskOf(SX_Buffer_Size, pr_file->tail.SX_Sampling, mask)) return;
    struct Curve { int number; HPEN pen; int count; int firstFrame; int framesPerStep; };
    // Curves 1 and 2 take 2b steps of two frames, and curve 3 goes on from there in single frames.
    // With b = 1024 they cover frames 0 to 4094 and 4096 to 16383.
    const Curve curves[] = {{1, Gdi_Pen_Green_2, 2 * b, 0, 2}, {2, Gdi_Pen_Magenta_2, 2 * b, 0, 2},
                            {3, Gdi_Pen_Magenta_2, 12 * b, 4 * b, 1}};
    for (const Curve& curve : curves) {
        SelectObject(dc, curve.pen);
        IrPolyline line(dc);
        // Starting at 1 means step i passes i + 1, so IrMaskY never gets a count of 0.
        float count = 1.0f;   // counts every step, drawn or not
        for (int i = 0; i < curve.count; ++i, count += 1.0f) {
            const double x = IrFrameX(plot, curve.firstFrame + double(i) * curve.framesPerStep);
            if (IrXDrawn(plot, x)) line.To(IrPixelX(x), IrMaskY(plot, mask, curve.number, b, count));
        }
    }
}

// The frame, grid, labels, block marks and title; the summary design shows fewer of them.
void DrawIrFrame(HDC dc, const Ir_Plot& plot, bool summary, int b, float sampleRate) {
    const int w = plot.width, h = plot.height;
    SelectObject(dc, Gdi_Pen_Blue_2);
    Rectangle(dc, 59, 18, w - 19, h - 20);
    // Comes after the rectangle, whose fill would cover the mask. A b of 0 stands for an
    // unsupported block length: mask and block marks are then left out, while frame, rows and
    // title are still drawn.
    if (!summary && Ir_Show_Temporal_Mask && b) DrawTemporalMask(dc, plot, b);
    for (int q = 1; q <= 17; ++q) IrDotsAcross(dc, int(20 + q * plot.rowHeight), 60, w - 20, Grid_Grey);

    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, Gdi_Font_Small);
    for (int q = 0; q <= 18; ++q) {
        Ir_Label label;
        // The full view moves this column to x = 30 to make room for the second one at x = 5.
        IrRowLabel(plot, q, true, summary ? 20 : 30, label);
        TextOutA(dc, label.x, label.y, label.text, int(std::strlen(label.text)));
        if (summary) continue;
        IrRowLabel(plot, q, false, 5, label);
        TextOutA(dc, label.x, label.y, label.text, int(std::strlen(label.text)));
    }
    if (!summary) TextOutA(dc, 5, h - 18, "dB", 2);

    if (b) {
        Axis_Label_Row topRow, bottomRow;
        for (int k = 0; k <= (summary ? 8 : 16); ++k) {
            const double x = IrFrameX(plot, double(k) * b);
            if (!IrXDrawn(plot, x)) continue;
            IrDotsDown(dc, IrPixelX(x), 19, h - 20, Grid_Grey);
            Ir_Label top, bottom;
            IrBlockMarkLabels(plot, k, b, sampleRate, top, bottom);
            SelectObject(dc, Gdi_Font_System);
            DrawAxisLabel(dc, topRow, top.x, top.y, top.text);
            SelectObject(dc, Gdi_Font_Label);
            DrawAxisLabel(dc, bottomRow, bottom.x, bottom.y, bottom.text);
        }
        if (!summary && Ir_Fine_Time_Scale) {
            // Splits each of 32 blocks into steps of a tenth. With b = 1024 the step is 102,
            // giving 11 marks from 0 to 1020. Below b = 10 the division gives 0, and the fallback
            // of 1 keeps the inner loop from running forever.
            for (int s = 0; s < 32 * b; s += b)
                for (int m = 0; m < b; m += (b / 10 > 0 ? b / 10 : 1)) {
                    const double x = IrFrameX(plot, s + m);
                    if (IrXDrawn(plot, x)) IrDotsDown(dc, IrPixelX(x), 19, h - 20, Fine_Grey);
                }
        }
    }

    // Drawn last because the box reaches down to y = 21, over the top edge of the frame at 18.
    IrTitleBox(dc, w / 2 - 80, w / 2 + 110, w / 2 - 45, "Impulse Response");
    SetBkMode(dc, OPAQUE);
}

// The settings of a design from the project and the preferences; false when the block length
// or the project is not there, or playback runs (the designs would transform with the tables
// the workers read).
bool DesignAllowed(int output, IrDesignSettings& settings) {
    if (Engine_Running.load() != 0 || !pr_file || !IsEngineBlockSize(Block_Frames)) return false;
    // The range check here is what lets the callers use the output number as an index afterwards,
    // and the pointer checks cover the arrays the taps are written to.
    if (output < 0 || output >= Output_Port_Count || !Kernel_Scratch || !Output_Fir_Table) return false;
    const Project_Settings_Tail& tail = pr_file->tail;
    settings = IrDesignSettings{Block_Frames, SampleRateOfIndex(tail.SX_Sampling), tail.SPL_Only_EQ, Ir_Opt_Method,
                                Lp_Wide_Window};
    return true;
}

// Does no range check of its own: call it only with an output that DesignAllowed has accepted.
IrDesignInputs InputsOf(int output) {
    return IrDesignInputs{Output_Transfer_Spectra[output], Output_Phase_Reference[output], Output_Polarity[output],
                          Output_Kernel_Delay_Ms[output]};
}

FftArrays StoreFft() { return FftArrays{Fft_Ip_Work, Fft_W_Table}; }

// Both windows of a design, then the design itself into Kernel_Scratch.
void DesignOutput(HDC dc, const Ir_Plot& plot, const IrDesignSettings& settings, int output, int length, int type) {
    // This step fills and draws the two windows only. The taps come from RunDesign, which reads
    // both windows and so has to follow for the same output.
    const int b = settings.blockFrames;
    // Clears the full 268000 floats whatever the block length, so values from an earlier, longer
    // design cannot linger past the new window. The array must be at least that long.
    std::memset(Main_Impulse_Window, 0, sizeof(float) * 268000);
    FillIrMainWindow(Main_Impulse_Window, settings);
    FillIrOutputWindow(Output_Kernel_Window[output], settings, length, type);
    const float* outputWindow = Output_Kernel_Window[output];
    // A frame takes two floats and the drawn value is the first, hence the index 2 * n. With b =
    // 1024 the 16 * b frames read up to index 32766.
    DrawFrames(dc, plot, Gdi_Pen_Blue_2, 0, 16 * b, 0, [&](int n) { return IrWindowY(plot, Main_Impulse_Window[2 * n]); });
    DrawFrames(dc, plot, Gdi_Pen_Dark_Green, 0, 16 * b, 0, [&](int n) { return IrWindowY(plot, outputWindow[2 * n]); });
}

// Leaves the taps in Kernel_Scratch, one in every second float, replacing those of the design
// before.
void RunDesign(const IrDesignSettings& settings, int output) {
    std::memset(Ir_Work_Spectrum, 0, sizeof(Complex) * 65536);
    DesignIrTaps(settings, InputsOf(output), Main_Impulse_Window, Output_Kernel_Window[output],
                 IrWork{Kernel_Scratch, Kernel_Shift_Buffer}, StoreFft());
}

// Uses pr_file without a check and reads Main_Impulse_Window, so it may run only after
// DesignAllowed has succeeded and DesignOutput has filled the window. Without a measurement only
// the two windows stay on the plot.
void DrawMeasuredResponse(HDC dc, const Ir_Plot& plot, const IrDesignSettings& settings) {
    if (!Meas_Impulse) return;
    const int b = settings.blockFrames;
    const int count = MeasuredSampleCount(b, pr_file->tail.SX_Sampling);
    DrawFrames(dc, plot, Gdi_Pen_Red_2, 0, count, 0, [&](int i) {
        const float v = MeasuredSample(Meas_Impulse, Impulse_Floats, Impulse_Marker_Bin, i, b, settings.splOnlyEq,
                                       Main_Impulse_Window);
        return IrMeasuredY(plot, v, Ir_Log_Scale);
    });
}

// The designed taps through the driver of the output's element, drawn here and, with its grid
// analysis in curves 136 and 137, in the SPL window. An element slot that is not this output's
// driver in the work network (the output belongs to another channel) draws nothing.
void DrawDriverConvolution(HDC dc, const Ir_Plot& plot, const IrDesignSettings& settings) {
    const int b = settings.blockFrames;
    const int slot = Output_Element_Index[Ir_Output];
    if (!SlotDrivesOutput(slot, Ir_Output, Work_Element_Count, Work_Element_Layout, Work_Element_Table)) return;
    std::memset(Ir_Dr_Values, 0, sizeof(float) * 32 * b);
    std::memset(Ir_Work_Spectrum, 0, sizeof(Complex) * 65536);
    // Kernel_Scratch must still hold the taps of RunDesign for Ir_Output. The spectrum array,
    // cleared just above, is lent here as plain float work space.
    ConvolveTapsWithDriver(Kernel_Scratch, Element_Driver_Response[slot], b, Ir_Driver_Convolution,
                           reinterpret_cast<float*>(Ir_Work_Spectrum), StoreFft());
    DrawFrames(dc, plot, Gdi_Pen_Red_2, 0, 8 * b, 0,
               [&](int n) { return IrTapY(plot, Ir_Driver_Convolution[2 * n], Ir_Log_Scale); });
    // RunDesign was also given this buffer as work space, so its leftovers are cleared before the
    // analysis uses it.
    std::memset(Kernel_Shift_Buffer, 0, sizeof(float) * 536000);
    AnalyseDriverConvolution(Ir_Driver_Convolution, b, settings.sampleRate, Bin_Frequency, Plot_Frequency_Grid,
                             Ir_Curve_Store[Ir_Driver_Level_Curve], Ir_Curve_Store[Ir_Driver_Phase_Curve],
                             Kernel_Shift_Buffer, StoreFft());
    // Both curve records are already updated at this point, even when the SPL window is closed.
    if (!Ir_Spl_Window) return;
    // Draws straight into the other window, outside its WM_PAINT. The frame goes first to cover
    // the candidate curve. When that window repaints itself it draws its candidate again, and the
    // driver curves return with the next paint of this one.
    HDC splDc = GetDC(Ir_Spl_Window);
    if (!splDc) return;
    DrawIrSplFrame(splDc);
    DrawIrSplDriverCurves(splDc, settings.sampleRate);
    ReleaseDC(Ir_Spl_Window, splDc);
}

LRESULT OnPaint(HWND window) {
    // Marks the whole client area for redrawing, so the new curves are not clipped to the damaged
    // part and mixed with older ones.
    InvalidateRect(window, nullptr, TRUE);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    if (dc) DrawImpulseResponse(dc, 0);
    EndPaint(window, &paint);
    return 0;
}

// The read-out reads the window arrays at the cursor, which the clamps keep inside them.
LRESULT OnKeyDown(HWND window, WPARAM key) {
    if (key != VK_LEFT && key != VK_RIGHT) return 0;
    // The cursor moves even when the arrays below do not exist yet; only the read-out is skipped.
    Ir_Cursor_Index = IrCursorStep(Ir_Cursor_Index, key == VK_LEFT ? -1 : 1, Block_Frames);
    if (!Main_Impulse_Window || !Ir_Dr_Values) return 0;
    char title[160];
    IrKeyTitle(Main_Impulse_Window[Ir_Cursor_Index], Ir_Cursor_Index, Ir_Dr_Values[Ir_Cursor_Index], title, sizeof title);
    SetWindowTextA(window, title);
    return 0;
}

LRESULT OnMouseMove(HWND window, LPARAM lparam) {
    // LOWORD is unsigned: without the cast to short, a position one pixel left of the client area
    // would read as 65535 instead of -1.
    const int x = static_cast<short>(LOWORD(lparam));
    if (!IrCursorFromMouse(x, Ir_Time_Scale, Ir_Window_Width, Block_Frames, Ir_Cursor_Index)) return 0;
    if (!Main_Impulse_Window) return 0;
    char title[160];
    // The plot starts at x = 60, so a mouse at 160 is reported as 100.
    IrMouseTitle(Main_Impulse_Window[Ir_Cursor_Index], Ir_Cursor_Index, x - 60, title, sizeof title);
    SetWindowTextA(window, title);
    return 0;
}

}  // namespace

int OpenIrWindow() {
    Ir_Window = CreateMdiChildAtSlot("szChild_IR", Ir_Window_Title, Ir_Window_Slot);
    return 0;
}

// Relies on both window procedures clearing their handle on WM_DESTROY; a stale handle would keep
// a closed window from being opened again.
int OpenMissingIrWindows() {
    if (!Ir_Window) OpenIrWindow();
    if (!Ir_Spl_Window) OpenIrSplWindow();
    return 0;
}

// Key and mouse messages return their handler's result directly. The others, handled or not, go on
// to DefMDIChildProcA, which needs moves and sizes for the MDI frame.
LRESULT CALLBACK IrWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY: Ir_Window = nullptr; break;
    case WM_MOVE: IrWindowMoved(window, lparam, Ir_Window_Slot, Ir_Window_Title); break;
    case WM_SIZE: IrWindowSized(window, lparam, Ir_Window_Slot, Ir_Window_Title, Ir_Window_Width, Ir_Window_Height); break;
    case WM_PAINT: OnPaint(window); break;
    case WM_KEYDOWN: return OnKeyDown(window, wparam);
    case WM_MOUSEMOVE: return OnMouseMove(window, lparam);
    }
    return DefMDIChildProcA(window, message, wparam, lparam);
}

int DrawImpulseResponse(HDC dc, int frameOnly) {
    const Ir_Plot plot = CurrentPlot();
    const int saved = SaveDC(dc);
    IrDesignSettings settings{};
    // A frameOnly of 1 skips the design; any other value allows it.
    const bool design = frameOnly != 1 && DesignAllowed(Ir_Output, settings);
    // Zero tells DrawIrFrame to leave out what depends on the block length. Whenever a design
    // runs, b equals settings.blockFrames, because DesignAllowed makes the same test.
    const int b = IsEngineBlockSize(Block_Frames) ? Block_Frames : 0;
    DrawIrFrame(dc, plot, false, b, pr_file ? SampleRateOfIndex(pr_file->tail.SX_Sampling) : 48000.0f);
    if (design) {
        DesignOutput(dc, plot, settings, Ir_Output, Ir_Opt_Start, Ir_Window_Type);
        // The measured response takes the place of the design: no taps are computed and
        // Output_Fir_Table keeps what it had.
        if (Ir_From_Mls) {
            DrawMeasuredResponse(dc, plot, settings);
        } else {
            RunDesign(settings, Ir_Output);
            // Painting has a lasting effect here: the new taps go into the output's entry of
            // Output_Fir_Table. This must come before the minimum-phase design, which overwrites
            // Kernel_Scratch.
            StoreIrTaps(Kernel_Scratch, b, Output_Fir_Table[Ir_Output]);
            DrawFrames(dc, plot, Gdi_Pen_Green_2, 0, 8 * b, 0,
                       [&](int n) { return IrTapY(plot, Kernel_Scratch[2 * n], Ir_Log_Scale); });
            // Has to run before the minimum-phase drawing, because it convolves the taps still
            // held in Kernel_Scratch.
            if (Ir_Convolve_Driver) DrawDriverConvolution(dc, plot, settings);
            if (Ir_Show_Minimum_Phase) DrawMinimumPhaseImpulse(dc);
        }
    }
    RestoreDC(dc, saved);
    return 0;
}

// Unlike DrawImpulseResponse, this does not store its taps in Output_Fir_Table. It does refill
// Main_Impulse_Window and the output's kernel window, so the cursor read-outs then show the
// summary design's values.
int DesignIrWindow(HDC dc) {
    const Ir_Plot plot = CurrentPlot();
    const int saved = SaveDC(dc);
    const int output = Ir_Summary_Output;
    IrDesignSettings settings{};
    const bool design = DesignAllowed(output, settings);
    const int b = IsEngineBlockSize(Block_Frames) ? Block_Frames : 0;
    DrawIrFrame(dc, plot, true, b, pr_file ? SampleRateOfIndex(pr_file->tail.SX_Sampling) : 48000.0f);
    if (design) {
        // Valid only because DesignAllowed has already checked both the project and the output
        // number.
        const Output_Window_Entry& stored = pr_file->tail.Output_Windows[output];
        DesignOutput(dc, plot, settings, output, stored.Output_Window_Length, stored.Output_Window_Type);
        RunDesign(settings, output);
        // The 0 keeps the summary in the linear view, whatever Ir_Log_Scale says.
        DrawFrames(dc, plot, Gdi_Pen_Red_2, 0, 8 * b, 0, [&](int n) { return IrTapY(plot, Kernel_Scratch[2 * n], 0); });
    }
    RestoreDC(dc, saved);
    return 0;
}

// Checks for itself whether a design may run, but takes Main_Impulse_Window as it finds it, so
// DesignOutput must have filled it. On return Kernel_Scratch holds the minimum-phase taps instead
// of the ones designed before.
int DrawMinimumPhaseImpulse(HDC dc) {
    IrDesignSettings settings{};
    if (!DesignAllowed(Ir_Output, settings)) return 0;
    const Ir_Plot plot = CurrentPlot();
    const int b = settings.blockFrames;
    std::memset(Ir_Work_Spectrum, 0, sizeof(Complex) * 65536);
    DesignMinimumPhaseTaps(settings, InputsOf(Ir_Output), Main_Impulse_Window, IrWork{Kernel_Scratch, Kernel_Shift_Buffer},
                           StoreFft());
    const int saved = SaveDC(dc);
    SelectObject(dc, Gdi_Pen_Blue_2);
    // The view starts at the plot's left edge: along the bottom line in the logarithmic view,
    // at the first tap's height in the linear one.
    const double firstX = IrFrameX(plot, 4 * b);
    const int firstY = IrTapY(plot, Kernel_Scratch[0], Ir_Log_Scale);
    // When tap 0 falls outside the plot, the whole curve is left out, not just its lead line.
    if (IrXDrawn(plot, firstX)) {
        const int leadY = Ir_Log_Scale ? plot.height - 23 : firstY;
        MoveToEx(dc, 60, leadY, nullptr);
        // The lead stops at tap 0's own x, which is where the curve begins.
        LineTo(dc, IrPixelX(firstX), leadY);
        IrPolyline line(dc, true);
        for (int k = 0; k < 8 * b; ++k) {
            const double x = IrFrameX(plot, k + 4 * b);
            if (IrXDrawn(plot, x)) line.To(IrPixelX(x), IrTapY(plot, Kernel_Scratch[2 * k], Ir_Log_Scale));
        }
    }
    RestoreDC(dc, saved);
    return 0;
}
