/*
 * Checks how attributes are rolled, how skills grow and how the hit point limit is computed. The
 * tests that depend on draw order seed the random source, work out the expected outcome, then seed
 * it again with the same number before the real call, so both sides see the same draws. The others
 * use fixed numbers or bounds.
 */
#include "character/attributes.h"

#include <climits>
#include <functional>
#include <vector>

#include "roll_replay.h"
#include "test_support.h"

class Attributes : public GameTest {};

TEST_F(Attributes, RollDrawsInItsOrderAndLeavesTheRestAlone) {
    seedRandom(77);
    const ReplayedRoll roll = replayRoll();

    // The record is dirtied between the two seedings. The skill, strength, vision and defense
    // modifiers and dodging must return to 0, while recoveryMod, the name, x and the inventory
    // must survive the roll.
    setPlayerName("Kept");
    player.x = 12;
    player.recoveryMod = 7;
    player.strengthMod = player.visionMod = 3;
    player.swordMod = player.useMagicItemMod = -2;
    player.defenseMod = player.magicDefenseMod = 4;
    player.dodging = 1;
    player.inventory[0].category = ItemCategory::Supply;
    seedRandom(77);
    rollCharacter();

    expectRolled(roll);
    for (const SkillRow& row : kSkills) EXPECT_EQ(player.*row.modifier, 0) << row.label;
    EXPECT_EQ(player.strengthMod, 0);
    EXPECT_EQ(player.visionMod, 0);
    EXPECT_EQ(player.recoveryMod, 7);
    EXPECT_EQ(player.defenseMod, 0);
    EXPECT_EQ(player.magicDefenseMod, 0);
    EXPECT_EQ(player.dodging, 0);
    EXPECT_EQ(playerName(), "Kept");
    EXPECT_EQ(player.x, 12);
    EXPECT_EQ(player.inventory[0].category, ItemCategory::Supply);
}

TEST_F(Attributes, SkillGainShrinksAtEachThreshold) {
    struct Case {
        int value, smallest, largest;
    };
    const Case cases[] = {{-40, 1, 30}, {0, 1, 30},   {249, 1, 30}, {250, 1, 20}, {499, 1, 20},
                          {500, 1, 10}, {749, 1, 10}, {750, 1, 1},  {800, 1, 1},  {INT_MAX, 1, 1}};
    for (const Case& c : cases) {
        // The bounds start inverted so that the first gain sets both. With 3000 draws, both ends
        // of the widest range, 1 to 30, are practically certain to turn up.
        int low = INT_MAX, high = INT_MIN;
        for (int i = 0; i < 3000; ++i) {
            const int gain = skillGain(c.value);
            low = std::min(low, gain);
            high = std::max(high, gain);
        }
        EXPECT_EQ(low, c.smallest) << "skill " << c.value;
        EXPECT_EQ(high, c.largest) << "skill " << c.value;
    }
}

TEST_F(Attributes, HighSkillsGainOneWithoutADraw) {
    seedRandom(5);
    // The first number after seed 5. Had skillGain drawn one, the randomK after it would return
    // the second number instead.
    const int next = randomK();
    seedRandom(5);
    EXPECT_EQ(skillGain(750), 1);
    EXPECT_EQ(randomK(), next);
}

TEST_F(Attributes, EachGroupGrowsItsSkillsInItsOrder) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::vector<PlayerValue> order;
    };
    const Case cases[] = {
        {"dexterity",
         raiseDexteritySkills,
         {&Player::sword, &Player::axe, &Player::spear, &Player::mace, &Player::flail, &Player::bow, &Player::crossbow,
          &Player::disarmTrap, &Player::picklock}},
        {"agility", raiseAgilitySkills, {&Player::meleeCombat, &Player::dodge, &Player::shield, &Player::stealth}},
        {"intelligence (scan last)",
         raiseIntelligenceSkills,
         {&Player::combatAwareness, &Player::search, &Player::readAncient, &Player::evaluateMagicItem,
          &Player::useMagicItem, &Player::scan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every skill in a different band, so that each draw lands visibly.
        int start = 100;
        for (const SkillRow& row : kSkills) player.*row.field = start++;
        Player expected = player;
        seedRandom(31);
        // Growing the copy in the listed order ties each draw to one skill, so a swapped pair
        // would put gains in the wrong fields.
        for (const PlayerValue skill : c.order) expected.*skill += skillGain(expected.*skill);

        seedRandom(31);
        c.raise();
        // Walks the whole table, so a skill outside the group that moved fails too.
        for (const SkillRow& row : kSkills) EXPECT_EQ(player.*row.field, expected.*row.field) << row.label;
    }
}

TEST_F(Attributes, AGroupRaiseGrowsAHighSkillByExactlyOne) {
    for (const SkillRow& row : kSkills) player.*row.field = 100;
    player.sword = 800;
    raiseDexteritySkills();
    EXPECT_EQ(player.sword, 801);
    EXPECT_GT(player.picklock, 100);
    EXPECT_EQ(player.scan, 100);
}

TEST_F(Attributes, MaxHitPointsCountModifiersButLeaveHitPoints) {
    player.strength = 70;
    player.endurance = 60;
    player.strengthMod = -20;
    player.enduranceMod = 5;
    player.hitPoints = 130;
    recomputeMaxHitPoints();
    // 70 + 60 - 20 + 5 = 115. The current 130 lies above that and is still not cut down.
    EXPECT_EQ(player.maxHitPoints, 115);
    EXPECT_EQ(player.hitPoints, 130);
}

TEST_F(Attributes, StatsStopAtTheLargestNumber) {
    player.strength = INT_MAX;
    player.endurance = INT_MAX;
    recomputeMaxHitPoints();
    EXPECT_EQ(player.maxHitPoints, INT_MAX);
    std::int32_t skill = INT_MAX - 3;
    // Three below the limit plus 30 must stop at INT_MAX; a plain signed addition would overflow,
    // which is undefined.
    addHeld(skill, 30);
    EXPECT_EQ(skill, INT_MAX);
}
