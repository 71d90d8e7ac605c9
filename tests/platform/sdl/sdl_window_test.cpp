// The size the game window opens at, from the usable bounds of its display.

#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"

namespace {

struct ScaleCase {
    int width;
    int height;
    int scale;
};

TEST(WindowOpeningScale, LargestMultipleWithinMostOfTheDisplay) {
    for (const ScaleCase c : {ScaleCase{640, 480, 1}, ScaleCase{1280, 1024, 1}, ScaleCase{1920, 1080, 1},
                              ScaleCase{2560, 1440, 2}, ScaleCase{3840, 2160, 3},
                              // a usable area just big enough for 2x, and one a pixel short of it
                              ScaleCase{1506, 1130, 2}, ScaleCase{1505, 1130, 1},
                              // smaller than the page, or reported as nothing at all
                              ScaleCase{320, 200, 1}, ScaleCase{0, 0, 1}, ScaleCase{-1, -1, 1}}) {
        EXPECT_EQ(openingScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
    }
}

}  // namespace
