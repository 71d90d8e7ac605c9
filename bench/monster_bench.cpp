// One turn of play deep down: the player's step, its noise, the new view, and
// fifteen alerted monsters closing in and striking, with every redraw.

#include <benchmark/benchmark.h>

#include <memory>

#include "actions/movement.h"
#include "bench/bench_game.h"
#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

using bench::kMonsterStarts;
using bench::kPlayerStart;

// The pillared level with two short walls across it.
void buildLevel() {
    bench::buildPillaredLevel();
    for (int x = 30; x <= 36; ++x) level.tiles[cellIndex(x, 30)] = TileCode::Wall;
    for (int y = 42; y <= 50; ++y) level.tiles[cellIndex(50, y)] = TileCode::Wall;
}

void preparePlayer() {
    player.x = kPlayerStart.x;
    player.y = kPlayerStart.y;
    player.strength = player.endurance = player.dexterity = player.agility = player.intelligence = 60;
    player.vision = 5;
    player.maxHitPoints = bench::kLotsOfHitPoints;
}

// Back to the opening positions, so every iteration plays the same turn.
void resetPositions() {
    bench::resetMonsters(kMonsterStarts);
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
    bench::headless();
    resetProgramState();
    seedRandom(2025);
    buildLevel();
    preparePlayer();
    bench::placeMeleeMonsters(120, bench::monsterWeapon());
    countTurn(state);
    for (auto _ : state) {
        resetPositions();
        playTurn();
        benchmark::DoNotOptimize(level.monsters[0].x);
    }
}
BENCHMARK(BM_MonsterTurn25);

}  // namespace
