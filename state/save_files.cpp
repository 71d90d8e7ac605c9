#include "state/save_files.h"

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
#include <tuple>

#include "platform/files.h"
#include "platform/input_tap.h"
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

// Each call of the system's file interface goes through the gate under the
// name of the POSIX call it stands for.
template <typename Call>
auto gated(std::string_view call, const char* path, Call&& made) -> decltype(made()) {
    return passes(call, path) ? made() : -1;
}

long readSome(int fd, void* dest, std::size_t size, const char* path) {
    return gated("read", path, [&] { return files::readSome(fd, dest, size); });
}

long writeSome(int fd, const void* data, std::size_t size, const char* path) {
    return gated("write", path, [&] { return files::writeSome(fd, data, size); });
}

int syncFile(int fd, const char* path) {
    return gated("fsync", path, [&] { return files::flush(fd); });
}

// A failed close still closes the descriptor.
int closeFile(int fd, const char* path) {
    const bool passed = passes("close", path);
    const int result = files::close(fd);
    if (!passed) errno = EIO;
    return passed ? result : -1;
}

// What a look at an open file or at a name tells.
struct Look {
    files::Kind kind = files::Kind::Other;
    files::Identity identity;
};

int statFile(int fd, Look& info, const char* path) {
    return gated("fstat", path, [&] { return files::describe(fd, info.kind, info.identity); });
}

int statEntry(const char* path, Look& info) {
    return gated("lstat", path, [&] { return files::describeEntry(path, info.kind, info.identity); });
}

int renameEntry(const char* from, const char* to) {
    return gated("rename", from, [&] { return files::replace(from, to); });
}

int unlinkEntry(const char* path) {
    return gated("unlink", path, [&] { return files::remove(path); });
}

int linkEntry(const char* from, const char* to) {
    return gated("link", from, [&] { return files::link(from, to); });
}

// ---- Raw files ---------------------------------------------------------------

// Reads until size bytes or the end of the file; -1 on an error.
long readUpTo(int fd, void* dest, std::size_t size, const char* path) {
    auto* bytes = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < size) {
        const long n = readSome(fd, bytes + done, size - done, path);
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
    const int fd = gated("open", path, [&] { return files::openForReading(path, followLink); });
    if (fd < 0) return -1;
    Look info;
    const bool looked = statFile(fd, info, path) == 0;
    if (looked && info.kind == files::Kind::File) return fd;
    // A failed look is no sign of what the name holds: its error is kept.
    const int error = looked ? EINVAL : errno;
    closeFile(fd, path);
    errno = error;
    return -1;
}

// What a name's failed opening tells: these say there is no file to read there;
// any other error (EIO, EACCES, ...) says nothing about what the file holds.
bool nothingToRead(int error) {
    return error == ENOENT || error == EINVAL || error == ELOOP || error == ENOTDIR || error == ENXIO ||
           error == EISDIR;
}

enum class Read {
    Whole,     // exactly size bytes of a regular file
    NotThere,  // no regular file of that size at the name
    Failed,    // an error while looking or reading: nothing is known
};

// Only a regular file of exactly size bytes is taken; a byte short or long is refused.
Read readWhole(const char* path, void* dest, std::size_t size) {
    const int fd = openRegularFile(path);
    if (fd < 0) return nothingToRead(errno) ? Read::NotThere : Read::Failed;
    const long got = readUpTo(fd, dest, size, path);
    unsigned char extra = 0;
    const long more = got == static_cast<long>(size) ? readUpTo(fd, &extra, 1, path) : 0;
    closeFile(fd, path);
    if (got < 0 || more < 0) return Read::Failed;
    return got == static_cast<long>(size) && more == 0 ? Read::Whole : Read::NotThere;
}

