/*
 * Answers the game's calls by way of the back end and turns what comes back into events. Each
 * event is encoded into one pending buffer, which is compressed and flushed to the file as a block
 * once enough time has passed, after a save, and at the end. The file has to be opened first, by
 * the seed call or a takeover from a replay, as that sets the zero of the clock and writes the
 * header. Empty key looks are only counted, and the count must go out before any other event so
 * that the order holds. When a write fails, recording stops but the game still gets its answers.
 */
#include "platform/recording/recorder.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/backend.h"
#include "platform/local_time.h"
#include "platform/screen.h"

namespace {

constexpr double kBlockSeconds = 2.0;
constexpr std::size_t kLongestNamePart = 24;

}  // namespace

Recorder::Recorder(std::string path, Options options) : path_(std::move(path)), options_(options) {}

Recorder::~Recorder() {
    if (file_ != nullptr) std::fclose(file_);
}

void Recorder::open(std::uint32_t seed) {
    // A second call keeps the first file and seed, and an earlier failure is not tried again, so
    // the first error stands.
    if (file_ != nullptr || !error_.empty()) return;
    seed_ = seed;
    // A folder that could not be made is not reported here: fopen then fails and sets the error.
    std::error_code ignored;
    const std::filesystem::path where(path_);
    if (where.has_parent_path()) std::filesystem::create_directories(where.parent_path(), ignored);
    // An existing file is some other game's: never written over.
    if (std::filesystem::exists(where, ignored)) {
        error_ = "the recording " + path_ + " is already there";
        return;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
        error_ = "cannot make the recording " + path_;
        return;
    }
    // Key times and the wait for the first block both count from this moment.
    started_ = backend().timerSeconds();
    lastBlock_ = started_;
    write(BlockWriter::header(seed));
}

void Recorder::startWith(std::uint32_t seed, const std::vector<RecordedEvent>& events) {
    open(seed);
    // A version 1 replay answered the lock as free without a word of it in its file.
    if (!events.empty() && !std::holds_alternative<RecordedFolderLock>(events.front()))
        encodeEvent(RecordedFolderLock{false}, pending_);
    for (const RecordedEvent& e : events) {
        if (std::holds_alternative<RecordedKey>(e)) ++keys_;
        encodeEvent(e, pending_);
    }
    // Assigned, not added to: this counts on the buffer having been empty before the replayed
    // events went in.
    eventBytes_ = pending_.size();
    // The next key's time counts from the takeover, not from the last replayed key.
    lastKeyHundredths_ = hundredthsNow();
    writeBlock(false);
}

void Recorder::write(const std::string& bytes) {
    if (file_ == nullptr) return;
    // Each block goes out whole and at once, so the file always ends after one.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        // With the file closed and null, later writes return at once and the destructor has
        // nothing left to close.
        error_ = "cannot write the recording " + path_;
        std::fclose(file_);
        file_ = nullptr;
    }
}

// Rounded down from the start, not from the key before, so rounding errors don't add up: keys at
// 0.019 s and 0.031 s stand at 1 and 3, which records a gap of 2.
int Recorder::hundredthsNow() { return static_cast<int>(std::floor((backend().timerSeconds() - started_) * 100.0)); }

void Recorder::add(const RecordedEvent& event) {
    if (finished_) return;
    const std::size_t before = pending_.size();
    encodeEvent(event, pending_);
    eventBytes_ += pending_.size() - before;
}

// Call this before adding any event but a key, or a replay would hand out the empty looks after
// it.
void Recorder::putEmpties() {
    if (empties_ > 0) add(RecordedEmpties{static_cast<std::uint32_t>(empties_)});
    empties_ = 0;
}

void Recorder::writeBlock(bool last) {
    // An empty buffer makes no block, except at the end, where the block itself marks the game as
    // finished.
    if (finished_ || (pending_.empty() && !last)) return;
    write(blocks_.block(pending_, last));
    pending_.clear();
    lastBlock_ = backend().timerSeconds();
    finished_ = last;
    if (file_ != nullptr && afterBlock_) afterBlock_(path_);
}

std::string Recorder::pollKey(bool asTyped) {
    std::string k = pollTranslatedKey(asTyped);
    if (finished_) return k;
    if (k.empty()) {
        ++empties_;
        return k;
    }
    // Five empty looks before a key become a run of 3 here, and the other 2 go in the key's token.
    while (empties_ > 2) {
        // Only up to two empty looks fit in a key's token.
        add(RecordedEmpties{static_cast<std::uint32_t>(empties_ - 2)});
        empties_ = 2;
    }
    const int now = hundredthsNow();
    // A clock that steps back would give a negative gap, which as an unsigned number would be
    // huge; it is recorded as 0.
    add(RecordedKey{k, empties_, static_cast<std::uint32_t>(std::max(now - lastKeyHundredths_, 0))});
    lastKeyHundredths_ = std::max(now, lastKeyHundredths_);
    empties_ = 0;
    ++keys_;
    if (backend().timerSeconds() - lastBlock_ >= kBlockSeconds) writeBlock(false);
    return k;
}

