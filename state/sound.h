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

// Silence and no music wanted, as at start-up.
void resetSound();
