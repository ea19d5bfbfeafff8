// measure/mls_freq_pages_plot.cpp — frequency-domain page arithmetic.
#include "measure/mls_freq_pages_plot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "measure/impulse_plot.h"
#include "measure/mls_spl.h"
#include "network/axes.h"

// Converts levels, phases and frequencies into pixels, labels and titles for a plot page, and
// mouse positions back into columns, bins and curves. MlsSplGeometry fixes the layout, and
// BuildMlsScreenGrid derives from it the rising table of column frequencies that the curve walks,
// shading, markers and readout search. Grid and geometry must therefore come from the same page
// size and range. The overlay copies change the caller's arrays and count; the other functions
// only return a value or fill the output they are handed.
int Mls_Overlay_Count;
int Mls_Page_Pick[3];
const char Chart_Top_Db_Text[] = "90";

namespace {

constexpr int Plot_Left = 60;
constexpr float Column_Step = 0.0005f;   // of sx per column
// The test is strict on both sides, so a click hits rows y - 2 to y + 2.
constexpr int Pick_Tolerance = 3;

// Exact comparison works because the listed whole numbers have exact float values. 50, 70 and 90
// are absent and so stay unlabelled.
bool IsLabelled(float f) {
    static const float Labelled[] = {1,    2,    3,    4,    5,     6,     8,     10,    20,    30,
                                     40,   60,   80,   100,  200,   300,   400,   600,   1000,  2000,
                                     3000, 4000, 6000, 8000, 10000, 20000, 30000, 40000, 60000, 80000};
    for (float value : Labelled)
        if (f == value) return true;
    return false;
}

void CutToFour(char* text) {
    if (std::strlen(text) > 4) text[4] = '\0';
}

// The tag is written after the copy, otherwise the source's own tag would replace it.
void CopyOne(float* target, const float* source, float tag) {
    std::memcpy(target, source, sizeof(float) * Curve_Floats);
    target[Mls_Curve_Tag_Field] = tag;
}

// The copied run goes from the visible field to the style field inclusive. Visible is then forced
// to 1, so a hidden source still gives a shown copy.
void ConvertedHeader(float* target, const float* source, float tag) {
    std::memcpy(target + Curve_Visible_Field, source + Curve_Visible_Field,
                sizeof(float) * (Curve_Style_Field - Curve_Visible_Field + 1));
    target[Curve_Visible_Field] = 1.0f;
    target[Mls_Curve_Tag_Field] = tag;
}

}  // namespace

// For 1080 x 760 and 20 to 20000 Hz, sx is 1000, dy 40 and a 333.3, which puts the start at x = 60
// and the stop at 1060. The integer dy drops the remainder, so a height of 770 still gives 40.
Mls_Spl_Geometry MlsSplGeometry(int width, int height, int startFreqIndex, int stopFreqIndex, float top, float step) {
    Mls_Spl_Geometry g{};
    g.width = width;
    g.height = height;
    g.sx = width - 80;
    g.dy = (height - 40) / 18;
    g.start = static_cast<float>(PlotStartFrequency(startFreqIndex));
    g.stop = static_cast<float>(PlotStopFrequency(stopFreqIndex));
    g.a = static_cast<float>(g.sx) / std::log10(g.stop / g.start);
    g.c = Plot_Left - g.a * std::log10(g.start);
    g.top = top;
    g.step = step;
    return g;
}

// With dy 40, top 90 and step 5, a Level of -10 gives 300 + 80 = 380, and a Template of +10 gives
// the same row. The two degree rules move 20 degrees per division. The step must not be 0.
int MlsValueY(const Mls_Spl_Geometry& g, Mls_Value_Rule rule, float v) {
    const double dy = g.dy;
    switch (rule) {
    case Mls_Value_Rule::Level: return TruncatedPixel(20 + 7 * dy - (dy / g.step) * (v - (g.top - 90.0)));
    case Mls_Value_Rule::Template: return TruncatedPixel(20 + 7 * dy + (dy / g.step) * (v + (g.top - 90.0)));
    case Mls_Value_Rule::Phase: return TruncatedPixel(20 + 9 * dy - 0.05 * dy * v);
    case Mls_Value_Rule::Difference: return TruncatedPixel(20 + 18 * dy - 0.05 * dy * v);
    }
    return 0;
}

int MlsClampedY(const Mls_Spl_Geometry& g, int y) {
    if (y < 19) return 19;
    if (y > g.height - 21) return g.height - 21;
    return y;
}

// The small floor keeps the logarithm finite: a zero bin gives -130 dB.
float PostLevelValue(float re, float im) { return 10.0f * std::log10(re * re + im * im + 1e-13f); }

