#pragma once
// The mini-map of every render and the full map of the "x" command.

void drawMiniMap();
void showFullMap();
