// driverdata/import_preview.cpp — TAB expansion of the converter preview.
#include "driverdata/import_preview.h"

#include <utility>
#include <vector>

void ExpandPreviewTabs(Import_Preview& preview) {
    std::vector<Import_Preview_Char> shown;
    shown.reserve(preview.characters.size());
    int row = -1, column = 0;
    for (Import_Preview_Char at : preview.characters) {
        // Row -1 makes the first character start a line, whatever its column.
        if (at.row != row || at.column == 0) {
            row = at.row;
            column = 0;
        }
        if (at.character == '\t') {
            // Moves at least one column: 3 goes to 8, but 8 goes on to 16.
            column = (column / Preview_Tab_Stop + 1) * Preview_Tab_Stop;
            continue;
        }
        // The running count replaces the stored column, carrying the shift of earlier TABs along
        // the line.
        at.column = column++;
        shown.push_back(at);
    }
    preview.characters = std::move(shown);
}
