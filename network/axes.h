// network/axes.h — the two frequency axes every curve and spectrum is laid on: the linear bin
// axis of the spectra and the logarithmic column axis of the 2000-column plots. Pure.
#pragma once

#include "platform/dimensions.h"


// The linear frequency axis of every spectrum and design curve: bin k at k·fs/(8B) Hz, bin 0
// stored as 0.01 Hz. Built when a player dialog opens.
extern float Bin_Frequency[Bin_Axis_Size];
// The frequency of each column of a 2000-column logarithmic plot over the plot range.
extern float Screen_Frequency_Grid[Screen_Grid_Size];
// The logarithmic axis of the driver curves: 2,000 steps from the plot start (point 699) to
// the plot stop (point 2699), reaching below and above. Built by BuildPlotGrids.
extern float Plot_Frequency_Grid[Log_Grid_Points];

constexpr float Bin_Zero_Frequency = 0.01f; // what bin 0 stands for, so that no axis value is 0 Hz

// B, the block length in frames that the engine runs and the bin axis is built for; the
// player dialogs set it with Block_Pad_Start and Fft_Float_Count (engine/engine.h).
extern int Block_Frames;

// The block length B in frames for the project's block-size index 0..3; 0 for any other index.
int BlockFramesOf(int sxBufferSize);

// binHz[k] = k × fs / (8B) for k = 0..131071, then binHz[0] = 0.01; fs by the sampling index
// 0..2 (44100, 48000, 96000 Hz), B one of 512, 1024, 2048, 4096. Returns 0, or 1 without
// writing anything when either value is not one of those.
int BuildBinFrequency(float* binHz, int sxSampling, int blockFrames);

// grid[i] = F0 · (F1/F0)^(i/2000) for i = 0..1999: the frequency of screen column 60 + i, with
// F0 and F1 the plot's start and stop frequency by their indexes 0..7. Returns 0, or 1 without
// writing anything for an index outside 0..7.
int BuildScreenFrequencyGrid(float* grid, int startFreqIndex, int stopFreqIndex);

// grid[i] = 10^((i + 1 - c)/a) for i = 0..3099 with a = 2000/log10(F1/F0) and
// c = 700 - a·log10(F0), a and c in single precision: the logarithmic plot axis on which the
// driver curves are kept, point 699 at F0 and point 2699 at F1, reaching below and above the
// range. Returns 0, or 1 without writing anything for an index outside 0..7.
int BuildPlotFrequencyGrid(float* grid, int startFreqIndex, int stopFreqIndex);

// The plot range in Hz by its preference indexes: start 0..7 = 1, 2, 5, 10, 20, 50, 100, 200,
// stop 0..7 = 500 Hz .. 100 kHz. An index outside 0..7 gives the start-up range (10 Hz, 50 kHz).
double PlotStartFrequency(int startFreqIndex);
double PlotStopFrequency(int stopFreqIndex);

// The same two builders on the shared axes: Bin_Frequency from the project's sampling index
// and Block_Frames, Screen_Frequency_Grid from Plot_Start_Freq_Index and Plot_Stop_Freq_Index.
// Each returns 0, or 1 leaving its axis as it was when a setting is out of range.
int RebuildBinFrequency();
int RebuildScreenFrequencyGrid();

// Both logarithmic axes for Plot_Start_Freq_Index and Plot_Stop_Freq_Index:
// Screen_Frequency_Grid and Plot_Frequency_Grid. Returns 0, or 1 leaving both as they were
// when an index lies outside 0..7.
int BuildPlotGrids();
