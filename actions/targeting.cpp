/*
 * Lets the player aim at a map cell with the keyboard and then shoots or zaps the monster there.
 * Both commands check the hands before asking for a target, run chooseTarget's key loop, and turn
 * the cell into a monster slot with targetSlot. A shot is handed to playerAttack, which also runs
 * the monsters' turns; a zap makes its own strike, and zapHand runs those turns once for each wand
 * that was aimed.
 */
#include "actions/targeting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "actions/melee.h"
#include "actions/movement.h"
#include "catalog/item_catalog.h"
#include "character/attributes.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/sight.h"
#include "items/underfoot.h"
#include "monsters/turns.h"
#include "platform/screen.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr Position kNoTarget{-1, -1};
constexpr std::uint32_t kCursorColor = 0xFF0000;
constexpr std::string_view kAimPrompt = "Move cursor to target, press enter or esc.";

// A key moves the map target one step and the cursor one cell, the cursor
// stopping at the edges of the view.
struct TargetKey {
    std::string_view key;
    int direction;
    int columnStep;
    int rowStep;
};
constexpr std::array<TargetKey, 8> kTargetKeys{{
    {key::Up, Direction::North, 0, -1},
    {key::Down, Direction::South, 0, 1},
    {key::Right, Direction::East, 1, 0},
    {key::Left, Direction::West, -1, 0},
    {key::Home, Direction::NorthWest, -1, -1},
    {key::PgUp, Direction::NorthEast, 1, -1},
    {key::End, Direction::SouthWest, -1, 1},
    {key::PgDn, Direction::SouthEast, 1, 1},
}};

// Columns and rows count from 1: a step of -1 at 1 stays at 1, and a step of 1 at last stays at
// last.
int cursorStep(int at, int step, int last) {
    if (step < 0) return std::max(at + step, 1);
    if (step > 0) return std::min(at + step, last);
    return at;
}

Position playerCell() { return {player.x, player.y}; }

// The slot of the monster the player may act on at the target, or 0.
int targetSlot(Position target) {
    // The aimed cell can lie outside the map, or be (-1, -1) after a cancel, so the map test comes
    // before the sight test.
    if (!onMap(target.x, target.y) || inSight(target.x, target.y) == 0) return 0;
    return monsterAt(target.x, target.y);
}

// The hand that can shoot: a launcher with its ammunition in the pack, the right hand first.
int shootingMode() {
    const auto loaded = [](const Item& hand) {
        return hand.category == ItemCategory::Weapon && isLauncher(hand.typeId) && hasAmmo(hand.typeId);
    };
    if (loaded(player.rightHand)) return kAttackRightLauncher;
    if (loaded(player.leftHand)) return kAttackLeftLauncher;
    // 0 is already kAttackMelee, so having no loaded launcher is told by -1.
    return -1;
}

void zapAt(Item& wand, int slot) {
    const int skill = roundedSkillScore(player.useMagicItem, wide(player.useMagicItemMod) + player.intelligenceMod);
    if (skillCheck(skill, wand.props[word::wand::difficulty]) == 0) {
        // A failed check keeps the charge, yet zapHand still lets the monsters act.
        postMessage("Nothing happens.");
        return;
    }
    addHeld(wand.props[word::wand::charges], -1);
    Monster& m = monsterSlot(slot);
    playSound(Effect::Zap);
    missileFlight(playerCell(), {m.x, m.y}, renderScreen);
    // The whole skill, not a tenth: wand blows rarely miss.
    const int toHit = heldToInt32(std::int64_t{player.toHitMod} + player.useMagicItem + player.magicAttackMod);
    // Unlike playerDamage, this sum has no floor of 1.
    const int damage = heldToInt32(std::int64_t{player.damageMod} + wand.props[word::wand::damage]);
    killIfSlain(slot, playerStrike(slot, toHit, damage, 0));
}

// One hand's wand; true when the hand holds one.
bool zapHand(Item& wand) {
    if (wand.category != ItemCategory::Wand) return false;
    if (wand.props[word::wand::charges] <= 0) {
        postMessage("Wand out of charges.");
    } else if (wand.props[word::wand::evaluated] != 1) {
        postMessage("Wand not evaluated.");
    } else {
        postMessage(kAimPrompt);
        const Position target = chooseTarget();
        if (target.x < 0 || target.y < 0) return true;  // cancelled: no time passes
        // Aiming at a cell without a visible monster costs no charge but still a turn.
        if (const int slot = targetSlot(target); slot > 0) zapAt(wand, slot);
        runMonsterTurns();
    }
    return true;
}

}  // namespace

Position chooseTarget() {
    Position target = playerCell();
    // The map counts from 0 and the text screen from 1: x 10, y 30 with the view's top at 20
    // starts the cursor at column 11, row 11.
    int column = player.x + 1;
    int row = player.y - viewTop(player.y) + 1;
    drawTargetCursor(column, row);
    for (;;) {
        const std::string k = readKey();
        if (k == key::Enter) break;
        if (k == key::Esc) {
            postMessage("Target cancelled.");
            target = kNoTarget;
            break;
        }
        const TargetKey* t = rowWhere(kTargetKeys, &TargetKey::key, k);
        if (t == nullptr) continue;
        // The map target is not held at the view's edges; only the cursor is.
        target = stepInDirection(t->direction, target);
        // Redrawing first wipes the old brackets before the cursor is drawn in its new place.
        renderScreen();
        column = cursorStep(column, t->columnStep, kTextColumns);
        row = cursorStep(row, t->rowStep, kViewRows);
        drawTargetCursor(column, row);
    }
    renderScreen();
    return target;
}

void drawTargetCursor(int column, int row) {
    setColor(kCursorColor, color::Black);
    // The brackets stand on either side of the target's column, leaving its glyph visible; at the
    // first or last column only one of them fits.
    if (column - 1 >= 1) {
        locate(row, column - 1);
        print("[");
    }
    if (column + 1 <= kTextColumns) {
        locate(row, column + 1);
        print("]");
    }
    setColor(color::White, color::Black);
}

void fireMissile() {
    const int mode = shootingMode();
    if (mode < 0) {
        postMessage("Not holding a projectile weapon or no ammo.");
        return;
    }
    postMessage(kAimPrompt);
    const Position target = chooseTarget();
    // A cancel, or a cell with no monster in view, ends the command without a turn passing.
    if (const int slot = targetSlot(target); slot > 0) playerAttack(slot, mode);
}

void zapWand() {
    bool anyWand = zapHand(player.rightHand);
    // zapHand stands first in the || so that the left hand is tried even when the right one held a
    // wand.
    anyWand = zapHand(player.leftHand) || anyWand;
    if (!anyWand) postMessage("Not holding a wand.");
}
