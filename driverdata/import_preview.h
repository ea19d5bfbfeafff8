// driverdata/import_preview.h — the converter preview as it is shown: TAB characters become the
// blanks up to the next tab stop, as an editor shows the file, instead of boxes. Pure.
#pragma once

#include "driverdata/import_text.h"

constexpr int Preview_Tab_Stop = 8;   // columns between tab stops

// Drops every TAB from the preview and moves the characters after it on its line to the
// columns they stand in with the TAB expanded; a character at column 0 starts a line.
void ExpandPreviewTabs(Import_Preview& preview);
