#pragma once
// The two pictures a game ends on: a grave under a crescent moon, and the crown
// of Ostrevane raised on its cushion between two torches.

#include <cstdint>
#include <string_view>

inline constexpr int kDeathPictureRows = 58;
inline constexpr int kDeathPictureWidth = 78;
inline constexpr int kDeathPictureFirstRow = 2;
inline constexpr std::uint32_t kDeathBackground = 0x292421;
inline constexpr std::uint32_t kDeathOlive = 0x808069;

inline constexpr int kVictoryPictureRows = 48;
inline constexpr int kVictoryPictureFirstRow = 2;
// Rows run 77 to 86 characters, but nothing is drawn beyond this screen column.
inline constexpr int kVictoryLastDrawnColumn = 72;
inline constexpr std::uint32_t kVictoryBackground = 0x000000;
inline constexpr std::uint32_t kVictoryGold = 0xFFD700;

// The pictures as code page 437 text for drawPicture.
std::string_view deathPictureText();
std::uint32_t deathColour(std::uint8_t glyph);
std::string_view victoryPictureText();
std::uint32_t victoryColour(std::uint8_t glyph);
