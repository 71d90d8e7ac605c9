#pragma once
// The two ways a game ends: the player's death, and the escape up the staircase
// of level 1 with every quest item.

// Ends the game with the death picture when hit points are down to 0 or less.
void playerDies();
// At the up staircase of level 1: the victory picture, or the way is barred.
void escapeCheck();