bool writeAll(int fd, const void* data, std::size_t size, const char* path) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const long n = writeSome(fd, bytes + done, size - done, path);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a complete new file and forces it to the disk; a failed one is removed.
// Neither a link nor a pipe at the name is followed or waited on.
bool writeDurably(const char* path, const void* data, std::size_t size) {
    const int fd = gated("open", path, [&] { return files::createForWriting(path, false); });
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
    const int out = gated("open", to, [&] { return files::createForWriting(to, true); });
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
    const int fd = gated("open", ".", [] { return files::openFolder("."); });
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
    Look info;
    if (statEntry(path, info) != 0) return errno == ENOENT ? Entry::Missing : Entry::Unknown;
    return info.kind == files::Kind::File ? Entry::File : Entry::InTheWay;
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
files::Identity lockedFolder;

// Set when a save or load finds that the lock file it holds is no longer the
// one in the folder: another game may be moving the files, so this one stops.
bool lockLost = false;

// Why the last save or load stopped at a file it could not read or look at.
void couldNotRead(const char* path) { folderNote = "Could not read " + std::string(path) + "; all kept."; }

// Asked before every move of a file of the pair: a lock file deleted under a
// running game lets a second game take a new one and recover the same save.
// The journal's removal needs no asking: once another game has recovered, the
// journal is gone and the removal fails.
bool lockStillOurs() {
    if (lockLost) return false;
    Look held, named;
    const bool same = lockFd >= 0 && statFile(lockFd, held, kSaveLock) == 0 && statEntry(kSaveLock, named) == 0 &&
                      held.identity == named.identity;
    if (same) return true;
    lockLost = true;
    folderNote = "Lost the lock " + std::string(kSaveLock) + "; nothing more was moved.";
    errno = ENOLCK;
    return false;
}

int moveEntry(const char* from, const char* to) { return lockStillOurs() ? renameEntry(from, to) : -1; }

int removeUnderLock(const char* path) { return lockStillOurs() ? unlinkEntry(path) : -1; }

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
// aside under a name that says why; beside a backup or a temporary file, a
// journal that proves nothing leaves everything where it is, since the pair may
// then be half old and half new. A file that cannot be read proves nothing
// either: recovery stops there. A pair that loads is never traded for one that
// does not, and every rename checks first that this game still holds the lock.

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
        const Entry::Kind kind = entryKind(keptAs.c_str());
        if (kind == Entry::Unknown) {
            couldNotRead(keptAs.c_str());
            return false;
        }
        if (kind == Entry::Missing) return moveEntry(path, keptAs.c_str()) == 0;
    }
    folderNote = "Remove " + keptAs + " to save again.";
    return false;
}

// The three names of one save file, as they stand.
struct FileState {
    Entry file, temporary, backup;

