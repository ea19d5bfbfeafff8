// shell/win32/gdi_set.h — the fonts, pens and brushes that every plot draws with. The frame
// creates them once when it is created and deletes them once at exit; drawing code selects
// them directly and never makes copies of its own. Win32 header.
#pragma once

#include <windows.h>

constexpr int Gdi_Gradient_Steps = 18;

extern HFONT Gdi_Font_Small;       // "Helv" 6 x 4
extern HFONT Gdi_Font_Title;       // "Arial" 24 x 14, bold
extern HFONT Gdi_Font_Label;       // "Arial" 12 x 5
extern HFONT Gdi_Font_System;      // the stock system font, never deleted
extern HPEN Gdi_Pen_Black;
extern HPEN Gdi_Pen_Dark_Red;
extern HPEN Gdi_Pen_Blue;
extern HPEN Gdi_Pen_Blue_2;
extern HPEN Gdi_Pen_Green_2;
extern HPEN Gdi_Pen_Dark_Green;
extern HBRUSH Gdi_Brush_Cyan;
extern HBRUSH Gdi_Brush_Yellow;
extern HBRUSH Gdi_Brush_Light_Grey;
extern HBRUSH Gdi_Brush_Silver;
extern HBRUSH Gdi_Brush_Dark_Grey;
extern HBRUSH Gdi_Brush_White;
extern HBRUSH Gdi_Brush_Pale_Cyan;
extern HPEN Gdi_Pen_Magenta_4;
extern HPEN Gdi_Pen_White_6;
extern HPEN Gdi_Pen_Black_4;
extern HPEN Gdi_Pen_Red_2;
extern HPEN Gdi_Pen_Red_5;
extern HPEN Gdi_Pen_Green_5;
extern HPEN Gdi_Pen_Azure_5;
extern HPEN Gdi_Pen_Orange_5;
extern HPEN Gdi_Pen_Magenta_5;
extern HPEN Gdi_Pen_Purple_5;
extern HPEN Gdi_Pen_Magenta_2;
extern HBRUSH Gdi_Brush_Grey;
extern HBRUSH Gdi_Led_Brushes[Gdi_Gradient_Steps];   // dark red through yellow to green
extern HBRUSH Gdi_Blue_Brushes[Gdi_Gradient_Steps];  // dark blue through cyan to green

// The font the dialog templates name ("MS Sans Serif", 8 points), made once as the dialog
// manager makes it, for the controls that windows create at run time: without it they would
// show the stock system font, which overruns the widths their texts were given.
HFONT DialogFont();
// Gives a control created at run time the dialog font.
void UseDialogFont(HWND control);

void CreateGdiSet();
// Deletes every member but the stock font and clears the handles; safe to call twice.
void DeleteGdiSet();
