#pragma once
// The map view: the main screen with the level drawn around the player, the
// glyph and colour of everything on the map, and a missile's flight across it.

#include <cstdint>
#include <string>

#include "state/grid.h"

// The main screen (map view, player, status lines, mini-map) drawn into the
// hidden page, which stays the page drawn on: what a render adds (the cell's
// announcement) lands on the same page before showMainScreen shows it.
void drawMainScreen();
// Shows the hidden page and draws on the shown page again.
void showMainScreen();
// A tile glyph lookup of an unknown code posts a message and gives glyph 1.
char tileGlyph(int code);
std::uint32_t tileColor(int code);
char monsterGlyph(int typeId);
std::uint32_t monsterColor(int typeId);
// The player's glyph and the status rows drawn again on the page in hand, for
// hit points changed since the last render; the cell is not announced again.
void redrawPlayerAndStatus();
// The map rows the view shows, from text row 1 down.
inline constexpr int kViewRows = 44;
// Vertical offset of the view for a player on map row py.
int viewTop(int py);
// The player's glyph, and its colour for this much health: green, yellow, then red.
inline constexpr char kPlayerGlyph = '\x01';
std::uint32_t playerColor(int hitPoints, int maxHitPoints);
// A picture only: the "*" crosses the map from one cell toward the other, for
// the player's shots and the monsters' alike; redraw renders the main screen
// after every frame and at the end.
void missileFlight(Position from, Position to, void (*redraw)());
