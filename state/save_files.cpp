#include "state/save_files.h"

#include <fcntl.h>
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
#include <span>

#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"

// The files are the records' memory images, and other runs read them as little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// ---- Checking a game read from disk ----------------------------------------

bool onOuterRing(int x, int y) { return x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1; }

bool isKnownCategory(std::int32_t category) {
    return (category >= ItemCategory::Empty && category <= ItemCategory::Scroll) || isQuestItem(category);
}

// The rules add and negate the numbers of the records without widening them
// (a defence sums some fifteen of them, a blow takes the absolute value of a
// modifier). Within this bound, far beyond anything a game reaches, sums of up
// to 32 such numbers still fit an int32.
constexpr std::int64_t kLargestGameNumber = std::int64_t{1} << 26;

bool isGameNumber(std::int32_t n) { return n >= -kLargestGameNumber && n <= kLargestGameNumber; }

// A run of int32 fields of a record, as byte offsets from the record's start.
struct NumberFields {
    std::size_t first;
    std::size_t end;
};

template <typename Record>
bool numbersPlayable(const Record& record, std::span<const NumberFields> runs) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (const NumberFields& run : runs) {
        for (std::size_t at = run.first; at < run.end; at += sizeof(std::int32_t)) {
            std::int32_t n = 0;
            std::memcpy(&n, bytes + at, sizeof n);
            if (!isGameNumber(n)) return false;
        }
    }
    return true;
}

// Every int32 of the Player outside its name and its item records.
constexpr std::array<NumberFields, 3> kPlayerNumbers{{
    {offsetof(Player, strength), offsetof(Player, lightSlot)},
    {offsetof(Player, foundCrown), offsetof(Player, inventory)},
    {offsetof(Player, defenseMod), sizeof(Player)},
}};

// Every int32 of a monster outside its type, its gear and its trail, which
// holds only marks that are tested for being above 0.
constexpr std::array<NumberFields, 4> kMonsterNumbers{{
    {offsetof(Monster, strength), offsetof(Monster, weapon)},
    {offsetof(Monster, defenseMod), offsetof(Monster, trail)},
    {offsetof(Monster, heading), offsetof(Monster, supplies)},
    {offsetof(Monster, magical), sizeof(Monster)},
}};

// Names are read as text up to their zero byte; the field's last byte is always 0.
// Only the category decides whether a record holds an item: the words of an
// empty record are leftovers that no rule reads, and a quest item has none.
bool isPlayableItem(const Item& item) {
    if (!isKnownCategory(item.category) || item.name[kItemNameLength] != '\0') return false;
    if (item.category < ItemCategory::Supply || item.category > ItemCategory::Scroll) return true;
    return isGameNumber(item.typeId) && std::ranges::all_of(item.props, isGameNumber);
}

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

// Trap damage and difficulty are paid out and subtracted, lock strengths worn down.
bool trapsAndDoorsPlayable(const Level& l) {
    return everyMapCell([&](int, int, int i) {
        const TrapCell& t = l.traps[i];
        const DoorCell& d = l.doors[i];
        return isGameNumber(t.kind) && isGameNumber(t.armed) && isGameNumber(t.found) && isGameNumber(t.damage) &&
               isGameNumber(t.difficulty) && isGameNumber(d.locked) && isGameNumber(d.lockStrength);
    });
}

