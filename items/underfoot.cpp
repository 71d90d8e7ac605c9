/*
 * Handles the player's cell as part of drawing the screen. Quest items and coins are paid out and
 * emptied from the floor during the render, while other items are only named and stay there.
 * Rendering therefore changes game state, not just the display.
 */
#include "items/underfoot.h"

#include <cstdint>
#include <string>

#include "catalog/item_catalog.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/sight.h"
#include "state/records.h"
#include "state/table.h"

namespace {

constexpr int kQuestExperience = 1000, kQuestModifier = 10;

void payQuestItem(Item& item, const catalog::QuestItemRow& reward) {
    player.*reward.found = 1;
    gainExperience(kQuestExperience);
    addHeld(player.*reward.rewarded, kQuestModifier);  // on top of whatever worn jewels add
    // An Empty category stops the next render from paying the same item again.
    item.category = ItemCategory::Empty;               // the rest of the record is left as it lay
}

void pickUpCoins(Item& item) {
    // Read before clearItem wipes the record, as both the purse and the experience need it.
    const std::int32_t coins = item.props[word::supply::quantity];
    addHeld(player.coins, coins);  // coins pile up without limit in a long game
    gainExperience(coins);
    clearItem(item);
}

}  // namespace

void announceCell() {
    const int i = cellIndex(player.x, player.y);
    Item& item = level.floorItems[i];
    if (item.category > 0) {
        // Kind and name are taken first, because a payout empties the record before the message is
        // posted.
        const std::int32_t code = itemKind(item);
        const std::string text = trimSpaces(itemName(item));
        const auto* quest = rowWhere(catalog::kQuestItems, &catalog::QuestItemRow::category, code);
        if (quest != nullptr) {
            payQuestItem(item, *quest);
        } else if (isCoins(code)) {
            pickUpCoins(item);
        }
        postMessage(text);
        return;
    }
    const std::int32_t tile = level.tiles[i];
    if (tile == TileCode::StairsDown) postMessage("Stairs down");
    if (tile == TileCode::StairsUp) postMessage("Stairs up");
}

void renderScreen() {
    drawMainScreen();
    announceCell();
    showMainScreen();
}

void refreshView() {
    updateVisibility();
    renderScreen();
}
