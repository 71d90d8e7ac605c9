#include "state/save_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "state/checksum.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"

// The files are the records' memory images, and other runs read them as little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// ---- Checking a game read from disk ----------------------------------------

bool onOuterRing(int x, int y) { return x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1; }

bool isKnownCategory(std::int32_t category) {
    return (category >= ItemCategory::Empty && category <= ItemCategory::Scroll) || isQuestItem(category);
}

// Every number of the records that a rule adds to or takes from is held at
// the int32 ends (experience, hit points, attributes, skills, modifiers, item
// words, trap and lock strengths), so any value the holding allows may stand
// in a save: the rules sum them wide. What the loader guards below is what a
// rule uses to index a grid, divide by, or end a loop with.

// Names are read as text up to their zero byte; the field's last byte is always 0.
// Only the category decides whether a record holds an item: the words of an
// empty record are leftovers that no rule reads, and a quest item has none.
bool isPlayableItem(const Item& item) { return isKnownCategory(item.category) && item.name[kItemNameLength] == '\0'; }

// The index-80 cells of every grid are never read by a rule, so whatever they
// hold is kept but not judged.
template <typename Test>
bool everyMapCell(Test&& test) {
    for (int x = 0; x < kMapSize; ++x)
        for (int y = 0; y < kMapSize; ++y)
            if (!test(x, y, cellIndex(x, y))) return false;
    return true;
}

bool tilesPlayable(const Level& l) {
    return everyMapCell([&](int x, int y, int i) {
        return isKnownTile(l.tiles[i]) && (!onOuterRing(x, y) || l.tiles[i] == TileCode::Wall);
    });
}

// Monsters round the noise to an integer, so it must be a number that fits one.
bool noisePlayable(const Level& l) {
    constexpr double kLoudest = std::numeric_limits<std::int32_t>::max();
    return everyMapCell([&](int, int, int i) { return l.noise[i] >= 0.0 && l.noise[i] <= kLoudest; });
}

bool floorItemsPlayable(const Level& l) {
    return everyMapCell([&](int, int, int i) { return isPlayableItem(l.floorItems[i]); });
}

// The staircases are only compared with the player's position. The down
// staircase of level 25 keeps whatever the level before left there.
bool positionsPlayable(const Level& l, const Player& p) {
    // Players and monsters look at their eight neighbours without bounds checks.
    if (!isInnerCell(p.x, p.y) || !onMap(l.stairsUpX, l.stairsUpY)) return false;
    // The rules never put the player in rock, a secret wall or a closed door.
    if (isBarrier(l.tiles[cellIndex(p.x, p.y)])) return false;
    return l.levelNumber == kDepths || onMap(l.stairsDownX, l.stairsDownY);
}

bool playerItemsPlayable(const Player& p) {
    for (const Item& item : p.inventory)
        if (!isPlayableItem(item)) return false;
    for (const Item* slot : {&p.lightSlot, &p.rightHand, &p.leftHand, &p.armor, &p.ringRight, &p.ringLeft, &p.neck})
        if (!isPlayableItem(*slot)) return false;
    return true;
}

// Gear and target of an empty slot are checked too: a new monster in the slot
// keeps a shield and a target that it does not draw for itself.
bool monsterPlayable(const Monster& m) {
    for (const Item* gear : {&m.weapon, &m.shield, &m.armor, &m.supplies})
        if (!isPlayableItem(*gear)) return false;
    const bool noTarget = m.targetX == -1 && m.targetY == -1;
    if (!noTarget && !onMap(m.targetX, m.targetY)) return false;
    if (!isLive(m)) return true;
    // A live monster's maximum health is a divisor, and a blow that leaves it at
    // 0 kills it; a blow of negative damage heals it past its maximum.
    return m.typeId >= kFirstMonsterType && m.typeId <= kLastMonsterType && isInnerCell(m.x, m.y) &&
           m.heading >= Direction::North && m.heading <= Direction::SouthEast && m.maxHitPoints >= 1 &&
           m.hitPoints >= 1;
}

