/*
 * Draws a character from randomRange in a fixed order and then compares it with the global player.
 * The replay matches only if the generator starts in the same state as it did for the roll being
 * checked. expectRolled draws nothing itself.
 */
#pragma once
// A character roll drawn by hand in its documented order, and the check that
// the Player record holds exactly that roll.

#include <gtest/gtest.h>

#include <vector>

#include "character/attributes.h"
#include "state/records.h"
#include "state/rolls.h"

struct ReplayedRoll {
    int strength, endurance, dexterity, agility, intelligence, vision, recovery, experience, coins;
    std::vector<int> skills;  // in record order
};

inline ReplayedRoll replayRoll() {
    ReplayedRoll r{};
    // Every draw advances the generator, so swapping two of these lines would hand each field the
    // other's number.
    r.strength = randomRange(50, 100);
    r.endurance = randomRange(50, 100);
    r.dexterity = randomRange(50, 100);
    r.agility = randomRange(50, 100);
    r.intelligence = randomRange(50, 100);
    r.vision = randomRange(1, 5);
    r.recovery = randomRange(1, 50);
    r.experience = randomRange(1, 100) * 10;
    r.coins = randomRange(1, 100);
    // Skills in record order, each from its base attribute.
    const int bases[] = {r.agility,   r.agility,      r.intelligence, r.dexterity,    r.dexterity,
                         r.dexterity, r.dexterity,    r.dexterity,    r.dexterity,    r.dexterity,
                         r.agility,   r.intelligence, r.agility,      r.intelligence, r.dexterity,
                         r.dexterity, r.intelligence, r.intelligence, r.intelligence};
    // A base between 50 and 100 puts a skill between 11 and 110.
    for (const int base : bases) r.skills.push_back(randomRange(1, base) + 10);
    return r;
}

inline void expectRolled(const ReplayedRoll& r) {
    EXPECT_EQ(player.strength, r.strength);
    EXPECT_EQ(player.endurance, r.endurance);
    EXPECT_EQ(player.dexterity, r.dexterity);
    EXPECT_EQ(player.agility, r.agility);
    EXPECT_EQ(player.intelligence, r.intelligence);
    EXPECT_EQ(player.vision, r.vision);
    EXPECT_EQ(player.recovery, r.recovery);
    EXPECT_EQ(player.maxHitPoints, r.strength + r.endurance);
    EXPECT_EQ(player.hitPoints, r.strength + r.endurance);
    EXPECT_EQ(player.coins, r.coins);
    // Coins count as experience too: 400 drawn with 25 coins gives 425.
    EXPECT_EQ(player.experience, r.experience + r.coins);
    EXPECT_EQ(player.totalExperience, r.experience + r.coins);
    // Pairs skills by position, so the bases above must match kSkills in length and order.
    for (std::size_t i = 0; i < kSkills.size(); ++i) {
        EXPECT_EQ(player.*kSkills[i].field, r.skills[i]) << kSkills[i].label;
    }
}
