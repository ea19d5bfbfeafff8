/*
 * Checks that AllocateWorkBuffers1 returns 0, then calls FreeWorkBuffers1.
 */
#include <gtest/gtest.h>
#include "shell/store.h"
TEST(Store, Allocates) { EXPECT_EQ(AllocateWorkBuffers1(), 0); FreeWorkBuffers1(); }
