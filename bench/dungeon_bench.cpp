// Building one level of each layout, as on every arrival. Goal: under 5 ms.

#include <benchmark/benchmark.h>

#include "bench/bench_game.h"
#include "dungeon/generator.h"
#include "platform/screen.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

void prepare() {
    bench::headless();
    resetScreen();
    resetRecords();
    level.levelNumber = 12;
    seedRandom(4242);
}

void BM_CaveLevel(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        clearLevel();
        generateCaveLevel();
        benchmark::DoNotOptimize(level.tiles[cellIndex(player.x, player.y)]);
    }
}
// Timed in the default unit so that the ratio to the page floor stays right.
BENCHMARK(BM_CaveLevel);

void BM_RoomLevel(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        clearLevel();
        generateRoomLevel();
        benchmark::DoNotOptimize(level.tiles[cellIndex(player.x, player.y)]);
    }
}
BENCHMARK(BM_RoomLevel);

}  // namespace
