// measure/mls_post.cpp — the Processing page's buffer arithmetic.
#include "measure/mls_post.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "driverdata/diffraction_curves.h"
#include "measure/mls_spl.h"
#include "platform/decimal_text.h"
#include "platform/float_range.h"
#include "platform/message_box.h"

// Does arithmetic on spectra stored as pairs of float arrays, real and imaginary parts, with pen
// and visibility fields in the same arrays. Target 0 stands for the driver record, kept in dB and
// degrees, so changes to it pass through a conversion or work on the dB directly and then refresh
// the newest measured pair. Summing and merging fill the master, which CopyMasterBuffer passes on
// to a buffer or the record. Most refusals come back as a message, with null for success;
// AddPostDiffraction reports its own.
int32_t Post_Buffer_Signs[Post_Slot_Count][2];
char Phase_Diff_First_Text[5] = "1";
char Phase_Diff_Second_Text[5] = "2";

const char* const Post_Save_Destination_Error = "Incorrect SAVE Destination";
const char* const Post_Merge1_Error = "Incorrect MERGE 1 Source";
const char* const Post_Merge2_Error = "Incorrect MERGE 2 Source";
const char* const Post_Phase1_Error = "Incorrect PHASE 1 Source";
const char* const Post_Phase2_Error = "Incorrect PHASE 2 Source";
const char* const Post_Add_Destination_Error = "Incorrect ADD Destination";
const char* const Post_Baffle_Setup_Error = "Front Baffle Setup Error";

namespace {

// The rounded degree the measured curves have always been converted back with.
constexpr double Rounded_Radians_Per_Degree = 0.01745566261695294;
// Ties the record's scale to the complex one: 90 dB is magnitude 1 and 110 dB is magnitude 10.
constexpr float Level_Offset = 90.0f;
// A step between bins above this many degrees counts as a wrap; a step of 300 or less is kept as
// real.
constexpr float Unwrap_Jump = 300.0f;
// Bounds the reduction loop: ten turns take off at most 3600 degrees, so 4000 would end at 400.
constexpr int Difference_Reductions = 10;

// Refuses both 0, the driver record, and the master.
bool IsBuffer(int number) { return number >= 1 && number <= Post_Slot_Count; }
bool IsTarget(int number) { return number >= 0 && number <= Post_Master_Number; }

// The number is not checked here, so callers must first rule out 0 and numbers beyond the master.
float* RealOf(float* const* buffers, int number) { return buffers[PostRealArray(number)]; }
float* ImagOf(float* const* buffers, int number) { return buffers[PostImagArray(number)]; }

void WritePen(float* array, const Pen_Entry& pen) {
    array[Curve_Red_Field] = static_cast<float>(pen.red);
    array[Curve_Red_Field + 1] = static_cast<float>(pen.green);
    array[Curve_Red_Field + 2] = static_cast<float>(pen.blue);
    array[Curve_Width_Field] = static_cast<float>(pen.thickness);
    array[Curve_Style_Field] = static_cast<float>(pen.type);
}

void WriteColour(float* array, float red, float green, float blue) {
    array[Curve_Red_Field] = red;
    array[Curve_Red_Field + 1] = green;
    array[Curve_Red_Field + 2] = blue;
}

float PhaseDegrees(float re, float im, float zeroRe) {
    return std::atan2(im, re == 0.0f ? zeroRe : re) * Mls_Radians_To_Degrees;
}

// The page's arithmetic is float. Where a result would leave the float range (a level of some
// 770 dB or more turned linear, squared or multiplied), it is made in double instead and
// stops at the largest float; every other result is the float one.

// 10^(0.05·db), the largest float at most.
float LinearOfLevel(float db) { return std::min(std::pow(10.0f, db * 0.05f), FLT_MAX); }

// 10·log10(re² + im² + floor).
float LevelOfValue(float re, float im, float floor) {
    // The floor keeps the logarithm finite for a zero value: 1e-16 gives -160 dB.
    const float power = re * re + im * im + floor;
    if (std::isfinite(power)) return 10.0f * std::log10(power);
    // The floor is left out here because it is lost beside a power beyond the float range.
    return ClampToFloat(10.0 * std::log10(static_cast<double>(re) * re + static_cast<double>(im) * im));
}

// z turned by -θ, given as cos θ and sin θ.
Complex TurnedBack(Complex z, float c, float s) {
    // Turning 1 + 0i back by 90 degrees gives 0 - 1i, so a positive angle lowers the phase.
    const Complex t{z.re * c + z.im * s, -z.re * s + z.im * c};
    if (std::isfinite(t.re) && std::isfinite(t.im)) return t;
    return ClampToFloat(Complex_Wide{static_cast<double>(z.re) * c + static_cast<double>(z.im) * s,
                                     -static_cast<double>(z.re) * s + static_cast<double>(z.im) * c});
}

// Every bin of the target as a complex value, changed by `change`; the driver record goes
// through the conversions and refreshes its newest measured pair.
template <typename Change>
void ChangeTarget(float* const* buffers, int target, const Post_Driver_View& driver, Change change) {
    // The target must already have passed IsTarget. For the record, the refresh waits until the
    // whole loop is done, because it copies the finished curves. The log curves are not rebuilt
    // here.
    if (target == 0) {
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            const Complex z = change(i, DriverValueToComplex(driver.linSpl[i], driver.linPhase[i]));
            ComplexToDriverValue(z, driver.linSpl[i], driver.linPhase[i]);
        }
        RefreshNewestMeasuredPair(driver);
        return;
    }
    float* re = RealOf(buffers, target);
    float* im = ImagOf(buffers, target);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        // Both parts are read before either is written, since the change may mix them.
        const Complex z = change(i, Complex{re[i], im[i]});
        re[i] = z.re;
        im[i] = z.im;
    }
}

