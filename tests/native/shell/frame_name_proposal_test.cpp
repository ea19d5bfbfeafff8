// The Save Driver As proposal and the frame caption.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/name_proposal.h"

namespace {

// The buffer starts with a known text, so a call that reports success without writing shows up in
// the caller's comparison. EXPECT_TRUE doesn't stop the helper, and the text is returned either
// way.
std::string Propose(const char* name, int block, int rate) {
    char out[2048] = "untouched";
    EXPECT_TRUE(ProposeDriverFileName(name, block, rate, out, sizeof out));
    return out;
}

}  // namespace

TEST(DriverNameProposal, ReplacesTheExtensionWithBlockSizeAndRate) {
    struct Case {
        const char* name;
        int block, rate;
        const char* expected;
    };
    // Block indices 0 to 3 give 0512, 1024, 2048 and 4096, rate indices 0 to 2 give 44k, 48k and
    // 96k. The name is cut at its last dot, and a name without a dot loses its whole stem:
    // "Woofer" leaves only the suffix.
    const Case cases[] = {
        {"Woofer.WFR", 1, 1, "Woofer_1024b_48k"},
        {"Woofer", 1, 1, "_1024b_48k"},
        {"Tweeter.version2.WFR", 3, 2, "Tweeter.version2_4096b_96k"},
        {"C:\\Drivers\\Tweeter.version2.WFR", 3, 2, "C:\\Drivers\\Tweeter.version2_4096b_96k"},
        {"Mid.WFR", 0, 0, "Mid_0512b_44k"},
        {"Mid.WFR", 2, 0, "Mid_2048b_44k"},
        {".WFR", 1, 1, "_1024b_48k"},                       // a leading dot is no extension
        {"", 1, 1, "_1024b_48k"},
        // Only the file name's own dot counts; the folder is always kept.
        {"C:\\my.drivers\\Woofer", 1, 1, "C:\\my.drivers\\_1024b_48k"},
        {"C:\\my.drivers\\Woofer.WFR", 1, 2, "C:\\my.drivers\\Woofer_1024b_96k"},
        {"C:\\Drivers\\.WFR", 1, 1, "C:\\Drivers\\_1024b_48k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Propose(c.name, c.block, c.rate), c.expected);
    }
}

TEST(DriverNameProposal, WorksInPlace) {
    char buffer[2048] = "D:\\x\\Woofer.WFR";
    // Source and destination are the same buffer, so the function must not depend on the old text
    // once it has begun to write.
    ASSERT_TRUE(ProposeDriverFileName(buffer, 1, 1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "D:\\x\\Woofer_1024b_48k");
}

TEST(DriverNameProposal, OutOfRangeIndicesLeaveTheNameAlone) {
    // Each pair breaks one index only; the valid ranges are 0 to 3 and 0 to 2. The last value is
    // INT_MIN, written as a difference because the literal 2147483648 doesn't fit an int.
    const int bad[][2] = {{-1, 1}, {4, 1}, {1, -1}, {1, 3}, {1000000, 0}, {0, -2147483647 - 1}};
    for (const auto& indices : bad) {
        char out[64] = "Woofer.WFR";
        EXPECT_FALSE(ProposeDriverFileName(out, indices[0], indices[1], out, sizeof out));
        EXPECT_STREQ(out, "Woofer.WFR");
    }
}

TEST(DriverNameProposal, AProposalThatDoesNotFitLeavesTheNameAlone) {
    std::string longName(2040, 'a');
    longName += ".WFR";   // 2044 characters: the 11-character suffix would need 2052 bytes
    char out[2048];
    std::strcpy(out, longName.c_str());
    // Since the name is also the output, the fit has to be known before the first byte is written;
    // a partial write would destroy the name.
    EXPECT_FALSE(ProposeDriverFileName(out, 1, 1, out, sizeof out));
    EXPECT_EQ(std::string(out), longName);

    char small[17];   // "Woofer_1024b_48k" needs 17 bytes with its terminator
    EXPECT_TRUE(ProposeDriverFileName("Woofer.WFR", 1, 1, small, sizeof small));
    // With 16 bytes the 16 characters fit but their terminator doesn't, and that already counts as
    // a failure.
    EXPECT_FALSE(ProposeDriverFileName("Woofer.WFR", 1, 1, small, sizeof small - 1));
}

TEST(FrameTitle, BaseTitleThenPathCutToTheBuffer) {
    char title[2048];
    BuildFrameTitle("C:\\Projects\\Home.HIF", title, sizeof title);
    EXPECT_STREQ(title, "Sorvanti V10.0 - Velden - C:\\Projects\\Home.HIF");

    // Together with the base title this path is longer than the buffer, so the caption is cut to
    // 2047 characters and stays terminated. The rfind call with position 0 tests only the start of
    // the text.
    const std::string longPath(2047, 'p');
    BuildFrameTitle(longPath.c_str(), title, sizeof title);
    EXPECT_EQ(std::strlen(title), sizeof title - 1);
    EXPECT_EQ(std::string(title).rfind("Sorvanti V10.0 - Velden - ppp", 0), 0u);

    char tiny[8];
    BuildFrameTitle("x", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Sorvant");
}
