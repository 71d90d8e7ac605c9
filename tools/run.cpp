// Runs the real game on the headless back end from a seed and a key script, in
// the current directory, and writes the final screen as text (and as PNG).

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replayer.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "state/save_files.h"
#include "tools/key_script.h"
#include "tools/png_writer.h"
#include "tools/scratch_directory.h"

namespace {

constexpr std::string_view kUsage =
    "usage: gravemire-run --seed N (--keys FILE | --script TEXT) [--record FILE] [OUTPUTS]\n"
    "       gravemire-run --replay FILE [--save-dir DIR] [OUTPUTS]\n"
    "  Plays the game headless from the seed and the key script, then prints the\n"
    "  final screen (or writes it to --screen FILE); --colors writes the colours of\n"
    "  its text as runs per row, --drawn which cells show pixels drawn one by one\n"
    "  (a row of '.' and '#' for each text row), --png a picture of it. --record\n"
    "  writes what the game read as a recording (.grvrec); --replay plays one to its\n"
    "  end, and --save-dir leaves there the last pair the replayed game saved.\n"
    "  OUTPUTS: [--screen FILE] [--colors FILE] [--drawn FILE] [--png FILE]\n";

// Each row as runs of one colour: "row 3: 1-80 FFFFFF/000000 ...".
std::string colorRuns() {
    std::ostringstream out;
    out << std::hex << std::uppercase << std::setfill('0');
    for (int row = 1; row <= kTextRows; ++row) {
        out << std::dec << "row " << row << ":";
        int first = 1;
        // The loop goes one column past the row so that the last run is closed too: a row of one
        // colour is written as 1-80 when column reaches 81.
        for (int column = 2; column <= kTextColumns + 1; ++column) {
            const TextCell a = screenCell(row, first);
            const TextCell b = screenCell(row, column);
            // Comparing with the first cell of the run is enough, since each cell passed over had
            // the same two colours.
            if (column <= kTextColumns && a.fg == b.fg && a.bg == b.bg) continue;
            // The number base stays set in the stream, so it is switched back for the columns. The
            // width holds for one value only and is set for each colour.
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
    // Rows and columns count from 0 here, while the cells read for the colour runs count from 1.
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

bool writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns the exit code as well as printing, so that main can leave with one return statement.
int usage(std::string_view problem) {
    std::cerr << "gravemire-run: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

// One of two runs is made, a replay or a fresh game from a script, and both then meet at the
// output code at the end. Exit code 2 reports bad options or an unusable recording, 1 a scratch
// folder or file that could not be made or written; otherwise the game's own code is returned.
int main(int argc, char** argv) {
    // Optional because 0 is a valid seed and cannot stand for a missing one. For the same reason
    // haveScript is kept apart from the text: an empty script is allowed.
    std::optional<std::uint32_t> seed;
    std::string scriptText, screenPath, colorsPath, drawnPath, pngPath, recordPath, replayPath, saveDir;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that is last on the line has no value, matches none of the branches that need
        // one and ends up as "incomplete".
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--seed" && hasValue) {
            const std::string_view v = argv[++i];
            std::uint32_t n = 0;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // Parsing into an unsigned 32-bit number refuses a minus sign and anything from
            // 4294967296 up. The pointer check refuses trailing characters, as in "12x".
            if (ec != std::errc{} || ptr != v.data() + v.size())
                return usage("the seed must be a whole number from 0 to 4294967295");
            seed = n;
        } else if (arg == "--keys" && hasValue) {
            // A folder would read as an empty script and a pipe might never end.
            std::error_code error;
            // The index moves on inside this call, so the uses of argv[i] below already mean the
            // file name.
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
        } else if (arg == "--record" && hasValue) {
            recordPath = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            replayPath = argv[++i];
        } else if (arg == "--save-dir" && hasValue) {
            saveDir = argv[++i];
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
    // Stays 0 when the run ends by an exception, so a script that is used up or a recording played
    // to its end counts as success.
    int code = 0;
    HeadlessBackend headless;
    // Only the page the run ends on is read.
    headless.showNoPages();
    installBackend(&headless);
    if (!replayPath.empty()) {
        // These options belong to a fresh run. They are refused, not ignored, so that nobody takes
        // a replay for a run from the given seed.
        if (seed || haveScript || !recordPath.empty()) return usage("--replay takes no seed, key script or --record");
        RecordingOrError read = readRecordingFile(replayPath);
        if (!read.recording) {
            std::cerr << "gravemire-run: " << read.error << "\n";
            return 2;
        }
        Replayer replayer(std::move(*read.recording));
        // The tap is a plain pointer to a local, so it is taken out again after the game, while
        // the replayer still exists.
        installInputTap(&replayer);
        // The replayed game touches no save folder; its start-up's lock file goes here.
        std::optional<ScratchDirectory> scratch;
        try {
            scratch.emplace(std::filesystem::temp_directory_path(), "gravemire-replay");
        } catch (const std::exception&) {
            std::cerr << "gravemire-run: cannot make a scratch folder for the replay\n";
            return 1;
        }
        // The game ends here in one of two ways: it returns its exit code, or ReplayOver is thrown
        // out of it when the recording can take it no further. Only a replay that diverged stops
        // the tool; after the others the final screen is still written.
        try {
            code = runGame(std::nullopt);
            std::cerr << "gravemire-run: the game ended with exit code " << code << "\n";
        } catch (const ReplayOver& over) {
            if (over.why == ReplayOver::Why::Diverged) {
                std::cerr << "gravemire-run: " << replayDoesNotFit("the recording " + replayPath) << '\n';
                return 2;
            }
            std::cerr << "gravemire-run: the recording is played to its end; the game was waiting for a key\n";
        }
        installInputTap(nullptr);
        scratch.reset();
        if (!saveDir.empty()) {
            // A game that never saved leaves no pair, and then nothing is written and that is no
            // error. The folder must exist already, since opening a file does not create it. If
            // the level file fails, the player file is not tried.
            const auto& pair = replayer.lastSavedPair();
            if (pair && (!writeBytes(std::filesystem::path(saveDir) / kLevelSaveFile, pair->first) ||
                         !writeBytes(std::filesystem::path(saveDir) / kPlayerSaveFile, pair->second))) {
                std::cerr << "gravemire-run: cannot write the saved pair into " << saveDir << "\n";
                return 1;
            }
        }
    } else {
        if (!seed) return usage("--seed is required, so that a run can be replayed");
        if (!haveScript) return usage("a key script is required (--keys or --script)");
        if (!saveDir.empty()) return usage("--save-dir goes with --replay");

        const KeyScript script = parseKeyScript(scriptText);
        if (!script.error.empty()) return usage("key script, " + script.error);

        // All keys are queued before the game starts. Once they are used up and the game wants
        // another, KeyScriptExhausted carries control out of runGame to the handler below.
        headless.pushKeys(script.keys);
        // Declared outside the try block so that the recorder outlives the exception and can still
        // write what it holds.
        std::optional<Recorder> recorder;
        if (!recordPath.empty()) {
            recorder.emplace(recordPath, Recorder::Options{false, false});
            installInputTap(&*recorder);
        }
        // The exit code cannot tell the two endings apart, as 0 may also come from a game that
        // ended properly.
        bool ended = false;
        try {
            code = runGame(seed);
            ended = true;
            std::cerr << "gravemire-run: the game ended with exit code " << code << "\n";
        } catch (const KeyScriptExhausted&) {
            std::cerr << "gravemire-run: the key script is used up; the game was waiting for a key\n";
        }
        // Taken out on both paths, before the recording is closed and before the recorder goes out
        // of scope.
        installInputTap(nullptr);
        if (recorder) {
            // A script that ran out leaves the game waiting: the recording stops there, unfinished.
            if (ended) {
                recorder->finish(code);
            } else {
                recorder->writePending();
            }
            // One check serves both ways of closing the recording. A failure leaves before any
            // screen output is written.
            if (!recorder->error().empty()) {
                std::cerr << "gravemire-run: " << recorder->error() << "\n";
                return 1;
            }
        }
    }

    const std::string text = screenText();
    if (screenPath.empty()) {
        // The screen goes to standard output and the notices to standard error, so the screen can
        // be piped on by itself.
        std::cout << text;
    } else if (!writeFile(screenPath, text)) {
        std::cerr << "gravemire-run: cannot write " << screenPath << "\n";
        return 1;
    }
    // The runs are worked out only when a path was given. The outputs are written in turn, and a
    // failure leaves those already written in place.
    if (!colorsPath.empty() && !writeFile(colorsPath, colorRuns())) {
        std::cerr << "gravemire-run: cannot write " << colorsPath << "\n";
        return 1;
    }
    if (!drawnPath.empty() && !writeFile(drawnPath, drawnCells())) {
        std::cerr << "gravemire-run: cannot write " << drawnPath << "\n";
        return 1;
    }
    // Takes the same visible page as the drawn marks, so the two outputs describe one picture.
    if (!pngPath.empty() && !writePng(pngPath, page(visiblePageIndex()))) {
        std::cerr << "gravemire-run: cannot write " << pngPath << "\n";
        return 1;
    }
    return code;
}
