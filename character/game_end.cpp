#include "character/game_end.h"

#include <algorithm>

#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "display/pictures.h"
#include "state/records.h"

namespace {

bool carriesAllQuestItems() {
    return std::ranges::all_of(catalog::kQuestItems,
                               [](const catalog::QuestItemRow& q) { return player.*q.found == 1; });
}

GameOutcome outcome;

}  // namespace

const GameOutcome& gameOutcome() { return outcome; }

void resetGameOutcome() { outcome = GameOutcome{}; }

void noteHarm(std::string_view cause) { outcome.cause = cause; }

void playerDies() {
    if (player.hitPoints > 0) return;
    outcome.ending = Ending::Killed;
    endWithDeathPicture();
}

void escapeCheck() {
    if (carriesAllQuestItems()) {
        outcome.ending = Ending::Escaped;
        endWithVictoryPicture();
    }
    postMessage("The way is magically barred.");
}