// Live monsters stand where they could have walked: each on its own cell,
// never the player's, never in rock or a closed door.
bool monstersStandApart(const Level& l, const Player& p) {
    std::array<bool, kGridCells> taken{};
    for (const Monster& m : l.monsters) {
        if (!isLive(m)) continue;
        const int i = cellIndex(m.x, m.y);
        if (taken[static_cast<std::size_t>(i)] || (m.x == p.x && m.y == p.y) || isBarrier(l.tiles[i])) return false;
        taken[static_cast<std::size_t>(i)] = true;
    }
    return true;
}

bool monstersPlayable(const Level& l, const Player& p) {
    for (const Monster& m : l.monsters)
        if (!monsterPlayable(m)) return false;
    return monstersStandApart(l, p);
}

// A teleport and a new monster both draw cells until they find a free one.
// With one more such cell than there are monster slots, a free one always
// exists, however the monsters stand; new monsters may use even more cells.
bool enoughLandingCells(const Level& l) {
    int cells = 0;
    for (int x = 2; x <= kMapSize - 2; ++x) {
        for (int y = 2; y <= kMapSize - 2; ++y) {
            const int i = cellIndex(x, y);
            const bool open = isOpenGround(l.tiles[i]);
            if (open && l.hiddenRoom[i] == 0) ++cells;
        }
    }
    return cells > kMonsterSlots;
}

// Departure counts only grow, one per level change, and are added into every
// difficulty; a count far beyond any game would overflow those sums.
bool exitCountsPlayable(const Level& l) {
    constexpr std::int32_t kMostDepartures = 1'000'000;
    for (const std::int32_t exits : l.levelExits)
        if (exits < 0 || exits > kMostDepartures) return false;
    return true;
}

// Whether a pair of records read from outside is safe to play: every value that
// a rule uses to index a grid, bound a loop or end a draw-until loop is in range.
bool isPlayableGame(const Level& l, const Player& p) {
    return l.levelNumber >= 1 && l.levelNumber <= kDepths && p.name[sizeof p.name - 1] == '\0' && tilesPlayable(l) &&
           positionsPlayable(l, p) && noisePlayable(l) && floorItemsPlayable(l) && playerItemsPlayable(p) &&
           monstersPlayable(l, p) && enoughLandingCells(l) && exitCountsPlayable(l);
}

// ---- System calls ------------------------------------------------------------

SaveCallGate callGate = nullptr;

// Whether the gate lets a call through; a refused call fails with the gate's error.
bool passes(std::string_view call, const char* path) {
    const int error = callGate == nullptr ? 0 : callGate(call, path);
    if (error == 0) return true;
    errno = error;
    return false;
}

int openFile(const char* path, int flags, mode_t mode = 0) {
    return passes("open", path) ? ::open(path, flags, mode) : -1;
}

ssize_t readSome(int fd, void* dest, std::size_t size, const char* path) {
    return passes("read", path) ? ::read(fd, dest, size) : -1;
}

ssize_t writeSome(int fd, const void* data, std::size_t size, const char* path) {
    return passes("write", path) ? ::write(fd, data, size) : -1;
}

int syncFile(int fd, const char* path) { return passes("fsync", path) ? ::fsync(fd) : -1; }

// A failed close still closes the descriptor.
int closeFile(int fd, const char* path) {
    const bool passed = passes("close", path);
    const int result = ::close(fd);
    if (!passed) errno = EIO;
    return passed ? result : -1;
}

int statFile(int fd, struct stat& info, const char* path) { return passes("fstat", path) ? ::fstat(fd, &info) : -1; }

int statEntry(const char* path, struct stat& info) { return passes("lstat", path) ? ::lstat(path, &info) : -1; }

int renameEntry(const char* from, const char* to) { return passes("rename", from) ? ::rename(from, to) : -1; }

int unlinkEntry(const char* path) { return passes("unlink", path) ? ::unlink(path) : -1; }

