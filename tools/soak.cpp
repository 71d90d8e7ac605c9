// Plays random key streams through the real game on the headless back end, seed
// after seed, and checks the records after every command: the invariants of
// tools/game_invariants.h, and after every "W" that the pair on disk is the
// records byte for byte and loads again. A game that ends (death, victory,
// quit) is followed by the next one. Built with the sanitizers, it also stops at
// the first report of either.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "display/messages.h"
#include "platform/headless/headless_backend.h"
#include "platform/screen.h"
#include "shell/command_loop.h"
#include "shell/startup.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/save_files.h"
#include "tools/game_invariants.h"
#include "tools/key_script.h"
#include "tools/scratch_directory.h"
#include "tools/soak_keys.h"

namespace fs = std::filesystem;

namespace {

// Drives the game with drawn keys and turns what happens into a tally and an exit code. main reads
// the options and calls playShare, in this process or through playInJobs in forked ones; the Soak
// made there plays its seeds, starting game after game. When the game wants a key,
// SoakBackend::supply has KeyChooser look at the screen and the global records and draw one.
// Control comes back by exceptions: ProgramExit ends a game, KeysSpent ends a seed. startSeed has
// to run before the first key is wanted, because it makes the chooser.
constexpr std::string_view kUsage =
    "usage: gravemire-soak [--seeds N] [--first-seed S] [--keys K] [--jobs J]\n"
    "  Plays K random keys (default 5000) through the game for each of N seeds\n"
    "  (default 10) from S (default 1), checking the records after every command,\n"
    "  in J processes side by side (default 1). Exits 1 when any check failed.\n"
    "  A seed replays exactly: --first-seed S --seeds 1.\n";

// ---- The keys ----------------------------------------------------------------

// Typed as a whole: leaving the improvement prompt (only a line "q" leaves it),
// and the code word that turns cheat mode on and off there.
const std::vector<std::string> kLeavePrompt{std::string(key::Enter), "q", std::string(key::Enter)};
constexpr std::string_view kCheatWord = "zorbleplunk";

// The first step of a shortest walk to the goal over cells a step can enter
// (closed doors open on the way; a locked one bars it), as a direction key.
std::optional<std::string> stepTowards(Position goal) {
    // The order settles which of several equally short walks is found: straight steps are tried
    // before diagonal ones. A diagonal costs one step like the rest.
    constexpr std::array<std::pair<std::string_view, Position>, 8> kSteps{{
        {key::Up, {0, -1}},
        {key::Down, {0, 1}},
        {key::Left, {-1, 0}},
        {key::Right, {1, 0}},
        {key::Home, {-1, -1}},
        {key::PgUp, {1, -1}},
        {key::End, {-1, 1}},
        {key::PgDn, {1, 1}},
    }};
    // Asked about the player's own cell too, but not about the goal, which enters the queue
    // unchecked.
    const auto passable = [](int x, int y) {
        const std::int32_t t = level.tiles[cellIndex(x, y)];
        if (!isBarrier(t)) return true;
        return isClosedDoor(t) && level.doors[cellIndex(x, y)].locked == 0;
    };
    // Keeps the cell indexes below inside the grid. KeyChooser::next takes the empty answer as the
    // end of the trip.
    if (!isInnerCell(player.x, player.y) || !isInnerCell(goal.x, goal.y)) return std::nullopt;
    // Searched from the goal, so each cell knows its next step towards it.
    std::vector<int> first(kGridCells, -1);
    // With the goal at (7,5), the player at (5,5) and open floor, (6,5) is reached from the goal
    // by Right; taken from the queue in its turn, it reaches (5,5) by Right, and that key is
    // returned.
    std::deque<Position> queue{goal};
    // -1 means not reached yet. The goal gets an index as well, so that it is not queued a second
    // time.
    first[static_cast<std::size_t>(cellIndex(goal.x, goal.y))] = 0;
    while (!queue.empty()) {
        const Position c = queue.front();
        queue.pop_front();
        for (std::size_t s = 0; s < kSteps.size(); ++s) {
            // Subtracted because the search runs backwards: n is the cell from which step s leads
            // to c.
            const Position n{c.x - kSteps[s].second.x, c.y - kSteps[s].second.y};
            if (!isInnerCell(n.x, n.y) || first[static_cast<std::size_t>(cellIndex(n.x, n.y))] >= 0) continue;
            if (!passable(n.x, n.y)) continue;
            first[static_cast<std::size_t>(cellIndex(n.x, n.y))] = static_cast<int>(s);
            if (n == Position{player.x, player.y}) return std::string(kSteps[s].first);
            queue.push_back(n);
        }
    }
    // Either no walk exists or the player already stands on the goal, which is marked from the
    // start and so cannot be found.
    return std::nullopt;
}

// Draws the keys of one seed. Now and then it heads for a staircase for a while
// and takes it, so that the game goes down (and up) by its own rules too.
class KeyChooser {
public:
    explicit KeyChooser(std::uint64_t seed) : random_(seed) {
        for (const WeightedKey& k : kSoakKeys) totalWeight_ += k.weight;
    }

