/*
 * Checks that the test program starts and has a module handle.
 */
#include <gtest/gtest.h>
#include <windows.h>
TEST(Frame, Smoke) { EXPECT_NE(GetModuleHandleA(nullptr), nullptr); }
