// The size the game window opens at, from the usable bounds of its display and
// the frame the window manager puts round it.

#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"

namespace {

struct ScaleCase {
    int width;
    int height;
    int frameWidth;
    int frameHeight;
    int scale;
};

TEST(WindowOpeningScale, LargestMultipleThatFitsWithItsFrame) {
    // clang-format off
    for (const ScaleCase c : {
             ScaleCase{1920, 1053, 2, 37, 2},   // 1920x1080 with a panel: 1280x960
             ScaleCase{1920, 1080, 0, 0, 2},
             ScaleCase{1366, 741, 2, 37, 1},    // a laptop: no multiple above 1
             ScaleCase{2560, 1413, 2, 37, 2},   // 1920x1440 would not fit under the panel
             ScaleCase{2560, 1440, 0, 0, 3},    // no frame, no panel: it just fits
             ScaleCase{2560, 1440, 0, 1, 2},
             ScaleCase{3840, 2133, 2, 37, 4},
             ScaleCase{1280, 997, 0, 37, 2},    // exactly room for 1280x960 and its title bar
             ScaleCase{1280, 996, 0, 37, 1},
             ScaleCase{640, 480, 0, 0, 1},
             // smaller than the page, or reported as nothing at all
             ScaleCase{320, 200, 0, 0, 1}, ScaleCase{0, 0, 0, 0, 1}, ScaleCase{-1, -1, 0, 0, 1},
             ScaleCase{1920, 1080, -5, -5, 2}}) {
        // clang-format on
        EXPECT_EQ(openingScale(c.width, c.height, c.frameWidth, c.frameHeight), c.scale)
            << c.width << "x" << c.height << " framed " << c.frameWidth << "x" << c.frameHeight;
    }
}

}  // namespace
