// driverdata/response_repair.cpp — the curve repair after a load.
#include "driverdata/response_repair.h"

#include "platform/decimal_text.h"
#include "platform/message_box.h"

namespace {

constexpr double Least_Efficiency_Db = 50.0;
constexpr float Wrap_Limit = 130.0f;
constexpr float Wrap_Low = -179.0f;
constexpr float Wrap_High = 179.0f;

bool LevelValid(float v) { return v > No_Data_Level; }
bool PhaseValid(float v) { return v != No_Data_Phase; }

// The line across a gap: levels multiply before they divide, phases divide first, as the two
// curves have always been filled.
enum class Slope_Order { Multiply_First, Divide_First };

template <typename Valid>
void FillGaps(float* c, int n, Valid valid, Slope_Order order) {
    int first = 0;
    while (first < n && !valid(c[first])) ++first;
    if (first == n) return;
    for (int i = 0; i < first; ++i) c[i] = c[first];
    int last = n - 1;
    while (last >= 1 && !valid(c[last])) --last;
    if (last >= 1)
        for (int i = last + 1; i < n; ++i) c[i] = c[last];
    int p = 0;
    float v = c[0];
    for (int i = 0; i < n; ++i) {
        if (!valid(c[i]) || i <= p) continue;
        // In double: the rise between two levels near the float limits, and its product with
        // the offset, overflow a float; every point of the line lies between its ends.
        const double rise = static_cast<double>(c[i]) - v, run = i - p;
        for (int j = p + 1; j < i; ++j) {
            const double offset = j - p;
            c[j] = static_cast<float>(order == Slope_Order::Multiply_First ? v + offset * rise / run
                                                                            : v + offset * (rise / run));
        }
        p = i;
        v = c[i];
    }
}

}  // namespace

void FillLevelGaps(float* level, int n) { FillGaps(level, n, LevelValid, Slope_Order::Multiply_First); }
void FillPhaseGaps(float* phase, int n) { FillGaps(phase, n, PhaseValid, Slope_Order::Divide_First); }

void MarkPhaseWraps(float* phase, int n) {
    for (int k = 0; k + 1 < n; ++k) {
        if (!(phase[k + 1] > Wrap_Limit && phase[k] == No_Data_Phase)) continue;
        int d = k;
        while (d > 0 && !(phase[d] < -Wrap_Limit)) --d;
        phase[d] = Wrap_Low;
        phase[d + 1] = Wrap_High;
    }
}

int RepairDriverCurves(Driver_Record& record, void* messageOwner) {
    if (!(ReadDecimal(record.Efficiency_Text, sizeof record.Efficiency_Text) > Least_Efficiency_Db)) {
        SxMessageBox(messageOwner, "Efficiency Error", "SX MEssage", Sx_Mb_Ok | Sx_Mb_IconWarning);
        return 1;
    }
    FillLevelGaps(record.Log_Spl, Log_Grid_Points);
    FillLevelGaps(record.Lin_Spl, Bin_Axis_Size);
    MarkPhaseWraps(record.Log_Phase, Log_Grid_Points);
    FillPhaseGaps(record.Log_Phase, Log_Grid_Points);
    MarkPhaseWraps(record.Lin_Phase, Bin_Axis_Size);
    FillPhaseGaps(record.Lin_Phase, Bin_Axis_Size);
    return 0;
}
