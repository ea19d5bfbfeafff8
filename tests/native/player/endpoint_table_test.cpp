/*
 * Exercises the fixed-size storage for endpoint names and preferred endpoint ids at its limits. A
 * name goes into a table the caller passes in and is cut to fit, whereas an id is kept whole or
 * refused. The ids outlive a single call, so each id test clears them before it starts and again
 * when it is done.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "player/player.h"

namespace {

TEST(EndpointNames, SlotsBeyondTheTableAreNotStored) {
    static char names[Endpoint_Slots][Endpoint_Name_Chars];
    // The 'q' fill marks slots nothing was written to; with zeros, an untouched slot would look
    // like a stored empty name.
    memset(names, 'q', sizeof names);
    EXPECT_TRUE(StoreEndpointName(names, 0, "Line In"));
    EXPECT_TRUE(StoreEndpointName(names, 99, "Last"));
    EXPECT_FALSE(StoreEndpointName(names, 100, "Beyond"));
    EXPECT_FALSE(StoreEndpointName(names, -1, "Before"));
    EXPECT_STREQ(names[0], "Line In");
    EXPECT_STREQ(names[99], "Last");
    EXPECT_EQ(names[1][0], 'q');
}

TEST(EndpointNames, ALongNameIsCutAndTerminated) {
    static char names[Endpoint_Slots][Endpoint_Name_Chars];
    memset(names, 'q', sizeof names);
    const std::string longName(700, 'n');
    ASSERT_TRUE(StoreEndpointName(names, 3, longName.c_str()));
    EXPECT_EQ(strlen(names[3]), static_cast<size_t>(Endpoint_Name_Chars - 1));
    EXPECT_EQ(names[4][0], 'q');  // the next slot is untouched
    // A null name is accepted and empties the slot, so the earlier long name does not linger.
    ASSERT_TRUE(StoreEndpointName(names, 3, nullptr));
    EXPECT_STREQ(names[3], "");
}

TEST(EndpointIds, StoredIdsAreCopiedWhole) {
    ClearPreferredEndpointIds();
    wchar_t out[Endpoint_Id_Chars];
    // The array starts uninitialised, so the empty string below proves that a failed copy still
    // terminates its target.
    EXPECT_FALSE(CopyPreferredEndpointId(Stream_Capture, out, Endpoint_Id_Chars));
    EXPECT_STREQ(out, L"");

    ASSERT_TRUE(StorePreferredEndpointId(Stream_Capture, L"{0.0.1.00000000}.{capture}"));
    ASSERT_TRUE(StorePreferredEndpointId(Stream_Render, L"{0.0.0.00000000}.{render}"));
    ASSERT_TRUE(CopyPreferredEndpointId(Stream_Capture, out, Endpoint_Id_Chars));
    EXPECT_STREQ(out, L"{0.0.1.00000000}.{capture}");
    ASSERT_TRUE(CopyPreferredEndpointId(Stream_Render, out, Endpoint_Id_Chars));
    EXPECT_STREQ(out, L"{0.0.0.00000000}.{render}");

    // A too small target gets nothing rather than a cut id.
    wchar_t small[8];
    // The stored id has 25 characters and needs 26 with its terminator, so eight cannot hold it.
    EXPECT_FALSE(CopyPreferredEndpointId(Stream_Render, small, 8));
    EXPECT_STREQ(small, L"");
    EXPECT_FALSE(CopyPreferredEndpointId(2, out, Endpoint_Id_Chars));
    ClearPreferredEndpointIds();
}

TEST(EndpointIds, AnOverlongIdKeepsThePreviousOne) {
    ClearPreferredEndpointIds();
    ASSERT_TRUE(StorePreferredEndpointId(Stream_Render, L"first"));
    // This many characters leave no room for the terminator; one fewer, tried below, is the
    // longest id accepted.
    const std::wstring overlong(Endpoint_Id_Chars, L'x');
    EXPECT_FALSE(StorePreferredEndpointId(Stream_Render, overlong.c_str()));
    EXPECT_FALSE(StorePreferredEndpointId(Stream_Render, nullptr));
    EXPECT_FALSE(StorePreferredEndpointId(5, L"nowhere"));
    wchar_t out[Endpoint_Id_Chars];
    ASSERT_TRUE(CopyPreferredEndpointId(Stream_Render, out, Endpoint_Id_Chars));
    EXPECT_STREQ(out, L"first");
    const std::wstring longest(Endpoint_Id_Chars - 1, L'y');
    EXPECT_TRUE(StorePreferredEndpointId(Stream_Render, longest.c_str()));
    ASSERT_TRUE(CopyPreferredEndpointId(Stream_Render, out, Endpoint_Id_Chars));
    EXPECT_EQ(std::wstring(out), longest);
    ClearPreferredEndpointIds();
}

}  // namespace
