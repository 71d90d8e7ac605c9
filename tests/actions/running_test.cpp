/*
 * Checks that a run started by one key press equals the same number of single steps, and that it
 * ends where something calls for the player. A table gives each case its map, step key and
 * expected end. The run is made first and its records, messages and next random number are kept;
 * then the start is restored, the generator seeded alike, and the steps are pressed one at a time.
 * Both passes work on the same player, level and message log, so the first result must be saved
 * before the second pass begins.
 */
#include "actions/running.h"

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "display/messages.h"
#include "display/sight.h"
#include "shell/command_loop.h"
#include "state/monster.h"
#include "test_support.h"

namespace {

class Running : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        clearLevel();
        level.levelNumber = 0;  // no wandering monster turns up
        player.vision = 3;
        player.maxHitPoints = 30;
        player.hitPoints = 30;
        player.recovery = 30;  // regeneration rolls among the draws
        setPlayerName("Hero");
    }

    static void place(int x, int y) {
        player.x = x;
        player.y = y;
    }
    // Both corners are included, so equal coordinates still lay a line one cell wide.
    static void floor(int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y) level.tiles[cellIndex(x, y)] = TileCode::Floor;
    }
    // A corridor along row 10 from column 1 to 30, the player at its west end.
    static void corridor() {
        floor(1, 10, 30, 10);
        // Many expected counts follow from column 3: stopping at column 14, just before something
        // in column 15, takes 11 steps, and reaching column 15 takes 12.
        place(3, 10);
    }
    static std::int32_t& tile(int x, int y) { return level.tiles[cellIndex(x, y)]; }
    static Monster& monsterAtSlot(int slot, int typeId, int x, int y) {
        Monster& m = monsterSlot(slot);
        m = Monster{};
        m.typeId = typeId;
        m.x = x;
        m.y = y;
        m.maxHitPoints = m.hitPoints = 10;
        m.vision = 5;
        m.attackRange = 1;
        return m;
    }
    // Needs both a live monster and a cell in sight, so an emptied slot does not count as seen.
    static bool monsterInView(int slot) {
        const Monster& m = monsterSlot(slot);
        return isLive(m) && inSight(m.x, m.y) != 0;
    }
};

// With steps at 0 the stop is not compared; the count is taken from the run itself, and calledFor
// must then justify the place where it ended.
struct RunCase {
    const char* what;
    std::function<void()> build;
    std::string_view stepKey;
    int steps;  // 0: as far as the run went, each step one cell
    Position stop;
    long long keyPressedAfterMs = -1;           // a key pressed that long after the run began
    std::function<bool()> calledFor = nullptr;  // what stopped it: false before the last step, true after it
};

}  // namespace

