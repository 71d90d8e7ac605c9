// The physical floor of a frame (fill one page, copy it to the other) beside a
// full redraw of the 80x60 text grid.

#include <benchmark/benchmark.h>

#include "shell/headless_backend.h"
#include "shell/screen.h"

namespace {

HeadlessBackend& headless() {
    static HeadlessBackend b;
    installBackend(&b);
    return b;
}

void BM_PageFloor(benchmark::State& state) {
    headless();
    resetScreen();
    std::uint32_t color = 0;
    for (auto _ : state) {
        setWorkPage(1);
        fillBox(0, 0, 639, 479, ++color & 0xFFFFFF);
        copyPage(1, 0);
        setWorkPage(0);
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_PageFloor);

void BM_GlyphRedraw(benchmark::State& state) {
    headless();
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


