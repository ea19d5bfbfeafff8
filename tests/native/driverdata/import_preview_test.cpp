// The converter preview with TABs expanded to the next tab stop.
#include "driverdata/import_preview.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int Preview_Rows = 21;   // rows the preview shows before its mark

// The preview's characters as the lines they show, blanks where nothing is drawn.
std::string Shown(const Import_Preview& preview) {
    std::string rows[Preview_Rows + 1];
    for (const Import_Preview_Char& at : preview.characters) {
        std::string& row = rows[at.row];
        if (int(row.size()) <= at.column) row.resize(at.column + 1, ' ');
        row[at.column] = at.character;
    }
    std::string all;
    for (int r = 0; r <= preview.markRow && r <= Preview_Rows; ++r) all += rows[r] + "|";
    return all;
}

TEST(ImportPreviewTabs, TabsBecomeBlanksUpToTheNextStop) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"10\t85.5\t-45\r\n20\t86\t-40", "10      85.5    -45|20      86      -40|"},
        {"\tx", "        x|"},
        {"abcdefgh\ty", "abcdefgh        y|"},           // a TAB at a stop moves a whole stop on
        {"a\t\tb", "a               b|"},
        {"no tabs\r\nat all", "no tabs|at all|"},
        {"ab\tc\r\n\td", "ab      c|        d|"},          // each line starts at column 0 again
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        Import_Preview preview = BuildImportPreview(text.data(), text.size());
        ExpandPreviewTabs(preview);
        EXPECT_EQ(Shown(preview), c.shown) << c.text;
        for (const Import_Preview_Char& at : preview.characters) EXPECT_NE(at.character, '\t');
    }
}

TEST(ImportPreviewTabs, TheMarkRowStays) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "1\t2\r\n";
    Import_Preview preview = BuildImportPreview(text.data(), text.size());
    ExpandPreviewTabs(preview);
    EXPECT_EQ(preview.markRow, Preview_Rows);
    EXPECT_EQ(preview.characters.size(), size_t(2 * Preview_Rows));
    EXPECT_EQ(preview.characters[1].column, Preview_Tab_Stop);
}

}  // namespace
