#pragma once
// Running: a direction's step taken again and again until something calls for
// the player. Each step is the direction key's own step, so a run of N steps
// leaves the records as N presses of that key would.

// The most steps one run takes.
inline constexpr int kLongestRun = 200;

// Steps once, as the direction key does, then on while nothing calls for the
// player: a monster comes into view or moves in view, the step tells the player
// anything, the hit points drop, the player did not arrive where the step led,
// the cell reached or the next one is not bare floor, an opening appears beside
// the path, or a key is waiting when a step ends (that key is taken and
// dropped). Returns the steps taken.
int runInDirection(int direction);
