// One turn of play deep down: the player's step, its noise, the new view, and
// fifteen alerted monsters closing in and striking, with every redraw.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "actions/movement.h"
#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "shell/platform/headless_backend.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

constexpr Position kPlayerStart{40, 40};

// Three already adjacent, the rest a few steps off on every side, each in sight
// of both cells the player paces between.
// clang-format off
constexpr std::array<Position, kMonsterSlots> kMonsterStarts{{
    {41, 40}, {39, 41}, {40, 41}, {43, 37}, {37, 43}, {44, 40}, {36, 40}, {40, 45},
    {45, 43}, {35, 34}, {38, 34}, {46, 38}, {34, 45}, {42, 46}, {45, 34},
}};
// clang-format on

HeadlessBackend& headless() {
    static HeadlessBackend b;
    installBackend(&b);
    return b;
}

// Open floor with pillars and a few short walls.
void buildLevel() {
    clearLevel();
    for (int x = 1; x <= 78; ++x) {
        for (int y = 1; y <= 78; ++y) {
            const bool pillar = x % 6 == 0 && y % 6 == 0;
            const bool wallRun = (y == 30 && x >= 30 && x <= 36) || (x == 50 && y >= 42 && y <= 50);
            level.tiles[cellIndex(x, y)] = pillar || wallRun ? TileCode::Wall : TileCode::Floor;
        }
    }
    level.levelNumber = 25;
}

void preparePlayer() {
    player.x = kPlayerStart.x;
    player.y = kPlayerStart.y;
    player.strength = player.endurance = player.dexterity = player.agility = player.intelligence = 60;
    player.vision = 5;
    player.maxHitPoints = 1'000'000'000;
}

void placeMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        clearMonster(m);
        m.typeId = 2041;
        m.strength = m.endurance = m.dexterity = m.agility = 60;
        m.vision = 43;
        m.attackRange = 1;  // melee only: no missile flights to time
        m.maxHitPoints = 120;
        m.fleeChance = 10;
        m.regenChance = 50;
        m.weapon.category = ItemCategory::Weapon;
        m.weapon.typeId = 4009;
        m.weapon.props[word::weapon::damage] = 10;
    }
}

// Back to the opening positions, so every iteration plays the same turn.
void resetPositions() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        m.x = kMonsterStarts[static_cast<std::size_t>(s - 1)].x;
        m.y = kMonsterStarts[static_cast<std::size_t>(s - 1)].y;
        m.hitPoints = m.maxHitPoints;
        m.heading = 1 + s % 8;
    }
    player.hitPoints = player.maxHitPoints;
}

// The step as the game plays it (noise, light, view, wandering check, the
// monster phase, the player's recovery), pacing between two floor cells.
void playTurn() { moveTo(kPlayerStart.x, player.y == kPlayerStart.y ? kPlayerStart.y - 1 : kPlayerStart.y); }

// What the turns of both parities hold on average, counted on a copy of the
// game before the timing starts: monsters that saw the player, and blows (each
// one a full redraw). A melee monster that saw the player, stayed and is within
// reach struck.
void countTurn(benchmark::State& state) {
    const auto savedLevel = std::make_unique<Level>(level);
    const Player savedPlayer = player;
    double alerted = 0, blows = 0;
    for (int parity = 0; parity < 2; ++parity) {
        resetPositions();
        playTurn();
        for (int s = 1; s <= kMonsterSlots; ++s) {
            const Monster& m = monsterSlot(s);
            const Position start = kMonsterStarts[static_cast<std::size_t>(s - 1)];
            alerted += m.alerted;
            blows += m.alerted == 1 && Position{m.x, m.y} == start &&
                     chebyshevDistance(start, {player.x, player.y}) <= m.attackRange;
        }
    }
    level = *savedLevel;
    player = savedPlayer;
    state.counters["alerted"] = alerted / 2;
    state.counters["blows"] = blows / 2;
}

void BM_MonsterTurn25(benchmark::State& state) {
    headless();
    resetProgramState();
    seedRandom(2025);
    buildLevel();
    preparePlayer();
    placeMonsters();
    countTurn(state);
    for (auto _ : state) {
        resetPositions();
        playTurn();
        benchmark::DoNotOptimize(level.monsters[0].x);
    }
}
BENCHMARK(BM_MonsterTurn25);

}  // namespace