int linkEntry(const char* from, const char* to) { return passes("link", from) ? ::link(from, to) : -1; }

// ---- Raw files ---------------------------------------------------------------

// Reads until size bytes or the end of the file; -1 on an error.
long readUpTo(int fd, void* dest, std::size_t size, const char* path) {
    auto* bytes = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = readSome(fd, bytes + done, size - done, path);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// Opens a regular file for reading; -1 (errno ENOENT when there is none) otherwise.
// The pair may be links that a player made; the game's own helper files never are.
int openRegularFile(const char* path, bool followLink = true) {
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return -1;
    struct stat info {};
    if (statFile(fd, info, path) == 0 && S_ISREG(info.st_mode)) return fd;
    closeFile(fd, path);
    errno = EINVAL;
    return -1;
}

// Only a regular file of exactly size bytes is taken; a byte short or long is refused.
bool readWholeFile(const char* path, void* dest, std::size_t size) {
    const int fd = openRegularFile(path);
    if (fd < 0) return false;
    bool ok = readUpTo(fd, dest, size, path) == static_cast<long>(size);
    unsigned char extra = 0;
    ok = ok && readUpTo(fd, &extra, 1, path) == 0;
    closeFile(fd, path);
    return ok;
}

bool writeAll(int fd, const void* data, std::size_t size, const char* path) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = writeSome(fd, bytes + done, size - done, path);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a complete new file and forces it to the disk; a failed one is removed.
// Neither a link nor a pipe at the name is followed or waited on.
bool writeDurably(const char* path, const void* data, std::size_t size) {
    const int fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size, path) && syncFile(fd, path) == 0;
    ok = closeFile(fd, path) == 0 && ok;
    if (!ok) unlinkEntry(path);
    return ok;
}

// A durable copy of a whole file under a new name; a failed one is removed.
bool copyDurably(const char* from, const char* to) {
    const int in = openRegularFile(from);
    if (in < 0) return false;
    const int out = openFile(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        closeFile(in, from);
        return false;
    }
    std::array<unsigned char, 65536> chunk{};
    bool ok = true;
    for (long n = 0; ok && (n = readUpTo(in, chunk.data(), chunk.size(), from)) != 0;)
        ok = n > 0 && writeAll(out, chunk.data(), static_cast<std::size_t>(n), to);
    ok = ok && syncFile(out, to) == 0;
    ok = closeFile(out, to) == 0 && ok;
    closeFile(in, from);
    if (!ok) unlinkEntry(to);
    return ok;
}

// File systems without hard links (FAT, some network shares) refuse them with one of these.
bool linksUnsupported(int error) {
    return error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP || error == EOPNOTSUPP ||
           error == ENOSYS;
}

