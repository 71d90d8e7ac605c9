/*
 * Checks what the player can see: the line-of-sight walk, the sight radius, the burning light and
 * the marks that updateVisibility leaves on the level. The radius is the player's vision plus
 * visionMod plus the radius of a light in the slot, and a cell is in sight when it lies within the
 * radius and the walk to it is clear. updateVisibility turns this into the seen and explored
 * flags. Each test starts from an open map with the player at (30, 30) and a vision of 3.
 */
#include "display/sight.h"

#include "items/equipment.h"
#include "test_support.h"

namespace {

class Sight : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        openMap(1, 1, 60, 60);
        player.x = 30;
        player.y = 30;
        player.vision = 3;
    }
    // Returns a reference, so tests can assign through it as well as read.
    static std::int32_t& tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }
};

}  // namespace

TEST_F(Sight, LineOfSightTestsTheStartCellButNeverTheEnd) {
    struct Case {
        const char* what;
        Position wall;
        Position from, to;
        int expected;
    };
    // From (30,30) to (33,31) the walk tests (30,30), (31,30), (32,31); to (31,33)
    // it tests (30,30), (30,31), (31,32).
    const Case cases[] = {
        {"a wall next to the start is itself visible", {32, 30}, {30, 30}, {32, 30}, 1},
        {"the floor behind it is not", {32, 30}, {30, 30}, {33, 30}, 0},
        {"a start cell that blocks blocks", {30, 30}, {30, 30}, {35, 30}, 0},
        {"same cell", {30, 30}, {30, 30}, {30, 30}, 1},
        {"shallow line, first straight step", {31, 30}, {30, 30}, {33, 31}, 0},
        {"shallow line passes beside (32,30)", {32, 30}, {30, 30}, {33, 31}, 1},
        {"shallow line passes beside (31,31)", {31, 31}, {30, 30}, {33, 31}, 1},
        {"shallow line, diagonal step", {32, 31}, {30, 30}, {33, 31}, 0},
        {"steep line, first straight step", {30, 31}, {30, 30}, {31, 33}, 0},
        {"steep line passes beside (31,31)", {31, 31}, {30, 30}, {31, 33}, 1},
        {"steep line, diagonal step", {31, 32}, {30, 30}, {31, 33}, 0},
        {"westward walk tests its own start", {29, 30}, {29, 30}, {26, 30}, 0},
    };
    // The single wall decides each case: 0 is expected only where the walk tests its cell. A wall
    // on the end cell is never tested, which is how a wall can itself be seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::int32_t blocker :
             {TileCode::Wall, TileCode::SecretWall, TileCode::DoorClosedNS, TileCode::DoorClosedEW}) {
            tile(c.wall.x, c.wall.y) = blocker;
            EXPECT_EQ(lineOfSight(c.from.x, c.from.y, c.to.x, c.to.y), c.expected) << "tile " << blocker;
        }
        // The same cell made passable must give 1, so a 0 above came from the tile and not from
        // the geometry.
        for (const std::int32_t open : {TileCode::Floor, TileCode::Water, TileCode::DoorOpenEW, TileCode::StairsUp}) {
            tile(c.wall.x, c.wall.y) = open;
            EXPECT_EQ(lineOfSight(c.from.x, c.from.y, c.to.x, c.to.y), 1) << "tile " << open;
        }
        // The cases share one map; a tile left behind could block a later line.
        tile(c.wall.x, c.wall.y) = TileCode::Floor;
    }
}

TEST_F(Sight, RadiusIsVisionPlusABurningLight) {
    EXPECT_EQ(visionRadius(), 3);
    EXPECT_EQ(inSight(33, 30), 1);
    // Distance is the larger of the two offsets, here 4 and 3. That is why (35, 25), five away
    // both ways, is in sight at radius 5 below.
    EXPECT_EQ(inSight(34, 33), 0) << "distance 4 with a clear line";

    player.lightSlot = lantern(100, 2);
    EXPECT_EQ(visionRadius(), 5);
    EXPECT_EQ(inSight(34, 33), 1);
    EXPECT_EQ(inSight(35, 25), 1);
    EXPECT_EQ(inSight(36, 30), 0);

    player.visionMod = -2;
    // Vision 3, light 2 and modifier -2 give 3. Without the light it is 1, and with a modifier of
    // -4 it is -1, less than the player's distance of 0 from its own cell.
    EXPECT_EQ(visionRadius(), 3);
    player.lightSlot.category = ItemCategory::Empty;  // only a light in the slot counts
    EXPECT_EQ(visionRadius(), 1);

    player.visionMod = -4;  // a negative radius sees nothing, not even the own cell
    EXPECT_EQ(inSight(30, 30), 0);
}

TEST_F(Sight, ALightBurnsDownAndGoesOut) {
    player.lightSlot = lantern(2, 2);
    burnLight();
    EXPECT_EQ(player.lightSlot.props[word::light::turnsLeft], 1);
    EXPECT_EQ(visionRadius(), 5);
    // The last turn also sets the light's radius to 0, which brings the sight radius back from 5
    // to 3.
    burnLight();
    EXPECT_EQ(player.lightSlot.props[word::light::turnsLeft], 0);
    EXPECT_EQ(player.lightSlot.props[word::light::lightRadius], 0);
    EXPECT_EQ(player.lightSlot.category, ItemCategory::Light) << "the spent light stays in the slot";
    EXPECT_EQ(visionRadius(), 3);

    // A made-up radius on a spent light shows that a further turn changes nothing: the count does
    // not fall below 0 and the radius is not cleared again.
    player.lightSlot.props[word::light::lightRadius] = 4;  // spent lights are left alone
    burnLight();
    EXPECT_EQ(player.lightSlot.props[word::light::turnsLeft], 0);
    EXPECT_EQ(player.lightSlot.props[word::light::lightRadius], 4);
}

TEST_F(Sight, VisibilityMarksWhatIsInSightAndDarkLevelsForget) {
    tile(32, 30) = TileCode::Wall;
    updateVisibility();
    EXPECT_EQ(level.seen[cellIndex(32, 30)], 1);
    // This cell is within the radius but hidden behind the wall, while (33, 33) is three away and
    // clear, and (34, 34) is four away.
    EXPECT_EQ(level.seen[cellIndex(33, 30)], 0);
    EXPECT_EQ(level.seen[cellIndex(33, 33)], 1);
    EXPECT_EQ(level.seen[cellIndex(34, 34)], 0);
    EXPECT_EQ(level.explored[cellIndex(33, 33)], 1);

    // From column 50 the old cells are far outside the radius, so their flags now show only what
    // is remembered.
    player.x = 50;
    updateVisibility();
    EXPECT_EQ(level.seen[cellIndex(33, 33)], 1) << "a lit level remembers";

    level.dark = 1;
    updateVisibility();
    EXPECT_EQ(level.seen[cellIndex(33, 33)], 0) << "a dark level forgets";
    EXPECT_EQ(level.explored[cellIndex(33, 33)], 1);
    // Forgetting must come before marking: (52, 31), two columns from the player, is seen even on
    // the dark level. The explored flag outlives both.
    EXPECT_EQ(level.seen[cellIndex(52, 31)], 1);
}
