#include "display/maps.h"

void plotMapCell(int, int, int, int, int, int) {}
void drawMiniMap() {}
void showFullMap() {}