float TextCm(const char* text, size_t size) { return ReadDecimalFloat(text, size - 1); }

}  // namespace

Newest_Measured_Pair NewestMeasuredPair(int splRingSlot, int phaseRingSlot) {
    // Ring slots count from 1: slot 1 gives curves 0 and 10, slot 10 gives 9 and 19. A slot
    // outside that range falls back to the first curve of its kind.
    const auto usable = [](int slot) { return slot >= 1 && slot <= 10; };
    return {usable(splRingSlot) ? splRingSlot - 1 : 0, usable(phaseRingSlot) ? 9 + phaseRingSlot : 10};
}

// 110 dB at 0 degrees becomes 10 + 0i. ComplexToDriverValue reverses this.
Complex DriverValueToComplex(float linSpl, float linPhase) {
    const float magnitude = LinearOfLevel(linSpl - Level_Offset);
    const float angle = static_cast<float>(linPhase * Rounded_Radians_Per_Degree);
    return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

// A zero value comes back as -160 + 90 = -70 dB at 0 degrees. The phase returns within -180 to
// 180, so whole turns in the record do not survive the round trip.
void ComplexToDriverValue(Complex z, float& linSpl, float& linPhase) {
    linSpl = LevelOfValue(z.re, z.im, 1e-16f) + Level_Offset;
    linPhase = PhaseDegrees(z.re, z.im, 1e-9f);
}

// Call this after the record's linear curves are final. The measured level is kept 90 dB lower
// than the record's while the phase is copied unchanged. A null pointer skips that curve.
void RefreshNewestMeasuredPair(const Post_Driver_View& driver) {
    if (driver.newestSpl)
        for (int i = 0; i < Bin_Axis_Size; ++i) driver.newestSpl[i] = driver.linSpl[i] - Level_Offset;
    if (driver.newestPhase) std::memcpy(driver.newestPhase, driver.linPhase, sizeof(float) * Bin_Axis_Size);
}

// Keeps at most one of the two signs set. From 1, 0 a press on column 1 gives 0, 1, and a second
// press on it gives 0, 0.
void TogglePostSign(int32_t (&signs)[Post_Slot_Count][2], int k, int column) {
    if (!IsBuffer(k) || column < 0 || column > 1) return;
    int32_t* pair = signs[k - 1];
    if (pair[column] == 0) {
        pair[column] = 1;
        pair[1 - column] = 0;
    } else {
        pair[column] = 0;
    }
}

// Writes the bins and pens but not the visible field, so a hidden buffer stays hidden.
void StoreDriverInPostBuffer(float* const* buffers, int k, const Post_Driver_View& driver, const Pen_Entry& splPen,
                             const Pen_Entry& phasePen) {
    if (!IsBuffer(k)) return;
    float* re = RealOf(buffers, k);
    float* im = ImagOf(buffers, k);
    WritePen(re, splPen);
    WritePen(im, phasePen);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        const Complex z = DriverValueToComplex(driver.linSpl[i], driver.linPhase[i]);
        re[i] = z.re;
        im[i] = z.im;
    }
}

