// fuzz/import_text_fuzz.cpp — the three response-text converters and the repair behind them.
// The first bytes choose the converter, the header lines, the ticked columns and the three
// corrections; the rest is the text. A converted record's curves are finite before and after
// the repair; a refused conversion leaves them as they were; the preview stays in the text.
#include <algorithm>
#include <vector>

#include "driverdata/import_text.h"
#include "driverdata/response_repair.h"
#include "fuzz_checks.h"

namespace {

// The plot grid from 20 Hz to 20 kHz and the bin axis of 48 kHz and 512 frames.
struct Axes {
    std::vector<float> grid = std::vector<float>(Log_Grid_Points);
    std::vector<float> bins = std::vector<float>(Bin_Axis_Size);
    Axes() {
        const double a = 2000.0 / std::log10(20000.0 / 20.0), c = 700.0 - a * std::log10(20.0);
        for (int i = 0; i < Log_Grid_Points; ++i) grid[i] = static_cast<float>(std::pow(10.0, (i + 1 - c) / a));
        for (int k = 0; k < Bin_Axis_Size; ++k) bins[k] = k == 0 ? 0.01f : static_cast<float>(k * 48000.0 / 4096.0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static const Axes axes;
    static std::vector<float> curves[4] = {std::vector<float>(Log_Grid_Points), std::vector<float>(Log_Grid_Points),
                                           std::vector<float>(Bin_Axis_Size), std::vector<float>(Bin_Axis_Size)};
    Fuzz_Bytes in{data, size};
    const Import_Kind kind = static_cast<Import_Kind>(in.Byte() % 3);
    Import_Settings settings{};
    const unsigned ticks = in.Byte();
    for (int i = 0; i < 5; ++i) settings.includeColumns[i] = ticks >> i & 1;
    settings.eraseLines = static_cast<int8_t>(in.Byte());
    settings.columnCount = static_cast<int8_t>(in.Byte()) % 7;
    // Corrections come from texts through the decimal reader: finite, within ±FLT_MAX.
    Import_Corrections corrections{in.Float(), in.Float(), in.Float()};
    for (float* v : {&corrections.efficiency, &corrections.delay, &corrections.scale})
        if (!std::isfinite(*v)) *v = 0.0f;
    for (auto& curve : curves) std::fill(curve.begin(), curve.end(), -7.0f);

    const char* text = reinterpret_cast<const char*>(in.data);
    const Import_Preview preview = BuildImportPreview(text, in.size);
    for (const Import_Preview_Char& c : preview.characters)
        Require(c.column >= 0 && c.column < 128 && c.row >= 0 && c.row <= 21, "preview position");
    Require(preview.characters.size() <= in.size, "preview beyond the text");

    const Import_Result result =
        ConvertImportText(text, in.size, settings, corrections, kind, axes.grid.data(), axes.bins.data(), 512,
                          {curves[0].data(), curves[1].data(), curves[2].data(), curves[3].data()}, nullptr, nullptr);
    if (result != Import_Result::Converted) {
        for (const auto& curve : curves)
            for (float v : curve) Require(v == -7.0f, "a refused conversion changed a curve");
        return 0;
    }
    for (const auto& curve : curves) RequireFinite(curve.data(), curve.size(), "converted curve");
    FillLevelGaps(curves[0].data(), Log_Grid_Points);
    FillLevelGaps(curves[2].data(), Bin_Axis_Size);
    MarkPhaseWraps(curves[1].data(), Log_Grid_Points);
    FillPhaseGaps(curves[1].data(), Log_Grid_Points);
    MarkPhaseWraps(curves[3].data(), Bin_Axis_Size);
    FillPhaseGaps(curves[3].data(), Bin_Axis_Size);
    for (const auto& curve : curves) RequireFinite(curve.data(), curve.size(), "repaired curve");
    return 0;
}
