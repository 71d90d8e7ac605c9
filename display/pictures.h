#pragma once
// The picture screens and the two ways a game ends.

void drawTitlePicture();
void drawDeathScreen();
void drawVictoryScreen();
void playerDies();
void escapeCheck();
