#pragma once
// Rows 57 to 59 of the main screen: what is in hand, the level, the character.

void drawStatusLines();
