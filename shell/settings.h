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

// Everything that lives for the whole run back to its start-up state: both
// records, the settings, the message history and the screen. Tests start here.
void resetProgramState();
