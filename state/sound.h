#pragma once
// The sound the rules ask for, heard only while the sound flag is on and at the
// volume of the moment. Nothing here draws a random number or waits.

#include "platform/sounds.h"

// The one call of a rule that posts a message with a sound.
void playSound(Effect effect);

// The music of the screen or the depth now shown; it plays once sound is on.
void followMusic(Music piece);
// The music of the band of five depths that holds levelNumber.
Music musicOfDepth(int levelNumber);

// Hands the sound flag and the volume to the back end, after either changed.
void applySoundSettings();

// No music wanted and nothing told to the back end, as at start-up; a back end
// that outlives a game falls silent itself when the game ends.
void resetSound();
