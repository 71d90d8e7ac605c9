#pragma once
// The mini-map of every render and the full map of the "x" command.

void drawMiniMap();
// Until a key is pressed; the command redraws the main screen after it.
void showFullMap();