// Replacing a zero real part also catches negative zero, which with a zero imaginary part could
// otherwise turn 0 degrees into 180.
float PostPhaseValue(float re, float im) {
    return Mls_Radians_To_Degrees * std::atan2(im, re == 0.0f ? 1e-9f : re);
}

int MlsFrequencyX(const Mls_Spl_Geometry& g, float hz) { return TruncatedPixel(g.a * std::log10(hz) + g.c); }

int MlsColumnX(const Mls_Spl_Geometry& g, int column) {
    return TruncatedPixel(column * Column_Step * g.sx + Plot_Left);
}

// The position advances before it is stored, so entry i is the frequency at the right edge of the
// column that MlsColumnX starts at i. Searching for the first entry above a frequency thus finds
// the column containing it.
void BuildMlsScreenGrid(const Mls_Spl_Geometry& g, float* grid) {
    const float step = Column_Step * static_cast<float>(g.sx);
    float t = Plot_Left;
    for (int i = 0; i < Screen_Grid_Size; ++i) {
        t += step;
        grid[i] = std::pow(10.0f, (t - g.c) / g.a);
    }
}

void MlsFrequencyLabel(float f, char* text, size_t size) {
    if (size == 0) return;
    text[0] = '\0';
    if (!IsLabelled(f)) return;
    if (f >= 1000.0f)
        std::snprintf(text, size, "%.0fk", f / 1000.0);
    else
        std::snprintf(text, size, "%.0f", static_cast<double>(f));
}

void MlsDbLabel(const Mls_Spl_Geometry& g, int i, char* text, size_t size) {
    std::snprintf(text, size, "%.0f", 7.0 * g.step + g.top - static_cast<double>(i) * g.step);
    CutToFour(text);
}

void MlsDegreeLabel(int i, char* text, size_t size) {
    std::snprintf(text, size, "%.0f", 180.0 - 20.0 * i);
    CutToFour(text);
}

int MlsShadingColumns(const float* grid, int rateHz, double windowSamples) {
    // Written as a negation so that NaN takes this exit too.
    if (!(windowSamples > 0.0)) return Screen_Grid_Size - 1;
    // At 48000 Hz, a window of 480 samples resolves 100 Hz.
    const double resolution = rateHz / windowSamples;
    for (int n = 0; n < Screen_Grid_Size - 1; ++n)
        if (grid[n] > resolution) return n;
    return Screen_Grid_Size - 1;
}

int MlsColumnOfFrequency(const float* grid, float hz) {
    for (int l = 0; l < Screen_Grid_Size; ++l)
        if (grid[l] > hz) return l;
    return -1;
}

// As the grid rises, this comes down to entry 399, a fifth of the width: about 80 Hz on a 20 to
// 20000 Hz plot.
bool MlsBinMarkerShown(const float* grid, float binHz) {
    for (int l = 0; l < 400; ++l)
        if (grid[l] > binHz) return true;
    return false;
}

float MlsCurveValue(const Mls_Curve_Values& curve, int k) {
    if (!curve.imag) return curve.values[k];
    return curve.phaseOfPair ? PostPhaseValue(curve.values[k], curve.imag[k])
                             : PostLevelValue(curve.values[k], curve.imag[k]);
}

namespace {

// Both walks rest on the bins rising, so each bin's column lies at or after the previous one's.
template <typename Point_Of>
void ColumnWalk(const float* grid, const float* binHz, int lastBin, std::vector<Mls_Plot_Point>& points,
                Point_Of pointOf) {
    points.clear();
    // The column carries on from bin to bin and is not reset, so one pass over both axes is
    // enough. Several bins may share a column.
    int l = 0;
    for (int k = 0; k <= lastBin && k < Bin_Axis_Size; ++k) {
        while (l < Screen_Grid_Size && !(grid[l] > binHz[k])) ++l;
        if (l == Screen_Grid_Size) break;
        points.push_back(pointOf(k, l));
    }
}

}  // namespace

void MlsCurvePoints(const Mls_Spl_Geometry& g, const float* grid, const float* binHz, int lastBin,
                    const Mls_Curve_Values& curve, std::vector<Mls_Plot_Point>& points) {
    ColumnWalk(grid, binHz, lastBin, points, [&](int k, int l) {
        const int y = MlsClampedY(g, MlsValueY(g, curve.rule, MlsCurveValue(curve, k)));
        // Bins below the start frequency all land on column 0 as moves, so no line joins them.
        return Mls_Plot_Point{MlsColumnX(g, l), y, l == 0};
    });
}

