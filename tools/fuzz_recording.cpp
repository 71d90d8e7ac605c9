// A libFuzzer target over the recording reader and the replay. An input is a
// mode byte and then, for an even mode, a .grvrec file as it is (or, with bit 2
// set, deflate data put in a block whose checks hold, for the inflater); for an
// odd one, the events of a recording, made into a file whose checks hold, so
// that the fuzzer reaches the events and the replay past the checksums. Every input
// must be refused with a sentence, or replay through the real game on the
// headless back end until the game ends, the recording runs out, or the game
// asks for what the recording does not hold next.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/input_tap.h"
#include "platform/recording/recording_file.h"
#include "platform/recording/replayer.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "tools/scratch_directory.h"

namespace {

HeadlessBackend headless;
std::optional<ScratchDirectory> work;  // the replayed start-up's lock file goes here
std::filesystem::path startDirectory;

// The fuzzer's own paths are relative to where it started.
class InWorkDirectory {
public:
    InWorkDirectory() { std::filesystem::current_path(work->path()); }
    ~InWorkDirectory() { std::filesystem::current_path(startDirectory); }
    InWorkDirectory(const InWorkDirectory&) = delete;
    InWorkDirectory& operator=(const InWorkDirectory&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startDirectory = std::filesystem::current_path();
    try {
        work.emplace(ScratchDirectory::inMemory(), "gravemire-fuzz-recording");
    } catch (const std::exception&) {
        std::cerr << "gravemire-fuzz-recording: cannot make a work directory\n";
        std::exit(2);
    }
    std::filesystem::current_path(startDirectory);
    installBackend(&headless);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string file(rest);
    if ((data[0] & 1) != 0) {
        BlockWriter blocks;
        file = BlockWriter::header(11) + blocks.block(rest, (data[0] & 2) != 0);
    } else if ((data[0] & 4) != 0) {
        // Deflate data as it is, in a block whose checks hold: the reader's own inflater is reached.
        file = BlockWriter::header(11) + recordingBlock(rest, (data[0] & 2) != 0);
    }
    RecordingOrError read = parseRecording(file, "it");
    if (!read.recording) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos) {
            std::cerr << "gravemire-fuzz-recording: refused without one sentence\n";
            std::abort();
        }
        return 0;
    }
    const InWorkDirectory inWork;
    resetProgramState();
    Replayer replayer(std::move(*read.recording));
    installInputTap(&replayer);
    try {
        runGame(std::nullopt);
    } catch (const ReplayOver&) {}
    installInputTap(nullptr);
    return 0;
}
