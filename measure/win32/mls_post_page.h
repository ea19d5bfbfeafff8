// measure/win32/mls_post_page.h — the "Processing" page of the MLS Measurements Control dialog: the
// five buffers with their signs, show boxes and thumbnails, and the commands that sum, merge,
// level, delay, diffract and copy them. Win32 header; UI thread only.
#pragma once

#include <windows.h>

INT_PTR CALLBACK MlsProcessDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The labels the thumbnails of buffers 1..5 are drawn in, while the page is open.
extern HWND Post_Thumbnail_Windows[5];
// Draws the thumbnail of buffer k (1..5) into its label.
void DrawBufferThumbnail(int k);
