#pragma once
// Entering a level and the two staircase commands.

void enterLevel();
// Leaves the current depth for another: counts the departure (leaving a depth
// makes it harder the next time), sets the depth and enters it.
void changeLevel(int depth);
void climb();
void descend();
