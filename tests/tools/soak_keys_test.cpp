#include "tools/soak_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/command_loop.h"

// A key added to the command table is played by the soak too.
TEST(SoakKeys, EveryCommandKeyIsPlayed) {
    for (const Command& c : commandTable()) {
        const bool played =
            std::ranges::any_of(kSoakKeys, [&](const WeightedKey& k) { return k.key == c.key && k.weight > 0; });
        EXPECT_TRUE(played) << keyNameOf(c) << " is not among the soak's keys";
    }
}
