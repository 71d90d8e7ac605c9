// The main screen redrawn on a busy level, alone and as part of one step.

#include <benchmark/benchmark.h>

#include "actions/movement.h"
#include "bench/bench_game.h"
#include "display/map_view.h"
#include "display/maps.h"
#include "items/underfoot.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

HeadlessBackend& useHeadlessScreen() {
    HeadlessBackend& backend = bench::headless();
    resetScreen();
    return backend;
}

// Three rows below the player in its room: in sight, a step away at most
// after one turn, so none reaches the player or the cells the player paces.
Position monsterStart(int slot) { return {30 + slot % 5, 35 + slot / 5}; }

// Monsters that see the player and close in, melee only so no missile
// flights are timed.
void placeMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        clearMonster(m);
        m.typeId = 2000 + s;
        m.x = monsterStart(s).x;
        m.y = monsterStart(s).y;
        m.vision = 10;
        m.attackRange = 1;
        m.maxHitPoints = m.hitPoints = 50;
        m.fleeChance = 10;
        m.regenChance = 50;
        m.heading = 1 + s % 8;
    }
}

// Back to the opening places, so every iteration plays the same kind of turn.
void resetMonsters() {
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        m.x = monsterStart(s).x;
        m.y = monsterStart(s).y;
        m.hitPoints = m.maxHitPoints;
    }
}

bool anyMonsterMoved() {
    for (int s = 1; s <= kMonsterSlots; ++s)
        if (Position{monsterSlot(s).x, monsterSlot(s).y} != monsterStart(s)) return true;
    return false;
}

// Rooms walled every 12 columns and 10 rows with doorways, pools of water,
// an item in about one floor cell of 30, a full monster table around the
// player, everything seen and explored: every layer of the view and of the
// mini-map has work to do.
void buildBusyLevel() {
    resetProgramState();
    seedRandom(7);
    clearLevel();
    level.levelNumber = 5;
    for (int x = 1; x <= 78; ++x) {
        for (int y = 1; y <= 78; ++y) {
            const bool wallLine = (x % 12 == 0) || (y % 10 == 0);
            std::int32_t tile = wallLine ? TileCode::Wall : TileCode::Floor;
            if (wallLine && (x % 12 == 6 || y % 10 == 5)) tile = TileCode::DoorOpenEW;
            if (!wallLine && (x / 12 + y / 10) % 3 == 0 && x % 12 >= 3 && x % 12 <= 6 && y % 10 >= 2 && y % 10 <= 4)
                tile = TileCode::Water;
            level.tiles[cellIndex(x, y)] = tile;
        }
    }
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const int i = cellIndex(x, y);
            level.seen[i] = 1;
            level.explored[i] = 1;
            if (level.tiles[i] == TileCode::Floor && randomRange(1, 30) == 1) {
                Item& item = level.floorItems[i];
                item.category = ItemCategory::Potion;
                item.typeId = randomRange(301, 308);
                setItemName(item, "Potion");
            }
        }
    }
    placeMonsters();
    player.x = 30;
    player.y = 32;
    level.floorItems[cellIndex(30, 32)].category = ItemCategory::Empty;
    level.floorItems[cellIndex(31, 32)].category = ItemCategory::Empty;
    level.tiles[cellIndex(31, 32)] = TileCode::Floor;
    player.vision = 5;
    player.maxHitPoints = player.hitPoints = 40;
    player.lightSlot.category = ItemCategory::Light;
    player.lightSlot.typeId = 51;
    player.lightSlot.props[word::light::turnsLeft] = 1 << 30;
    player.lightSlot.props[word::light::lightRadius] = 2;
}

void BM_RenderScreen(benchmark::State& state) {
    useHeadlessScreen();
    buildBusyLevel();
    for (auto _ : state) {
        renderScreen();
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_RenderScreen);

// Back and forth between two floor cells: move, noise, light, sight, full
// redraw, and fifteen monsters closing in (with the redraw after them). The
// monsters go back to their places each time, so they never stand on the
// cell stepped to and turn the step into an attack.
void BM_Step(benchmark::State& state) {
    useHeadlessScreen();
    buildBusyLevel();
    for (auto _ : state) {
        resetMonsters();
        const int x = player.x == 30 ? 31 : 30;
        moveTo(x, 32);
        if (player.x != x) {
            state.SkipWithError("the step did not happen");
            break;
        }
        if (!anyMonsterMoved()) {
            state.SkipWithError("the monsters did not act");
            break;
        }
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_Step);

// The mini-map alone: 6,400 cells, each square overdrawn by its neighbours.
void BM_MiniMap(benchmark::State& state) {
    useHeadlessScreen();
    buildBusyLevel();
    for (auto _ : state) {
        drawMiniMap();
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_MiniMap);

// The "x" command: the full map drawn, a key, and the main screen back.
void BM_FullMap(benchmark::State& state) {
    HeadlessBackend& keys = useHeadlessScreen();
    buildBusyLevel();
    for (auto _ : state) {
        keys.pushKey(" ");
        showFullMap();
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_FullMap);

}  // namespace
