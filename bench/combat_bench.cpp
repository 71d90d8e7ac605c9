// One fighting turn deep down: a melee attack by walking into a monster, and a
// shot aimed with the cursor, each with its redraws, its noise and the monster
// phase of fifteen monsters striking back.

#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "actions/melee.h"
#include "actions/movement.h"
#include "actions/targeting.h"
#include "monsters/monster.h"
#include "shell/platform/headless_backend.h"
#include "shell/platform/screen.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

constexpr Position kPlayerStart{40, 40};
constexpr Position kMeleeTarget{41, 40}, kShotTarget{45, 40};
constexpr int kTargetSlot = 1;
constexpr int kLotsOfHitPoints = 1'000'000'000;

// Slot 1 is the target; the others stand around the player, some within reach.
// clang-format off
constexpr std::array<Position, kMonsterSlots - 1> kOthers{{
    {39, 41}, {40, 41}, {43, 37}, {37, 43}, {44, 42}, {36, 40}, {40, 45},
    {45, 43}, {35, 34}, {38, 34}, {46, 38}, {34, 45}, {42, 46}, {45, 34},
}};
// clang-format on

HeadlessBackend& headless() {
    static HeadlessBackend b;
    installBackend(&b);
    return b;
}

void buildLevel() {
    clearLevel();
    for (int x = 1; x <= 78; ++x)
        for (int y = 1; y <= 78; ++y)
            level.tiles[cellIndex(x, y)] = x % 6 == 0 && y % 6 == 0 ? TileCode::Wall : TileCode::Floor;
    level.levelNumber = 25;
}

Item evaluatedWeapon(int typeId, int skill, int damage) {
    Item w{};
    w.category = ItemCategory::Weapon;
    w.typeId = typeId;
    w.props[word::weapon::evaluated] = 1;
    w.props[word::weapon::damage] = damage;
    w.props[word::weapon::skill] = skill;
    return w;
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

// Melee monsters that see the player; no shots of theirs are timed.
void placeMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        clearMonster(m);
        m.typeId = 2041;
        m.strength = m.endurance = m.dexterity = m.agility = 60;
        m.vision = 43;
        m.attackRange = 1;
        m.maxHitPoints = kLotsOfHitPoints;
        m.fleeChance = 10;
        m.regenChance = 50;
        m.weapon = evaluatedWeapon(4009, 2, 10);
    }
}

// Everyone back in place and healed, so every iteration plays the same turn.
void resetTurn(Position target) {
    player.x = kPlayerStart.x;
    player.y = kPlayerStart.y;
    player.hitPoints = kLotsOfHitPoints;
    player.inventory[0].props[word::ammunition::count] = 1000;
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        const Position at = s == kTargetSlot ? target : kOthers[static_cast<std::size_t>(s - 2)];
        m.x = at.x;
        m.y = at.y;
        m.hitPoints = m.maxHitPoints;
        m.heading = 1 + s % 8;
    }
}

void prepareGame() {
    headless();
    resetProgramState();
    seedRandom(2025);
    buildLevel();
    preparePlayer();
    placeMonsters();
}

bool targetWasStruck() { return monsterSlot(kTargetSlot).hitPoints < kLotsOfHitPoints; }

// A sword blow and a shield bash, then the monsters.
void BM_MeleeTurn25(benchmark::State& state) {
    prepareGame();
    player.rightHand = evaluatedWeapon(610, 2, 12);
    int struck = 0, turns = 0;
    for (auto _ : state) {
        resetTurn(kMeleeTarget);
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
    player.rightHand = evaluatedWeapon(645, 7, 8);
    constexpr std::array<std::string_view, 6> kAim{
        {key::Right, key::Right, key::Right, key::Right, key::Right, key::Enter}};
    HeadlessBackend& keys = headless();
    int struck = 0, turns = 0;
    for (auto _ : state) {
        resetTurn(kShotTarget);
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
