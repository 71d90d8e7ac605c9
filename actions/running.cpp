#include "actions/running.h"

#include <array>
#include <cstdint>

#include "actions/movement.h"
#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "display/sight.h"
#include "platform/screen.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

// The command loop's pause after a step, kept between the steps of a run so
// that the player sees it go.
constexpr int kStepPauseMs = 10;

bool isSolid(int x, int y) {
    if (!onMap(x, y)) return true;
    const std::int32_t tile = level.tiles[cellIndex(x, y)];
    return tile == TileCode::Wall || tile == TileCode::SecretWall;
}

// Floor with nothing on it the player could want to know of (a trap not yet
// found is not known, so it does not count).
bool isBareFloor(Position p) {
    if (!onMap(p.x, p.y)) return false;
    const int i = cellIndex(p.x, p.y);
    const TrapCell& trap = level.traps[i];
    return level.tiles[i] == TileCode::Floor && level.floorItems[i].category == ItemCategory::Empty &&
           !(trap.armed == 1 && trap.found == 1) && monsterAt(p.x, p.y) == 0;
}

// The two cells square to the path on either side of a cell, open or not; a
// closed door there counts as open, since it is a way out.
struct Sides {
    bool left;
    bool right;
};

Sides openSides(Position at, Position heading) {
    return {!isSolid(at.x + heading.y, at.y - heading.x), !isSolid(at.x - heading.y, at.y + heading.x)};
}

// Where each monster in view stands; slots out of view hold kOutOfView.
constexpr Position kOutOfView{-1, -1};
using MonstersInView = std::array<Position, kMonsterSlots + 1>;

MonstersInView monstersInView() {
    MonstersInView inView;
    inView.fill(kOutOfView);
    for (int s = 1; s <= kMonsterSlots; ++s) {
        const Monster& m = monsterSlot(s);
        if (isLive(m) && onMap(m.x, m.y) && inSight(m.x, m.y) != 0) inView[static_cast<std::size_t>(s)] = {m.x, m.y};
    }
    return inView;
}

// A monster in view that was not, or stands elsewhere than it did.
bool monsterNewlySeen(const MonstersInView& before, const MonstersInView& after) {
    for (std::size_t s = 1; s < after.size(); ++s) {
        if (after[s] != kOutOfView && after[s] != before[s]) return true;
    }
    return false;
}

// One step of the run; true when it calls for the player.
bool stepCallsForPlayer(int direction) {
    const Position from{player.x, player.y};
    const Position to = stepInDirection(direction, from);
    const Position heading{to.x - from.x, to.y - from.y};
    const Sides sidesBefore = openSides(from, heading);
    const MonstersInView seenBefore = monstersInView();
    const std::int32_t hitPointsBefore = player.hitPoints;
    const std::uint64_t reportsBefore = reportCount();

    stepPlayer(direction);

    if (Position{player.x, player.y} != to) return true;  // a bump, a fight, a locked door, a trap's doing
    if (reportCount() != reportsBefore || player.hitPoints < hitPointsBefore) return true;
    if (monsterNewlySeen(seenBefore, monstersInView())) return true;
    if (!isBareFloor(to)) return true;
    const Sides sidesAfter = openSides(to, heading);
    return (sidesAfter.left && !sidesBefore.left) || (sidesAfter.right && !sidesBefore.right);
}

}  // namespace

int runInDirection(int direction) {
    for (int steps = 1;; ++steps) {
        if (stepCallsForPlayer(direction) || steps == kLongestRun) return steps;
        sleepMs(kStepPauseMs);
        // Only a key already waiting stops the run, so a key script replays alike on every back end.
        if (!inkey().empty()) return steps;
        if (!isBareFloor(stepInDirection(direction, {player.x, player.y}))) return steps;
    }
}
