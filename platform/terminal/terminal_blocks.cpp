/*
 * Reduces a cell of 8x8 pixels to one glyph and two colours. Each 4x4 quadrant is boiled down to
 * one colour, equal quadrant colours are merged into at most four candidates, and two of these
 * become foreground and background; a mask of the foreground quadrants then picks the glyph. In
 * cells that touch the packed region the priority list leads both choices, elsewhere pixel counts
 * and colour error do. Nothing is kept between calls.
 */
#include "platform/terminal/terminal_blocks.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The quadrant characters by which quadrants show the foreground: bit 1 top
// left, 2 top right, 4 bottom left, 8 bottom right.
constexpr std::array<char32_t, 16> kQuadrants{
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};

// Far above a usual list index, so unlisted colours come after listed ones and tie with each
// other, which leaves them to the counts.
constexpr int kNoRank = 1 << 20;

int rankOf(std::uint32_t color, const BlockRules& rules) {
    const auto at = std::find(rules.priority.begin(), rules.priority.end(), color);
    return at == rules.priority.end() ? kNoRank : static_cast<int>(at - rules.priority.begin());
}

// Edges that merely touch do not overlap, and the default region of zero size overlaps no cell of
// the page, which turns the packed rules off.
bool overlaps(const PageRegion& r, int x, int y, int size) {
    return x < r.x + r.width && x + size > r.x && y < r.y + r.height && y + size > r.y;
}

struct Quadrant {
    std::uint32_t color;
    int pixels;  // how many of its 16 pixels have it
    int rank;
};

// Colours are tallied in the order they are met, row by row; 16 pixels cannot overflow the 16
// slots. On a full tie the colour met first stays.
Quadrant quadrantColor(const PagePixels& pixels, int left, int top, bool packed, const BlockRules& rules) {
    std::array<std::uint32_t, 16> colors{};
    std::array<int, 16> counts{};
    int distinct = 0;
    for (int y = top; y < top + 4; ++y) {
        for (int x = left; x < left + 4; ++x) {
            const std::uint32_t c = pixels[static_cast<std::size_t>(y * kPageWidth + x)];
            int i = 0;
            while (i < distinct && colors[static_cast<std::size_t>(i)] != c) ++i;
            if (i == distinct) colors[static_cast<std::size_t>(distinct++)] = c;
            ++counts[static_cast<std::size_t>(i)];
        }
    }
    int best = 0;
    int bestRank = packed ? rankOf(colors[0], rules) : kNoRank;
    for (int i = 1; i < distinct; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const int rank = packed ? rankOf(colors[u], rules) : kNoRank;
        const auto b = static_cast<std::size_t>(best);
        // In a packed cell a single pixel of rank 0 beats 15 of rank 3. Elsewhere the ranks are
        // equal and the larger count wins.
        if (rank < bestRank || (rank == bestRank && counts[u] > counts[b])) {
            best = i;
            bestRank = rank;
        }
    }
    const auto b = static_cast<std::size_t>(best);
    return {colors[b], counts[b], bestRank};
}

long distance(std::uint32_t a, std::uint32_t b) {
    long sum = 0;
    for (const int shift : {16, 8, 0}) {
        const long d = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

}  // namespace

BlockCell blockCell(const PagePixels& pixels, int row, int column, const BlockRules& rules) {
    // Decided for the whole cell, even if the region covers just one pixel of it.
    const bool packed = overlaps(rules.packed, column * 8, row * 8, 8);
    std::array<Quadrant, 4> quadrants{};
    // Bit 0 of q is the right half and bit 1 the lower half, the same order as the mask bits
    // below.
    for (int q = 0; q < 4; ++q)
        quadrants[static_cast<std::size_t>(q)] =
            quadrantColor(pixels, column * 8 + (q % 2) * 4, row * 8 + (q / 2) * 4, packed, rules);

    // The cell's colours, each with how many quadrants and pixels have it.
    struct Candidate {
        std::uint32_t color;
        int quadrants;
        int pixels;
        int rank;
    };
    std::array<Candidate, 4> candidates{};
    std::size_t distinct = 0;
    for (const Quadrant& q : quadrants) {
        std::size_t i = 0;
        while (i < distinct && candidates[i].color != q.color) ++i;
        if (i == distinct) candidates[distinct++] = {q.color, 0, 0, q.rank};
        ++candidates[i].quadrants;
        candidates[i].pixels += q.pixels;
    }
    const auto before = [&](const Candidate& a, const Candidate& b) {
        if (packed && a.rank != b.rank) return a.rank < b.rank;
        if (a.quadrants != b.quadrants) return a.quadrants > b.quadrants;
        return a.pixels > b.pixels;
    };
    // At most four: sorted by insertion.
    for (std::size_t i = 1; i < distinct; ++i)
        for (std::size_t j = i; j > 0 && before(candidates[j], candidates[j - 1]); --j)
            std::swap(candidates[j], candidates[j - 1]);
    // Leaving here also guarantees that the second candidate read below exists.
    if (distinct == 1) return {U' ', candidates[0].color, candidates[0].color};
    // Where the priority rules, the first two are kept and the rest give way to
    // the second, so the first keeps just its own quadrants. Elsewhere the pair
    // kept is the one that shows the cell's colours with the least error.
    std::size_t first = 0, second = 1;
    if (!packed && distinct > 2) {
        long best = -1;
        for (std::size_t a = 0; a < distinct; ++a) {
            for (std::size_t b = a + 1; b < distinct; ++b) {
                long error = 0;
                for (const Quadrant& q : quadrants)
                    error += std::min(distance(q.color, candidates[a].color), distance(q.color, candidates[b].color));
                // Strictly less, so of equal pairs the earlier stays, the one with the more common
                // colours.
                if (best < 0 || error < best) {
                    best = error;
                    first = a;
                    second = b;
                }
            }
        }
    }
    const std::uint32_t fg = candidates[first].color;
    const std::uint32_t bg = candidates[second].color;
    unsigned mask = 0;
    for (int q = 0; q < 4; ++q) {
        const std::uint32_t c = quadrants[static_cast<std::size_t>(q)].color;
        // A third colour in a packed cell goes to the background; elsewhere it joins the nearer
        // colour, and a tie goes to the background.
        const bool isFg = c == fg || (!packed && c != bg && distance(c, fg) < distance(c, bg));
        if (isFg) mask |= 1u << q;
    }
    if (mask == 15) return {U' ', bg, fg};
    // Foreground at top left and bottom left gives 1 + 4 = 5, the left half block.
    return {kQuadrants[mask], fg, bg};
}