void Recorder::waitForKey() {
    try {
        if (options_.idleBlocks && !finished_ && !pending_.empty()) {
            // With the last block 0.5 s ago, 1.5 s are left and the wait is given 1500 ms.
            const double left = kBlockSeconds - (backend().timerSeconds() - lastBlock_);
            // The player stopped: what was played goes to the file before long.
            if (left <= 0 || !backend().waitForKeyFor(static_cast<int>(std::ceil(left * 1000.0)))) writeBlock(false);
        }
        backend().waitForKey();
    } catch (const HungUp&) {
        // The event is only buffered here; it reaches the file with the next block, such as the
        // one finish writes.
        putEmpties();
        add(RecordedHungUp{});
        throw;
    }
}

void Recorder::sleepMs(int ms) { backend().sleepMs(ms); }

double Recorder::timerSeconds() {
    const double t = backend().timerSeconds();
    putEmpties();
    // The very double the game gets is recorded, so a replay can answer with the same bits.
    add(RecordedTimer{t});
    return t;
}

std::uint32_t Recorder::seed(std::uint32_t chosen) {
    open(chosen);
    return chosen;
}

void Recorder::loaded(int answer, std::string_view note, std::span<const std::byte> level,
                      std::span<const std::byte> player) {
    putEmpties();
    // An answer other than 1 is recorded as 0, without the level and player bytes.
    RecordedLoad load{answer == 1 ? 1 : 0, std::string(note), {}, {}};
    if (load.answer == 1) {
        load.level.assign(level.begin(), level.end());
        load.player.assign(player.begin(), player.end());
    }
    add(load);
}

void Recorder::saved(int answer, std::string_view note) {
    putEmpties();
    add(RecordedSave{answer == 1 ? 1 : 0, std::string(note)});
    // A save is a moment the player chose to keep: the recording keeps up with it.
    writeBlock(false);
}

void Recorder::folderBusy(bool busy) {
    putEmpties();
    add(RecordedFolderLock{busy});
}

void Recorder::writePending() {
    putEmpties();
    writeBlock(false);
}

void Recorder::finish(int exitCode) {
    if (finished_) return;
    putEmpties();
    // Must be the last event: parseRecording refuses a file with more after it.
    add(RecordedEnd{exitCode});
    writeBlock(true);
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

void Recorder::gameStarted(std::string_view name) {
    gameUnderWay_ = true;
    if (named_ || file_ == nullptr || !options_.nameAfterCharacter) return;
    // Set before the rename is tried, so there is one attempt per recording; if it fails, the old
    // path stays in use.
    named_ = true;
    const std::string named = namedRecordingPath(path_, name);
    std::error_code error;
    if (named == path_ || std::filesystem::exists(named, error)) return;
    std::filesystem::rename(path_, named, error);
    if (!error) path_ = named;
}

std::string newRecordingPath(const std::string& folder) {
    const std::time_t now = std::time(nullptr);
    const std::tm local = localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const std::filesystem::path base = std::filesystem::path(folder) / stamp;
    std::error_code ignored;
    // The first name tried has no number, the second ends in "-2". Nothing is created here, so
    // open looks again before it makes the file.
    for (int n = 1;; ++n) {
        std::string candidate =
            base.string() + (n == 1 ? "" : "-" + std::to_string(n)) + std::string(kRecordingExtension);
        if (!std::filesystem::exists(candidate, ignored)) return candidate;
    }
}

// Each run of other characters becomes one '-', with none at either end: "Ana  d'Or!" gives
// "Ana-d-Or". Bytes outside ASCII count as other characters too.
std::string namedRecordingPath(const std::string& path, std::string_view characterName) {
    std::string part;
    for (const char c : characterName) {
        if (part.size() >= kLongestNamePart) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            part += c;
        } else if (!part.empty() && part.back() != '-') {
            part += '-';
        }
    }
    while (!part.empty() && part.back() == '-') part.pop_back();
    // The unchanged path tells gameStarted that there is nothing to rename.
    if (part.empty() || !path.ends_with(kRecordingExtension)) return path;
    return path.substr(0, path.size() - kRecordingExtension.size()) + "_" + part + std::string(kRecordingExtension);
}
