#pragma once
// What the play benchmarks share: the headless back end, and a deep level of
// open floor with pillars where fifteen melee monsters stand around the player
// and close in. The monster and the combat benchmarks play on the same scene,
// so that their figures can be set side by side.

#include <array>
#include <cstdint>

#include "platform/headless/headless_backend.h"
#include "state/grid.h"
#include "state/item.h"
#include "state/monster.h"

namespace bench {

inline constexpr Position kPlayerStart{40, 40};
inline constexpr std::int32_t kLotsOfHitPoints = 1'000'000'000;

using MonsterStarts = std::array<Position, kMonsterSlots>;

// Three already adjacent, the rest a few steps off on every side, each in sight
// of both cells the player paces between.
// clang-format off
inline constexpr MonsterStarts kMonsterStarts{{
    {41, 40}, {39, 41}, {40, 41}, {43, 37}, {37, 43}, {44, 40}, {36, 40}, {40, 45},
    {45, 43}, {35, 34}, {38, 34}, {46, 38}, {34, 45}, {42, 46}, {45, 34},
}};
// clang-format on

// The one headless back end of the run, installed as the game's.
HeadlessBackend& headless();

// Level 25, open floor with a wall on every sixth cell both ways.
void buildPillaredLevel();

// A weapon of this type and damage, its other words 0.
Item weaponOf(std::int32_t typeId, std::int32_t damage);

// What every monster here wields.
inline Item monsterWeapon() { return weaponOf(4009, 10); }

// Every slot a monster of type 2041 that sees the whole map and fights in melee
// only, so no missile flights are timed.
void placeMeleeMonsters(std::int32_t maxHitPoints, const Item& weapon);

// The monsters back on these cells and healed, so every iteration plays the same turn.
void resetMonsters(const MonsterStarts& starts);

}  // namespace bench
