// One fighting turn deep down: a melee attack by walking into a monster, and a
// shot aimed with the cursor, each with its redraws, its noise and the monster
// phase of fifteen monsters striking back.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "actions/melee.h"
#include "actions/movement.h"
#include "actions/targeting.h"
#include "bench/bench_game.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

using bench::kLotsOfHitPoints;
using bench::kPlayerStart;

constexpr Position kMeleeTarget{41, 40}, kShotTarget{45, 40};
constexpr int kTargetSlot = 1;

// The monster benchmark's crowd with slot 1 on the target and the monster east
// of the player a step off the row, out of the shot's way.
constexpr bench::MonsterStarts crowdAround(Position target) {
    bench::MonsterStarts starts = bench::kMonsterStarts;
    starts[kTargetSlot - 1] = target;
    starts[5] = {44, 42};  // slot 6, off {44, 40}
    return starts;
}
constexpr bench::MonsterStarts kMeleeStarts = crowdAround(kMeleeTarget), kShotStarts = crowdAround(kShotTarget);

Item evaluated(Item weapon, int skill) {
    weapon.props[word::weapon::evaluated] = 1;
    weapon.props[word::weapon::skill] = skill;
    return weapon;
}

void preparePlayer() {
    player.strength = player.endurance = player.dexterity = player.agility = player.intelligence = 60;
    player.sword = player.bow = player.shield = 60;
    player.vision = 6;
    player.maxHitPoints = kLotsOfHitPoints;
    player.leftHand.category = ItemCategory::Shield;
    player.leftHand.typeId = 802;
    player.leftHand.props[word::shield::armorClass] = 3;
    player.inventory[0].category = ItemCategory::Ammunition;
    player.inventory[0].typeId = 72;
}

// Everyone back in place and healed, so every iteration plays the same turn.
void resetTurn(const bench::MonsterStarts& starts) {
    player.x = kPlayerStart.x;
    player.y = kPlayerStart.y;
    player.hitPoints = kLotsOfHitPoints;
    player.inventory[0].props[word::ammunition::count] = 1000;
    bench::resetMonsters(starts);
}

void prepareGame() {
    bench::headless();
    resetProgramState();
    seedRandom(2025);
    bench::buildPillaredLevel();
    preparePlayer();
    // Melee monsters that see the player; no shots of theirs are timed.
    bench::placeMeleeMonsters(kLotsOfHitPoints, evaluated(bench::monsterWeapon(), 2));
}

bool targetWasStruck() { return monsterSlot(kTargetSlot).hitPoints < kLotsOfHitPoints; }

// A sword blow and a shield bash, then the monsters.
void BM_MeleeTurn25(benchmark::State& state) {
    prepareGame();
    player.rightHand = evaluated(bench::weaponOf(610, 12), 2);
    int struck = 0, turns = 0;
    for (auto _ : state) {
        resetTurn(kMeleeStarts);
        moveTo(kMeleeTarget.x, kMeleeTarget.y);
        struck += targetWasStruck();
        ++turns;
    }
    state.counters["struck"] = benchmark::Counter(struck, benchmark::Counter::kAvgIterations);
    if (turns > 0 && struck == 0) state.SkipWithError("the target was never hit");
}
BENCHMARK(BM_MeleeTurn25);

// The fire command as played: five cursor steps, Enter, the shot's flight over
// four cells, the shield bash, then the monsters.
void BM_ShotTurn25(benchmark::State& state) {
    prepareGame();
    player.rightHand = evaluated(bench::weaponOf(645, 8), 7);
    constexpr std::array<std::string_view, 6> kAim{
        {key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter}};
    HeadlessBackend& keys = bench::headless();
    int struck = 0, turns = 0;
    for (auto _ : state) {
        resetTurn(kShotStarts);
        for (const std::string_view k : kAim) keys.pushKey(k);
        fireMissile();
        struck += targetWasStruck();
        ++turns;
    }
    state.counters["struck"] = benchmark::Counter(struck, benchmark::Counter::kAvgIterations);
    if (turns > 0 && struck == 0) state.SkipWithError("the target was never hit");
}
BENCHMARK(BM_ShotTurn25);

}  // namespace
