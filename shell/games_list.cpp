/*
 * Turns a finished game into one line of text, appends it to a file, and reads that file back as
 * an aligned table. gameJustPlayed takes its fields from the live records, so it has to run while
 * they still hold the game that ended. gamesListLine and parseGamesListLine are the two directions
 * of one format and must change together. printGamesList skips a line the parser refuses and goes
 * on with the next.
 */
#include "shell/games_list.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fstream>
#include <vector>

#include "character/game_end.h"
#include "platform/cp437.h"
#include "platform/local_time.h"
#include "state/item.h"
#include "state/records.h"

namespace {

// The writer's array and the parser's count both depend on this, and the parser also uses fixed
// field positions.
constexpr int kFields = 8;

// A field never holds the tab or the line end that frame it.
std::string plain(std::string_view text) {
    std::string out;
    // Without the cast, where char is signed, the UTF-8 bytes from 0x80 up would be negative and
    // turn into spaces.
    for (const char c : text) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    // An empty text is stored as "-" because the parser refuses a line whose text fields are
    // empty.
    return out.empty() ? "-" : out;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& into) {
    // The number must fill the whole field: "12x" stops at the x and is refused, and so is a value
    // too large for the type.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), into);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// Checks the shape only, 19 characters with digits and separators in place; a month of 99 passes.
bool isDate(std::string_view d) {
    if (d.size() != 19) return false;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const char want = std::string_view("0000-00-00 00:00:00")[i];
        if (want == '0' ? (d[i] < '0' || d[i] > '9') : d[i] != want) return false;
    }
    return true;
}

std::string now() {
    const std::time_t t = std::time(nullptr);
    const std::tm local = localTime(t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Code points, which is how wide the terminal shows a UTF-8 text.
std::size_t shownWidth(std::string_view text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte "é"
    // counts as 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

int deepestLevelReached() {
    // The current level is the least the answer can be; the loop raises it to the deepest level
    // with exits counted, so climbing back up does not lower the result.
    int deepest = std::clamp(level.levelNumber, 1, kDepths);
    for (int depth = 1; depth <= kDepths; ++depth)
        if (levelExitsOf(depth) > 0) deepest = std::max(deepest, depth);
    return deepest;
}

}  // namespace

std::string gamesListLine(const PlayedGame& g) {
    const std::string fields[kFields] = {plain(g.date),
                                         plain(g.name),
                                         std::to_string(g.seed),
                                         std::to_string(g.deepestLevel),
                                         std::to_string(g.experience),
                                         plain(g.ending),
                                         std::to_string(g.keys),
                                         plain(g.recording)};
    std::string line;
    for (int i = 0; i < kFields; ++i) line += (i == 0 ? "" : "\t") + fields[i];
    return line;
}

std::optional<PlayedGame> parseGamesListLine(std::string_view line) {
    std::vector<std::string_view> f;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        // The piece after the last tab is stored too, so seven tabs make eight fields, and two
        // tabs in a row make an empty one.
        f.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    if (f.size() != kFields) return std::nullopt;
    PlayedGame g;
    if (!isDate(f[0]) || f[1].empty() || f[5].empty() || f[7].empty()) return std::nullopt;
    g.date = f[0];
    g.name = f[1];
    g.ending = f[5];
    g.recording = f[7];
    if (!parseNumber(f[2], g.seed) || !parseNumber(f[3], g.deepestLevel) || !parseNumber(f[4], g.experience) ||
        !parseNumber(f[6], g.keys) || g.deepestLevel < 1 || g.deepestLevel > kDepths)
        return std::nullopt;
    return g;
}

PlayedGame gameJustPlayed(std::uint32_t seed, std::uint64_t keys, std::string recording) {
    PlayedGame g;
    g.date = now();
    g.name = cp437ToUtf8(storedName(player.name));
    g.seed = seed;
    g.deepestLevel = deepestLevelReached();
    g.experience = player.totalExperience;
    const GameOutcome& outcome = gameOutcome();
    switch (outcome.ending) {
        case Ending::Killed:
            g.ending = "killed by " + (outcome.cause.empty() ? std::string("something unseen") : outcome.cause);
            break;
        case Ending::Escaped: g.ending = "brought the crown back"; break;
        case Ending::None: g.ending = "quit"; break;
    }
    g.keys = keys;
    g.recording = recording.empty() ? "-" : std::move(recording);
    return g;
}

bool appendToGamesList(const PlayedGame& game, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << gamesListLine(game) << '\n';
    // Output is buffered, so a failed write may show in the stream's state only after the flush;
    // the test has to follow it.
    out.flush();
    return static_cast<bool>(out);
}

int printGamesList(std::ostream& out, std::ostream& err, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out << "No games have been played in this folder yet.\n";
        return 0;
    }
    std::vector<PlayedGame> games;
    std::string line;
    // Blank and refused lines are counted as well, so the number in a warning matches the line in
    // the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (std::optional<PlayedGame> g = parseGamesListLine(line)) {
            games.push_back(std::move(*g));
        } else {
            err << "gravemire: line " << number << " of " << path << " does not read as a game; it is left out.\n";
        }
    }
    // The loop also stops at the normal end of the file; only bad() marks a read error.
    if (in.bad()) {
        err << "gravemire: cannot read " << path << ".\n";
        return 1;
    }
    std::vector<std::vector<std::string>> rows = {
        {"Date", "Name", "Seed", "Level", "Experience", "Keys", "Ended", "Recording"}};
    for (auto g = games.rbegin(); g != games.rend(); ++g)
        rows.push_back({g->date, g->name, std::to_string(g->seed), std::to_string(g->deepestLevel),
                        std::to_string(g->experience), std::to_string(g->keys), g->ending, g->recording});
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], shownWidth(row[i]));
    for (const auto& row : rows) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            text += row[i];
            // Pads to the column's width plus 2: "Name" in a column 9 wide gets 5 + 2 = 7 spaces.
            // The last column gets none.
            if (i + 1 < row.size()) text += std::string(widths[i] - shownWidth(row[i]) + 2, ' ');
        }
        out << text << '\n';
    }
    if (games.empty()) out << "No games have been played in this folder yet.\n";
    return 0;
}
