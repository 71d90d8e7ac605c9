#pragma once
// How large a window shows the page, for the back ends with a window of their
// own: pure arithmetic, tested apart from any window system.

// The whole-number scale the first window opens at: the largest multiple of
// the page that fits the display's usable area together with the window's
// frame (title bar and borders, 0 where unknown), and 1 when none does.
int openingScale(int usableWidth, int usableHeight, int frameWidth = 0, int frameHeight = 0);

// Where the page goes in an output of this size, centred: a whole multiple of
// it where one of 2 or more fits, else as large as fits (never cropped).
struct PagePlacement {
    int x;
    int y;
    int width;
    int height;
};
PagePlacement pagePlacement(int outputWidth, int outputHeight);

// The page pixel (column or row) that output pixel `at` of a placed span of
// `placed` pixels shows, for a page side of `page` pixels: the one whose
// centre is nearest, so every page pixel is a block whose sides differ by at
// most one output pixel and no two are blended.
int pagePixelAt(int at, int placed, int page);
// The first output pixel of a placed span that shows page pixel `pagePixel` (or
// one after it): the block edges of pagePixelAt; `page` gives `placed` itself.
int blockEdge(int pagePixel, int placed, int page);