void PostThumbnailPoints(const float* grid, const float* binHz, int lastBin, const float* re, const float* im,
                         std::vector<Mls_Plot_Point>& points) {
    ColumnWalk(grid, binHz, lastBin, points, [&](int k, int l) {
        float y = 15.0f - 5.0f * std::log10(re[k] * re[k] + im[k] * im[k] + 1e-13f);
        // A zero bin gives 15 + 65 = 80 and is held at 45.
        if (y < 0.0f) y = 0.0f;
        if (y > 45.0f) y = 45.0f;
        return Mls_Plot_Point{TruncatedPixel(0.06 * l), TruncatedPixel(y), l == 0};
    });
}

int MlsColumnOfX(const Mls_Spl_Geometry& g, int x) {
    if (g.sx <= 0) return -1;
    // The product is widened before multiplying so a large x cannot overflow int. With sx 1000, x
    // = 560 gives column 1000.
    const int column = static_cast<int>(static_cast<long long>(x - Plot_Left) * Screen_Grid_Size / g.sx);
    return column >= 0 && column < Screen_Grid_Size ? column : -1;
}

// The column indexes the grid unchecked, so a -1 from MlsColumnOfX must be turned away first.
int MlsReadoutBin(const float* grid, const float* binHz, int lastBin, int column) {
    const int last = lastBin < Bin_Axis_Size ? lastBin : Bin_Axis_Size - 1;
    for (int k = 0; k <= last; ++k)
        if (binHz[k] >= grid[column]) return k;
    return last;
}

// Earlier candidates win where curves cross. Rows are compared unclamped, so a curve held at the
// frame edge is not picked there. The result indexes the candidates, not the curve store.
int MlsPickCandidate(const Mls_Spl_Geometry& g, int y, int k, const Mls_Curve_Values* candidates, int count) {
    for (int i = 0; i < count; ++i) {
        const int py = MlsValueY(g, candidates[i].rule, MlsCurveValue(candidates[i], k));
        if (py > y - Pick_Tolerance && py < y + Pick_Tolerance) return i;
    }
    return -1;
}

bool MlsPickAllowed(const Mls_Spl_Geometry& g, int column, int y, int overlayCount) {
    return column >= 0 && column < Screen_Grid_Size && y >= 20 && y <= g.height - 21 &&
           overlayCount < Overlay_Capacity - 1;
}

void CopyCurvesToOverlay(float* const* curves, int& count, const float* level, const float* phase) {
    // A pair needs two free entries: 18 is the last count accepted, and a higher one leaves
    // everything unchanged.
    if (count < 0 || count > Overlay_Capacity - 2) return;
    CopyOne(curves[Overlay_First_Curve + count], level, Overlay_Level_Tag);
    CopyOne(curves[Overlay_First_Curve + count + 1], phase, Overlay_Phase_Tag);
    count += 2;
}

void CopyPostPairToOverlay(float* const* curves, int& count, const float* re, const float* im) {
    if (count < 0 || count > Overlay_Capacity - 2) return;
    float* level = curves[Overlay_First_Curve + count];
    float* phase = curves[Overlay_First_Curve + count + 1];
    for (int k = 0; k < Bin_Axis_Size; ++k) {
        level[k] = PostLevelValue(re[k], im[k]);
        phase[k] = PostPhaseValue(re[k], im[k]);
    }
    ConvertedHeader(level, re, Overlay_Level_Tag);
    ConvertedHeader(phase, im, Overlay_Phase_Tag);
    count += 2;
}

void MlsReadoutTitle(float levelDb, float phase, float hz, char* text, size_t size) {
    std::snprintf(text, size, "%s, Ampl = %.2f dB, Phase = %.2f deg, Freq = %.1f Hz", Mls_Spl_Caption,
                  static_cast<double>(levelDb), static_cast<double>(phase), static_cast<double>(hz));
}

void MlsIdleTitle(const char* calibrationFile, char* text, size_t size) {
    // Passing null to %s is undefined, so a missing name prints as empty text.
    std::snprintf(text, size, "%s  %s", Mls_Spl_Caption, calibrationFile ? calibrationFile : "");
}

// The pick is shown counting from 1, and the remainder counts entries, not pairs: 2 in use leaves
// 18.
void MlsCopiedTitle(int pick, int overlayCount, char* text, size_t size) {
    std::snprintf(text, size, "%s  Copied Curve %d, %d Buffer(s) Left", Mls_Spl_Caption, pick + 1,
                  Overlay_Capacity - overlayCount);
}
