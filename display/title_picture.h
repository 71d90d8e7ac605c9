#pragma once
// The title picture: the crown of Ostrevane over a dark mire, mirrored in its
// water between two dead trees.

#include <cstdint>
#include <string_view>

inline constexpr int kTitlePictureRows = 27;
inline constexpr int kTitlePictureWidth = 77;
inline constexpr int kTitlePictureFirstRow = 12;
inline constexpr std::uint32_t kTitleBackground = 0x2E473B;
inline constexpr std::uint32_t kTitleGreen = 0x00C957;

// The picture as code page 437 text for drawPicture: its rows, each ended by the
// row-end code, "X" where the background shows.
std::string_view titlePictureText();
std::uint32_t titleColour(std::uint8_t glyph);