// File systems that cannot sync a directory (some network shares, FUSE mounts)
// refuse it with one of these: there is nothing the game could force there.
bool directorySyncUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// Forces the renames and removals made so far to the disk, so that none made
// after it can reach the disk before them. A folder that may be written but not
// listed cannot be opened to sync; its files are still written in order.
bool syncDirectory() {
    const int fd = openFile(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES;
    const bool ok = syncFile(fd, ".") == 0 || directorySyncUnsupported(errno);
    return closeFile(fd, ".") == 0 && ok;
}

// ---- What stands at a name ---------------------------------------------------

// What a name holds, judged without following a link or opening a pipe.
struct Entry {
    enum Kind { Missing, File, InTheWay, Unknown } kind = Missing;
    std::uint64_t size = 0;
    Digest hash{};

    bool holds(std::uint64_t wantedSize, const Digest& wantedHash) const {
        return kind == File && size == wantedSize && hash == wantedHash;
    }
};

Entry::Kind entryKind(const char* path) {
    struct stat info {};
    if (statEntry(path, info) != 0) return errno == ENOENT ? Entry::Missing : Entry::Unknown;
    return S_ISREG(info.st_mode) ? Entry::File : Entry::InTheWay;
}

// The size and checksum of a regular file at the name; Unknown when it cannot be read.
Entry inspect(const char* path) {
    Entry entry{entryKind(path)};
    if (entry.kind != Entry::File) return entry;
    const int fd = openRegularFile(path, false);
    if (fd < 0) return {errno == ENOENT ? Entry::Missing : Entry::Unknown};
    Sha256 hash;
    std::array<std::uint8_t, 65536> chunk{};
    long n = 0;
    while ((n = readUpTo(fd, chunk.data(), chunk.size(), path)) > 0) {
        hash.add({chunk.data(), static_cast<std::size_t>(n)});
        entry.size += static_cast<std::uint64_t>(n);
    }
    closeFile(fd, path);
    if (n < 0) return {Entry::Unknown};
    entry.hash = hash.finish();
    return entry;
}

template <typename Record>
Digest recordHash(const Record& record) {
    return sha256({reinterpret_cast<const std::uint8_t*>(&record), sizeof(Record)});
}

// What the last save or load has to tell the player beyond its answer.
std::string folderNote;

// ---- One game per folder -----------------------------------------------------

// The lock of the folder this process holds, kept open until the process ends,
// when the kernel lets it go however the process ended.
int lockFd = -1;
dev_t lockedDevice = 0;
ino_t lockedFolder = 0;

// ---- The pair as one ---------------------------------------------------------
//
// A save moves the new pair into place the way a database keeps a rollback
// journal. Both new files are written in full under their temporary names; each
// old file gets a backup name beside its own (a hard link, or a copy where the
// file system has none), so the old pair stays where it is until the new files
// replace it; the journal is written; the new files are moved into place; then
// the journal is removed. That removal is the commit: while the journal is
// on disk, the next load or save puts the old pair back from the backups; once
// it is gone, the new pair stands and only leftovers are cleared. Each stage is
// forced to the disk before the next begins, so a crash or a power cut anywhere
// leaves one whole pair or the other, and a save that cannot make its backups
// has renamed nothing.
//
// The journal names the pair it protects by size and checksum, old and new, so
// recovery acts only on files it has proved to be that pair: a journal or a
// backup planted, damaged or left by another game changes nothing and is set
// aside under a name that says why. And a pair that loads is never traded for
// one that does not.

struct SaveFileNames {
    const char* file;
    const char* temporary;
    const char* backup;
};
constexpr SaveFileNames kLevelNames{kLevelSaveFile, kLevelSaveTemporary, kLevelSaveBackup};
constexpr SaveFileNames kPlayerNames{kPlayerSaveFile, kPlayerSaveTemporary, kPlayerSaveBackup};

constexpr std::array<const char*, 6> kHelperNames{kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup,
                                                  kPlayerSaveBackup,   kSaveJournal,         kSaveJournalTemporary};

// One file of the pair as the journal names it.
struct JournalFile {
    bool existed = false;  // an old file stood at the name when the save began
    std::uint64_t oldSize = 0;
    Digest oldHash{};
    std::uint64_t newSize = 0;
    Digest newHash{};
};

struct Journal {
    JournalFile level;
    JournalFile player;
};

constexpr std::string_view kJournalHeading = "gravemire save journal 1\n";
constexpr std::string_view kJournalCheck = "sha256 ";

std::string sizeText(std::uint64_t n) {
    std::string text(10, '0');
    for (std::size_t i = text.size(); i-- > 0; n /= 10) text[i] = static_cast<char>('0' + n % 10);
    return text;
}

// A fixed layout: one heading, one line per file, and the checksum of all before it.
//   grvlvl.dat old 1 0001213844 <64 hex digits> new 0001213844 <64 hex digits>
std::string journalText(const Journal& journal) {
    std::string text(kJournalHeading);
    const auto line = [&](const char* name, const JournalFile& f) {
        text += std::string(name) + " old " + (f.existed ? '1' : '0') + ' ' + sizeText(f.oldSize) + ' ' +
                digestText(f.oldHash) + " new " + sizeText(f.newSize) + ' ' + digestText(f.newHash) + '\n';
    };
    line(kLevelSaveFile, journal.level);
    line(kPlayerSaveFile, journal.player);
    const Digest check = sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return text + std::string(kJournalCheck) + digestText(check) + '\n';
}

const std::size_t kJournalSize = journalText({}).size();

// Reads the fields at their places and accepts the text only when writing them
// again gives it back byte for byte, its checksum line included.
std::optional<Journal> parseJournal(std::string_view text) {
    if (text.size() != kJournalSize) return std::nullopt;
    std::size_t at = kJournalHeading.size();
    const auto number = [&](std::size_t width) {
        std::uint64_t n = 0;
        for (const char c : text.substr(at, width))
            n = n * 10 + static_cast<std::uint64_t>(c >= '0' && c <= '9' ? c - '0' : 0);
        at += width + 1;
        return n;
    };
    const auto digest = [&] {
        Digest d{};
        for (std::size_t i = 0; i < d.size(); ++i) {
            const auto nibble = [](char c) {
                return c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= '0' && c <= '9' ? c - '0' : 0;
            };
            d[i] = static_cast<std::uint8_t>(nibble(text[at + 2 * i]) << 4 | nibble(text[at + 2 * i + 1]));
        }
        at += 2 * d.size() + 1;
        return d;
    };
    const auto file = [&](const char* name) {
        JournalFile f;
        at += std::string_view(name).size() + 5;  // " old "
        f.existed = text[at] == '1';
        at += 2;
        f.oldSize = number(10);
        f.oldHash = digest();
        at += 4;  // "new "
        f.newSize = number(10);
        f.newHash = digest();
        return f;
    };
    Journal journal;
    journal.level = file(kLevelSaveFile);
    journal.player = file(kPlayerSaveFile);
    if (journalText(journal) != text) return std::nullopt;
    return journal;
}

// Moves a file aside under its name with the reason appended (a number after it
// when that is taken too), so that nothing that might be a game is lost.
bool setAside(const char* path, std::string_view reason, std::string& keptAs) {
    for (int n = 1; n <= 9; ++n) {
        keptAs = std::string(path) + "." + std::string(reason) + (n == 1 ? "" : "-" + std::to_string(n));
        if (entryKind(keptAs.c_str()) != Entry::Missing) continue;
        return renameEntry(path, keptAs.c_str()) == 0;
    }
    return false;
}

// The journal and the backups it could not vouch for, set aside together: the
// backups first, since without a journal they would be cleared as leftovers.
bool setAsideUnproved(std::string_view reason) {
    std::string journalKeptAs, keptAs;
    for (const char* backup : {kLevelSaveBackup, kPlayerSaveBackup})
        if (entryKind(backup) == Entry::File && !setAside(backup, reason, keptAs)) return false;
    if (!syncDirectory() || !setAside(kSaveJournal, reason, journalKeptAs)) return false;
    folderNote = (reason == "unreadable" ? "Bad journal kept as " : "Unmatched journal kept as ") + journalKeptAs + ".";
    return syncDirectory();
}

// The three names of one save file, as they stand.
struct FileState {
    Entry file, temporary, backup;

    bool known() const {
        return file.kind != Entry::Unknown && temporary.kind != Entry::Unknown && backup.kind != Entry::Unknown;
    }
    // Back: the old file, or no file where there was none.
    bool canGoBack(const JournalFile& f) const {
        if (!f.existed) return file.kind == Entry::Missing || file.holds(f.newSize, f.newHash);
        return file.holds(f.oldSize, f.oldHash) || backup.holds(f.oldSize, f.oldHash);
    }
    // Forward: the new file, in place or still under its temporary name.
    bool canGoForward(const JournalFile& f) const {
        return file.holds(f.newSize, f.newHash) || temporary.holds(f.newSize, f.newHash);
    }
    const char* backSource(const SaveFileNames& names, const JournalFile& f) const {
        return file.holds(f.oldSize, f.oldHash) ? names.file : names.backup;
    }
    const char* forwardSource(const SaveFileNames& names, const JournalFile& f) const {
        return file.holds(f.newSize, f.newHash) ? names.file : names.temporary;
    }
};

FileState stateOf(const SaveFileNames& names) {
    return {inspect(names.file), inspect(names.temporary), inspect(names.backup)};
}

// Whether the two files would load as a game.
bool pairLoads(const char* levelPath, const char* playerPath) {
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    return readWholeFile(levelPath, candidateLevel.get(), sizeof(Level)) &&
           readWholeFile(playerPath, candidatePlayer.get(), sizeof(Player)) &&
           isPlayableGame(*candidateLevel, *candidatePlayer);
}

bool goBack(const SaveFileNames& names, const FileState& state, const JournalFile& f) {
    if (!f.existed) return state.file.kind == Entry::Missing || unlinkEntry(names.file) == 0 || errno == ENOENT;
    return state.file.holds(f.oldSize, f.oldHash) || renameEntry(names.backup, names.file) == 0;
}

bool goForward(const SaveFileNames& names, const FileState& state, const JournalFile& f) {
    return state.file.holds(f.newSize, f.newHash) || renameEntry(names.temporary, names.file) == 0;
}

// A backup that is not the old file the journal names is no leftover of this
// save, and what it holds is not this game's to delete.
bool keepUnmatchedBackup(const SaveFileNames& names, const FileState& state, const JournalFile& f) {
    if (state.backup.kind != Entry::File || state.backup.holds(f.oldSize, f.oldHash)) return true;
    std::string keptAs;
    if (!setAside(names.backup, "unmatched", keptAs)) return false;
    folderNote = "Unmatched backup kept as " + keptAs + ".";
    return true;
}

// Without a journal the temporary files and backups belong to no save.
void removeLeftovers() {
    for (const char* path : kHelperNames)
        if (path != kSaveJournal && entryKind(path) == Entry::File) unlinkEntry(path);
}

enum class Recovered {
    Nothing,   // no save was cut short, or its files were set aside
    Back,      // the old pair is in place again
    Forward,   // the new pair stands
    Stuck,     // cut short and not yet undone: nothing may read or replace the pair
    InTheWay,  // something that is not a file holds a helper name; nothing was touched
};

// Leaves one whole pair (or none) under the two names, proved before anything moves.
Recovered recoverSavePair() {
    for (const char* path : kHelperNames) {
        const Entry::Kind kind = entryKind(path);
        if (kind == Entry::Unknown) return Recovered::Stuck;
        if (kind == Entry::InTheWay) {
            folderNote = "Remove " + std::string(path) + " to save again.";
            return Recovered::InTheWay;
        }
    }
    if (entryKind(kSaveJournal) == Entry::Missing) {
        removeLeftovers();
        return Recovered::Nothing;
    }
    const int fd = openRegularFile(kSaveJournal, false);
    if (fd < 0) return Recovered::Stuck;
    std::string text(kJournalSize + 1, '\0');
    const long size = readUpTo(fd, text.data(), text.size(), kSaveJournal);
    closeFile(fd, kSaveJournal);
    if (size < 0) return Recovered::Stuck;
    text.resize(static_cast<std::size_t>(size));
    const std::optional<Journal> journal = parseJournal(text);
    if (!journal) {
        if (!setAsideUnproved("unreadable")) return Recovered::Stuck;
        removeLeftovers();
        return Recovered::Nothing;
    }

    const FileState levelState = stateOf(kLevelNames), playerState = stateOf(kPlayerNames);
    if (!levelState.known() || !playerState.known()) return Recovered::Stuck;
    const JournalFile &l = journal->level, &p = journal->player;
    // The journal keeps the old pair the game, unless only the new one would load.
    const bool currentLoads = pairLoads(kLevelSaveFile, kPlayerSaveFile);
    const bool back =
        levelState.canGoBack(l) && playerState.canGoBack(p) &&
        (!currentLoads || (l.existed && p.existed &&
                           pairLoads(levelState.backSource(kLevelNames, l), playerState.backSource(kPlayerNames, p))));
    const bool forward = !back && levelState.canGoForward(l) && playerState.canGoForward(p) &&
                         (!currentLoads || pairLoads(levelState.forwardSource(kLevelNames, l),
                                                     playerState.forwardSource(kPlayerNames, p)));
    if (!back && !forward) {
        if (!setAsideUnproved("unmatched")) return Recovered::Stuck;
        removeLeftovers();
        return Recovered::Nothing;
    }
    const bool moved = back ? goBack(kLevelNames, levelState, l) && goBack(kPlayerNames, playerState, p)
                            : goForward(kLevelNames, levelState, l) && goForward(kPlayerNames, playerState, p);
    if (!moved || !syncDirectory() || !keepUnmatchedBackup(kLevelNames, levelState, l) ||
        !keepUnmatchedBackup(kPlayerNames, playerState, p) || unlinkEntry(kSaveJournal) != 0 || !syncDirectory())
        return Recovered::Stuck;
    removeLeftovers();
    return back ? Recovered::Back : Recovered::Forward;
}

// Whether there is an old file to move aside; only files (and links) can be.
bool findOldFile(const char* path, bool& exists, bool& isLink) {
    struct stat info {};
    if (statEntry(path, info) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    isLink = S_ISLNK(info.st_mode);
    if (S_ISREG(info.st_mode) || isLink) return true;
    folderNote = "Remove " + std::string(path) + " to save again.";
    return false;
}

// A backup of a link is a copy of what it leads to: the backup name itself is never a link.
bool makeBackup(const char* file, const char* backup, bool isLink) {
    if (!isLink && linkEntry(file, backup) == 0) return true;
    return (isLink || linksUnsupported(errno)) && copyDurably(file, backup);
}

// Backs up one old file and names it in the journal by what the backup holds.
bool backUp(const SaveFileNames& names, JournalFile& f) {
    bool isLink = false;
    if (!findOldFile(names.file, f.existed, isLink)) return false;
    if (!f.existed) return true;
    if (!makeBackup(names.file, names.backup, isLink)) return false;
    const Entry backup = inspect(names.backup);
    f.oldSize = backup.size;
    f.oldHash = backup.hash;
    return backup.kind == Entry::File;
}

// The journal is written whole under a name of its own and then moved into
// place, so a journal at its name is always one this game finished writing.
bool writeJournal(const Journal& journal) {
    const std::string text = journalText(journal);
    return writeDurably(kSaveJournalTemporary, text.data(), text.size()) &&
           renameEntry(kSaveJournalTemporary, kSaveJournal) == 0 && syncDirectory();
}

bool writeSavePair() {
    const Recovered recovered = recoverSavePair();
    if (recovered == Recovered::Stuck || recovered == Recovered::InTheWay) return false;
    Journal journal;
    journal.level.newSize = sizeof(Level);
    journal.level.newHash = recordHash(level);
    journal.player.newSize = sizeof(Player);
    journal.player.newHash = recordHash(player);
    if (!writeDurably(kLevelSaveTemporary, &level, sizeof(Level))) return false;
    if (!writeDurably(kPlayerSaveTemporary, &player, sizeof(Player))) {
        unlinkEntry(kLevelSaveTemporary);
        return false;
    }
    // The journal comes after the backups: a backup cut short is then a leftover,
    // never something to roll back to.
    const bool inPlace = backUp(kLevelNames, journal.level) && backUp(kPlayerNames, journal.player) &&
                         syncDirectory() && writeJournal(journal) &&
                         renameEntry(kLevelSaveTemporary, kLevelSaveFile) == 0 &&
                         renameEntry(kPlayerSaveTemporary, kPlayerSaveFile) == 0 && syncDirectory();
    if (!inPlace || unlinkEntry(kSaveJournal) != 0) {
        // Undone, or finished where only the new pair would load.
        return recoverSavePair() == Recovered::Forward;
    }
    // Committed. Until the removal of the journal is on disk, a power cut can
    // still bring it back, and then the backups must be there to roll back to;
    // if the sync fails, the next recovery clears them.
    if (syncDirectory()) {
        unlinkEntry(kLevelSaveBackup);
        unlinkEntry(kPlayerSaveBackup);
    }
    return true;
}

// Whether the lock file this process holds is still the one at the lock's name in this folder.
bool stillHeld(const struct stat& folder) {
    if (lockFd < 0 || folder.st_dev != lockedDevice || folder.st_ino != lockedFolder) return false;
    struct stat held {};
    struct stat named {};
    return ::fstat(lockFd, &held) == 0 && ::lstat(kSaveLock, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

FolderLock lockSaveFolder() {
    struct stat folder {};
    if (::stat(".", &folder) != 0) return FolderLock::Unavailable;
    if (stillHeld(folder)) return FolderLock::Held;
    if (lockFd >= 0) ::close(lockFd);
    lockFd = -1;
    constexpr int kNoFollow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(kSaveLock, O_RDWR | O_CREAT | kNoFollow, 0644);
    // A folder that cannot be written holds no save to protect, but a lock
    // file already there still keeps two games from loading side by side.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(kSaveLock, O_RDONLY | kNoFollow);
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? FolderLock::InTheWay : FolderLock::Unavailable;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FolderLock::InTheWay;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? FolderLock::Busy : FolderLock::Unavailable;
    }
    lockFd = fd;
    lockedDevice = folder.st_dev;
    lockedFolder = folder.st_ino;
    return FolderLock::Held;
}

const std::string& saveFolderNote() { return folderNote; }

namespace {

// Saving and recovering move files, which only the game holding the folder's lock may do.
bool holdFolderForSaving() {
    switch (lockSaveFolder()) {
        case FolderLock::Held: return true;
        case FolderLock::Busy: folderNote = kAnotherGameRunning; return false;
        case FolderLock::InTheWay: folderNote = "Remove " + std::string(kSaveLock) + " to save again."; return false;
        case FolderLock::Unavailable: return false;
    }
    return false;
}

SaveCommitHook commitHook = nullptr;

}  // namespace

int saveGame() {
    folderNote.clear();
    return holdFolderForSaving() && writeSavePair() && (commitHook == nullptr || commitHook()) ? 1 : 0;
}

void setSaveCommitHook(SaveCommitHook hook) { commitHook = hook; }

void setSaveCallGate(SaveCallGate gate) { callGate = gate; }

int loadGame() {
    folderNote.clear();
    const FolderLock lock = lockSaveFolder();
    if (lock == FolderLock::Busy) {
        folderNote = kAnotherGameRunning;
        return 0;
    }
    // Without the lock a load may only read: a save cut short waits for a game that holds it.
    if (lock == FolderLock::InTheWay) folderNote = "Remove " + std::string(kSaveLock) + " to save again.";
    if (lock != FolderLock::Held) {
        if (entryKind(kSaveJournal) != Entry::Missing) return 0;
    } else if (recoverSavePair() == Recovered::Stuck) {
        return 0;
    }
    // The level is 1.2 MB: the candidates live on the heap until they are judged.
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    if (!readWholeFile(kLevelSaveFile, candidateLevel.get(), sizeof(Level))) return 0;
    if (!readWholeFile(kPlayerSaveFile, candidatePlayer.get(), sizeof(Player))) return 0;
    if (!isPlayableGame(*candidateLevel, *candidatePlayer)) return 0;
    std::memcpy(static_cast<void*>(&level), candidateLevel.get(), sizeof(Level));
    std::memcpy(static_cast<void*>(&player), candidatePlayer.get(), sizeof(Player));
    followMusic(musicOfDepth(level.levelNumber));
    return 1;
}
