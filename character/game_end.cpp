/*
 * Ends the game by death or by escape: the ending goes into one shared outcome before sound and
 * picture, while the cause is noted separately, when hit points are taken.
 */
#include "character/game_end.h"

#include <algorithm>

#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "display/pictures.h"
#include "state/records.h"
#include "state/sound.h"

namespace {

bool carriesAllQuestItems() {
    // A quest item counts as carried only when its found field is exactly 1.
    return std::ranges::all_of(catalog::kQuestItems,
                               [](const catalog::QuestItemRow& q) { return player.*q.found == 1; });
}

GameOutcome outcome;

}  // namespace

const GameOutcome& gameOutcome() { return outcome; }

// Clears the cause along with the ending.
void resetGameOutcome() { outcome = GameOutcome{}; }

void noteHarm(std::string_view cause) { outcome.cause = cause; }

void playerDies() {
    if (player.hitPoints > 0) return;
    outcome.ending = Ending::Killed;
    playSound(Effect::Death);
    endWithDeathPicture();
}

void escapeCheck() {
    if (carriesAllQuestItems()) {
        outcome.ending = Ending::Escaped;
        playSound(Effect::Victory);
        endWithVictoryPicture();
    }
    postMessage("The way is magically barred.");
}
