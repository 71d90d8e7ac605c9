/*
 * Gives each live monster one turn, in which sight decides the branch. A monster that sees the
 * player stores the player's cell as its target and lays a fresh trail, then flees, attacks or
 * follows that trail. One that does not goes after noise first, then the trail it still holds, and
 * otherwise wanders along its heading. Trail and target stay in the monster between turns, so a
 * chase outlasts the sight of the player.
 */
#include "monsters/turns.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "display/map_view.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "monsters/attacks.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

constexpr Position kNoCell{-1, -1};

Position playerCell() { return {player.x, player.y}; }
Position cellOf(const Monster& m) { return {m.x, m.y}; }

bool enterable(Position c) { return monsterCanEnter(c.x, c.y); }

int nextHeading(int heading) { return heading >= 8 ? 1 : heading + 1; }

void moveMonster(Monster& m, Position c) {
    m.x = c.x;
    m.y = c.y;
    m.scanned = 0;
}

void moveAndRecover(int slot, Position c) {
    moveMonster(monsterSlot(slot), c);
    regenerateMonster(slot);
}

bool seesPlayer(const Monster& m) {
    // The distance is tested first, so no line is walked for a player beyond the monster's vision.
    return chebyshevDistance(playerCell(), cellOf(m)) <= m.vision && lineOfSight(player.x, player.y, m.x, m.y) != 0;
}

// The neighbour farthest from the player, a later one winning a tie, and a
// sideways step when nothing farther is open. The heading turns full circle.
Position stepAwayScan(Monster& m) {
    Position best = kNoCell;
    // Starting from the present distance rules out a step nearer: from distance 3 a cell at 2 is
    // passed over, one at 3 is taken, and one at 4 then replaces it.
    int b = chebyshevDistance(playerCell(), cellOf(m));
    for (int i = 0; i < 8; ++i) {
        m.heading = nextHeading(m.heading);
        const Position c = stepInDirection(m.heading, cellOf(m));
        if (!enterable(c)) continue;
        const int d = chebyshevDistance(playerCell(), c);
        if (d >= b) {
            best = c;
            b = d;
        }
    }
    return best;
}

void attackPlayer(Monster& m) {
    monsterAttack(m);
    renderScreen();
}

MonsterAction followTrailOrLoseTarget(int slot) {
    const Position c = followTrail(slot);
    if (c == kNoCell) {
        Monster& m = monsterSlot(slot);
        // A negative target makes later unaware turns skip the trail and wander, until the player
        // is seen again.
        m.targetX = m.targetY = -1;
        return MonsterAction::Stayed;
    }
    moveAndRecover(slot, c);
    return MonsterAction::Moved;
}

// With an attackRange of 5, distance 6 follows the trail, 5 attacks at once, and 4 may step back
// before attacking. Fleeing comes before all three.
MonsterAction alertedTurn(int slot) {
    Monster& m = monsterSlot(slot);
    // The flee roll is made every turn, hurt or not.
    const bool hurt = isBadlyHurt(slot);
    const bool flees = percentChance(m.fleeChance) != 0;
    if (hurt && flees) {
        const Position c = stepAwayScan(m);
        if (c == kNoCell) return MonsterAction::Stayed;
        moveAndRecover(slot, c);
        return MonsterAction::Moved;
    }

    const int d = chebyshevDistance(playerCell(), cellOf(m));
    if (d < m.attackRange) {
        // A shooter the player has closed in on may back off first; that earns no recovery.
        if (percentChance(m.intelligence)) {
            const Position c = stepAwayScan(m);
            // One step adds at most 1 to the distance, which was below attackRange, so the attack
            // that follows is still within range.
            if (c != kNoCell) moveMonster(m, c);
        }
        attackPlayer(m);
        return MonsterAction::Attacked;
    }
    if (d == m.attackRange) {
        attackPlayer(m);
        return MonsterAction::Attacked;
    }
    return followTrailOrLoseTarget(slot);
}

MonsterAction wander(int slot) {
    Monster& m = monsterSlot(slot);
    Position c = stepInDirection(m.heading, cellOf(m));
    for (int turns = 0; !enterable(c); ++turns) {
        // The eighth turn brings a heading of 1 to 8 back to its start, so by now all eight
        // neighbours have been refused.
        if (turns == 8) return MonsterAction::Stayed;
        m.heading = nextHeading(m.heading);
        c = stepInDirection(m.heading, cellOf(m));
    }
    moveAndRecover(slot, c);
    return MonsterAction::Moved;
}

