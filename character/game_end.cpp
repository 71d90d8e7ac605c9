#include "character/game_end.h"

#include <algorithm>

#include "catalog/item_catalog.h"
#include "display/messages.h"
#include "display/pictures.h"
#include "state/records.h"
#include "state/sound.h"

namespace {

bool carriesAllQuestItems() {
    return std::ranges::all_of(catalog::kQuestItems,
                               [](const catalog::QuestItemRow& q) { return player.*q.found == 1; });
}

}  // namespace

void playerDies() {
    if (player.hitPoints > 0) return;
    playSound(Effect::Death);
    endWithDeathPicture();
}

void escapeCheck() {
    if (carriesAllQuestItems()) {
        playSound(Effect::Victory);
        endWithVictoryPicture();
    }
    postMessage("The way is magically barred.");
}
