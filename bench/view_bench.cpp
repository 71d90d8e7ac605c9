// The main screen redrawn on a busy level, alone and as part of one step.

#include <benchmark/benchmark.h>

#include "actions/movement.h"
#include "display/map_view.h"
#include "display/maps.h"
#include "shell/headless_backend.h"
#include "shell/screen.h"
#include "shell/settings.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

void useHeadlessScreen() {
    static HeadlessBackend backend;
    installBackend(&backend);
    resetScreen();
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
    for (int s = 1; s <= kMonsterSlots; ++s) {
        Monster& m = monsterSlot(s);
        m.typeId = 2000 + s;
        m.x = 30 + s % 5;
        m.y = 35 + s / 5;
    }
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

// Back and forth between two floor cells: move, noise, light, sight, full redraw.
void BM_Step(benchmark::State& state) {
    useHeadlessScreen();
    buildBusyLevel();
    for (auto _ : state) {
        moveTo(player.x == 30 ? 31 : 30, 32);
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

}  // namespace
