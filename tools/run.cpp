// Runs the real game on the headless back end from a seed and a key script, in
// the current directory, and writes the final screen as text (and as PNG).

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "tools/key_script.h"
#include "tools/png_writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: gravemire-run --seed N (--keys FILE | --script TEXT) [--screen FILE] [--colors FILE] [--drawn FILE]\n"
    "                     [--png FILE]\n"
    "  Plays the game headless from the seed and the key script, then prints the\n"
    "  final screen (or writes it to --screen FILE); --colors writes the colours of\n"
    "  its text as runs per row, --drawn which cells show pixels drawn one by one\n"
    "  (a row of '.' and '#' for each text row), --png a picture of it.\n";

// Each row as runs of one colour: "row 3: 1-80 FFFFFF/000000 ...".
std::string colorRuns() {
    std::ostringstream out;
    out << std::hex << std::uppercase << std::setfill('0');
    for (int row = 1; row <= kTextRows; ++row) {
        out << std::dec << "row " << row << ":";
        int first = 1;
        for (int column = 2; column <= kTextColumns + 1; ++column) {
            const TextCell a = screenCell(row, first);
            const TextCell b = screenCell(row, column);
            if (column <= kTextColumns && a.fg == b.fg && a.bg == b.bg) continue;
            out << std::dec << ' ' << first << '-' << column - 1 << ' ' << std::hex << std::setw(6) << a.fg << '/'
                << std::setw(6) << a.bg;
            first = column;
        }
        out << '\n';
    }
    return out.str();
}

// Each row as 80 marks: '#' where the cell shows pixels drawn one by one, else '.'.
std::string drawnCells() {
    std::string out;
    const Page& shown = page(visiblePageIndex());
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column)
            out += cellShowsDrawnPixels(shown, row, column) ? '#' : '.';
        out += '\n';
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

int usage(std::string_view problem) {
    std::cerr << "gravemire-run: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::uint32_t> seed;
    std::string scriptText, screenPath, colorsPath, drawnPath, pngPath;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--seed" && hasValue) {
            const std::string_view v = argv[++i];
            std::uint32_t n = 0;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (ec != std::errc{} || ptr != v.data() + v.size())
                return usage("the seed must be a whole number from 0 to 4294967295");
            seed = n;
        } else if (arg == "--keys" && hasValue) {
            // A folder would read as an empty script and a pipe might never end.
            std::error_code error;
            if (!std::filesystem::is_regular_file(argv[++i], error))
                return usage("the key script " + std::string(argv[i]) + " is not a regular file");
            std::ifstream file(argv[i], std::ios::binary);
            if (!file) return usage("cannot read the key script " + std::string(argv[i]));
            std::ostringstream content;
            content << file.rdbuf();
            scriptText = content.str();
            haveScript = true;
        } else if (arg == "--script" && hasValue) {
            scriptText = argv[++i];
            haveScript = true;
        } else if (arg == "--screen" && hasValue) {
            screenPath = argv[++i];
        } else if (arg == "--colors" && hasValue) {
            colorsPath = argv[++i];
        } else if (arg == "--drawn" && hasValue) {
            drawnPath = argv[++i];
        } else if (arg == "--png" && hasValue) {
            pngPath = argv[++i];
        } else {
            return usage("unknown or incomplete option " + std::string(arg));
        }
    }
    if (!seed) return usage("--seed is required, so that a run can be replayed");
    if (!haveScript) return usage("a key script is required (--keys or --script)");

    const KeyScript script = parseKeyScript(scriptText);
    if (!script.error.empty()) return usage("key script, " + script.error);

    HeadlessBackend headless;
    headless.pushKeys(script.keys);
    installBackend(&headless);
    int code = 0;
    try {
        code = runGame(seed);
        std::cerr << "gravemire-run: the game ended with exit code " << code << "\n";
    } catch (const KeyScriptExhausted&) {
        std::cerr << "gravemire-run: the key script is used up; the game was waiting for a key\n";
    }

    const std::string text = screenText();
    if (screenPath.empty()) {
        std::cout << text;
    } else if (!writeFile(screenPath, text)) {
        std::cerr << "gravemire-run: cannot write " << screenPath << "\n";
        return 1;
    }
    if (!colorsPath.empty() && !writeFile(colorsPath, colorRuns())) {
        std::cerr << "gravemire-run: cannot write " << colorsPath << "\n";
        return 1;
    }
    if (!drawnPath.empty() && !writeFile(drawnPath, drawnCells())) {
        std::cerr << "gravemire-run: cannot write " << drawnPath << "\n";
        return 1;
    }
    if (!pngPath.empty() && !writePng(pngPath, page(visiblePageIndex()))) {
        std::cerr << "gravemire-run: cannot write " << pngPath << "\n";
        return 1;
    }
    return code;
}
