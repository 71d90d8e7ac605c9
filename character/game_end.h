#pragma once
// The two ways a game ends: the player's death, and the escape up the staircase
// of level 1 with every quest item.

#include <string>
#include <string_view>

// Ends the game with the death picture when hit points are down to 0 or less.
void playerDies();
// At the up staircase of level 1: the victory picture, or the way is barred.
void escapeCheck();

// How the game ended, for the list of games played; nothing of it is saved.
enum class Ending { None, Killed, Escaped };
struct GameOutcome {
    Ending ending = Ending::None;
    std::string cause;  // what took the last hit points: "the Goblin", "a trap"
};
const GameOutcome& gameOutcome();
// Back to no ending, for a new run (tests).
void resetGameOutcome();
// What just took hit points from the player, should they be the last.
void noteHarm(std::string_view cause);