    // Queued keys go first, then an answer to a front screen, then a rare sequence or trip, then a
    // weighted draw. After queuing something it calls itself, and that call just takes the first
    // queued key, so the recursion goes one level deep.
    std::string next() {
        if (!queued_.empty()) {
            std::string k = std::move(queued_.front());
            queued_.pop_front();
            return k;
        }
        answerFrontScreens();
        if (!queued_.empty()) return next();
        // Out of 1000, 0 to 7 leaves the prompt, 8 to 12 types the code word and 13 to 17 starts a
        // trip unless one is under way. The other 982 go on below.
        const int roll = below(1000);
        if (roll < 8) {
            queue(kLeavePrompt);
        } else if (roll < 13) {
            queue({"v", std::string(key::Enter)});
            for (const char ch : kCheatWord) queued_.emplace_back(1, ch);
            queue(kLeavePrompt);
        } else if (roll < 18 && travel_ == 0) {
            // A trip gets at most 150 steps, so stairs that take too long to reach do not hold up
            // the seed. Two trips in three go down.
            travel_ = 150;
            upwards_ = below(3) == 0;
        }
        if (!queued_.empty()) return next();
        // About 15 in 100 keys on a trip are ordinary draws, which do not use up travel_.
        if (travel_ > 0 && below(100) < 85) {
            --travel_;
            const Position goal =
                upwards_ ? Position{level.stairsUpX, level.stairsUpY} : Position{level.stairsDownX, level.stairsDownY};
            // Tested before stepTowards, which has no answer for a player already on the goal.
            if (Position{player.x, player.y} == goal) {
                travel_ = 0;
                return upwards_ ? "<" : ">";
            }
            if (std::optional<std::string> step = stepTowards(goal)) return *step;
            travel_ = 0;
        }
        // Walks down the list taking off weights. With Up and Down at 700 each, a pick of 750 is
        // past Up, becomes 50, and falls on Down.
        int pick = below(totalWeight_);
        for (const WeightedKey& k : kSoakKeys) {
            if (pick < k.weight) return std::string(k.key);
            pick -= k.weight;
        }
        // Not reached as long as totalWeight_ is the sum of the weights.
        return std::string(key::Esc);
    }

private:
    static bool shows(int row, std::string_view text) { return screenRow(row).find(text) != std::string::npos; }

    // Most keys belong to the map. The menu, the rolls, the name, the inventory
    // and the improvement prompt are mostly answered as a player would, so that
    // a game starts soon, items get used and the screens are left again (the
    // prompt only by a line "q").
    void answerFrontScreens() {
        // One draw settles the whole answer, so the branches of a screen exclude each other. On
        // the menu 7 in 10 give "n", 2 in 10 give "l", and the last queues nothing, which lets
        // next() go on to its other draws.
        const int choice = below(10);
        if (shows(12, " (L)oad Game ") && shows(14, " (Q)uit Game ")) {
            if (choice < 7) queued_.emplace_back("n");
            if (choice == 7 || choice == 8) queued_.emplace_back("l");
        } else if (shows(55, "Press Enter to Accept, R to roll again.")) {
            if (choice < 8) queued_.emplace_back(key::Enter);
            if (choice == 8) queued_.emplace_back("r");
        } else if (shows(55, "Enter character's name")) {
            if (choice < 8) {
                for (int letters = 1 + below(8); letters > 0; --letters) queued_.emplace_back(1, 'a' + below(26));
                queued_.emplace_back(key::Enter);
            }
        } else if (shows(2, "Inventory for ") && shows(58, "(e)val, e(x)amine")) {
            constexpr std::string_view kActions = "exwrmdq";
            if (choice < 3) queued_.emplace_back(key::Esc);
            if (choice >= 3 && choice < 7) {
                // The letter after the action is drawn without looking at what is carried, so
                // choices that name no item can come up as well.
                queued_.emplace_back(1, kActions[static_cast<std::size_t>(below(static_cast<int>(kActions.size())))]);
                queued_.emplace_back(1, 'a' + below(26));
            }
        } else if (shows(58, "Enter number of stat to improve?")) {
            if (choice < 4) queue(kLeavePrompt);
            if (choice >= 4 && choice < 7)
                queue({std::string(key::Enter), std::to_string(1 + below(26)), std::string(key::Enter)});
        }
    }
    // From 0 to n - 1; n must be above 0. The standard fixes the output of mt19937_64, and a plain
    // remainder, unlike its distributions, gives the same number with every library, which a
    // replay relies on.
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    void queue(const std::vector<std::string>& keys) { queued_.insert(queued_.end(), keys.begin(), keys.end()); }