void ClearPostBuffer(float* const* buffers, int k) {
    if (!IsBuffer(k)) return;
    float* re = RealOf(buffers, k);
    float* im = ImagOf(buffers, k);
    // Clears the whole array with its header, which also hides the buffer. The colours must
    // follow, or they would be wiped as well.
    std::memset(re, 0, sizeof(float) * Curve_Floats);
    std::memset(im, 0, sizeof(float) * Curve_Floats);
    WriteColour(re, 255.0f, 255.0f, 255.0f);
    WriteColour(im, 192.0f, 0.0f, 0.0f);
}

// The real array's flag alone holds the state of the pair. Any value other than 1 turns into 1. A
// refused number returns false, just as a buffer that has become hidden does.
bool TogglePostShow(float* const* buffers, int number) {
    if (number < 1 || number > Post_Master_Number) return false;
    float& shown = RealOf(buffers, number)[Curve_Visible_Field];
    shown = shown == 1.0f ? 0.0f : 1.0f;
    return shown == 1.0f;
}

void SumPostBuffers(float* const* buffers, const int32_t (&signs)[Post_Slot_Count][2], const Pen_Entry& splPen,
                    const Pen_Entry& phasePen) {
    float* masterRe = RealOf(buffers, Post_Master_Number);
    float* masterIm = ImagOf(buffers, Post_Master_Number);
    WritePen(masterRe, splPen);
    WritePen(masterIm, phasePen);
    float weight[Post_Slot_Count];
    // Plus gives 1, minus gives -1 and neither gives 0, so unmarked buffers drop out of the sum.
    for (int k = 0; k < Post_Slot_Count; ++k) weight[k] = static_cast<float>(signs[k][0] - signs[k][1]);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        float re = 0.0f, im = 0.0f;
        for (int k = 1; k <= Post_Slot_Count; ++k) {
            re += weight[k - 1] * RealOf(buffers, k)[i];
            im += weight[k - 1] * ImagOf(buffers, k)[i];
        }
        // A partial sum can overflow though the total fits: 3e38 + 3e38 - 3e38 is infinite in
        // float but 3e38 in double. Just the affected bins are summed again.
        if (!std::isfinite(re) || !std::isfinite(im)) {
            double wideRe = 0.0, wideIm = 0.0;
            for (int k = 1; k <= Post_Slot_Count; ++k) {
                wideRe += weight[k - 1] * static_cast<double>(RealOf(buffers, k)[i]);
                wideIm += weight[k - 1] * static_cast<double>(ImagOf(buffers, k)[i]);
            }
            re = ClampToFloat(wideRe);
            im = ClampToFloat(wideIm);
        }
        masterRe[i] = re;
        masterIm[i] = im;
    }
}

// Finds the last bin at or below the frequency, taking anything under 1 Hz as 1. With bins at 0,
// 10, 20 and 30 Hz, 25 Hz gives bin 2.
int MergeSplitBin(float hz, const float* binHz) {
    const float f = hz <= 1.0f ? 1.0f : hz;
    for (int i = 0; i < Bin_Axis_Size; ++i)
        if (binHz[i] > f) return i == 0 ? 0 : i - 1;
    // The same limit the loop reaches when only the last bin lies higher, so the second source
    // supplies at least two bins.
    return Bin_Axis_Size - 2;
}

const char* MergePostBuffers(float* const* buffers, int a, int b, float hz, const float* binHz) {
    if (!IsBuffer(a)) return Post_Merge1_Error;
    if (!IsBuffer(b)) return Post_Merge2_Error;
    const int split = MergeSplitBin(hz, binHz);
    float* masterRe = RealOf(buffers, Post_Master_Number);
    float* masterIm = ImagOf(buffers, Post_Master_Number);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        // The split bin itself comes from the second buffer. Using one buffer for both sources
        // simply copies it.
        const int source = i < split ? a : b;
        masterRe[i] = RealOf(buffers, source)[i];
        masterIm[i] = ImagOf(buffers, source)[i];
    }
    return nullptr;
}

