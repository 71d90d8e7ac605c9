/*
 * Sends the stair keys through dispatchCommand and checks where the player ends up, whether the
 * map changed and how often a level was left. Each test enters a level with startOn, moves the
 * player to the stairs down if needed, then sends a key. The state sits in the global level and
 * player, so tests with independent cases reset the program between them.
 */
#include "dungeon/level_change.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "display/messages.h"
#include "dungeon/generator.h"
#include "shell/command_loop.h"
#include "test_support.h"

namespace {

class LevelChange : public GameTest {
protected:
    // enterLevel takes no argument, so the depth has to be in level.levelNumber before the call.
    static void startOn(int depth) {
        level.levelNumber = depth;
        enterLevel();
    }
    static std::vector<std::int32_t> tiles() { return {std::begin(level.tiles), std::end(level.tiles)}; }
    static void standOnStairsDown() {
        player.x = level.stairsDownX;
        player.y = level.stairsDownY;
    }
};

TEST_F(LevelChange, EveryDepartureCountsAndArrivesOnTheUpStaircase) {
    startOn(1);
    struct Move {
        const char* key;
        int depth, exitsOf1, exitsOf2;
    };
    // This is one chain, not three separate cases: 1 to 2 counts an exit of level 1, going back up
    // counts one of level 2, and the last descent brings level 1 to two exits.
    const std::array<Move, 3> moves{{{">", 2, 1, 0}, {"<", 1, 1, 1}, {">", 2, 2, 1}}};
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.key << " to " << m.depth);
        // The player arrives on the up staircase even after climbing, so only ">" needs a move
        // first.
        if (std::string(m.key) == ">") standOnStairsDown();
        const auto before = tiles();
        dispatchCommand(m.key);
        EXPECT_EQ(level.levelNumber, m.depth);
        EXPECT_EQ(levelExitsOf(1), m.exitsOf1);
        EXPECT_EQ(levelExitsOf(2), m.exitsOf2);
        EXPECT_NE(tiles(), before);
        EXPECT_EQ(player.x, level.stairsUpX);
        EXPECT_EQ(player.y, level.stairsUpY);
        EXPECT_EQ(level.tiles[cellIndex(player.x, player.y)], TileCode::StairsUp);
    }
}

TEST_F(LevelChange, StaircasesThatLeadNowhereLeaveTheLevelAlone) {
    struct Case {
        const char* name;
        int depth;
        const char* key;
    };
    const std::array<Case, 2> cases{
        {{"down from the bottom, where level 24 had its stairs", 25, ">"}, {"up from the top", 1, "<"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        levelExitsOf(24) = 0;
        startOn(24);
        const Position oldStairsDown{level.stairsDownX, level.stairsDownY};
        // Entering 25 right after 24 keeps the old coordinates of the stairs down, which gives the
        // bottom level a position to try.
        startOn(c.depth);
        if (c.depth == 25) {
            EXPECT_EQ((Position{level.stairsDownX, level.stairsDownY}), oldStairsDown);
            standOnStairsDown();
        }
        const auto before = tiles();
        dispatchCommand(c.key);
        EXPECT_EQ(level.levelNumber, c.depth);
        EXPECT_EQ(levelExitsOf(c.depth), 0);
        EXPECT_EQ(tiles(), before);
    }
    EXPECT_EQ(messageHistory()[0], "The way is magically barred.");
}

// The commands test the stored position, not the tile under the player.
TEST_F(LevelChange, StaircaseDugOverByAPassageStillWorks) {
    for (const char* key : {"<", ">"}) {
        SCOPED_TRACE(key);
        resetProgramState();
        startOn(3);
        if (std::string(key) == ">") standOnStairsDown();
        level.tiles[cellIndex(player.x, player.y)] = TileCode::Floor;
        dispatchCommand(key);
        EXPECT_EQ(level.levelNumber, std::string(key) == ">" ? 4 : 2);
        EXPECT_EQ(levelExitsOf(3), 1);
    }
}

}  // namespace