    std::mt19937_64 random_;
    int totalWeight_ = 0;
    std::deque<std::string> queued_;
    int travel_ = 0;
    bool upwards_ = false;
};

// ---- The back end ------------------------------------------------------------

// Thrown when the keys of a seed are used up.
struct KeysSpent {};

// The headless back end, with a key drawn whenever the game wants one and none
// is waiting, until the seed's share is spent.
class SoakBackend : public HeadlessBackend {
public:
    // keysGiven_ is not reset here: it runs on over the seeds, and Soak::tally reads it as the
    // total.
    void startSeed(std::uint64_t seed, long keys) {
        chooser_.emplace(seed);
        keysLeft_ = keys;
        recent_.clear();
    }
    // supply() comes first, so that a key is waiting when the base class looks. If the share is
    // spent, KeysSpent leaves from here through the game's own calls.
    std::string pollKey() override {
        supply();
        return HeadlessBackend::pollKey();
    }
    void waitForKey() override {
        supply();
        HeadlessBackend::waitForKey();
    }
    const std::deque<std::string>& recentKeys() const { return recent_; }
    long keysGiven() const { return keysGiven_; }

private:
    void supply();

    std::optional<KeyChooser> chooser_;
    long keysLeft_ = 0;
    long keysGiven_ = 0;
    std::deque<std::string> recent_;
};

// ---- A watchdog for commands that never return --------------------------------

volatile sig_atomic_t watchedSeed = 0;
// volatile sig_atomic_t, because the signal handler reads it while ordinary code may be writing
// it. It counts the keys of the current seed, from 1 for the first.
volatile sig_atomic_t watchedKey = 0;
// onHang says "two minutes" in words, so both have to change together. The alarm is set anew with
// each key supplied, so the limit is on the time between keys and not on a seed.
constexpr unsigned kLongestCommandSeconds = 120;

// For use in the handler: to_chars works in the local array without allocating, and 24 characters
// hold any 64-bit long with its sign.
void writeNumber(long n) {
    std::array<char, 24> text{};
    const auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc{}) ::write(STDERR_FILENO, text.data(), static_cast<std::size_t>(end - text.data()));
}

// The signal may arrive in the middle of an allocation or of stream output, so this keeps to write
// and _exit. Status 3 makes playInJobs count the job as a fault.
void onHang(int) {
    constexpr std::string_view a = "gravemire-soak: a command has run for two minutes (seed ", b = ", key ", c = ")\n";
    ::write(STDERR_FILENO, a.data(), a.size());
    // With a 32-bit sig_atomic_t, seeds above 2147483647 are held as negative numbers; the cast
    // turns -1 back into 4294967295.
    writeNumber(static_cast<std::uint32_t>(watchedSeed));
    ::write(STDERR_FILENO, b.data(), b.size());
    writeNumber(watchedKey);
    ::write(STDERR_FILENO, c.data(), c.size());
    ::_exit(3);
}

