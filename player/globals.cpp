// player/globals.cpp — definitions of the shared state declared in player/player.h.
#include "player/player.h"

float Bin_Frequency[131072];
float Screen_Frequency_Grid[2000];
