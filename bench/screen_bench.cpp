// The physical floor of a frame (fill one page, copy it to the other) beside a
// full redraw of the 80x60 text grid through the screen services: the same
// text again, and text that changes in every cell.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <string>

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

// Every cell changes its glyph and colours on each redraw, so every pixel of
// the page is painted again: a screen replaced by another. Three texts in
// turn, so neither of the two pages is ever given the text it already shows.
void BM_GlyphRepaint(benchmark::State& state) {
    bench::headless();
    resetScreen();
    std::array<std::string, 3> rows{};
    for (std::size_t t = 0; t < rows.size(); ++t) {
        rows[t] = std::string(80, ' ');
        for (std::size_t i = 0; i < 80; ++i) rows[t][i] = static_cast<char>(0x20 + (i * 7 + t * 5) % 200);
    }
    std::size_t turn = 0;
    for (auto _ : state) {
        turn = (turn + 1) % rows.size();
        setWorkPage(1);
        for (int r = 1; r <= 60; ++r) {
            setColor(0xFFFFFF - static_cast<std::uint32_t>(r) - static_cast<std::uint32_t>(turn), 0x000000);
            locate(r, 1);
            print(rows[turn]);
        }
        copyPage(1, 0);
        setWorkPage(0);
        benchmark::DoNotOptimize(page(0).pixels.data());
    }
}
BENCHMARK(BM_GlyphRepaint);

}  // namespace