const char* AddPostDb(float* const* buffers, int target, float db, const Post_Driver_View& driver) {
    if (!IsTarget(target)) return Post_Save_Destination_Error;
    if (target == 0) {
        for (int i = 0; i < Bin_Axis_Size; ++i)
            driver.linSpl[i] = ClampToFloat(static_cast<double>(driver.linSpl[i]) + db);
        RefreshNewestMeasuredPair(driver);
        return nullptr;
    }
    const float gain = std::pow(10.0f, db * 0.05f);
    // A gain too large for float is made in double and capped below infinity, because 0 times
    // infinity would turn a zero bin into NaN.
    const double wide = std::isfinite(gain) ? gain : std::min(std::pow(10.0, 0.05 * db), DBL_MAX);
    ChangeTarget(buffers, target, driver,
                 [wide](int, Complex z) { return ClampToFloat(Complex_Wide{z.re * wide, z.im * wide}); });
    return nullptr;
}

const char* AddPostDelay(float* const* buffers, int target, float ms, const float* binHz,
                         const Post_Driver_View& driver) {
    if (!IsTarget(target)) return Post_Save_Destination_Error;
    const float twoPi = static_cast<float>(2.0 * Pi);
    // A delay of 1 ms turns 250 Hz back by a quarter turn and 1000 Hz by a whole one. For the
    // record, the conversion folds the resulting phase into -180 to 180.
    ChangeTarget(buffers, target, driver, [&](int i, Complex z) {
        float theta = twoPi * binHz[i] * ms * 0.001f;
        // A delay whose phase leaves the float range turns by what is left of its whole turns.
        if (!std::isfinite(theta)) theta = static_cast<float>(std::fmod(2.0 * Pi * binHz[i] * ms * 0.001, 2.0 * Pi));
        return TurnedBack(z, std::cos(theta), std::sin(theta));
    });
    return nullptr;
}

void RebuildDriverLogCurves(const float* binHz, const Post_Driver_View& driver) {
    // Gives every grid point a starting value, so points that no bin reaches hold nothing from the
    // previous curve.
    for (int j = 0; j < Log_Grid_Points; ++j) {
        driver.logSpl[j] = Mls_Db_Floor;
        driver.logPhase[j] = 0.0f;
    }
    // Both axes rise, so the grid point of each next bin lies at or after the last one's.
    int j = 0;
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        while (j < Log_Grid_Points && !(driver.plotGrid[j] > binHz[i])) ++j;
        if (j == Log_Grid_Points) break;
        // When several bins fall on one grid point, the last of them wins.
        driver.logSpl[j] = driver.linSpl[i];
        driver.logPhase[j] = driver.linPhase[i];
    }
    // The gaps are filled after the walk, when the bins have all been placed.
    FillGridGapsDb(driver.logSpl, Log_Grid_Points, 1);
    FillGridGapsDegrees(driver.logPhase, Log_Grid_Points, 1);
}

const char* CopyMasterBuffer(float* const* buffers, int target, const Pen_Entry& splPen, const Pen_Entry& phasePen,
                             const float* binHz, const Post_Driver_View& driver) {
    // The master is refused as a target because it is the source.
    if (target < 0 || target > Post_Slot_Count) return Post_Save_Destination_Error;
    const float* masterRe = RealOf(buffers, Post_Master_Number);
    const float* masterIm = ImagOf(buffers, Post_Master_Number);
    if (target == 0) {
        for (int i = 0; i < Bin_Axis_Size; ++i)
            ComplexToDriverValue({masterRe[i], masterIm[i]}, driver.linSpl[i], driver.linPhase[i]);
        RefreshNewestMeasuredPair(driver);
        // Rebuilding comes after the conversion since it reads the new linear curves. The pens are
        // not used for the record.
        RebuildDriverLogCurves(binHz, driver);
        return nullptr;
    }
    float* re = RealOf(buffers, target);
    float* im = ImagOf(buffers, target);
    // Copies the bins alone; the header stays the target's own until the pens and the visible flag
    // are set below.
    std::memcpy(re, masterRe, sizeof(float) * Bin_Axis_Size);
    std::memcpy(im, masterIm, sizeof(float) * Bin_Axis_Size);
    WritePen(re, splPen);
    WritePen(im, phasePen);
    re[Curve_Visible_Field] = 1.0f;
    return nullptr;
}

