// tests/win32/support/changing_order.h — the check that an order a test set to change from moment
// to moment did change, as the card counted it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "support/virtual_sound_card.h"

// An alternating order changes at every shared moment but the first, a seed's at some.
inline void ExpectTheOrderChanged(const Virtual_Sound_Card& card, const Card_Moment_Order& order) {
    const int64_t moments = static_cast<int64_t>(card.SharedMoments().size());
    if (order.kind == Card_Moment_Order::Alternating) {
        EXPECT_EQ(card.MomentOrderChanges(), moments - 1) << "order changes among " << moments << " shared moments";
    }
    if (order.kind == Card_Moment_Order::Seeded) {
        EXPECT_GT(card.MomentOrderChanges(), 0) << "order changes among " << moments << " shared moments";
    }
}
