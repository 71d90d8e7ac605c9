/*
 * Feeds a game its recorded input by walking one list of events. A method that needs an event gets
 * the one at at_ from due(), checks that it is of the kind asked for, and only then moves at_ on;
 * another kind means the game has diverged and throws ReplayOver. Once live_ is set, calls go to
 * that tap instead. This can happen in the middle of a call, inside due() or beforeKey(), so live_
 * matters again after those.
 */
#include "platform/recording/replayer.h"

#include "platform/backend.h"

std::string replayDoesNotFit(std::string_view recording) {
    return std::string(recording) + " does not fit this game: it was made by another version, or is damaged.";
}

// Counts from recording_, as the parameter has been moved from by then; this relies on recording_
// being declared before keyCount_.
Replayer::Replayer(Recording recording) : recording_(std::move(recording)), keyCount_(recording_.keyCount()) {}

bool Replayer::atEnd() const {
    return at_ >= recording_.events.size() || std::holds_alternative<RecordedEnd>(recording_.events[at_]);
}

// Leaves at_ alone, so the caller must advance it. It returns nullptr only with live_ set, which
// is why callers then use live_ unchecked. In the plain replayer outOfEvents does nothing, so
// running out throws Ended.
const RecordedEvent* Replayer::due() {
    if (at_ >= recording_.events.size()) {
        outOfEvents();
        if (live_ != nullptr) return nullptr;
        throw ReplayOver{ReplayOver::Why::Ended};
    }
    const RecordedEvent& e = recording_.events[at_];
    // The recorded program had ended: this game goes on where that one did not.
    if (std::holds_alternative<RecordedEnd>(e)) diverged();
    return &e;
}

std::vector<RecordedEvent> Replayer::eventsSoFar() const {
    std::vector<RecordedEvent> so(recording_.events.begin(),
                                  recording_.events.begin() + static_cast<std::ptrdiff_t>(at_));
    // An event partly used is kept as the empty looks given so far: 4 out of 10 become
    // RecordedEmpties{4}. A key whose empties were given but which was not played itself leaves
    // just those empties.
    if (emptiesGiven_ > 0) so.emplace_back(RecordedEmpties{emptiesGiven_});
    return so;
}

std::string Replayer::pollKey(bool asTyped) {
    if (live_ != nullptr) return live_->pollKey(asTyped);
    const RecordedEvent* e = due();
    if (e == nullptr) return live_->pollKey(asTyped);
    if (const auto* empties = std::get_if<RecordedEmpties>(e)) {
        // One event stands for a run of empty looks: with a count of 3, at_ moves on at the third.
        if (++emptiesGiven_ == empties->count) {
            ++at_;
            emptiesGiven_ = 0;
        }
        return {};
    }
    const auto* k = std::get_if<RecordedKey>(e);
    if (k == nullptr) diverged();
    // With emptiesBefore at 2, two calls come back empty and the third gives the key.
    if (emptiesGiven_ < static_cast<std::uint32_t>(k->emptiesBefore)) {
        ++emptiesGiven_;
        return {};
    }
    // Called before at_ moves, so a take-over in here leaves this key unplayed and the live tap
    // answers the call.
    beforeKey(*k);
    if (live_ != nullptr) return live_->pollKey(asTyped);
    ++at_;
    emptiesGiven_ = 0;
    ++keysPlayed_;
    return k->key;
}

// Returns at once unless a hang-up is due, so a caller that waits and polls in turn runs straight
// through the recorded empty looks.
void Replayer::waitForKey() {
    if (live_ != nullptr) return live_->waitForKey();
    // Only a wait of the recorded game's can have found the terminal hung up, and
    // it was the first wait after the last event before it.
    if (at_ < recording_.events.size() && emptiesGiven_ == 0 &&
        std::holds_alternative<RecordedHungUp>(recording_.events[at_])) {
        ++at_;
        throw HungUp{};
    }
}

void Replayer::sleepMs(int ms) {
    if (live_ != nullptr) return live_->sleepMs(ms);
    pausing(ms);
}

double Replayer::timerSeconds() {
    if (live_ != nullptr) return live_->timerSeconds();
    // Each reading uses up one event, so the game must ask for the time exactly as often as it did
    // when recorded.
    const RecordedEvent* e = due();
    if (e == nullptr) return live_->timerSeconds();
    const auto* t = std::get_if<RecordedTimer>(e);
    if (t == nullptr) diverged();
    ++at_;
    return t->seconds;
}

// The game's own choice is ignored during a replay. The seed belongs to the recording as a whole
// and uses up no event.
std::uint32_t Replayer::seed(std::uint32_t chosen) { return live_ != nullptr ? live_->seed(chosen) : recording_.seed; }

std::optional<PairAnswer> Replayer::replayedLoad() {
    if (live_ != nullptr) return live_->replayedLoad();
    const RecordedEvent* e = due();
    if (e == nullptr) return live_->replayedLoad();
    const auto* load = std::get_if<RecordedLoad>(e);
    if (load == nullptr) diverged();
    ++at_;
    return PairAnswer{load->answer, load->note, load->level, load->player};
}

std::optional<PairAnswer> Replayer::replayedSave(std::span<const std::byte> level, std::span<const std::byte> player) {
    if (live_ != nullptr) return live_->replayedSave(level, player);
    const RecordedEvent* e = due();
    if (e == nullptr) return live_->replayedSave(level, player);
    const auto* save = std::get_if<RecordedSave>(e);
    if (save == nullptr) diverged();
    ++at_;
    // Only a save that was answered with 1 replaces the pair kept. The bytes are this run's own
    // and are not compared with the recording.
    if (save->answer == 1)
        lastSaved_.emplace(std::vector<std::byte>(level.begin(), level.end()),
                           std::vector<std::byte>(player.begin(), player.end()));
    return PairAnswer{save->answer, save->note, {}, {}};
}

void Replayer::loaded(int answer, std::string_view note, std::span<const std::byte> level,
                      std::span<const std::byte> player) {
    if (live_ != nullptr) live_->loaded(answer, note, level, player);
}

void Replayer::saved(int answer, std::string_view note) {
    if (live_ != nullptr) live_->saved(answer, note);
}

std::optional<bool> Replayer::replayedFolderBusy() {
    if (live_ != nullptr) return live_->replayedFolderBusy();
    // A version 1 game never asked through the tap: as it was replayed then, the folder is free.
    if (recording_.version < 2) return false;
    // Reached only from version 2 on: asking due() for an older recording would meet an event of
    // another kind and diverge.
    const RecordedEvent* e = due();
    if (e == nullptr) return live_->replayedFolderBusy();
    const auto* lock = std::get_if<RecordedFolderLock>(e);
    if (lock == nullptr) diverged();
    ++at_;
    return lock->busy;
}

void Replayer::folderBusy(bool busy) {
    if (live_ != nullptr) live_->folderBusy(busy);
}

void Replayer::gameStarted(std::string_view name) {
    gameUnderWay_ = true;
    if (live_ != nullptr) live_->gameStarted(name);
}
