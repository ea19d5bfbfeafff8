// network/axes.cpp — the linear bin axis and the logarithmic screen-column axis.
#include "network/axes.h"

#include <cmath>

#include "driverdata/driverdata.h"
#include "shell/preferences.h"

// Builds the linear bin axis and two logarithmic plot axes, and translates setting indexes into
// block lengths and frequencies. The Build functions taking an array check their indexes before
// writing; the Rebuild functions and BuildPlotGrids apply them to the shared arrays. Nothing here
// notices a changed setting, so the axes must be rebuilt after Block_Frames, the project's
// sampling index or the plot range changes.
int Block_Frames = 512;
float Bin_Frequency[Bin_Axis_Size];
float Screen_Frequency_Grid[Screen_Grid_Size];
float Plot_Frequency_Grid[Log_Grid_Points];

namespace {
constexpr float Sampling_Rates[3] = {44100.0f, 48000.0f, 96000.0f};
constexpr double Plot_Start_Frequencies[8] = {1, 2, 5, 10, 20, 50, 100, 200};
constexpr double Plot_Stop_Frequencies[8] = {500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
}  // namespace

int BlockFramesOf(int sxBufferSize) {
    if (sxBufferSize < 0 || sxBufferSize > 3) return 0;
    return Min_Block_Frames << sxBufferSize;
}

int BuildBinFrequency(float* binHz, int sxSampling, int blockFrames) {
    if (sxSampling < 0 || sxSampling > 2) return 1;
    if (!IsEngineBlockSize(blockFrames)) return 1;
    // fs / (8B) is exact in single precision (a power-of-two divisor), so k × spacing is the
    // correctly rounded k · fs / (8B).
    float spacing = Sampling_Rates[sxSampling] / static_cast<float>(8 * blockFrames);
    for (int k = 0; k < Bin_Axis_Size; ++k) binHz[k] = static_cast<float>(k) * spacing;
    binHz[0] = Bin_Zero_Frequency;
    return 0;
}

int BuildScreenFrequencyGrid(float* grid, int startFreqIndex, int stopFreqIndex) {
    if (startFreqIndex < 0 || startFreqIndex > 7 || stopFreqIndex < 0 || stopFreqIndex > 7) return 1;
    double f0 = Plot_Start_Frequencies[startFreqIndex];
    double ratio = Plot_Stop_Frequencies[stopFreqIndex] / f0;
    // Dividing by the size, not size - 1, leaves the last column one step short of the stop
    // frequency.
    for (int i = 0; i < Screen_Grid_Size; ++i)
        grid[i] = static_cast<float>(f0 * std::pow(ratio, i / static_cast<double>(Screen_Grid_Size)));
    return 0;
}

int BuildPlotFrequencyGrid(float* grid, int startFreqIndex, int stopFreqIndex) {
    if (startFreqIndex < 0 || startFreqIndex > 7 || stopFreqIndex < 0 || stopFreqIndex > 7) return 1;
    const double start = Plot_Start_Frequencies[startFreqIndex];
    const double stop = Plot_Stop_Frequencies[stopFreqIndex];
    // For 10 Hz to 50 kHz a is about 540.69 and c about 159.31, so i = 699 gives 10^1 = 10 Hz and
    // i = 2699 gives 10^4.699, about 50 kHz. Rounding both to float is part of the result.
    const float a = static_cast<float>(2000.0 / std::log10(stop / start));
    const float c = static_cast<float>(700.0 - std::log10(start) * a);
    for (int i = 0; i < Log_Grid_Points; ++i)
        grid[i] = static_cast<float>(std::pow(10.0, (static_cast<double>(i + 1) - c) / a));
    return 0;
}

double PlotStartFrequency(int startFreqIndex) {
    // Unlike the builders, which refuse a bad index, this substitutes one, so callers always get a
    // positive frequency.
    return Plot_Start_Frequencies[startFreqIndex >= 0 && startFreqIndex <= 7 ? startFreqIndex : 3];
}

double PlotStopFrequency(int stopFreqIndex) {
    return Plot_Stop_Frequencies[stopFreqIndex >= 0 && stopFreqIndex <= 7 ? stopFreqIndex : 6];
}

int RebuildBinFrequency() {
    // Without a project there is no sampling index, and the axis stays as it was.
    if (pr_file == nullptr) return 1;
    return BuildBinFrequency(Bin_Frequency, pr_file->tail.SX_Sampling, Block_Frames);
}

int RebuildScreenFrequencyGrid() {
    return BuildScreenFrequencyGrid(Screen_Frequency_Grid, Plot_Start_Freq_Index, Plot_Stop_Freq_Index);
}

int BuildPlotGrids() {
    // Both builders check the same two indexes, so once the first succeeds the second cannot fail
    // and leave the axes mismatched.
    if (BuildScreenFrequencyGrid(Screen_Frequency_Grid, Plot_Start_Freq_Index, Plot_Stop_Freq_Index) != 0) return 1;
    return BuildPlotFrequencyGrid(Plot_Frequency_Grid, Plot_Start_Freq_Index, Plot_Stop_Freq_Index);
}