// Draws nothing while a key is pending, so the chooser sees the screen as it is when the game has
// run out of input. With 5000 keys for a seed, the 5001st draw throws.
void SoakBackend::supply() {
    if (pendingKeys() > 0) return;
    if (keysLeft_ <= 0) throw KeysSpent{};
    --keysLeft_;
    ++keysGiven_;
    std::string k = chooser_->next();
    recent_.push_back(k);
    if (recent_.size() > 40) recent_.pop_front();
    watchedKey = watchedKey + 1;
    ::alarm(kLongestCommandSeconds);
    pushKey(k);
}

// ---- Checks ------------------------------------------------------------------

bool sameBytes(const std::vector<char>& file, const void* record, std::size_t size) {
    // The size is compared first, so that memcmp does not read past the end of a short file.
    return file.size() == size && std::memcmp(file.data(), record, size) == 0;
}

// After "Game saved.": the files are the records, the loader takes them back
// unchanged, and saving them again writes the same bytes.
std::string brokenSave() {
    // Read before anything else, because the saveGame below writes the files anew and the result
    // is compared with these bytes.
    const std::vector<char> levelFile = fileBytes(kLevelSaveFile), playerFile = fileBytes(kPlayerSaveFile);
    if (!sameBytes(levelFile, &level, sizeof(Level)) || !sameBytes(playerFile, &player, sizeof(Player)))
        return "the saved pair is not the records byte for byte";
    // loadGame replaces the global records, so the comparison after it needs copies.
    const auto levelBefore = std::make_unique<Level>(level);
    const auto playerBefore = std::make_unique<Player>(player);
    if (loadGame() != 1) return "the saved pair does not load";
    if (std::memcmp(levelBefore.get(), &level, sizeof(Level)) != 0 ||
        std::memcmp(playerBefore.get(), &player, sizeof(Player)) != 0)
        return "the saved pair loads as another game";
    if (saveGame() != 1) return "the loaded pair cannot be saved again";
    if (fileBytes(kLevelSaveFile) != levelFile || fileBytes(kPlayerSaveFile) != playerFile)
        return "the loaded pair saves as other bytes";
    // Empty means that nothing is broken. The game then plays on with the loaded records.
    return {};
}

// The counts of one job, or of all jobs added up. numbers() ties the fields to a fixed order that
// add, text and fromText share.
struct Tally {
    long keys = 0, commands = 0, games = 0, levelChanges = 0, saves = 0, loads = 0;
    long deaths = 0, victories = 0, faults = 0;
    long deepest = 0;
    std::map<std::string, long> commandKeys;

    // deepest has to stay last, since add treats the last entry differently. A new count goes
    // before it, with the array sizes raised.
    std::array<long*, 10> numbers() {
        return {&keys, &commands, &games, &levelChanges, &saves, &loads, &deaths, &victories, &faults, &deepest};
    }
    void add(Tally other) {
        const std::array<long*, 10> mine = numbers(), theirs = other.numbers();
        // Stops one short of the end: two jobs that reached levels 4 and 6 got to level 6, not 10,
        // so deepest takes the maximum.
        for (std::size_t i = 0; i + 1 < mine.size(); ++i) *mine[i] += *theirs[i];
        deepest = std::max(deepest, other.deepest);
        for (const auto& [name, count] : other.commandKeys) commandKeys[name] += count;
    }
    // One line of text, for a job to hand its tally to the parent.
    std::string text() {
        // The ten numbers, then pairs such as "W 12 g 30". A key's name must be one word without
        // blanks, or fromText would split it wrongly.
        std::string line;
        for (const long* n : numbers()) line += std::to_string(*n) + ' ';
        for (const auto& [name, count] : commandKeys) line += name + ' ' + std::to_string(count) + ' ';
        return line + '\n';
    }
    static Tally fromText(const std::string& line) {
        Tally t;
        std::istringstream in(line);
        for (long* n : t.numbers()) in >> *n;
        std::string name;
        long count = 0;
        while (in >> name >> count) t.commandKeys[name] += count;
        return t;
    }
};

// ---- The soak ----------------------------------------------------------------

class Soak {
public:
    explicit Soak(long keysPerSeed) : keysPerSeed_(keysPerSeed) {}

