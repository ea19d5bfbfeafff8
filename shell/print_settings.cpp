// shell/print_settings.cpp — start-up values of the print settings.
#include "shell/print_settings.h"

int Print_Scale_Percent = 80;
int Print_Landscape = 0;
char Print_Scale_Text[12] = "80 %";
char Print_Offset_X[11] = "200";
char Print_Offset_Y[11] = "200";
char Print_Colour_Count[11] = "65536";
