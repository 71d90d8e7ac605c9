// The physical floor of a frame (fill one page, copy it to the other) beside a
// full redraw of the 80x60 text grid through the screen services.

#include <benchmark/benchmark.h>

#include <cstring>
#include <cwchar>

#include "bench/bench_game.h"
#include "platform/screen.h"

namespace {

// The memory traffic a frame cannot avoid, done with the library's fastest
// fill and copy, independent of how the screen services are written.
void BM_PageFloor(benchmark::State& state) {
    static Page back, front;
    std::uint32_t color = 0;
    for (auto _ : state) {
        ++color;
        std::wmemset(reinterpret_cast<wchar_t*>(back.pixels.data()), static_cast<wchar_t>(color & 0xFFFFFF),
                     back.pixels.size());
        back.cells.fill(TextCell{' ', color, color});
        std::memcpy(static_cast<void*>(&front), &back, sizeof(Page));
        benchmark::DoNotOptimize(front.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PageFloor);

void BM_GlyphRedraw(benchmark::State& state) {
    bench::headless();
    resetScreen();
    std::string row(80, ' ');
    for (int i = 0; i < 80; ++i) row[static_cast<std::size_t>(i)] = static_cast<char>(0x20 + (i * 7) % 200);
    for (auto _ : state) {
        setWorkPage(1);
        for (int r = 1; r <= 60; ++r) {
            setColor(0xFFFFFF - static_cast<std::uint32_t>(r), 0x000000);
            locate(r, 1);
            print(row);
        }
        copyPage(1, 0);
        setWorkPage(0);
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_GlyphRedraw);

}  // namespace
