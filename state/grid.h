#pragma once
// Every map grid is 81x81 elements at index x * 81 + y; rules use 0..79 only.

#include <cstdint>

inline constexpr int kGridSide = 81;
inline constexpr int kGridCells = kGridSide * kGridSide;
inline constexpr int kMapSize = 80;  // columns and rows 0..79 are the map

constexpr int cellIndex(int x, int y) { return x * kGridSide + y; }
constexpr bool onMap(int x, int y) { return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize; }
// Inside the outer ring of wall, where all eight neighbours are on the map.
constexpr bool isInnerCell(int x, int y) { return x >= 1 && x <= kMapSize - 2 && y >= 1 && y <= kMapSize - 2; }

struct Position {
    std::int32_t x;
    std::int32_t y;
    friend constexpr bool operator==(Position, Position) = default;
};