// Each run is checked against the same number of presses of its step key: the
// same records byte for byte, the same messages, the generator at the same draw.
TEST_F(Running, ARunIsItsStepsAndStopsWhereSomethingCallsForThePlayer) {
    const RunCase cases[] = {
        {"open floor into a wall", [] { floor(1, 1, 30, 20), place(5, 10); }, key::Right, 25, {30, 10}},
        {"diagonally into a corner", [] { floor(1, 1, 30, 20), place(10, 10); }, key::PgUp, 9, {19, 1}},
        {"a corridor branches off", [] { corridor(), floor(15, 5, 15, 9); }, key::Right, 12, {15, 10}},
        {"a room begins", [] { floor(1, 10, 12, 10), floor(13, 5, 25, 15), place(3, 10); }, key::Right, 10, {13, 10}},
        {"a closed door ahead", [] { corridor(), tile(15, 10) = TileCode::DoorClosedNS; }, key::Right, 11, {14, 10}},
        {"an open door ahead", [] { corridor(), tile(15, 10) = TileCode::DoorOpenNS; }, key::Right, 11, {14, 10}},
        {"the first step opens a door",
         [] { corridor(), tile(4, 10) = TileCode::DoorClosedNS; },
         key::Right,
         1,
         {4, 10}},
        {"a locked door: a bump, one step",
         [] { corridor(), tile(4, 10) = TileCode::DoorClosedNS, level.doors[cellIndex(4, 10)].locked = 1; },
         key::Right,
         1,
         {3, 10}},
        {"water ahead", [] { corridor(), tile(15, 10) = TileCode::Water; }, key::Right, 11, {14, 10}},
        {"stairs ahead", [] { corridor(), tile(15, 10) = TileCode::StairsDown; }, key::Right, 11, {14, 10}},
        {"an item ahead",
         [] { corridor(), level.floorItems[cellIndex(15, 10)] = made(ItemCategory::Weapon, 601, "Dagger", {}); },
         key::Right,
         11,
         {14, 10}},
        {"the first step onto an item",
         [] {
             // The same item as in the case before, but now next to the player: the first step is
             // taken even onto something that would have halted a run under way.
             corridor(), place(14, 10),
                 level.floorItems[cellIndex(15, 10)] = made(ItemCategory::Weapon, 601, "Dagger", {});
         },
         key::Right,
         1,
         {15, 10}},
        {"a found trap ahead",
         [] {
             corridor(), level.traps[cellIndex(15, 10)] = TrapCell{1, 1, 1, 5, 1000};
         },
         key::Right,
         11,
         {14, 10}},
        {"a hit taken from a trap not found",
         [] {
             // Differs from the trap above only in the third value, 0 for not found. The run
             // therefore does not halt before it but walks onto column 15, one step further.
             corridor(), level.traps[cellIndex(15, 10)] = TrapCell{1, 1, 0, 5, 1000};
         },
         key::Right,
         12,
         {15, 10}},
        {"a monster coming into view",
         [] { corridor(), monsterAtSlot(4, 2011, 29, 10); },
         key::Right,
         0,
         {0, 0},
         -1,
         [] { return monsterInView(4); }},
        {"a key pressed mid-run", [] { floor(1, 1, 30, 20), place(5, 10); }, key::Right, 3, {8, 10}, 25},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets the fixture for each row of the table, so no map, monster or lock passes from one
        // case to the next.
        SetUp();
        c.build();
        const Position start{player.x, player.y};
        const auto levelBefore = std::make_unique<Level>(level);
        const Player playerBefore = player;

        seedRandom(4242);
        // Scheduled before the run starts, because dispatchCommand returns only once the run is
        // over.
        if (c.keyPressedAfterMs >= 0) keys.pressAt(keys.clockMs() + c.keyPressedAfterMs, "d");
        dispatchCommand(std::string(key::runKeyOf(c.stepKey)));
        EXPECT_EQ(keys.pendingKeys(), 0u) << "a key pressed during the run is taken";
        const auto levelRun = std::make_unique<Level>(level);
        const Player playerRun = player;
        const std::deque<std::string> logRun = messageLog();
        // Drawn only after the records are saved. The replay draws at the same point, so a surplus
        // or missing draw shows even where the records agree.
        const int nextDraw = randomRange(1, 32767);
        // Valid because a run keeps one direction: from (3, 10) to (20, 10) would be 17 steps, and
        // a diagonal step also counts as one.
        const int steps = c.steps > 0 ? c.steps : chebyshevDistance(start, {player.x, player.y});
        if (c.steps > 0) {
            EXPECT_EQ((Position{player.x, player.y}), c.stop);
        }
        if (c.keyPressedAfterMs >= 0) {
            EXPECT_EQ(player.dodging, 0) << "the key is not read as a command";
        }

        level = *levelBefore;
        player = playerBefore;
        clearMessageHistory();
        seedRandom(4242);
        for (int n = 1; n <= steps; ++n) {
            dispatchCommand(std::string(c.stepKey));
            if (c.calledFor) {
                // Must be false after each earlier step and true after the last, so a run that
                // stops too late fails as well as one that stops too soon.
                EXPECT_EQ(c.calledFor(), n == steps) << "after step " << n;
            }
        }
        EXPECT_EQ(std::memcmp(&player, &playerRun, sizeof(Player)), 0) << "the player record";
        EXPECT_EQ(std::memcmp(&level, levelRun.get(), sizeof(Level)), 0) << "the level record";
        EXPECT_EQ(messageLog(), logRun);
        EXPECT_EQ(randomRange(1, 32767), nextDraw) << "the same random draws";
    }
}
