#pragma once
// The one save slot: the two records' bytes in the working directory.

#include <string_view>

inline constexpr char kLevelSaveFile[] = "grvlvl.dat";
inline constexpr char kPlayerSaveFile[] = "grvply.dat";
// Only while a save is under way, or was cut short: each new file under its
// temporary name, each old one under its backup name, and the journal that
// keeps the old pair the one to load until the new one is wholly in place.
inline constexpr char kLevelSaveTemporary[] = "grvlvl.dat.tmp";
inline constexpr char kPlayerSaveTemporary[] = "grvply.dat.tmp";
inline constexpr char kLevelSaveBackup[] = "grvlvl.dat.old";
inline constexpr char kPlayerSaveBackup[] = "grvply.dat.old";
inline constexpr char kSaveJournal[] = "grvsave.jnl";

// Replaces the pair as one: cut short at any moment, even by a power cut, it
// leaves the whole old pair or the whole new one for the next load. 1 when the
// new pair is in place, else 0 and the old pair stands.
int saveGame();

// First finishes or undoes a save that was cut short. 1 when both files were
// read and hold a game that can be played, else 0 with both records untouched.
int loadGame();

// Called before every system call on the save files, with its name ("open",
// "rename", "link", ...) and the file's (for a rename or link the old name); a
// gate that returns an error number makes the call fail with it, 0 lets it
// through. Tests cut saves short with it; nullptr, the default, lets every call
// through.
using SaveCallGate = int (*)(std::string_view call, std::string_view path);
void setSaveCallGate(SaveCallGate gate);

// Called when a save has committed, before it is reported: where files reach
// lasting storage only when told to (a browser's IndexedDB), the hook sends
// them there and says whether that worked; false makes the save fail.
// nullptr, the default, means the files are already where they last.
using SaveCommitHook = bool (*)();
void setSaveCommitHook(SaveCommitHook hook);
