#pragma once
// Every chance in the game goes through these, in the order the rules draw them,
// so that a seed and a key script replay a game exactly.

#include <cstdint>
#include <optional>

#include "state/grid.h"

namespace Direction {
inline constexpr int North = 1, East = 2, South = 3, West = 4;
inline constexpr int NorthWest = 5, NorthEast = 6, SouthWest = 7, SouthEast = 8;
}  // namespace Direction

// The one 15-bit generator.
void seedRandom(std::uint32_t seed);
// The seed of a run started without one, from a clock reading and the process
// id. Both are hashed: the generator gives nearly the same first draws for
// nearby seeds, and starts moments apart must still give unrelated games.
std::uint32_t startupSeed(std::uint64_t clockTicks, std::uint64_t processId);
int randomK();  // 0..32767

int randomRange(int lo, int hi);
int percentChance(int p);
int difficultyRoll(int bonus);
// Draws x then y, each with randomRange(lo, hi), until accept(x, y) holds. A
// range with no such cell would never end the draw, so that case is ruled out
// first, without drawing, and gives nullopt.
std::optional<Position> drawCellWhere(int lo, int hi, bool (*accept)(int x, int y));
// A difficulty of 0 is replaced by a fresh difficultyRoll(0), written back to the caller.
int skillCheck(int skill, std::int32_t& difficulty);

Position stepInDirection(int direction, Position from);
int chebyshevDistance(Position a, Position b);
int manhattanDistance(Position a, Position b);
int approxDistance(Position a, Position b);

// Rounds to the nearest integer, exact halves to the even neighbour.
int roundHalfEven(double value);
// The same rounding of tenths / 10, exact in whole numbers: the combat rules
// round sums of record numbers and their tenths, which may lie at the int32 ends.
std::int64_t roundTenths(std::int64_t tenths);
// round(tenths / 10 + whole), the shape of every skill score and combat term.
inline std::int64_t roundTenthsPlus(std::int64_t tenths, std::int64_t whole) {
    return roundTenths(tenths + 10 * whole);
}
