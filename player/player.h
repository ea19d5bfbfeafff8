// player/player.h — shared state of the audio streaming and player subsystem that other
// subsystems read. Pure: no <windows.h>.
#pragma once

// The linear frequency axis of every spectrum and design curve: bin k at k·fs/(8B) Hz, bin 0
// stored as 0.01 Hz. Built when a player dialog opens (network/axes.h).
extern float Bin_Frequency[131072];
// The frequency of each column of a 2000-column logarithmic plot over the plot range.
extern float Screen_Frequency_Grid[2000];
