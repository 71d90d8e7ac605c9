// The Windows game: the Win32 back end under the game, the saves in %APPDATA%\Gravemire.

#include <windows.h>

#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_map_file.h"
#include "platform/recording/recording_file.h"
#include "platform/screen.h"
#include "platform/win32/console.h"
#include "platform/win32/save_folder.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_backend.h"
#include "shell/command_line.h"
#include "shell/games_list.h"
#include "shell/icon.h"
#include "shell/recorded_run.h"
#include "shell/startup.h"

namespace {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> arguments(int count, wchar_t** wide) {
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i)
        if (wide[i] != nullptr) args.push_back(utf8Text(wide[i]));
    return args;
}

int fail(const std::string& why) {
    tellOnConsole("gravemire: " + why + "\n", true);
    return 1;
}

}  // namespace

// The C runtime's UTF-16 arguments (linked with -municode): split by the rules
// every Windows program's runtime follows, without loading the shell for it.
int wmain(int argc, wchar_t** argv) {
    const std::vector<std::string> args = arguments(argc, argv);
    const std::vector<std::string_view> views(args.begin(), args.end());
    const CommandLine line = parseCommandLine(views);
    std::ostringstream out, err;
    if (const std::optional<int> status = answerCommandLine(line, out, err, SaveFolderHelp::AppData)) {
        if (!out.str().empty()) tellOnConsole(out.str(), false);
        if (!err.str().empty()) tellOnConsole(err.str(), true);
        return *status;
    }

    if (line.terminal) {
        tellOnConsole("gravemire: --terminal plays in a terminal, which the Windows game does not\n", true);
        return 2;
    }
    // A recording is named from where the game was started, before it moves into its save folder.
    std::optional<Recording> replay;
    if (line.request == CommandLine::Request::Replay) {
        RecordingOrError read = readRecordingFile(line.recording);
        if (!read.recording) {
            tellOnConsole("gravemire: " + read.error + "\n", true);
            return 2;
        }
        replay = std::move(read.recording);
    }

    std::string problem;
    if (!enterSaveFolder(problem)) return fail(problem);
    if (line.request == CommandLine::Request::Games) {
        const int status = printGamesList(out, err);
        if (!out.str().empty()) tellOnConsole(out.str(), false);
        if (!err.str().empty()) tellOnConsole(err.str(), true);
        return status;
    }
    constexpr int kWindowIconScale = 4;  // 64 pixels, the size Windows shows in the task switcher
    std::optional<Win32Backend> window;
    try {
        window.emplace(Win32Icon{kIconSize * kWindowIconScale, iconPixels(kWindowIconScale)});
    } catch (const Win32Error& e) {
        return fail(e.what());
    }
    installBackend(&*window);
    usePlayersKeyMap(err);
    if (!err.str().empty()) tellOnConsole(err.str(), true);
    try {
        if (replay) return replayInWindow(std::move(*replay), line.recording);
        return playRecordedGame(line.seed);
    } catch (const ProgramExit& e) {
        return e.code;
    } catch (const std::exception& e) {
        return fail(std::string("stopped by an internal error: ") + e.what());
    }
}
