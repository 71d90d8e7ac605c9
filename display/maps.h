#pragma once
// The mini-map of every render and the full map of the "x" command.

void plotMapCell(int scale, int x, int y, int ox, int oy, int half);
void drawMiniMap();
void showFullMap();