    // Save files are cleared between seeds but not between the games of a seed, so a later game
    // may load what an earlier one saved, while a seed replayed alone starts from the same empty
    // state.
    void playSeed(std::uint32_t seed) {
        for (const char* name : {kLevelSaveFile, kPlayerSaveFile, kLevelSaveTemporary, kPlayerSaveTemporary,
                                 kLevelSaveBackup, kPlayerSaveBackup, kSaveJournal, kSaveJournalTemporary})
            fs::remove_all(name);
        backend_.startSeed(seed, keysPerSeed_);
        watchedSeed = static_cast<sig_atomic_t>(seed);
        watchedKey = 0;
        std::uint32_t gameSeed = seed;
        try {
            // Each game's seed follows from the one before, modulo 2^32: seed 1 plays game seed 1,
            // then 2654435762. No other source of chance is drawn on here, so a replay meets the
            // same games.
            for (;; gameSeed = gameSeed * 2654435761u + 1u) {
                if (!playGame(seed, gameSeed)) return;
            }
        } catch (const KeysSpent&) {}
    }

    Tally tally() const {
        Tally t = tally_;
        t.keys = backend_.keysGiven();
        return t;
    }

private:
    // false when a check failed and the seed is given up.
    bool playGame(std::uint32_t seed, std::uint32_t gameSeed) {
        resetProgramState();
        installBackend(&backend_);
        ++tally_.games;
        int depth = 0;
        try {
            startGame(gameSeed);
            for (;;) {
                // depth 0 means no level seen yet, so the first level of a game is no change.
                // Going from 1 to 2 and back counts as two.
                if (level.levelNumber != depth) {
                    if (depth != 0) ++tally_.levelChanges;
                    depth = level.levelNumber;
                    tally_.deepest = std::max<long>(tally_.deepest, depth);
                }
                // Placed before readKey, so it checks the new game first and then the result of
                // each command that returned, including the last one before the keys run out.
                if (const std::string broken = brokenInvariant(); !broken.empty()) return fault(seed, broken);
                const std::string k = readKey();
                // Keys that a command reads for itself, such as a letter for an item, are not
                // counted here, so commands can be far fewer than keys.
                ++tally_.commands;
                ++tally_.commandKeys[keyScriptName(k)];
                commandPass(k);
                if (k == "W") {
                    if (messageHistory()[0] != "Game saved.") return fault(seed, "saving failed");
                    ++tally_.saves;
                    if (const std::string broken = brokenSave(); !broken.empty()) return fault(seed, broken);
                }
                if (k == "R" && messageHistory()[0] != "Could not load save game.") ++tally_.loads;
            }
        } catch (const ProgramExit&) {
            // Here the records still tell how the game ended. An end that fits neither test, such
            // as quitting, adds to neither count.
            if (player.hitPoints <= 0 && level.levelNumber >= 1)
                ++tally_.deaths;
            else if (level.levelNumber == 1 && player.x == level.stairsUpX && player.y == level.stairsUpY &&
                     player.foundCrown == 1)
                ++tally_.victories;
        }
        return true;
    }

    // Returns false so that playGame can end with it; playSeed then gives up the rest of the seed.
    // The replay line repeats --keys, so that the run gets the same share.
    bool fault(std::uint32_t seed, const std::string& what) {
        ++tally_.faults;
        std::cerr << "gravemire-soak: seed " << seed << ", key " << watchedKey << ", level " << level.levelNumber
                  << ": " << what << "\n  last keys:";
        for (const std::string& k : backend_.recentKeys()) std::cerr << ' ' << keyScriptName(k);
        std::cerr << "\n  replay: gravemire-soak --first-seed " << seed << " --seeds 1 --keys " << keysPerSeed_ << "\n";
        return false;
    }

    long keysPerSeed_;
    SoakBackend backend_;
    Tally tally_;
};