    // The first name that could not be read, or nullptr when all were.
    const char* unreadName(const SaveFileNames& names) const {
        if (file.kind == Entry::Unknown) return names.file;
        if (temporary.kind == Entry::Unknown) return names.temporary;
        return backup.kind == Entry::Unknown ? names.backup : nullptr;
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

enum class Judged { Loads, DoesNotLoad, Unread };

// Whether the two files would load as a game; a failed read judges nothing.
Judged pairLoads(const char* levelPath, const char* playerPath) {
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    const Read level = readWhole(levelPath, candidateLevel.get(), sizeof(Level));
    const Read player = level == Read::Whole ? readWhole(playerPath, candidatePlayer.get(), sizeof(Player)) : level;
    if (player == Read::Failed) {
        couldNotRead(level == Read::Failed ? levelPath : playerPath);
        return Judged::Unread;
    }
    if (player == Read::NotThere) return Judged::DoesNotLoad;
    return isPlayableGame(*candidateLevel, *candidatePlayer) ? Judged::Loads : Judged::DoesNotLoad;
}

bool goBack(const SaveFileNames& names, const FileState& state, const JournalFile& f) {
    if (!f.existed) return state.file.kind == Entry::Missing || removeUnderLock(names.file) == 0 || errno == ENOENT;
    return state.file.holds(f.oldSize, f.oldHash) || moveEntry(names.backup, names.file) == 0;
}

bool goForward(const SaveFileNames& names, const FileState& state, const JournalFile& f) {
    return state.file.holds(f.newSize, f.newHash) || moveEntry(names.temporary, names.file) == 0;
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
    Nothing,   // no save was cut short, or its journal was set aside
    Back,      // the old pair is in place again
    Forward,   // the new pair stands
    Stuck,     // cut short and not yet undone: nothing may read or replace the pair
    InTheWay,  // something that is not a file holds a helper name; nothing was touched
};

// A journal that proves nothing. With no other file of a save beside it, no
// pair was being replaced, and it is set aside; beside one, the pair may be
// half old and half new, so nothing moves and nothing loads until the player
// has looked.
Recovered keepUnproved(std::string_view reason) {
    const bool unreadable = reason == "unreadable";
    for (const char* path : {kLevelSaveTemporary, kPlayerSaveTemporary, kLevelSaveBackup, kPlayerSaveBackup}) {
        const Entry::Kind kind = entryKind(path);
        if (kind == Entry::Unknown) {
            couldNotRead(path);
            return Recovered::Stuck;
        }
        if (kind == Entry::File) {
            folderNote = std::string(unreadable ? "Bad" : "Unmatched") + " journal, save cut short: nothing moved.";
            return Recovered::Stuck;
        }
    }
    std::string keptAs;
    if (!setAside(kSaveJournal, reason, keptAs) || !syncDirectory()) return Recovered::Stuck;
    folderNote = (unreadable ? "Bad journal kept as " : "Unmatched journal kept as ") + keptAs + ".";
    removeLeftovers();
    return Recovered::Nothing;
}

// Reads the journal at its name; nullopt with a note when it cannot be read.
std::optional<std::string> readJournal() {
    const int fd = openRegularFile(kSaveJournal, false);
    if (fd < 0) {
        couldNotRead(kSaveJournal);
        return std::nullopt;
    }
    std::string text(kJournalSize + 1, '\0');
    const long size = readUpTo(fd, text.data(), text.size(), kSaveJournal);
    closeFile(fd, kSaveJournal);
    if (size < 0) {
        couldNotRead(kSaveJournal);
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Leaves one whole pair (or none) under the two names, proved before anything
// moves. Whatever cannot be read or looked at proves nothing either way: the
// recovery stops there and changes nothing.
Recovered recoverSavePair() {
    if (lockLost) return Recovered::Stuck;
    for (const char* path : kHelperNames) {
        const Entry::Kind kind = entryKind(path);
        if (kind == Entry::Unknown) {
            couldNotRead(path);
            return Recovered::Stuck;
        }
        if (kind == Entry::InTheWay) {
            folderNote = "Remove " + std::string(path) + " to save again.";
            return Recovered::InTheWay;
        }
    }
    if (entryKind(kSaveJournal) == Entry::Missing) {
        removeLeftovers();
        return Recovered::Nothing;
    }
    const std::optional<std::string> text = readJournal();
    if (!text) return Recovered::Stuck;
    const std::optional<Journal> journal = parseJournal(*text);
    if (!journal) return keepUnproved("unreadable");

    const FileState levelState = stateOf(kLevelNames), playerState = stateOf(kPlayerNames);
    for (const char* unread : {levelState.unreadName(kLevelNames), playerState.unreadName(kPlayerNames)}) {
        if (unread != nullptr) {
            couldNotRead(unread);
            return Recovered::Stuck;
        }
    }
    const JournalFile &l = journal->level, &p = journal->player;
    // The journal keeps the old pair the game, unless only the new one would load.
    const Judged current = pairLoads(kLevelSaveFile, kPlayerSaveFile);
    if (current == Judged::Unread) return Recovered::Stuck;
    const bool currentLoads = current == Judged::Loads;
    Judged oldPair = Judged::DoesNotLoad;
    const bool mayGoBack = levelState.canGoBack(l) && playerState.canGoBack(p);
    if (mayGoBack && currentLoads && l.existed && p.existed)
        oldPair = pairLoads(levelState.backSource(kLevelNames, l), playerState.backSource(kPlayerNames, p));
    if (oldPair == Judged::Unread) return Recovered::Stuck;
    const bool back = mayGoBack && (!currentLoads || oldPair == Judged::Loads);
    Judged newPair = Judged::Loads;
    const bool mayGoForward = !back && levelState.canGoForward(l) && playerState.canGoForward(p);
    if (mayGoForward && currentLoads)
        newPair = pairLoads(levelState.forwardSource(kLevelNames, l), playerState.forwardSource(kPlayerNames, p));
    if (newPair == Judged::Unread) return Recovered::Stuck;
    const bool forward = mayGoForward && newPair == Judged::Loads;
    if (!back && !forward) return keepUnproved("unmatched");
    const bool moved = back ? goBack(kLevelNames, levelState, l) && goBack(kPlayerNames, playerState, p)
                            : goForward(kLevelNames, levelState, l) && goForward(kPlayerNames, playerState, p);
    if (!moved || !syncDirectory() || !keepUnmatchedBackup(kLevelNames, levelState, l) ||
        !keepUnmatchedBackup(kPlayerNames, playerState, p) || unlinkEntry(kSaveJournal) != 0 || !syncDirectory()) {
        if (folderNote.empty()) folderNote = "Could not finish recovering a save cut short.";
        return Recovered::Stuck;
    }
    removeLeftovers();
    return back ? Recovered::Back : Recovered::Forward;
}

int statTarget(const char* path, Look& info) {
    return gated("stat", path, [&] { return files::describeTarget(path, info.kind, info.identity); });
}

// Whether there is an old file to move aside; only files, and links to files, can be.
bool findOldFile(const char* path, bool& exists, bool& isLink) {
    Look info;
    if (statEntry(path, info) != 0) {
        exists = false;
        if (errno == ENOENT) return true;
        couldNotRead(path);
        return false;
    }
    exists = true;
    isLink = info.kind == files::Kind::Link;
    // A link is backed up by copying what it leads to, which must be a file.
    if (isLink && statTarget(path, info) != 0) {
        if (!nothingToRead(errno)) {
            couldNotRead(path);
            return false;
        }
        info.kind = files::Kind::Other;  // it leads nowhere
    }
    if (info.kind == files::Kind::File) return true;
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
           moveEntry(kSaveJournalTemporary, kSaveJournal) == 0 && syncDirectory();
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
                         moveEntry(kLevelSaveTemporary, kLevelSaveFile) == 0 &&
                         moveEntry(kPlayerSaveTemporary, kPlayerSaveFile) == 0 && syncDirectory();
    if (!inPlace || unlinkEntry(kSaveJournal) != 0) {
        // With the lock lost, left for the game that holds it now (which may have
        // removed the journal); else undone, or finished where only the new pair
        // would load.
        return lockStillOurs() && recoverSavePair() == Recovered::Forward;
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
bool stillHeld(const files::Identity& folder) {
    if (lockFd < 0 || folder != lockedFolder) return false;
    files::Kind kind = files::Kind::Other;
    files::Identity held, named;
    return files::describe(lockFd, kind, held) == 0 && files::describeEntry(kSaveLock, kind, named) == 0 &&
           held == named;
}

}  // namespace

FolderLock lockSaveFolder() {
    files::Kind kind = files::Kind::Other;
    files::Identity folder;
    if (files::describeTarget(".", kind, folder) != 0) return FolderLock::Unavailable;
    if (stillHeld(folder)) return FolderLock::Held;
    if (lockFd >= 0) files::close(lockFd);
    lockFd = -1;
    int fd = files::openForLocking(kSaveLock, true);
    // A folder that cannot be written holds no save to protect, but a lock
    // file already there still keeps two games from loading side by side.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = files::openForLocking(kSaveLock, false);
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? FolderLock::InTheWay : FolderLock::Unavailable;
    files::Identity identity;
    if (files::describe(fd, kind, identity) != 0 || kind != files::Kind::File) {
        files::close(fd);
        return FolderLock::InTheWay;
    }
    if (files::tryLock(fd) != 0) {
        const int error = errno;
        files::close(fd);
        return error == EWOULDBLOCK ? FolderLock::Busy : FolderLock::Unavailable;
    }
    lockFd = fd;
    lockedFolder = folder;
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

int saveToFolder() {
    folderNote.clear();
    lockLost = false;
    return holdFolderForSaving() && writeSavePair() && (commitHook == nullptr || commitHook()) ? 1 : 0;
}

}  // namespace

void setSaveCommitHook(SaveCommitHook hook) { commitHook = hook; }

void setSaveCallGate(SaveCallGate gate) { callGate = gate; }

namespace {

int loadFromFolder() {
    folderNote.clear();
    lockLost = false;
    const FolderLock lock = lockSaveFolder();
    if (lock == FolderLock::Busy) {
        folderNote = kAnotherGameRunning;
        return 0;
    }
    // Without the lock a load may only read: a save cut short waits for a game that holds it.
    if (lock == FolderLock::InTheWay) folderNote = "Remove " + std::string(kSaveLock) + " to save again.";
    if (lock != FolderLock::Held) {
        if (entryKind(kSaveJournal) != Entry::Missing) {
            if (folderNote.empty()) folderNote = "A save cut short waits for a game that can save.";
            return 0;
        }
    } else {
        const Recovered recovered = recoverSavePair();
        // Something in the way stops recovery before it looks: a journal beside it
        // means a save cut short, whose pair may be half old and half new.
        if (recovered == Recovered::Stuck) return 0;
        if (recovered == Recovered::InTheWay && entryKind(kSaveJournal) == Entry::File) return 0;
    }
    // The level is 1.2 MB: the candidates live on the heap until they are judged.
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    for (const auto& [path, dest, size] :
         {std::tuple<const char*, void*, std::size_t>{kLevelSaveFile, candidateLevel.get(), sizeof(Level)},
          std::tuple<const char*, void*, std::size_t>{kPlayerSaveFile, candidatePlayer.get(), sizeof(Player)}}) {
        const Read read = readWhole(path, dest, size);
        if (read == Read::Failed) couldNotRead(path);
        if (read != Read::Whole) return 0;
    }
    if (!isPlayableGame(*candidateLevel, *candidatePlayer)) return 0;
    std::memcpy(static_cast<void*>(&level), candidateLevel.get(), sizeof(Level));
    std::memcpy(static_cast<void*>(&player), candidatePlayer.get(), sizeof(Player));
    followMusic(musicOfDepth(level.levelNumber));
    return 1;
}

// A recording holds what crossed here, and a replay answers from it: a game
// that loaded replays without the files, and a replay writes none. A replayed
// pair is outside input like a file, and is judged as one.
bool takeReplayedPair(const PairAnswer& replayed) {
    if (replayed.level.size() != sizeof(Level) || replayed.player.size() != sizeof(Player)) return false;
    const auto candidateLevel = std::make_unique<Level>();
    const auto candidatePlayer = std::make_unique<Player>();
    std::memcpy(static_cast<void*>(candidateLevel.get()), replayed.level.data(), sizeof(Level));
    std::memcpy(static_cast<void*>(candidatePlayer.get()), replayed.player.data(), sizeof(Player));
    if (!isPlayableGame(*candidateLevel, *candidatePlayer)) return false;
    std::memcpy(static_cast<void*>(&level), candidateLevel.get(), sizeof(Level));
    std::memcpy(static_cast<void*>(&player), candidatePlayer.get(), sizeof(Player));
    return true;
}

std::span<const std::byte> bytesOf(const auto& record) { return std::as_bytes(std::span(&record, 1)); }

}  // namespace

int loadGame() {
    InputTap* tap = inputTap();
    if (tap == nullptr) return loadFromFolder();
    if (const std::optional<PairAnswer> replayed = tap->replayedLoad()) {
        folderNote = replayed->note;
        return replayed->answer == 1 && takeReplayedPair(*replayed) ? 1 : 0;
    }
    const int answer = loadFromFolder();
    tap->loaded(answer, folderNote, bytesOf(level), bytesOf(player));
    return answer;
}

int saveGame() {
    InputTap* tap = inputTap();
    if (tap == nullptr) return saveToFolder();
    if (const std::optional<PairAnswer> replayed = tap->replayedSave(bytesOf(level), bytesOf(player))) {
        folderNote = replayed->note;
        return replayed->answer;
    }
    const int answer = saveToFolder();
    tap->saved(answer, folderNote);
    return answer;
}
