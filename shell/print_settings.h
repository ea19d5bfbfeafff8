// shell/print_settings.h — the print settings of the Printout Control dialog, held for the
// program's run (no file restores them). Pure: no <windows.h>.
#pragma once

extern int Print_Scale_Percent;        // 100, 30, 50 or 80
extern int Print_Landscape;            // 1 "Landscape", 0 "Portrait"
extern char Print_Scale_Text[12];      // the chosen scale as the dialog shows it, "80 %"
extern char Print_Offset_X[11];        // left offset in printer pixels, decimal text
extern char Print_Offset_Y[11];        // top offset in printer pixels, decimal text
extern char Print_Colour_Count[11];    // system-palette entries used for the capture
