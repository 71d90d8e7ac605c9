// The terminal test's helper (tests/platform/terminal/terminal_test.sh):
//
//   gravemire-terminal-check keys SCRIPT
//       the keys of a key script as tmux send-keys takes them, one a line:
//       "K name" for a named key, "L c" for a character sent literally
//   gravemire-terminal-check compare CAPTURE SCREEN COLORS DRAWN
//       compares tmux's capture-pane -p -e -N of the game with the runner's
//       --screen, --colors and --drawn of the same game: every cell where the
//       runner shows a character (and no pixels) shows it in its colours.

#include <algorithm>
#include <array>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "tools/key_script.h"
#include "tools/terminal_emulator.h"

namespace {

// Two helpers for a shell test, chosen by the first argument. keys turns a parsed key script into
// lines for tmux. compare feeds a captured screen to TerminalEmulator and checks its cells against
// three text files from the runner, read through readFile and linesOf. Both return the exit
// status: 2 means the input could not be used, while 1 comes only from compare, for a mismatch or
// nothing to compare. A file that cannot be opened reads as empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Blank lines are kept, and a newline at the very end adds no extra line, so 60 rows count as 60
// with or without it.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The tmux names of the keys the game's key texts stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTmuxNames{{
    {key::Up, "Up"},
    {key::Down, "Down"},
    {key::Left, "Left"},
    {key::Right, "Right"},
    {key::Home, "Home"},
    {key::End, "End"},
    {key::PgUp, "PPage"},
    {key::PgDn, "NPage"},
    {key::Insert, "IC"},
    {key::Delete, "DC"},
    {key::Esc, "Escape"},
    {key::Enter, "Enter"},
    {key::Backspace, "BSpace"},
    {"\t", "Tab"},
    {" ", "Space"},
    {key::F12, "F12"},
}};

int keys(const std::string& path) {
    const KeyScript script = parseKeyScript(readFile(path));
    if (!script.error.empty()) {
        std::cerr << "gravemire-terminal-check: " << script.error << '\n';
        return 2;
    }
    // Lines go out as the keys are converted, so a key without a tmux form ends the list part way;
    // status 2 tells the caller that it is incomplete.
    for (const std::string& k : script.keys) {
        const auto named =
            std::find_if(kTmuxNames.begin(), kTmuxNames.end(), [&](auto& row) { return row.first == k; });
        if (named != kTmuxNames.end()) {
            std::cout << "K " << named->second << '\n';
        } else if (k.size() == 1 && k[0] > 0x20 && k[0] < 0x7F) {
            // Printable ASCII only. The space is not in this range, as it would be lost at the end
            // of a line; the table sends it as "Space".
            std::cout << "L " << k << '\n';
        } else {
            std::cerr << "gravemire-terminal-check: no tmux key for " << keyScriptName(k) << '\n';
            return 2;
        }
    }
    return 0;
}

// Reads the length from the first byte, then adds six bits from each following byte. E2 94 80
// starts as 2, becomes 0x94 and then 0x2500. A sequence cut off by the end of the text gives one
// code from the bytes there are.
std::vector<char32_t> decode(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t code = c;
        std::size_t length = 1;
        if (c >= 0xF0)
            code = c & 0x07, length = 4;
        else if (c >= 0xE0)
            code = c & 0x0F, length = 3;
        else if (c >= 0xC0)
            code = c & 0x1F, length = 2;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(code);
        i += length;
    }
    return out;
}

int compare(const std::string& capture, const std::string& screen, const std::string& colors,
            const std::string& drawn) {
    TerminalEmulator terminal(kTextColumns, kTextRows);
    const std::vector<std::string> captured = linesOf(readFile(capture));
    // Each row is put in place by a cursor command, with row numbers from 1, so no line feed can
    // scroll the emulated screen.
    for (std::size_t row = 0; row < captured.size() && row < kTextRows; ++row)
        terminal.feed("\x1B[" + std::to_string(row + 1) + "H" + captured[row]);
    const std::vector<std::string> text = linesOf(readFile(screen));
    const std::vector<std::string> runs = linesOf(readFile(colors));
    const std::vector<std::string> pixels = linesOf(readFile(drawn));
    // Also catches files that could not be read, which have no rows. The message names 60 in
    // words, so it has to follow kTextRows.
    if (text.size() != kTextRows || runs.size() != kTextRows || pixels.size() != kTextRows) {
        std::cerr << "gravemire-terminal-check: the runner's files do not hold 60 rows\n";
        return 2;
    }
    int compared = 0, wrong = 0;
    for (int row = 0; row < kTextRows; ++row) {
        const std::vector<char32_t> glyphs = decode(text[static_cast<std::size_t>(row)]);
        // "row 3: 1-80 FFFFFF/000000 ..."
        std::array<std::uint32_t, kTextColumns> fg{}, bg{};
        std::istringstream words(runs[static_cast<std::size_t>(row)]);
        std::string word;
        // Skips "row" and "3:", leaving pairs of a column span and its colours.
        words >> word >> word;
        for (std::string span, pair; words >> span >> pair;) {
            // Columns count from 1 and include the last: "1-80 FFFFFF/000000" fills indexes 0 to
            // 79, with the text colour from characters 0 to 5 and the background from 7 to 12,
            // past the slash. Columns that no span names stay 0.
            const int first = std::stoi(span.substr(0, span.find('-')));
            const int last = std::stoi(span.substr(span.find('-') + 1));
            for (int c = first; c <= last && c <= kTextColumns; ++c) {
                fg[static_cast<std::size_t>(c - 1)] =
                    static_cast<std::uint32_t>(std::stoul(pair.substr(0, 6), nullptr, 16));
                bg[static_cast<std::size_t>(c - 1)] =
                    static_cast<std::uint32_t>(std::stoul(pair.substr(7, 6), nullptr, 16));
            }
        }
        for (int column = 0; column < kTextColumns && column < static_cast<int>(glyphs.size()); ++column) {
            const auto c = static_cast<std::size_t>(column);
            // A blank has no glyph to check, and a cell marked "#" is covered by pixels, so
            // neither counts as compared.
            if (glyphs[c] == U' ' || pixels[static_cast<std::size_t>(row)][c] == '#') continue;
            ++compared;
            const EmulatedCell& shown = terminal.at(row, column);
            if (shown.glyph == glyphs[c] && shown.fg == fg[c] && shown.bg == bg[c]) continue;
            // All differing cells are counted, but only the first ten are printed. std::dec at the
            // end matters because std::hex stays set on the stream and would change the next row
            // number.
            if (wrong++ < 10) {
                std::cerr << "row " << row + 1 << ", column " << column + 1 << ": the terminal shows U+" << std::hex
                          << static_cast<unsigned>(shown.glyph) << " " << shown.fg << "/" << shown.bg
                          << ", the runner U+" << static_cast<unsigned>(glyphs[c]) << " " << fg[c] << "/" << bg[c]
                          << std::dec << '\n';
            }
        }
    }
    std::cout << compared << " cells compared, " << wrong << " differ\n";
    // A run that compared no cell fails too, so an empty screen cannot pass as a match.
    return wrong == 0 && compared > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keys") return keys(args[1]);
    if (args.size() == 5 && args[0] == "compare") return compare(args[1], args[2], args[3], args[4]);
    std::cerr << "usage: gravemire-terminal-check keys SCRIPT | compare CAPTURE SCREEN COLORS DRAWN\n";
    return 2;
}
