// Recordings: what recording costs a key, how small a long game's recording
// is (before compression, compressed, and as a link's base64url text), and how
// fast a headless replay runs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/input_tap.h"
#include "platform/recording/recorder.h"
#include "platform/recording/replayer.h"
#include "platform/screen.h"
#include "shell/startup.h"
#include "tools/scratch_directory.h"

namespace {

constexpr std::uint32_t kSeed = 2026;

// A long game a bot plays: cheat mode, then steps in every direction with a
// search now and then and a heal often enough never to die.
std::vector<std::string> longGame(int keys) {
    std::vector<std::string> script = {" ", "n", std::string(key::Enter)};
    const auto type = [&](std::string_view text) {
        for (const char c : text) script.emplace_back(1, c);
        script.emplace_back(key::Enter);
    };
    type("Bench");
    script.emplace_back("v");
    type("zorbleplunk");
    type("q");
    // Strong enough that no trap or blow between two heals can end the game.
    for (int i = 0; i < 300; ++i) script.emplace_back("6");
    const std::string_view steps[] = {key::Up,   key::Right, key::Down, key::Left,
                                      key::Home, key::PgDn,  key::End,  key::PgUp};
    std::uint32_t state = 12345;
    while (static_cast<int>(script.size()) < keys - 1) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t r = (state >> 16) % 100;
        if (r < 10) {
            script.emplace_back("4");
        } else if (r < 14) {
            script.emplace_back("s");
        } else if (r < 15) {
            script.emplace_back("3");  // the monsters gone, so that the bot lives
        } else {
            script.emplace_back(steps[r % 8]);
        }
    }
    script.emplace_back("Q");
    return script;
}

struct Played {
    std::size_t keys = 0;
    std::size_t eventBytes = 0;
    std::string file;
};

// Plays the keys headless, recorded into path when one is given.
Played play(const std::vector<std::string>& keys, const std::string& path) {
    resetProgramState();
    HeadlessBackend typist;
    typist.pushKeys(keys);
    installBackend(&typist);
    std::optional<Recorder> recorder;
    if (!path.empty()) {
        recorder.emplace(path, Recorder::Options{false, false});
        installInputTap(&*recorder);
    }
    const int code = runGame(kSeed);
    installInputTap(nullptr);
    Played p;
    if (recorder) {
        recorder->finish(code);
        p.keys = recorder->keys();
        p.eventBytes = recorder->eventBytes();
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        p.file = content.str();
    }
    installBackend(nullptr);
    return p;
}

ScratchDirectory& scratch() {
    static ScratchDirectory folder(ScratchDirectory::inMemory(), "gravemire-bench-recording");
    return folder;
}

void BM_GameOfKeys(benchmark::State& state) {
    scratch();
    const std::vector<std::string> keys = longGame(static_cast<int>(state.range(1)));
    const bool recorded = state.range(0) == 1;
    for (auto _ : state) play(keys, recorded ? "cost.grvrec" : ""), std::filesystem::remove("cost.grvrec");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
    state.SetLabel(recorded ? "recorded" : "not recorded");
}
BENCHMARK(BM_GameOfKeys)->Args({0, 2000})->Args({1, 2000})->Args({0, 20000})->Unit(benchmark::kMillisecond);

// What recording adds to one key the game reads: an empty look, a wait and the
// key, as the command loop reads them, written down (blocks included). Set
// beside a key's whole cost in BM_GameOfKeys (tens of microseconds).
class AlwaysAKey : public HeadlessBackend {
public:
    std::string pollKey() override { return (++n_ & 1) != 0 ? std::string() : std::string(key::Down); }
    void waitForKey() override {}
    double timerSeconds() override { return static_cast<double>(n_) * 0.1; }

private:
    long n_ = 0;
};

void BM_RecordingAKey(benchmark::State& state) {
    scratch();
    AlwaysAKey backend;
    installBackend(&backend);
    Recorder recorder("key.grvrec", Recorder::Options{false, false});
    recorder.seed(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(recorder.pollKey(false));
        recorder.waitForKey();
        benchmark::DoNotOptimize(recorder.pollKey(false));
    }
    recorder.finish(0);
    installBackend(nullptr);
    std::filesystem::remove("key.grvrec");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordingAKey);

std::string base64url(std::string_view bytes) {
    constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<std::uint8_t>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kDigits[(bits >> held) & 63];
        }
    }
    if (held > 0) out += kDigits[(bits << (6 - held)) & 63];
    return out;
}

// A replay of a game of 20,000 keys, with the sizes of its recording: on a
// back end that is handed every page shown (0), and as gravemire-run --replay
// plays it, on one that is handed none (1).
void BM_ReplayOf20000Keys(benchmark::State& state) {
    const bool pagesShown = state.range(0) == 0;
    scratch();
    static const Played recorded = play(longGame(20000), "long.grvrec");
    RecordingOrError read = parseRecording(recorded.file, "long");
    if (!read.recording) {
        state.SkipWithError(read.error.c_str());
        return;
    }
    for (auto _ : state) {
        resetProgramState();
        HeadlessBackend noKeys;
        if (!pagesShown) noKeys.showNoPages();
        installBackend(&noKeys);
        Replayer replayer(*read.recording);
        installInputTap(&replayer);
        benchmark::DoNotOptimize(runGame(std::nullopt));
        installInputTap(nullptr);
        installBackend(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(recorded.keys));
    state.counters["keys"] = static_cast<double>(recorded.keys);
    state.counters["bytes_per_key"] = static_cast<double>(recorded.eventBytes) / static_cast<double>(recorded.keys);
    state.counters["file_bytes"] = static_cast<double>(recorded.file.size());
    state.counters["link_bytes"] = static_cast<double>(base64url(recorded.file).size());
    state.SetLabel(pagesShown ? "pages shown" : "as gravemire-run");
}
BENCHMARK(BM_ReplayOf20000Keys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
