#pragma once
// Picture texts are built at compile time from art written with readable
// stand-ins: a space is the transparent "X", and each picture names a few more
// characters that stand for glyphs outside printable ASCII.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/picture_text.h"

struct StandIn {
    char drawn;
    std::uint8_t glyph;
};

struct GlyphColour {
    std::uint8_t glyph;
    std::uint32_t colour;
};

// The length of the picture text of these art rows: every row and its row end.
template <std::size_t Rows>
constexpr std::size_t pictureTextSize(const std::array<std::string_view, Rows>& art) {
    std::size_t size = 0;
    for (const std::string_view row : art) size += row.size() + 1;
    return size;
}

template <std::size_t Size, std::size_t Rows, std::size_t StandIns>
constexpr std::array<char, Size> pictureText(const std::array<std::string_view, Rows>& art,
                                             const std::array<StandIn, StandIns>& standIns) {
    std::array<char, Size> out{};
    std::size_t at = 0;
    for (const std::string_view row : art) {
        for (const char drawn : row) {
            char glyph = drawn == ' ' ? kPictureTransparent : drawn;
            for (const StandIn& s : standIns)
                if (s.drawn == drawn) glyph = static_cast<char>(s.glyph);
            out[at++] = glyph;
        }
        out[at++] = kPictureRowEnd;
    }
    return out;
}

// Every character of the text is a row end, the transparent "X" or one of `allowed`.
template <std::size_t Size>
constexpr bool drawnOnlyWith(const std::array<char, Size>& text, std::string_view allowed) {
    for (const char c : text)
        if (c != kPictureRowEnd && c != kPictureTransparent && allowed.find(c) == std::string_view::npos) return false;
    return true;
}

template <std::size_t Rows>
constexpr bool rowWidthsWithin(const std::array<std::string_view, Rows>& art, std::size_t narrowest,
                               std::size_t widest) {
    for (const std::string_view row : art)
        if (row.size() < narrowest || row.size() > widest) return false;
    return true;
}

// The colour of a glyph's character class: its row of the table, else `otherwise`.
template <std::size_t N>
constexpr std::uint32_t classColour(const std::array<GlyphColour, N>& table, std::uint8_t glyph,
                                    std::uint32_t otherwise) {
    for (const GlyphColour& g : table)
        if (g.glyph == glyph) return g.colour;
    return otherwise;
}
