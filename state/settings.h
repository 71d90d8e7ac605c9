#pragma once
// The four program settings: outside the records, never saved.

#include <cstdint>

struct Settings {
    std::int32_t cheatMode = 0;
    std::int32_t eggMode = 0;
    std::int32_t soundOn = 0;
    std::int32_t volume = 128;
};

extern Settings settings;
