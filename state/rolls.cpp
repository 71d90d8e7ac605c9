/*
 * Supplies the game's random draws, the checks built on them, and its grid distances and rounding.
 * One generator state feeds every draw: randomK advances it, randomRange scales the result, and
 * the chance, difficulty and skill rolls all go through randomRange. Adding, dropping or
 * reordering a draw therefore changes every later result for the same seed.
 */
#include "state/rolls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "state/records.h"

namespace {
std::uint32_t generatorState = 1;

// Floor division for a possibly negative numerator and a positive denominator.
std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    // Division truncates toward zero, so a negative inexact quotient is one too high: -7 / 2 gives
    // -3 and becomes -4.
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}
// The finaliser of SplitMix64: every input bit reaches every output bit.
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void seedRandom(std::uint32_t seed) { generatorState = seed; }

std::uint32_t startupSeed(std::uint64_t clockTicks, std::uint64_t processId) {
    const std::uint64_t h = mix64(mix64(clockTicks + 0x9E3779B97F4A7C15ull) ^ processId);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

int randomK() {
    // Unsigned arithmetic wraps by design. From state 1 the new state is 2745024, and its bits 16
    // to 30 give 41.
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

int randomRange(int lo, int hi) {
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    // For 1..6 the span is 6, and the largest draw, 32767, gives 196602 / 32768, floored to 5, so
    // 6. An upper end one below lo makes the span 0 and returns lo.
    return static_cast<int>(lo + floorDiv(randomK() * span, 32768));
}

std::optional<Position> drawCellWhere(int lo, int hi, bool (*accept)(int x, int y)) {
    bool anyAccepted = false;
    for (int x = lo; x <= hi && !anyAccepted; ++x)
        for (int y = lo; y <= hi && !anyAccepted; ++y) anyAccepted = accept(x, y);
    if (!anyAccepted) return std::nullopt;
    // Ends only because the scan found a cell, so accept must keep giving the same answers while
    // the draws run.
    for (;;) {
        const int x = randomRange(lo, hi);
        const int y = randomRange(lo, hi);
        if (accept(x, y)) return Position{x, y};
    }
}

int percentChance(int p) {
    // Drawn even when p is 0 or at least 100 and the outcome is certain, so the sequence advances
    // equally for any p.
    const int roll = randomRange(1, 100);
    // The sign of p is ignored: -30 succeeds as often as 30. Widening first keeps the lowest int
    // from overflowing in abs.
    return std::abs(static_cast<std::int64_t>(p)) >= roll ? 1 : 0;
}

int difficultyRoll(int bonus) {
    int d = randomRange(1, 4 * level.levelNumber);
    d += exitsOfCurrentDepth();
    // On level 3, a roll of 7 with 2 departures and the crown found makes 7 + 2 + 25 = 34 before
    // the bonus.
    if (player.foundCrown == 1 && level.levelNumber < kDepths) d += 25;
    return d + bonus;
}

int skillCheck(int skill, std::int32_t& difficulty) {
    if (difficulty == 0) difficulty = difficultyRoll(0);
    const int roll = randomRange(1, difficulty);
    return skill >= roll ? 1 : 0;
}

Position stepInDirection(int direction, Position from) {
    switch (direction) {
        case Direction::North: return {from.x, from.y - 1};
        case Direction::East: return {from.x + 1, from.y};
        case Direction::South: return {from.x, from.y + 1};
        case Direction::West: return {from.x - 1, from.y};
        case Direction::NorthWest: return {from.x - 1, from.y - 1};
        case Direction::NorthEast: return {from.x + 1, from.y - 1};
        case Direction::SouthWest: return {from.x - 1, from.y + 1};
        case Direction::SouthEast: return {from.x + 1, from.y + 1};
        // An unknown direction yields the cell 0, 0 itself, not the starting position.
        default: return {0, 0};
    }
}

int chebyshevDistance(Position a, Position b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

int manhattanDistance(Position a, Position b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

int approxDistance(Position a, Position b) {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    // Averages the Manhattan and Chebyshev distances, rounding down: offsets 3 and 4 give (7 + 4)
    // / 2 = 5.
    return (dx + dy + std::max(dx, dy)) / 2;
}

int roundHalfEven(double value) {
    // Sums of odd record values can lie beyond int32; they are held at its ends.
    value = std::clamp(value, double{INT32_MIN}, double{INT32_MAX});
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double result = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) result = lower + 1.0;
    return static_cast<int>(result);
}

std::int64_t roundTenths(std::int64_t tenths) {
    std::int64_t whole = floorDiv(tenths, 10);
    const std::int64_t rest = tenths - whole * 10;
    // The rest is 0..9 even for negatives: 25 gives 2, 35 gives 4, and -25 floors to -3 with rest
    // 5, then rises to -2.
    if (rest > 5 || (rest == 5 && whole % 2 != 0)) ++whole;
    return whole;
}
