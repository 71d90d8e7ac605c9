/*
 * Tests how the cell under the player is handled: coins and quest items go into the player's sums
 * and leave the floor, while ordinary items and stairs are announced by a message. The fixture
 * sets up the global player and level, a test lays an item down with place(), and announceCell()
 * or refreshView() then acts on it. Player and level keep their state within a test, so later
 * expected sums build on earlier ones.
 */
#include "items/underfoot.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "display/messages.h"
#include "test_support.h"

namespace {

// The player at (20, 30) on an open level, at full health.
class Underfoot : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 60, 78);
        player.x = 20;
        player.y = 30;
        player.vision = 3;
        player.maxHitPoints = 50;
        player.hitPoints = 50;
    }
    static Item& itemAt(int x, int y) { return level.floorItems[cellIndex(x, y)]; }
    // Replaces the whole item, so any props a test needs must be set after this call; a category
    // of 0 leaves the cell empty.
    static void place(int x, int y, std::int32_t category, std::int32_t typeId, std::string_view name = "") {
        itemAt(x, y) = made(category, typeId, name, {});
    }
};

}  // namespace

TEST_F(Underfoot, TheStatusLineIsDrawnBeforeTheCoinsArePickedUp) {
    place(20, 30, ItemCategory::Supply, 104, "Some coins");
    itemAt(20, 30).props[word::supply::quantity] = 15;
    player.experience = 10;
    // One call does both jobs in order: the row is drawn with 10, then 15 is added, so player
    // holds 25 while the screen is one render behind.
    refreshView();
    EXPECT_EQ(player.experience, 25);
    EXPECT_NE(screenRow(59).find("Exp: 10"), std::string::npos) << "this render still shows the earlier sum";
    EXPECT_EQ(screenRow(46).substr(2, 10), "Some coins") << "but the message is on it";
    renderScreen();
    EXPECT_NE(screenRow(59).find("Exp: 25"), std::string::npos);
}

TEST_F(Underfoot, PickUpSumsStopAtTheLargestNumber) {
    // A save file may hold sums near the top of int32.
    place(20, 30, ItemCategory::Supply, 105, "Bag of coins");
    itemAt(20, 30).props[word::supply::quantity] = 2'000'000'000;
    player.coins = 2'000'000'000;
    // A negative start shows the plain case: -5 + 2,000,000,000 fits in int32 and is kept exactly,
    // while the other two sums pass 2,147,483,647 and are held there.
    player.experience = -5;
    player.totalExperience = 2'147'483'000;
    announceCell();
    EXPECT_EQ(player.coins, 2'147'483'647);
    EXPECT_EQ(player.experience, 1'999'999'995);
    EXPECT_EQ(player.totalExperience, 2'147'483'647);

    place(20, 30, ItemCategory::Crown, 0);
    // Seven short of the top, so the crown's gain of 10 is cut to 7; its 1000 experience still
    // fits on top of 1,999,999,995.
    player.magicAttackMod = 2'147'483'640;
    announceCell();
    EXPECT_EQ(player.experience, 2'000'000'995);
    EXPECT_EQ(player.totalExperience, 2'147'483'647);
    EXPECT_EQ(player.magicAttackMod, 2'147'483'647);
    EXPECT_EQ(player.foundCrown, 1);
}

TEST_F(Underfoot, CoinsAndQuestItemsArePickedUp) {
    place(20, 30, ItemCategory::Supply, 105, "Bag of coins");
    itemAt(20, 30).props[word::supply::quantity] = 15;
    player.coins = 4;
    player.experience = 10;
    player.totalExperience = 100;
    refreshView();
    EXPECT_EQ(player.coins, 19);
    EXPECT_EQ(player.experience, 25);
    EXPECT_EQ(player.totalExperience, 115);
    EXPECT_EQ(itemAt(20, 30).category, 0);
    EXPECT_EQ(itemAt(20, 30).typeId, 0);
    EXPECT_EQ(messageHistory()[0], "Bag of coins");
    EXPECT_EQ(screenRow(46).substr(2, 12), "Bag of coins");
    // The emptied cell must give nothing on a second render; otherwise coins would go from 19 to
    // 34.
    renderScreen();
    EXPECT_EQ(player.coins, 19) << "picked up once";

    struct Quest {
        std::int32_t category;
        std::int32_t Player::*found;
        std::int32_t Player::*modifier;
    };
    const Quest quests[] = {
        {ItemCategory::Crown, &Player::foundCrown, &Player::magicAttackMod},
        {ItemCategory::RedOrb, &Player::foundRedOrb, &Player::toHitMod},
        {ItemCategory::BlueOrb, &Player::foundBlueOrb, &Player::damageMod},
        {ItemCategory::GreenOrb, &Player::foundGreenOrb, &Player::defenseMod},
        {ItemCategory::YellowOrb, &Player::foundYellowOrb, &Player::armorMod},
        {ItemCategory::WhiteOrb, &Player::foundWhiteOrb, &Player::magicDefenseMod},
    };
    for (const Quest& q : quests) {
        SCOPED_TRACE(q.category);
        // Gains pile up from item to item, so each round compares with a copy taken just before it
        // rather than with fixed numbers.
        const Player before = player;
        const auto history = messageHistory();
        place(20, 30, q.category, 0);
        itemAt(20, 30).props[3] = 77;
        announceCell();
        EXPECT_EQ(player.*q.found, 1);
        EXPECT_EQ(player.experience, before.experience + 1000);
        EXPECT_EQ(player.totalExperience, before.totalExperience + 1000);
        EXPECT_EQ(player.*q.modifier, before.*q.modifier + 10);
        EXPECT_EQ(player.coins, before.coins);
        EXPECT_EQ(itemAt(20, 30).category, 0);
        EXPECT_EQ(itemAt(20, 30).props[3], 77) << "only the category is cleared";
        EXPECT_EQ(messageHistory(), history) << "a quest item has no name to post";
    }
}

TEST_F(Underfoot, WhatLiesUnderfootIsAnnounced) {
    struct Case {
        const char* what;
        std::int32_t tile;
        std::int32_t category, typeId;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"stairs down", TileCode::StairsDown, 0, 0, "", "Stairs down"},
        {"stairs up", TileCode::StairsUp, 0, 0, "", "Stairs up"},
        {"an item on the stairs instead", TileCode::StairsDown, ItemCategory::Supply, 103, "Bread", "Bread"},
        {"a name is trimmed", TileCode::Floor, ItemCategory::Light, 52, "  Torch  ", "Torch"},
        {"bare floor says nothing", TileCode::Floor, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that entry 0 belongs to this case; for bare floor it must stay an empty
        // string.
        clearMessageHistory();
        level.tiles[cellIndex(20, 30)] = c.tile;
        // Also clears away the item left by the case before, since ordinary items are not picked
        // up.
        place(20, 30, c.category, c.typeId, c.name);
        announceCell();
        EXPECT_EQ(messageHistory()[0], c.message);
        EXPECT_EQ(itemAt(20, 30).category, c.category) << "ordinary items stay on the floor";
    }
}
