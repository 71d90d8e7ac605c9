/*
 * Checks brokenInvariant from both sides: states that break a rule must give a text, and unusual
 * states that play can reach must give an empty one. The fixture opens the map inside its outer
 * ring, with the player at 10,10 and two live monsters side by side. Tests then alter the global
 * records directly and ask again.
 */
#include "tools/game_invariants.h"

#include <functional>

#include "dungeon/level_change.h"
#include "test_support.h"

namespace {

class GameInvariants : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 78, 78);
        level.levelNumber = 3;
        player.x = 10;
        player.y = 10;
        monster(1, 20, 20);
        monster(2, 21, 20);
    }
    static Monster& monster(int slot, int x, int y) {
        Monster& m = monsterSlot(slot);
        clearMonster(m);
        m.typeId = 2011;
        m.x = x;
        m.y = y;
        m.maxHitPoints = 10;
        m.hitPoints = 10;
        return m;
    }
};

}  // namespace

TEST_F(GameInvariants, EveryBreakIsNamed) {
    struct Break {
        const char* what;
        std::function<void()> spoil;
    };
    // Each row spoils one thing in the fixture's state. The monsters stand at 20,20 and 21,20, so
    // moving the second one cell west is enough to make them share a cell.
    const Break breaks[] = {
        {"outer ring", [] { level.tiles[cellIndex(0, 40)] = TileCode::Floor; }},
        {"player on the ring", [] { player.y = 79; }},
        {"monster on the ring", [] { monsterSlot(2).x = 0; }},
        {"monster in rock", [] { level.tiles[cellIndex(20, 20)] = TileCode::Wall; }},
        {"monster in a secret wall", [] { level.tiles[cellIndex(20, 20)] = TileCode::SecretWall; }},
        {"monster in a closed door", [] { level.tiles[cellIndex(21, 20)] = TileCode::DoorClosedEW; }},
        {"monster on the player", [] { monsterSlot(1).x = monsterSlot(1).y = 10; }},
        {"two monsters on a cell", [] { monsterSlot(2).x = 20; }},
        {"player in rock", [] { level.tiles[cellIndex(10, 10)] = TileCode::Wall; }},
        {"player in a closed door", [] { level.tiles[cellIndex(10, 10)] = TileCode::DoorClosedNS; }},
    };
    EXPECT_EQ(brokenInvariant(), "");
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.what);
        // Rebuilds the sound state, or the damage of the row before would still be reported and
        // hide a row that goes unnoticed.
        SetUp();
        b.spoil();
        EXPECT_NE(brokenInvariant(), "");
    }
}

TEST_F(GameInvariants, WhatTheGameAllowsHolds) {
    player.hitPoints = player.maxHitPoints + 5;  // after a fall of the maximum
    monsterSlot(1).hitPoints = 64;               // healed by a blow of negative damage
    level.tiles[cellIndex(20, 20)] = TileCode::DoorOpenNS;
    level.tiles[cellIndex(21, 20)] = TileCode::Water;
    // The slot gets the player's own cell, which would be reported if the monster still counted as
    // live.
    monsterSlot(3).typeId = 0;  // an emptied slot keeps its old place
    monsterSlot(3).x = 10;
    monsterSlot(3).y = 10;
    EXPECT_EQ(brokenInvariant(), "");
    for (const int depth : {1, 13, 25}) {
        resetProgramState();
        level.levelNumber = depth;
        enterLevel();
        EXPECT_EQ(brokenInvariant(), "") << "a new level " << depth;
    }
}
