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

}  // namespace

void playerDies() {
    if (player.hitPoints > 0) return;
    endWithDeathPicture();
}

void escapeCheck() {
    if (carriesAllQuestItems()) endWithVictoryPicture();
    postMessage("The way is magically barred.");
}
