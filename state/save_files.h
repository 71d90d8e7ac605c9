#pragma once
// The one save slot: the two records' bytes in the working directory.

#include <string>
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
inline constexpr char kSaveJournalTemporary[] = "grvsave.jnl.tmp";
// Held by the game that plays in the folder, for as long as it runs.
inline constexpr char kSaveLock[] = "grvsave.lck";

// Replaces the pair as one: cut short at any moment, even by a power cut, it
// leaves the whole old pair or the whole new one for the next load. 1 when the
// new pair is in place, else 0 and the old pair stands.
int saveGame();

// First finishes or undoes a save that was cut short. 1 when both files were
// read and hold a game that can be played, else 0 with both records untouched.
int loadGame();

// What the last save or load has to tell the player beyond its answer (a file
// in the way or unreadable, a journal set aside or kept, a lock lost), one
// line; empty when there is nothing.
const std::string& saveFolderNote();

// One game per folder: an advisory lock on the lock file in the working
// directory, taken by start-up and by every save and load, and let go by the
// kernel when the process ends, however it ends. A process keeps the lock of
// the one folder it last took; taking another folder's lets the first go.
enum class FolderLock {
    Held,         // this process holds it
    Busy,         // another game holds it
    InTheWay,     // something that is not a file stands at the lock file's name
    Unavailable,  // no lock file can be made here (a folder that cannot be written)
};
FolderLock lockSaveFolder();
inline constexpr char kAnotherGameRunning[] = "Another game is running in this folder.";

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
