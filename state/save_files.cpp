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

#include "display/messages.h"
#include "monsters/monster.h"
#include "state/records.h"
#include "state/rolls.h"

// The files are the records' memory images, and other runs read them as little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// The old level file, kept reachable while the new pair is moved into place.
constexpr char kLevelBackup[] = "grvlvl.dat.old";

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

bool monstersPlayable(const Level& l) {
    for (const Monster& m : l.monsters)
        if (!monsterPlayable(m)) return false;
    return true;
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
    return l.levelNumber >= 1 && l.levelNumber <= kDepths && p.name[sizeof p.name - 1] == '\0' &&
           tilesPlayable(l) && positionsPlayable(l, p) && noisePlayable(l) && floorItemsPlayable(l) &&
           trapsAndDoorsPlayable(l) && numbersPlayable(p, kPlayerNumbers) && playerItemsPlayable(p) &&
           monstersPlayable(l) && enoughLandingCells(l) && exitCountsPlayable(l);
}

// ---- Raw files ---------------------------------------------------------------

// Reads until size bytes or the end of the file; -1 on an error.
long readUpTo(int fd, void* dest, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(dest);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// Only a regular file of exactly size bytes is taken; a byte short or long is refused.
bool readWholeFile(const char* path, void* dest, std::size_t size) {
    // Non-blocking, so that a pipe in the file's place cannot stall the game.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ok = ok && readUpTo(fd, dest, size) == static_cast<long>(size);
    unsigned char extra = 0;
    ok = ok && readUpTo(fd, &extra, 1) == 0;
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes a complete new file and forces it to the disk; a failed one is removed.
bool writeDurably(const char* path, const void* data, std::size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path);
    return ok;
}

// Makes the renames themselves survive a power cut. The files are already in
// place either way, so a failure here changes nothing the game can act on.
void syncDirectory() {
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Both new files are complete on disk; move them over the old pair. A link to
// the old level file is kept until the player file is in place, so that a
// refused second rename can put the old pair back. (On a file system without
// hard links, or after a crash between the two renames, the new level can
// still end up beside the old player file.)
bool replaceSavePair() {
    ::unlink(kLevelBackup);  // left behind by a crash during an earlier save
    const bool backedUp = ::link(kLevelSaveFile, kLevelBackup) == 0;
    const bool noOldLevelFile = !backedUp && errno == ENOENT;
    if (::rename(kLevelSaveTemporary, kLevelSaveFile) != 0) {
        ::unlink(kLevelSaveTemporary);
        ::unlink(kPlayerSaveTemporary);
        ::unlink(kLevelBackup);
        return false;
    }
    if (::rename(kPlayerSaveTemporary, kPlayerSaveFile) != 0) {
        if (backedUp) {
            ::rename(kLevelBackup, kLevelSaveFile);
        } else if (noOldLevelFile) {
            ::unlink(kLevelSaveFile);
        }
        ::unlink(kPlayerSaveTemporary);
        return false;
    }
    ::unlink(kLevelBackup);
    syncDirectory();
    return true;
}

bool writeSavePair() {
    if (!writeDurably(kLevelSaveTemporary, &level, sizeof(Level))) return false;
    if (!writeDurably(kPlayerSaveTemporary, &player, sizeof(Player))) {
        ::unlink(kLevelSaveTemporary);
        return false;
    }
    return replaceSavePair();
}

}  // namespace

void saveGame() { postMessage(writeSavePair() ? "Game saved." : "Could not save game."); }

int loadGame() {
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