MonsterAction unawareTurn(int slot) {
    Monster& m = monsterSlot(slot);
    const Position noise = followNoise(m.x, m.y);
    if (noise != kNoCell) {
        moveAndRecover(slot, noise);
        return MonsterAction::Moved;
    }
    if (m.targetX >= 0 && m.targetY >= 0) return followTrailOrLoseTarget(slot);
    return wander(slot);
}

}  // namespace

MonsterAction monsterTurn(int slot) {
    if (!isMonsterSlot(slot)) return MonsterAction::Stayed;
    Monster& m = monsterSlot(slot);
    if (!isLive(m)) return MonsterAction::Stayed;

    m.alerted = 0;
    if (seesPlayer(m)) {
        m.alerted = 1;
        m.targetX = player.x;
        m.targetY = player.y;
        // The target must be set before this call, as the trail is walked from it.
        traceTrail(slot);
        return alertedTurn(slot);
    }
    return unawareTurn(slot);
}

void runMonsterTurns() {
    for (int slot = 1; slot <= kMonsterSlots; ++slot) {
        // Liveness is tested as each slot comes up, not once for the whole phase.
        if (isLive(monsterSlot(slot))) monsterTurn(slot);
    }
    renderScreen();
}

void traceTrail(int slot) {
    if (!isMonsterSlot(slot)) return;
    // Old marks must go first: followTrail accepts any positive mark and would be led along a
    // stale line.
    clearTrail(slot);
    Monster& m = monsterSlot(slot);
    // Numbered 2, 3, ... from the target up to the cell next to the monster. The
    // line walks through walls.
    int step = 2;
    walkLine(m.targetX, m.targetY, m.x, m.y, [&m, &step](int x, int y) {
        m.trail[cellIndex(x, y)] = step;
        ++step;
        return true;
    });
}

void clearTrail(int slot) {
    if (!isMonsterSlot(slot)) return;
    clearTrailCells(monsterSlot(slot));
}

// The step numbers are not compared: the last marked direction that can be entered wins. Each such
// neighbour loses its mark, chosen or not, so the monster is not drawn back to it. With marks in
// directions 2 and 5, it takes 5 and both are erased.
Position followTrail(int slot) {
    if (!isMonsterSlot(slot)) return kNoCell;
    Monster& m = monsterSlot(slot);
    Position best = kNoCell;
    for (int direction = 1; direction <= 8; ++direction) {
        const Position c = stepInDirection(direction, cellOf(m));
        std::int32_t& mark = m.trail[cellIndex(c.x, c.y)];
        if (mark > 0 && monsterCanEnter(c.x, c.y)) {
            best = c;
            mark = 0;
        }
    }
    return best;
}

// The noise of the monster's own cell is not considered, so it may step to a quieter one. Between
// equally loud neighbours the first direction wins, as a later one must be strictly louder.
Position followNoise(int x, int y) {
    Position best = kNoCell;
    double v = 0;
    for (int direction = 1; direction <= 8; ++direction) {
        const Position c = stepInDirection(direction, {x, y});
        const double noise = level.noise[cellIndex(c.x, c.y)];
        if (noise > 0.0 && noise > v && monsterCanEnter(c.x, c.y)) {
            v = roundHalfEven(noise);
            best = c;
        }
    }
    return best;
}

void regenerateMonster(int slot) {
    if (!isMonsterSlot(slot)) return;
    Monster& m = monsterSlot(slot);
    if (!percentChance(m.regenChance)) return;
    healUpTo(m.hitPoints, randomRange(1, 10), m.maxHitPoints);
}

bool isBadlyHurt(int slot) {
    if (!isMonsterSlot(slot)) return false;
    const Monster& m = monsterSlot(slot);
    // With no maximum there is nothing to be hurt against.
    if (m.maxHitPoints <= 0) return false;
    // Rounding moves the limit slightly above a quarter: 28 of 110 is 25.45, rounds to 25 and
    // counts as badly hurt, while 51 of 200 is 25.5 and rounds to 26, which does not.
    return roundHalfEven(m.hitPoints * 100.0 / m.maxHitPoints) <= 25;
}
