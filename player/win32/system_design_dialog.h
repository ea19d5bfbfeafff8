// player/win32/system_design_dialog.h — the System Design + Player dialog ("ComponentCADSelection"),
// the side panel of the channel panes: palette, editing tools, display switches, plots and the
// channel buttons. Win32 header; the frame creates it into Design_Dialog and destroys it.
#pragma once

#include <windows.h>

// The result of the channel button pressed last: 0 computed, the network check's code when the
// check refused, Compile_Solve_Failed (network/channel_compile.h) when the solve failed. The
// frame's channel-button chain reads it after each press.
extern int Channel_Button_Result;

// The channel that button 20001..20009 computes: 1, 3, 2, 4, 6, 5, 7, 8, 9; 0 for other ids.
int ChannelOfButton(int controlId);

INT_PTR CALLBACK SystemDesignDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
