// Where the page goes in a window or a full screen of any size: a whole
// multiple from 2 on, else as large as fits, sharply, never cropped.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/window_fit.h"

namespace {

struct PlacementCase {
    int width;
    int height;
    PagePlacement expected;
};

TEST(PagePlacement, WholeMultiplesFromTwoElseAsLargeAsFits) {
    // clang-format off
    for (const PlacementCase c : {
             PlacementCase{640, 480, {0, 0, 640, 480}},
             PlacementCase{1280, 960, {0, 0, 1280, 960}},
             PlacementCase{1920, 1080, {320, 60, 1280, 960}},    // 2 fits: kept whole, not 2.25
             PlacementCase{1366, 768, {171, 0, 1024, 768}},      // full screen on a laptop: 1.6
             PlacementCase{1000, 1000, {0, 125, 1000, 750}},
             PlacementCase{1000, 480, {180, 0, 640, 480}},
             PlacementCase{1279, 959, {0, 0, 1278, 959}},
             PlacementCase{320, 240, {0, 0, 320, 240}},          // smaller than the page: scaled down whole
             PlacementCase{0, 0, {0, 0, 0, 0}}}) {
        // clang-format on
        const PagePlacement p = pagePlacement(c.width, c.height);
        EXPECT_EQ(std::vector<int>({p.x, p.y, p.width, p.height}),
                  std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.width << "x" << c.height;
        // Never cropped: the picture lies inside the output.
        EXPECT_LE(p.x + p.width, c.width);
        EXPECT_LE(p.y + p.height, c.height);
    }
}

// Every page pixel is a block of output pixels, in order, whose sides differ by
// at most one, and the block edges are where the pixels change.
TEST(PagePlacement, BlocksDifferByAtMostOnePixel) {
    for (const int page : {kPageWidth, kPageHeight}) {
        for (const int placed : {page, page * 3 / 2, page * 8 / 5, page * 2 - 1, 1000, 1366, 933, page + 1}) {
            std::vector<int> sizes(static_cast<std::size_t>(page), 0);
            int previous = 0;
            for (int at = 0; at < placed; ++at) {
                const int pixel = pagePixelAt(at, placed, page);
                ASSERT_TRUE(pixel == previous || pixel == previous + 1) << placed << " at " << at;
                ++sizes[static_cast<std::size_t>(pixel)];
                previous = pixel;
            }
            const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
            EXPECT_GE(*smallest, 1) << placed;
            EXPECT_LE(*largest - *smallest, 1) << placed;
            for (int pixel = 0; pixel <= page; ++pixel) {
                const int edge = blockEdge(pixel, placed, page);
                if (pixel < page) {
                    EXPECT_EQ(pagePixelAt(edge, placed, page), pixel) << placed << " pixel " << pixel;
                }
                if (pixel > 0) {
                    EXPECT_EQ(pagePixelAt(edge - 1, placed, page), pixel - 1) << placed << " pixel " << pixel;
                }
            }
        }
    }
}

}  // namespace