std::optional<long> wholeNumber(std::string_view text) {
    long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" is refused by the end test.
    // Empty or overflowing text is refused by ec, and a minus sign by n < 0.
    if (ec != std::errc{} || end != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

// Plays every jobs-th seed from the job's own; in a directory of its own.
Tally playShare(long firstSeed, long seeds, long keys, long job, long jobs) {
    const ScratchDirectory work(ScratchDirectory::inMemory(), "gravemire-soak");
    Soak soak(keys);
    // From seed 1 with 10 seeds and 3 jobs, job 0 plays 1, 4, 7 and 10, job 1 plays 2, 5 and 8,
    // and job 2 plays 3, 6 and 9.
    for (long s = firstSeed + job; s < firstSeed + seeds; s += jobs) soak.playSeed(static_cast<std::uint32_t>(s));
    ::alarm(0);
    // The last key left its alarm running; without the call above, it could go off during the
    // report or while waiting for other jobs.
    return soak.tally();
}

// Each job runs in a child process and writes its tally to a pipe.
Tally playInJobs(long firstSeed, long seeds, long keys, long jobs) {
    std::vector<std::pair<pid_t, int>> children;
    for (long job = 0; job < jobs; ++job) {
        std::array<int, 2> pipeEnds{};
        if (::pipe(pipeEnds.data()) != 0) throw std::runtime_error("cannot make a pipe");
        const pid_t child = ::fork();
        if (child < 0) throw std::runtime_error("cannot start a job");
        if (child == 0) {
            ::close(pipeEnds[0]);
            // playShare has returned before _exit, so its scratch directory is already removed;
            // _exit runs no destructors.
            const std::string line = playShare(firstSeed, seeds, keys, job, jobs).text();
            const bool written = ::write(pipeEnds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
            std::cout.flush();
            ::_exit(written ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        // The parent has closed its write end by now. If it stayed open, the read loop below would
        // never see the end of the pipe.
        children.emplace_back(child, pipeEnds[0]);
    }
    Tally total;
    for (const auto& [child, readEnd] : children) {
        std::string line;
        std::array<char, 4096> buffer{};
        // Read to the end before waitpid: a child with more text than the pipe holds waits in
        // write until it is read.
        for (ssize_t n; (n = ::read(readEnd, buffer.data(), buffer.size())) > 0;)
            line.append(buffer.data(), static_cast<std::size_t>(n));
        ::close(readEnd);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A job without seeds still sends a line of zeros, so an empty line means that the tally
        // never came. One fault stands in for the whole job, and its counts are left out.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.empty()) {
            std::cerr << "gravemire-soak: a job stopped before its end (status " << status << ")\n";
            Tally failed;
            failed.faults = 1;
            total.add(failed);
            continue;
        }
        total.add(Tally::fromText(line));
    }
    return total;
}

int usage(std::string_view problem) {
    std::cerr << "gravemire-soak: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // kUsage spells out the same defaults, so change them together.
    long seeds = 10, firstSeed = 1, keys = 5000, jobs = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        long* target = arg == "--seeds"        ? &seeds
                       : arg == "--first-seed" ? &firstSeed
                       : arg == "--keys"       ? &keys
                       : arg == "--jobs"       ? &jobs
                                               : nullptr;
        // ++i runs only for a known option with a word after it, and arg still names the option if
        // that word is no number.
        const std::optional<long> value = target != nullptr && i + 1 < argc ? wholeNumber(argv[++i]) : std::nullopt;
        if (!value) return usage("unknown or incomplete option " + std::string(arg));
        *target = *value;
    }
    // playShare narrows each seed to 32 bits, so the last one has to fit: 4294967295 may be played
    // alone, but not with a second seed after it.
    if (firstSeed + seeds - 1 > 4294967295L) return usage("the seeds must lie from 0 to 4294967295");
    if (jobs < 1) return usage("--jobs must be at least 1");

    ::signal(SIGALRM, onHang);
    const auto start = std::chrono::steady_clock::now();
    // The handler is installed before this, so forked jobs inherit it; each job then sets alarms
    // of its own.
    Tally t = jobs == 1 ? playShare(firstSeed, seeds, keys, 0, 1) : playInJobs(firstSeed, seeds, keys, jobs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::cout << "gravemire-soak: " << t.keys << " keys over " << seeds << " seeds (from " << firstSeed << ") in "
              << static_cast<long>(seconds) << " s, "
              << static_cast<long>(static_cast<double>(t.keys) / std::max(seconds, 0.001)) << " keys/s, " << t.commands
              << " commands\n"
              << "  " << t.games << " games (" << t.deaths << " deaths, " << t.victories << " victories), "
              << t.levelChanges << " level changes, deepest level " << t.deepest << ", " << t.saves << " saves, "
              << t.loads << " loads\n  commands:";
    for (const auto& [name, count] : t.commandKeys) std::cout << ' ' << name << '=' << count;
    std::cout << "\n  " << t.faults << " faults\n";
    // 0 without faults, 1 with any; usage errors give 2, and a hang in this process ends it with
    // 3.
    return t.faults == 0 ? 0 : 1;
}
