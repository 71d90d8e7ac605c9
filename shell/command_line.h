#pragma once
// The game's command line: a seed to start from, or a question (help, version,
// a mistake) answered on the terminal before any window opens.

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

struct CommandLine {
    enum class Request { Play, Help, Version, Mistake, Replay, Games };
    Request request = Request::Play;
    std::optional<std::uint32_t> seed;  // Play: the seed to start from; none, the clock's
    bool terminal = false;              // Play: in the terminal, not in a window
    std::string mistake;                // Mistake: what was wrong, in one line
    std::string recording;              // Replay: the recording to play
};

// The arguments after the program's name.
CommandLine parseCommandLine(std::span<const std::string_view> args);
CommandLine parseCommandLine(int argc, const char* const argv[]);

// Where the help says the saved game is kept: the folder the game starts in
// (Linux, where the desktop launcher chooses it), or %APPDATA%\Gravemire (Windows).
enum class SaveFolderHelp { StartFolder, AppData };

// Answers every request but Play, Replay and Games and gives the exit status: the help or the
// version on out (0), the mistake and the usage line on err (2). Play prints
// nothing and gives no status: the game is to start.
std::optional<int> answerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err,
                                     SaveFolderHelp where = SaveFolderHelp::StartFolder);
