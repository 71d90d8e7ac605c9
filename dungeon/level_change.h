#pragma once
// Entering a level and the two staircase commands.

void enterLevel();
void climb();
void descend();
