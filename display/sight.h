#pragma once
// What the player sees, and the line of sight of everything on the map.

#include <cstdlib>

// The Bresenham line from (x1, y1) towards (x2, y2): visit(x, y) is called on
// every cell from the start up to the one before the end, in that order, and
// the walk stops early when it returns false. Returns whether it went through.
template <typename Visit>
bool walkLine(int x1, int y1, int x2, int y2, Visit&& visit) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 > x2 ? -1 : 1, sy = y1 > y2 ? -1 : 1;
    const bool alongX = dx >= dy;
    const int steps = alongX ? dx + 1 : dy + 1;
    const int straightGain = alongX ? 2 * dy : 2 * dx;
    const int diagonalGain = alongX ? 2 * (dy - dx) : 2 * (dx - dy);
    int error = alongX ? 2 * dy - dx : 2 * dx - dy;
    int x = x1, y = y1;
    for (int i = 1; i < steps; ++i) {
        if (!visit(x, y)) return false;
        if (error < 0) {
            if (alongX)
                x += sx;
            else
                y += sy;
            error += straightGain;
        } else {
            x += sx;
            y += sy;
            error += diagonalGain;
        }
    }
    return true;
}

int blocksSight(int x, int y);
int lineOfSight(int x1, int y1, int x2, int y2);
int visionRadius();
int inSight(int x, int y);
void updateVisibility();
