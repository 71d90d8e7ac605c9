#include "monsters/noise.h"

#include <array>
#include <cstdint>

#include "display/sight.h"
#include "state/records.h"
#include "state/rolls.h"

namespace {

// Noise adds from these slots only when they hold the category named; weapons,
// jewels and the light slot never add.
struct NoisySlot {
    Item Player::*slot;
    std::int32_t category;
};
constexpr std::array<NoisySlot, 5> kNoisySlots{{
    {&Player::armor, ItemCategory::Armor},
    {&Player::rightHand, ItemCategory::Shield},
    {&Player::leftHand, ItemCategory::Shield},
    {&Player::rightHand, ItemCategory::Light},
    {&Player::leftHand, ItemCategory::Light},
}};

// Depth first in this order: the first path to reach a cell sets its value,
// so the order decides the numbers monsters follow.
// clang-format off
constexpr std::array<Position, 8> kNoiseOrder{{
    {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1},
}};
// clang-format on

}  // namespace

// Item weights are item words, which the loader takes at any value: summed wide.
int noiseStrength(int base) {
    std::int64_t n = wide(base) + 8;
    for (const NoisySlot& s : kNoisySlots) {
        const Item& item = player.*s.slot;
        if (item.category == s.category) n += itemWeight(item);
    }
    for (int slot = 0; slot < kPackSlots; ++slot) {
        const Item& item = player.inventory[slot];
        if (item.category > 0) n += itemWeight(item);
    }
    if (player.quiet != 0) return roundHalfEven(static_cast<double>(heldToInt32(n)) / 2.0);
    return heldToInt32(n);
}

void makeNoise(int x, int y, int strength) {
    for (int cx = 0; cx < kMapSize; ++cx)
        for (int cy = 0; cy < kMapSize; ++cy) level.noise[cellIndex(cx, cy)] = 0.0;
    spreadNoise(x, y, strength);
}

void spreadNoise(int x, int y, int strength) {
    if (!onMap(x, y) || strength <= 0 || blocksSight(x, y)) return;
    double& here = level.noise[cellIndex(x, y)];
    if (here > 0) return;
    // Loudness falls with the distance from the player, wherever the noise began.
    const std::int64_t d = chebyshevDistance({player.x, player.y}, {x, y});
    const std::int64_t v = strength - d * d;
    if (v <= 0) return;
    here = static_cast<double>(v);
    const int s = static_cast<int>(v);
    for (const Position step : kNoiseOrder) spreadNoise(x + step.x, y + step.y, s);
}
