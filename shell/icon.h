#pragma once
// The game's icon, for the window and the desktop: a corner of the dungeon in
// the game's own glyphs, the player beside the crown under two blocks of wall.

#include <cstdint>
#include <vector>

// Pixels across (and down) the icon at scale 1: two cells of 8.
inline constexpr int kIconSize = 16;

// The icon at a whole-number scale, kIconSize * scale pixels square, row by row
// as 0xAARRGGBB; the black of the map is transparent.
std::vector<std::uint32_t> iconPixels(int scale);
