#include "shell/command_line.h"

#include <charconv>
#include <limits>
#include <vector>

#include "state/save_files.h"

namespace {

constexpr std::string_view kVersion = "1.0";
constexpr std::string_view kUsageLine = "usage: gravemire [--seed N] [--terminal] [--help] [--version]";
constexpr std::string_view kSeedOption = "--seed";

// The lines as the terminal shows them.
// clang-format off
std::string helpText() {
    const std::string maxSeed = std::to_string(std::numeric_limits<std::uint32_t>::max());
    return "usage: gravemire [--seed N] [--terminal]\n"
           "Gravemire " + std::string(kVersion) + ", the search for the Crown of Ostrevane: a single-player,\n"
           "turn-based dungeon game in a window. Roll a character, descend through 25\n"
           "levels, and bring the five orbs and the crown back up the staircase of level 1.\n"
           "\n"
           "The game keeps its saved game (" + kLevelSaveFile + " and " + kPlayerSaveFile + ") in the\n"
           "directory it is started in; from the desktop menu, that is\n"
           "$XDG_DATA_HOME/gravemire (by default ~/.local/share/gravemire).\n"
           "\n"
           "Options:\n"
           "  --seed N    start from seed N (0 to " + maxSeed + "), to share a game or replay\n"
           "              one; without it the seed comes from the clock\n"
           "  --terminal  play in this terminal (at least 80x60) instead of a window; with\n"
           "              no display to open a window on, a terminal is used anyway\n"
           "  -h, --help  print this help and end\n"
           "  --version   print the version and end\n";
}
// clang-format on

CommandLine mistake(std::string what) {
    CommandLine line;
    line.request = CommandLine::Request::Mistake;
    line.mistake = std::move(what);
    return line;
}

// A seed is written in decimal digits alone: no sign, no spaces, nothing after.
std::optional<std::uint32_t> parseSeed(std::string_view text) {
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

std::string badSeed(std::string_view text) {
    return "the seed must be a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint32_t>::max()) +
           ", not '" + std::string(text) + "'";
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args) {
    CommandLine line;
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::optional<std::string_view> seedText;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--terminal") {
            line.terminal = true;
        } else if (arg == kSeedOption) {
            if (i + 1 == args.size()) return mistake("--seed needs a number");
            seedText = args[++i];
        } else if (arg.starts_with("--seed=")) {
            seedText = arg.substr(kSeedOption.size() + 1);
        } else if (arg.starts_with("-")) {
            return mistake("unknown option '" + std::string(arg) + "'");
        } else {
            return mistake("unexpected argument '" + std::string(arg) + "'");
        }
        if (seedText) {
            line.seed = parseSeed(*seedText);
            if (!line.seed) return mistake(badSeed(*seedText));
        }
    }
    if (help) {
        line.request = CommandLine::Request::Help;
    } else if (version) {
        line.request = CommandLine::Request::Version;
    }
    return line;
}

CommandLine parseCommandLine(int argc, const char* const argv[]) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

std::optional<int> answerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err) {
    switch (line.request) {
        case CommandLine::Request::Play: return std::nullopt;
        case CommandLine::Request::Help: out << helpText(); return 0;
        case CommandLine::Request::Version: out << "gravemire " << kVersion << '\n'; return 0;
        case CommandLine::Request::Mistake:
            err << "gravemire: " << line.mistake << '\n' << kUsageLine << '\n';
            return 2;
    }
    return 2;
}
