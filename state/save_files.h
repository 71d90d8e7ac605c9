#pragma once
// The one save slot: the two records' bytes in the working directory.

inline constexpr char kLevelSaveFile[] = "grvlvl.dat";
inline constexpr char kPlayerSaveFile[] = "grvply.dat";
// Each new file is written under its temporary name first, then moved into place.
inline constexpr char kLevelSaveTemporary[] = "grvlvl.dat.tmp";
inline constexpr char kPlayerSaveTemporary[] = "grvply.dat.tmp";

// Writes both files so that a failure never leaves a half-written save; posts
// "Game saved." or "Could not save game.".
void saveGame();

// 1 when both files were read and hold a game that can be played, else 0 with
// both records untouched.
int loadGame();
