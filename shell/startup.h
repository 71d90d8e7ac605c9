#pragma once
// Start-up: the whole run of the game from the title to the end of the command loop.

#include <cstdint>
#include <optional>

// Runs the game on the installed back end and returns the exit code. The random
// generator is seeded once from the clock unless a seed is given (tests, scripted runs).
int runGame(std::optional<std::uint32_t> seed = std::nullopt);

// Start-up up to the first pass of the command loop: title, seed, title screen,
// main menu, and a new or loaded game. Quit Game ends the program (ProgramExit).
void startGame(std::optional<std::uint32_t> seed);

// Everything that lives for the whole run back to its start-up state: both
// records, the settings, the message history and the screen. Tests start here.
void resetProgramState();