// The accumulated offset is applied before each comparison, so one wrap shifts all the bins that
// follow. Phases of 170 then -170 differ by 340, so the second becomes 190. At most one turn is
// added or taken per bin.
void UnwrapPostPhase(const float* re, const float* im, float* degrees) {
    float offset = 0.0f;
    float previous = PhaseDegrees(re[0], im[0], 1e-9f);
    degrees[0] = previous;
    for (int i = 1; i < Bin_Axis_Size; ++i) {
        float p = PhaseDegrees(re[i], im[i], 1e-9f) + offset;
        if (std::fabs(previous - p) > Unwrap_Jump) {
            const float turn = previous < p ? -360.0f : 360.0f;
            p += turn;
            offset += turn;
        }
        previous = p;
        degrees[i] = p;
    }
}

const char* ShowPostPhaseDifference(float* const* buffers, int a, int b, const Pen_Entry& differencePen) {
    if (!IsBuffer(a)) return Post_Phase1_Error;
    if (!IsBuffer(b)) return Post_Phase2_Error;
    float* first = buffers[Post_Unwrapped_Array];
    float* difference = buffers[Post_Difference_Array];
    first[Curve_Visible_Field] = 1.0f;
    difference[Curve_Visible_Field] = 1.0f;
    WritePen(difference, differencePen);
    UnwrapPostPhase(RealOf(buffers, a), ImagOf(buffers, a), first);
    // The difference array holds the second phase for now, and the loop below overwrites it bin by
    // bin.
    UnwrapPostPhase(RealOf(buffers, b), ImagOf(buffers, b), difference);
    for (int i = 0; i < Bin_Axis_Size; ++i) {
        float d = first[i] - difference[i];
        // Reduces from above only: 750 becomes 30, while 360 and negative differences stay as they
        // are.
        for (int n = 0; n < Difference_Reductions && d > 360.0f; ++n) d -= 360.0f;
        difference[i] = d;
    }
    return nullptr;
}

void ClearPostScreen(float* const* buffers) {
    for (int array = 0; array < Post_Buffer_Count; ++array) {
        // Even arrays of the pairs are filled with 1 and odd ones with 0, so a pair reads as 1 +
        // 0i, which is 0 dB rather than silence. Arrays beyond the pairs get 0.
        const bool level = array < Post_Master_Buffers && array % 2 == 0;
        float* values = buffers[array];
        const float fill = level ? 1.0f : 0.0f;
        for (int i = 0; i < Bin_Axis_Size; ++i) values[i] = fill;
        if (level) WriteColour(values, 255.0f, 255.0f, 255.0f);
    }
}

const char* CheckPostDiffractionTarget(int target) { return IsTarget(target) ? nullptr : Post_Add_Destination_Error; }

// An unknown mode counts as 0. The check and the sweep both use this, so they agree on the mode.
int PostDiffractionDriverMode(int driverMode) { return driverMode >= 0 && driverMode <= 2 ? driverMode : 0; }

const char* CheckPostDiffraction(float diameterCm, float widthCm, float heightCm, int driverMode,
                                 const Baffle_Driver_Slot (&slots)[Baffle_Driver_Slot_Count]) {
    if (!std::isfinite(diameterCm)) return Driver_Diameter_Error;
    return CheckDiffractionPlot(diameterCm, widthCm, heightCm, PostDiffractionDriverMode(driverMode), slots).message;
}

