/*
 * Computes the opening scale, the page's place in an output, and the mapping between output pixels
 * and page pixels. blockEdge is the inverse of pagePixelAt, so a change to the rounding in one
 * must be matched in the other.
 */
#include "platform/window_fit.h"

#include <algorithm>

#include "platform/backend.h"

int openingScale(int usableWidth, int usableHeight, int frameWidth, int frameHeight) {
    const long long roomW = static_cast<long long>(usableWidth) - std::max(frameWidth, 0);
    const long long roomH = static_cast<long long>(usableHeight) - std::max(frameHeight, 0);
    const auto fits = [&](long long scale) { return kPageWidth * scale <= roomW && kPageHeight * scale <= roomH; };
    // Scale 1 is taken untested, which makes it the floor. For a 640x480 page, 1904x1001 of room
    // gives 2, as 3 needs 1920 across.
    int scale = 1;
    while (fits(scale + 1)) ++scale;
    return scale;
}

PagePlacement pagePlacement(int outputWidth, int outputHeight) {
    const int w = std::max(outputWidth, 0);
    const int h = std::max(outputHeight, 0);
    const int whole = std::min(w / kPageWidth, h / kPageHeight);
    int width = kPageWidth * whole;
    int height = kPageHeight * whole;
    // One whole multiple leaves room unused that a larger picture fills; from
    // two on, the blocks of a whole multiple are all the same, and kept so.
    if (whole < 2) {
        // Cross-multiplying compares the shapes without rounding: 800x700 is limited by its width
        // and gives 800x600, 50 pixels down.
        if (static_cast<long long>(w) * kPageHeight <= static_cast<long long>(h) * kPageWidth) {
            width = w;
            height = static_cast<int>(static_cast<long long>(w) * kPageHeight / kPageWidth);
        } else {
            height = h;
            width = static_cast<int>(static_cast<long long>(h) * kPageWidth / kPageHeight);
        }
    }
    return {(w - width) / 2, (h - height) / 2, width, height};
}

int pagePixelAt(int at, int placed, int page) {
    if (placed <= 0) return 0;
    // Doubling keeps the pixel centre, at + 1/2, in whole numbers.
    const long long pixel = (2LL * at + 1) * page / (2LL * placed);
    return static_cast<int>(std::clamp<long long>(pixel, 0, page - 1));
}

int blockEdge(int pagePixel, int placed, int page) {
    if (page <= 0 || pagePixel <= 0) return 0;
    if (pagePixel >= page) return placed;
    // The least j with (2j + 1) * page >= 2 * pagePixel * placed.
    const long long num = 2LL * pagePixel * placed - page;
    // Division rounded up: page pixel 1 of 640 placed on 800 gives 960 / 1280, so edge 1.
    const long long edge = num <= 0 ? 0 : (num + 2LL * page - 1) / (2LL * page);
    return static_cast<int>(std::min<long long>(edge, placed));
}
