/*
 * Reads the command line into a CommandLine and answers the requests that need no game.
 * parseCommandLine only decides: it prints nothing and reports a bad argument as a Mistake request
 * with its message. answerCommandLine then writes the help, version or mistake text and returns an
 * exit status, or returns nothing when the caller has to carry on. User text quoted in a message
 * goes through shown first.
 */
#include "shell/command_line.h"

#include <charconv>
#include <limits>
#include <vector>

#include "state/save_files.h"

namespace {

constexpr std::string_view kVersion = "1.0";
// The Windows game (whose saves are in %APPDATA%) has no terminal to play in.
std::string_view usageLine(SaveFolderHelp where) {
    return where == SaveFolderHelp::StartFolder ? "usage: gravemire [--seed N] [--terminal] [--help] [--version]"
                                                : "usage: gravemire [--seed N] [--help] [--version]";
}
constexpr std::string_view kSeedOption = "--seed";

// The lines as the terminal shows them.
// clang-format off
std::string saveFolderText(SaveFolderHelp where) {
    if (where == SaveFolderHelp::AppData)
        return "The game keeps its saved game (" + std::string(kLevelSaveFile) + " and " + kPlayerSaveFile + ") in\n"
               "%APPDATA%\\Gravemire, which it makes when it first starts.\n";
    return "The game keeps its saved game (" + std::string(kLevelSaveFile) + " and " + kPlayerSaveFile + ") in the\n"
           "directory it is started in; from the desktop menu, that is\n"
           "$XDG_DATA_HOME/gravemire (by default ~/.local/share/gravemire).\n";
}

std::string helpText(SaveFolderHelp where) {
    // Taken from the type parseSeed reads into, so the help, the error message and the parser
    // agree on the limit, 4294967295.
    const std::string maxSeed = std::to_string(std::numeric_limits<std::uint32_t>::max());
    const bool terminal = where == SaveFolderHelp::StartFolder;
    return std::string(terminal ? "usage: gravemire [--seed N] [--terminal]\n" : "usage: gravemire [--seed N]\n") +
           "Gravemire " + std::string(kVersion) + ", the search for the Crown of Ostrevane: a single-player,\n"
           "turn-based dungeon game in a window. Roll a character, descend through 25\n"
           "levels, and bring the five orbs and the crown back up the staircase of level 1.\n"
           "\n" + saveFolderText(where) +
           "\n"
           "Options:\n"
           "  --seed N    start from seed N (0 to " + maxSeed + "), to share a game or replay\n"
           "              one; without it the seed comes from the clock\n" +
           (terminal ? "  --terminal  play in this terminal (at least 80x60) instead of a window; with\n"
                       "              no display to open a window on, a terminal is used anyway\n" : "") +
           (terminal ? "  --replay FILE  play the recording FILE (.grvrec) in the window, or in this\n"
                       "              terminal with --terminal; every game is recorded in recordings/\n"
                       "              beside the saved game\n"
                     : "  --replay FILE  play the recording FILE (.grvrec) in the window; every\n"
                       "              game is recorded in recordings/ beside the saved game\n") +
           "  --games     print the games played here, newest first, and end\n"
           "  -h, --help  print this help and end\n"
           "  --version   print the version and end\n";
}
// clang-format on

// How long the UTF-8 sequence at the start of text is, 0 when it is not one or
// encodes a control character (C1 controls act like escape sequences on some
// terminals) or is an overlong form that a lax decoder might read as one.
std::size_t printableSequence(std::string_view text) {
    // Reading past the end gives 0, which lies outside every continuation range, so a sequence cut
    // short at the end of the text is refused without a length check.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    // Only the second byte's limits depend on the lead byte; later ones are always 80 to BF. After
    // E0, for example, it must be at least A0, because anything lower would spell a character that
    // fits in two bytes. Leads C0 and C1 could only start overlong forms and fall through to the
    // final branch.
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) low = 0xA0;  // U+0080..U+009F are controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // Keeps the result at or below U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// An argument as a terminal may safely show it: control characters and bytes
// that are not text are written as escapes, so that nothing typed on the
// command line can move the cursor, retitle the window or split the message.
std::string shown(std::string_view text) {
    constexpr std::string_view kNamed = "\\a\\b\\t\\n\\v\\f\\r";  // for bytes 7 to 13
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    while (!text.empty()) {
        const std::size_t length = printableSequence(text);
        const auto c = static_cast<unsigned char>(text[0]);
        // Tested before the printable case, since a backslash is printable itself. Doubling it
        // keeps a typed backslash and n distinct from an escaped newline.
        if (c == '\\') {
            out += "\\\\";
        } else if (length > 0) {
            out += text.substr(0, length);
        } else if (c >= 7 && c <= 13) {
            // Each name is two characters long, so byte 10 starts at index 6 and gives \n.
            out += kNamed.substr(2 * (c - 7u), 2);
        } else if (c == 0x1B) {
            out += "\\e";
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        // After a bad byte only that byte is skipped, so reading picks up again at the next one:
        // C2 9B comes out as \xc2\x9b, and valid text after it is still shown as it is.
        text.remove_prefix(length > 0 ? length : 1);
    }
    return out;
}

// Starts from a fresh CommandLine, so options read before the mistake are not carried along with
// it.
CommandLine mistake(std::string what) {
    CommandLine line;
    line.request = CommandLine::Request::Mistake;
    line.mistake = std::move(what);
    return line;
}

// A seed is written in decimal digits alone: no sign, no spaces, nothing after.
std::optional<std::uint32_t> parseSeed(std::string_view text) {
    std::uint32_t seed = 0;
    // from_chars skips no spaces and takes no plus sign, and for an unsigned type no minus either.
    // It stops at the first non-digit, so 12x is caught by comparing end with the end of the text,
    // while 4294967296 is caught by the range error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

std::string badSeed(std::string_view text) {
    return "the seed must be a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint32_t>::max()) +
           ", not '" + shown(text) + "'";
}

}  // namespace

// The first mistake ends the reading at once, even if --help came before it. Where a valid option
// is repeated, the later one wins: a second --seed replaces the first, and --replay and --games
// overwrite each other's request.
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
            // The next argument is taken whatever it looks like, so in "--seed --help" the second
            // word is reported as a bad seed and not obeyed as an option.
            seedText = args[++i];
        } else if (arg == "--replay") {
            if (i + 1 == args.size()) return mistake("--replay needs a recording's file name");
            line.request = CommandLine::Request::Replay;
            line.recording = args[++i];
        } else if (arg == "--games") {
            line.request = CommandLine::Request::Games;
        } else if (arg.starts_with("--seed=")) {
            // The extra 1 skips the equals sign: "--seed=42" leaves "42". A bare "--seed=" leaves
            // an empty text, which still counts as a given seed and is refused by parseSeed.
            seedText = arg.substr(kSeedOption.size() + 1);
        } else if (arg.starts_with("-")) {
            return mistake("unknown option '" + shown(arg) + "'");
        } else {
            return mistake("unexpected argument '" + shown(arg) + "'");
        }
        if (seedText) {
            line.seed = parseSeed(*seedText);
            if (!line.seed) return mistake(badSeed(*seedText));
        }
    }
    // Decided after the loop so that help and version override a replay or games request wherever
    // they stand, with help ahead of version.
    if (help) {
        line.request = CommandLine::Request::Help;
    } else if (version) {
        line.request = CommandLine::Request::Version;
    }
    return line;
}

CommandLine parseCommandLine(int argc, const char* const argv[]) {
    std::vector<std::string_view> args;
    // Starts at 1 because argv[0] is the program's name. The views borrow argv's strings without
    // copying them.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

// An empty result means nothing was printed and the caller must act on the request itself.
// Otherwise the number is the exit status: 0 for help and version, which go to out, and 2 for a
// mistake, which goes to err with the usage line below it.
std::optional<int> answerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err,
                                     SaveFolderHelp where) {
    switch (line.request) {
        case CommandLine::Request::Play:
        case CommandLine::Request::Replay:
        case CommandLine::Request::Games: return std::nullopt;
        case CommandLine::Request::Help: out << helpText(where); return 0;
        case CommandLine::Request::Version: out << "gravemire " << kVersion << '\n'; return 0;
        case CommandLine::Request::Mistake:
            err << "gravemire: " << line.mistake << '\n' << usageLine(where) << '\n';
            return 2;
    }
    // Reached only by a request value that no case names, which is treated as a failure.
    return 2;
}
