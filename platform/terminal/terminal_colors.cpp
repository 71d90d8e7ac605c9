/*
 * Chooses the terminal's colour depth, maps page colours to it and writes them as SGR parameters.
 * A colour passes through terminalColor first, and its result goes to appendColorParameters with
 * the same depth, because the number is an RGB value in one depth and a palette index in the
 * others. The palette searches try each allowed entry and keep the smallest squared RGB distance.
 */
#include "platform/terminal/terminal_colors.h"

#include <array>
#include <limits>

namespace {

int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Left squared, since it is only compared; the top byte of either colour is ignored.
long distance(std::uint32_t a, std::uint32_t b) {
    long sum = 0;
    for (const int shift : {16, 8, 0}) {
        const long d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// xterm's 16 colours; terminals differ a little, but not in which is nearest.
constexpr std::array<std::uint32_t, 16> kSixteen{
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The steps are uneven, 95 and then 40 each, so a level is looked up rather than scaled.
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

// The colour of palette entry n of the 256: the 6x6x6 cube from 16, the 24 greys from 232.
std::uint32_t paletteColor(int n) {
    if (n < 16) return kSixteen[static_cast<std::size_t>(n)];
    // The greys run from 8 at entry 232 to 238 at entry 255; pure black and white come from the
    // cube.
    if (n >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (n - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int i = n - 16;
    const auto level = [](int l) { return static_cast<std::uint32_t>(kCubeLevels[static_cast<std::size_t>(l)]); };
    // Entry 208 gives i = 192, so the levels are 5, 2 and 0: 255, 135, 0.
    return level(i / 36) << 16 | level(i / 6 % 6) << 8 | level(i % 6);
}

}  // namespace

// An unknown COLORTERM value refuses nothing; the terminfo answers are still asked. A count of -1
// ends at 16 colours.
ColorDepth colorDepthOf(const char* colorterm, int terminfoColors, bool terminfoRgb) {
    if (colorterm != nullptr) {
        const std::string_view said = colorterm;
        if (said == "truecolor" || said == "24bit") return ColorDepth::Direct;
    }
    if (terminfoRgb) return ColorDepth::Direct;
    return terminfoColors >= 256 ? ColorDepth::Palette256 : ColorDepth::Palette16;
}

int nearest256(std::uint32_t rgb) {
    // The first 16 are set by the user's terminal theme: only the fixed ones are matched.
    int best = 16;
    long bestDistance = std::numeric_limits<long>::max();
    for (int n = 16; n < 256; ++n) {
        const long d = distance(rgb, paletteColor(n));
        // The lower entry wins a tie. White is matched exactly by 231, the last of the cube.
        if (d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

int nearest16(std::uint32_t rgb) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int n = 0; n < 16; ++n) {
        const long d = distance(rgb, kSixteen[static_cast<std::size_t>(n)]);
        if (d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

// Direct drops the top byte, so colours that differ only there come out equal.
std::uint32_t terminalColor(std::uint32_t rgb, ColorDepth depth) {
    switch (depth) {
        case ColorDepth::Direct: return rgb & 0xFFFFFF;
        case ColorDepth::Palette256: return static_cast<std::uint32_t>(nearest256(rgb));
        case ColorDepth::Palette16: return static_cast<std::uint32_t>(nearest16(rgb));
    }
    return rgb;
}

void appendColorParameters(std::string& out, std::uint32_t color, bool background, ColorDepth depth) {
    switch (depth) {
        case ColorDepth::Direct:
            out += background ? "48;2;" : "38;2;";
            out += std::to_string(channel(color, 16));
            out += ';';
            out += std::to_string(channel(color, 8));
            out += ';';
            out += std::to_string(channel(color, 0));
            return;
        case ColorDepth::Palette256:
            out += background ? "48;5;" : "38;5;";
            out += std::to_string(color);
            return;
        case ColorDepth::Palette16: {
            // Colours 8 to 15 use the bright codes: 9 as a background is 90 + 10 + 1 = 101, while
            // 3 as a foreground is 33.
            const int base = (color < 8 ? 30 : 90) + (background ? 10 : 0);
            out += std::to_string(base + static_cast<int>(color % 8));
            return;
        }
    }
}