// The staircases are only compared with the player's position. The down
// staircase of level 25 keeps whatever the level before left there.
bool positionsPlayable(const Level& l, const Player& p) {
    // Players and monsters look at their eight neighbours without bounds checks.
    if (!isInnerCell(p.x, p.y) || !onMap(l.stairsUpX, l.stairsUpY)) return false;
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
    // A live monster's health is a divisor, and a blow that leaves it at 0 kills it.
    return m.typeId >= kFirstMonsterType && m.typeId <= kLastMonsterType && isInnerCell(m.x, m.y) &&
           m.heading >= Direction::North && m.heading <= Direction::SouthEast && m.maxHitPoints >= 1 &&
           m.hitPoints >= 1 && m.hitPoints <= m.maxHitPoints && numbersPlayable(m, kMonsterNumbers);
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
           positionsPlayable(l, p) && noisePlayable(l) && floorItemsPlayable(l) && trapsAndDoorsPlayable(l) &&
           numbersPlayable(p, kPlayerNumbers) && playerItemsPlayable(p) && monstersPlayable(l, p) &&
           enoughLandingCells(l) && exitCountsPlayable(l);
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
int openRegularFile(const char* path) {
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
bool writeDurably(const char* path, const void* data, std::size_t size) {
    const int fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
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
// after it can reach the disk before them.
bool syncDirectory() {
    const int fd = openFile(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = syncFile(fd, ".") == 0 || directorySyncUnsupported(errno);
    return closeFile(fd, ".") == 0 && ok;
}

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

// Which files of the old pair there were when the save began: a file that had
// none is removed again when the save is rolled back.
struct OldPair {
    bool level;
    bool player;
};

// What the journal holds: "1" or "0" for the old level file, then the old player file.
bool writeJournal(OldPair old) {
    const std::array<char, 2> text{old.level ? '1' : '0', old.player ? '1' : '0'};
    return writeDurably(kSaveJournal, text.data(), text.size()) && syncDirectory();
}

// 1 with the old pair read from the journal, 0 when there is none, -1 when it
// cannot be read. A journal cut short while it was written was followed by no
// move at all, so it reads as a pair that had both files: nothing is removed.
int readJournal(OldPair& old) {
    const int fd = openRegularFile(kSaveJournal);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    std::array<char, 3> text{};
    const long size = readUpTo(fd, text.data(), text.size(), kSaveJournal);
    closeFile(fd, kSaveJournal);
    if (size < 0) return -1;
    old = {text[0] != '0', text[1] != '0'};
    if (size != 2) old = {true, true};
    return 1;
}

// A backup is the old file and goes back over whatever holds its name (a backup
// linked to the file itself leaves both names, and the leftovers go later).
// Without one, the old file was never replaced, or was already put back, or
// there was none, and then its name goes.
bool putBack(const char* backup, const char* file, bool existed) {
    if (renameEntry(backup, file) == 0) return true;
    if (errno != ENOENT) return false;
    if (existed) return true;
    return unlinkEntry(file) == 0 || errno == ENOENT;
}

bool rollBack(OldPair old) {
    return putBack(kLevelSaveBackup, kLevelSaveFile, old.level) &&
           putBack(kPlayerSaveBackup, kPlayerSaveFile, old.player) && syncDirectory() &&
           unlinkEntry(kSaveJournal) == 0 && syncDirectory();
}

// Without a journal the temporary files and backups belong to no save.
void removeLeftovers() {
    for (const char* path : {kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup, kPlayerSaveBackup})
        unlinkEntry(path);
}

// Leaves one whole pair (or none) under the two names; false when a save cut
// short could not be undone, and then nothing may read or replace the pair.
bool recoverSavePair() {
    OldPair old{};
    const int journal = readJournal(old);
    if (journal < 0 || (journal == 1 && !rollBack(old))) return false;
    removeLeftovers();
    return true;
}

// Whether there is an old file to move aside; only files (and links) can be.
bool findOldFile(const char* path, bool& exists) {
    struct stat info {};
    if (statEntry(path, info) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

bool makeBackup(const char* file, const char* backup, bool exists) {
    if (!exists || linkEntry(file, backup) == 0) return true;
    return linksUnsupported(errno) && copyDurably(file, backup);
}

bool writeSavePair() {
    OldPair old{};
    if (!recoverSavePair() || !findOldFile(kLevelSaveFile, old.level) || !findOldFile(kPlayerSaveFile, old.player))
        return false;
    if (!writeDurably(kLevelSaveTemporary, &level, sizeof(Level))) return false;
    if (!writeDurably(kPlayerSaveTemporary, &player, sizeof(Player))) {
        unlinkEntry(kLevelSaveTemporary);
        return false;
    }
    // The journal comes after the backups: a backup cut short is then a leftover,
    // never something to roll back to.
    const bool inPlace = makeBackup(kLevelSaveFile, kLevelSaveBackup, old.level) &&
                         makeBackup(kPlayerSaveFile, kPlayerSaveBackup, old.player) && syncDirectory() &&
                         writeJournal(old) && renameEntry(kLevelSaveTemporary, kLevelSaveFile) == 0 &&
                         renameEntry(kPlayerSaveTemporary, kPlayerSaveFile) == 0 && syncDirectory();
    if (!inPlace || unlinkEntry(kSaveJournal) != 0) {
        recoverSavePair();
        return false;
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

}  // namespace

namespace {
SaveCommitHook commitHook = nullptr;
}  // namespace

int saveGame() { return writeSavePair() && (commitHook == nullptr || commitHook()) ? 1 : 0; }

void setSaveCommitHook(SaveCommitHook hook) { commitHook = hook; }

void setSaveCallGate(SaveCallGate gate) { callGate = gate; }

int loadGame() {
    if (!recoverSavePair()) return 0;
    // The level is 1.2 MB: the candidates live on the heap until they are judged.
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    if (!readWholeFile(kLevelSaveFile, candidateLevel.get(), sizeof(Level))) return 0;
    if (!readWholeFile(kPlayerSaveFile, candidatePlayer.get(), sizeof(Player))) return 0;
    if (!isPlayableGame(*candidateLevel, *candidatePlayer)) return 0;
    std::memcpy(static_cast<void*>(&level), candidateLevel.get(), sizeof(Level));
    std::memcpy(static_cast<void*>(&player), candidatePlayer.get(), sizeof(Player));
    return 1;
}