// The pressure array must hold one value for each bin. The record takes its own path without the
// 90 dB offset on either side: the product is linear, so the offset would cancel, but the floor
// now lies at -160 dB instead of -70. An invalid target changes nothing.
void ApplyPostDiffraction(float* const* buffers, int target, const Complex* pressure, const Post_Driver_View& driver) {
    if (target == 0) {
        for (int i = 0; i < Bin_Axis_Size; ++i) {
            const float magnitude = LinearOfLevel(driver.linSpl[i]);
            const float angle = static_cast<float>(driver.linPhase[i] * Rounded_Radians_Per_Degree);
            const Complex driverValue{magnitude * std::cos(angle), magnitude * std::sin(angle)};
            const Complex z = ProductInFloatRange(pressure[i], driverValue);
            driver.linSpl[i] = LevelOfValue(z.re, z.im, 1e-16f);
            driver.linPhase[i] = PhaseDegrees(z.re, z.im, 1e-12f);
        }
        RefreshNewestMeasuredPair(driver);
        return;
    }
    if (!IsTarget(target)) return;
    ChangeTarget(buffers, target, driver,
                 [pressure](int i, Complex z) { return ProductInFloatRange(pressure[i], z); });
}

// Runs the refusals first, then the sweep, then the change to the target, so a refused call leaves
// the target as it was. The baffle, driver and element count pointers are used unchecked and must
// be valid.
bool AddPostDiffraction(const Post_Diffraction_Inputs& in, float* const* buffers, int target,
                        const Post_Driver_View& driver) {
    if (const char* refusal = CheckPostDiffractionTarget(target)) {
        ReportPostRefusal(in.owner, refusal);
        return false;
    }
    // The elements must be built first, because the model below reads them and their count from
    // the same tables.
    if (BuildBaffleEdgeElements(*in.baffle, in.tables, in.owner) != 0) {
        ReportPostRefusal(in.owner, Post_Baffle_Setup_Error);
        return false;
    }
    const Driver_Record& record = *in.driver;
    const float diameter = TextCm(record.Diameter_Text, sizeof record.Diameter_Text);
    // The negated comparison turns away NaN along with zero and negative diameters; the second
    // test catches infinity.
    if (!(diameter * 0.5f > 0.0f) || !std::isfinite(diameter)) {
        ReportPostRefusal(in.owner, Driver_Diameter_Error);
        return false;
    }
    // Stored as x, y of slot 0, then x, y of slot 1. These positions and the sizes below are
    // written before the last check, so they change even when that check refuses.
    if (in.driverPositions)
        for (int slot = 0; slot < 2; ++slot) {
            in.driverPositions[2 * slot] = in.baffle->Baffle_Driver_Slots[slot].x;
            in.driverPositions[2 * slot + 1] = in.baffle->Baffle_Driver_Slots[slot].y;
        }
    const float width = TextCm(record.Enclosure_Width_Text, sizeof record.Enclosure_Width_Text);
    const float height = TextCm(record.Enclosure_Height_Text, sizeof record.Enclosure_Height_Text);
    if (in.enclosureWidthCm) *in.enclosureWidthCm = width;
    if (in.enclosureHeightCm) *in.enclosureHeightCm = height;
    if (const char* refusal =
            CheckPostDiffraction(diameter, width, height, record.Driver_Mode, in.baffle->Baffle_Driver_Slots)) {
        ReportPostRefusal(in.owner, refusal);
        return false;
    }

    // Raised once the refusals are over, so no early return can leave it set.
    if (in.busy) in.busy(true);
    Diffraction_Model model = DiffractionModelOf(*in.baffle, record, in.tables.elements, *in.tables.elementCount);
    // Modes 1 and 2 sweep two drivers; mode 0, or one out of range such as 7, sweeps one.
    model.driverCount = PostDiffractionDriverMode(record.Driver_Mode) > 0 ? 2 : 1;
    std::vector<Complex> pressure(Bin_Axis_Size);
    // The full sweep goes into its own array before any bin of the target changes.
    SweepBaffleDiffraction(model, in.settings, in.binHz, Bin_Axis_Size, pressure.data());
    ApplyPostDiffraction(buffers, target, pressure.data(), driver);
    if (in.busy) in.busy(false);
    return true;
}

void ReportPostRefusal(void* owner, const char* message) {
    // A null message means there was no refusal, so no box appears.
    if (message) SxMessageBox(owner, message, "SX Message", Sx_Mb_Ok | Sx_Mb_IconWarning);
}
