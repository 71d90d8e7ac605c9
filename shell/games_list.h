#pragma once
// The games played in a save folder: a plain text file with one line for each
// game that ended (a death, the crown brought back, or a quit), appended when
// it ends and never rewritten. Fields are separated by tabs:
//   date  name  seed  deepest level  experience  how it ended  keys  recording

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

inline constexpr char kGamesListFile[] = "grvgames.txt";

struct PlayedGame {
    std::string date;  // "2026-12-21 12:47:10", local time
    std::string name;  // UTF-8
    std::uint32_t seed = 0;
    int deepestLevel = 1;
    std::int64_t experience = 0;
    std::string ending;  // "killed by the Goblin", "brought the crown back", "quit"
    std::uint64_t keys = 0;
    std::string recording;  // the recording's file name in recordings/, or "-"
};

std::string gamesListLine(const PlayedGame& game);
// The game of one line, or none when the line does not read as one.
std::optional<PlayedGame> parseGamesListLine(std::string_view line);

// The game that just ended, from the records and how it ended.
PlayedGame gameJustPlayed(std::uint32_t seed, std::uint64_t keys, std::string recording);
// Adds the line at the end of the list; false when the file cannot be written.
bool appendToGamesList(const PlayedGame& game, const std::string& path = kGamesListFile);

// The list, newest first, in columns, on out; each line that does not read is
// left out and named on err. Returns the exit status: 0, or 1 when the list
// exists but cannot be read.
int printGamesList(std::ostream& out, std::ostream& err, const std::string& path = kGamesListFile);
