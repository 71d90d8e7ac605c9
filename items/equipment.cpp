/*
 * Moves items between the pack and the seven worn slots, and carries out what scrolls, potions,
 * food and burning lights do. Wearing, taking off and uncursing look the item's category up in a
 * rule table, and a category without a row is left alone. Items are records changed in place, so a
 * used or worn item leaves an empty record or the one it replaced. Jewel bonuses are running sums
 * in the player's modifiers: each must be taken off, with the modifier it was added with, before
 * the jewel leaves its slot or changes.
 */
#include "items/equipment.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/describe.h"
#include "catalog/item_catalog.h"
#include "character/attributes.h"
#include "character/game_end.h"
#include "display/messages.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

bool holdsItem(const Item& item) { return item.category > 0; }

// The ring and neck slots, where an evaluated jewel's bonus is in effect.
bool isJewelSlot(const Item& item) {
    // Goes by address, not by content: a copy of a worn ring does not count, so callers must pass
    // the slot's own record.
    return &item == &player.ringRight || &item == &player.ringLeft || &item == &player.neck;
}

bool isTwoHanded(const Item& item) {
    // The category is tested first because the same property word means something else in another
    // category.
    return item.category == ItemCategory::Weapon && item.props[word::weapon::hands] == 2;
}

// Into an empty slot the record is copied and its pack place emptied; over a
// worn item the two are swapped instead, so the old one lands in that place.
void putInto(Item& slot, Item& item) {
    // Overwrites the slot, so callers make sure that it is empty. Afterwards item is the emptied
    // record, and later steps must work on slot.
    slot = item;
    clearItem(item);
}

void settleJewel(Item& slot) {
    revealCurse(slot);
    // The jewel must already lie in its slot, or the test by address fails and the bonus is never
    // added.
    if (jewelBonusInEffect(slot)) applyJewelBonus(slot);
}

// The strength attribute alone: bonuses from jewels do not help.
bool strongEnough(const Item& item, int strengthWord, std::string_view refusal) {
    if (player.strength >= item.props[strengthWord]) return true;
    showNotice(refusal);
    return false;
}

// The hand freeHand gives, or nullptr after the refusal.
Item* wieldInFreeHand(Item& item, std::string_view refusal) {
    // 1 is the right hand, 2 the left, 0 neither.
    const int hand = freeHand(item);
    if (hand == 0) {
        showNotice(refusal);
        return nullptr;
    }
    Item& slot = hand == 1 ? player.rightHand : player.leftHand;
    putInto(slot, item);
    // Callers reveal the curse through this pointer, as their own item is empty by now.
    return &slot;
}

void wearNecklace(Item& item) {
    Item& neck = player.neck;
    if (!holdsItem(neck)) {
        putInto(neck, item);
    } else if (neck.props[word::jewel::cursed] != 1) {
        // The old bonus comes off while the old necklace is still in the slot. Replacing an
        // evaluated +2 by an evaluated +3 of the same kind takes 2 off here, and settleJewel adds
        // 3.
        if (jewelBonusInEffect(neck)) removeJewelBonus(neck);
        swapItems(neck, item);
    } else {
        showNotice("Cannot remove cursed necklace.");
        // Leaving here skips settleJewel, which would add the bonus of the necklace still worn a
        // second time.
        return;
    }
    settleJewel(neck);
}

// Worn rings are never replaced.
void wearRing(Item& item) {
    Item* slot = !holdsItem(player.ringRight)  ? &player.ringRight
                 : !holdsItem(player.ringLeft) ? &player.ringLeft
                                               : nullptr;
    if (slot == nullptr) {
        showNotice("No free hands to wear ring.");
        return;
    }
    putInto(*slot, item);
    settleJewel(*slot);
}

void wearWand(Item& item) { wieldInFreeHand(item, "No free hands to wield wand."); }

void wearWeapon(Item& item) {
    // Strength is tested before the hands, so a player too weak gets that notice even with both
    // hands full.
    if (!strongEnough(item, word::weapon::strengthNeeded, "Not enough strength to wield weapon.")) return;
    if (Item* hand = wieldInFreeHand(item, "No free hands to wield weapon.")) {
        revealCurse(*hand);
    }
}

void wearShield(Item& item) {
    if (!strongEnough(item, word::shield::strengthNeeded, "Not enough strength to wield shield.")) return;
    if (Item* hand = wieldInFreeHand(item, "No free hands to wield shield.")) {
        revealCurse(*hand);
    }
}

void wearArmor(Item& item) {
    if (!strongEnough(item, word::armor::strengthNeeded, "Not enough strength to wield armor.")) return;
    Item& armor = player.armor;
    if (!holdsItem(armor)) {
        putInto(armor, item);
    } else if (armor.props[word::armor::cursed] != 1) {
        swapItems(armor, item);
    } else {
        showNotice("Cannot remove cursed armor.");
        return;
    }
    revealCurse(armor);
}

// There is no curse or bonus to settle: visionRadius reads the radius from the slot whenever it is
// asked.
void wearLight(Item& item) {
    if (!holdsItem(player.lightSlot)) {
        putInto(player.lightSlot, item);
    } else {
        swapItems(player.lightSlot, item);
    }
}

struct WearRule {
    std::int32_t category;
    void (*wear)(Item&);
};

// Supplies, potions, ammunition and scrolls are not worn nor taken off; nothing is said.
constexpr std::array<WearRule, 7> kWearRules{{
    {ItemCategory::Necklace, wearNecklace},
    {ItemCategory::Ring, wearRing},
    {ItemCategory::Wand, wearWand},
    {ItemCategory::Weapon, wearWeapon},
    {ItemCategory::Armor, wearArmor},
    {ItemCategory::Light, wearLight},
    {ItemCategory::Shield, wearShield},
}};

// Adds the modifier with sign 1 and takes it off with -1. It does not ask whether the jewel is
// worn or evaluated; callers test jewelBonusInEffect first.
void changeJewelBonus(const Item& item, int sign) {
    if (!isJewel(item)) return;
    const PlayerValue field = bonusKindField(item.props[word::jewel::bonusKind]);
    if (field == nullptr) return;
    // Multiplied in 64 bits, since the lowest int32 has no int32 negative.
    addHeld(player.*field, sign * std::int64_t{item.props[word::jewel::modifier]});
    // Has to follow the change above, as the maximum is worked out from the new modifier.
    if (field == &Player::strengthMod || field == &Player::enduranceMod) recomputeMaxHitPoints();
}

// Widened first because the negative of -2147483648 does not fit in an int32.
void negate(std::int32_t& value) { value = heldToInt32(-std::int64_t{value}); }

// The bonus in effect follows the sign of the modifier.
void negateJewel(Item& item) {
    // Take off, negate, add again: with a ring of -2 in effect a total of 8 goes back to 10, the
    // modifier becomes 2, and the total ends at 12. Negating alone would leave the total at 8, and
    // taking the ring off later would make it 6.
    const bool inEffect = jewelBonusInEffect(item);
    if (inEffect) removeJewelBonus(item);
    negate(item.props[word::jewel::modifier]);
    if (inEffect) applyJewelBonus(item);
}

void negatePotion(Item& item) { negate(item.props[word::potion::modifier]); }

// The generator negates only the two modifiers of a cursed weapon, never its
// base damage, so lifting the curse leaves the base damage alone too.
void negateWeapon(Item& item) {
    negate(item.props[word::weapon::toHitMod]);
    negate(item.props[word::weapon::damageMod]);
}

// Armor and shields keep the same four values in different property words; at says where.
void negateProtection(Item& item, const catalog::ProtectionWords& at) {
    for (const int w : {at.armorClass, at.defenseMod, at.defenseMagic, at.magicMod}) negate(item.props[w]);
}

void negateArmor(Item& item) { negateProtection(item, catalog::kArmorWords); }

void negateShield(Item& item) { negateProtection(item, catalog::kShieldWords); }

struct UncurseRule {
    std::int32_t category;
    void (*negateCurse)(Item&);  // turns the curse's values around
};

constexpr std::array<UncurseRule, 6> kUncurseRules{{
    {ItemCategory::Necklace, negateJewel},
    {ItemCategory::Potion, negatePotion},
    {ItemCategory::Ring, negateJewel},
    {ItemCategory::Weapon, negateWeapon},
    {ItemCategory::Armor, negateArmor},
    {ItemCategory::Shield, negateShield},
}};

// ---- scrolls ----

bool isTeleportTarget(int x, int y) {
    const int i = cellIndex(x, y);
    // Hidden rooms and their passages are Floor too, so the tile alone would let the reader land
    // behind a secret wall.
    return isOpenGround(level.tiles[i]) && level.hiddenRoom[i] == 0 && isMonsterAt(x, y) == 0;
}

void teleport() {
    // With nowhere to land the reader stays put.
    if (const std::optional<Position> cell = drawCellWhere(2, kMapSize - 2, isTeleportTarget)) {
        player.x = cell->x;
        player.y = cell->y;
    }
}

// Skill scrolls are recognised by the raisedSkill of their catalog row, not by type. A type that
// fits no branch does nothing, yet readScroll still uses it up.
void applyScroll(const Item& scroll) {
    const std::int32_t type = scroll.typeId;
    const std::int32_t modifier = scroll.props[word::scroll::modifier];
    const catalog::ScrollRow* row = scrollRow(type);
    if (type == ScrollType::Healing) {
        healUpTo(player.hitPoints, modifier, player.maxHitPoints);
    } else if (row != nullptr && row->raisedSkill != nullptr) {
        addHeld(player.*row->raisedSkill, modifier);
    } else if (type == ScrollType::LiftCurse) {
        liftCurses();
    } else if (type == ScrollType::Teleport) {
        teleport();
    }
}

// ---- potions and food ----

struct PotionRule {
    std::int32_t effect;
    int attribute;          // attribute:: index
    bool afterEveryChange;  // its afterRaise follows a fall too, not only a rise
};

// Strength and endurance count in the maximum hit points, recomputed after a
// fall too; the others grow their skills on a rise alone.
constexpr std::array<PotionRule, 6> kPotionRules{{
    {PotionEffect::Strength, attribute::strength, true},
    {PotionEffect::Endurance, attribute::endurance, true},
    {PotionEffect::Dexterity, attribute::dexterity, false},
    {PotionEffect::Agility, attribute::agility, false},
    {PotionEffect::Intelligence, attribute::intelligence, false},
    {PotionEffect::Vision, attribute::vision, false},
}};

// No potion lowers an attribute below 1.
void changeAttribute(const PotionRule& rule, std::int32_t modifier) {
    const AttributeRow& row = kAttributes[static_cast<std::size_t>(rule.attribute)];
    std::int32_t& value = player.*row.field;
    addHeld(value, modifier);
    // An upperLimit of 0 means no limit. A value of 3 with a modifier of -5 falls to -2 and is
    // brought back to 1.
    value = std::clamp(value, 1, row.upperLimit != 0 ? row.upperLimit : std::numeric_limits<std::int32_t>::max());
    // Runs after the clamp, so it works with the final value. It goes by the sign of the modifier:
    // a rise stopped by the limit still calls it.
    if (row.afterRaise != nullptr && (modifier > 0 || rule.afterEveryChange)) row.afterRaise();
}

// A cursed health potion can kill.
void changeHitPoints(std::int32_t modifier) {
    healUpTo(player.hitPoints, modifier, player.maxHitPoints);
    // This and playerDies follow a healing potion too; the cause is noted first so that it is in
    // place when playerDies runs.
    noteHarm("a cursed potion");
    playerDies();
}

// Hit points are no attribute and so have no row in kPotionRules. An effect without a row changes
// nothing.
void drinkEffect(const Item& potion) {
    const std::int32_t effect = potion.props[word::potion::effect];
    const std::int32_t modifier = potion.props[word::potion::modifier];
    if (effect == PotionEffect::HitPoints) {
        changeHitPoints(modifier);
    } else if (const PotionRule* rule = rowWhere(kPotionRules, &PotionRule::effect, effect)) {
        changeAttribute(*rule, modifier);
    }
}

// Evaluated or not, a potion works once the skill check passes.
void quaff(Item& potion) {
    std::int32_t difficulty = potion.props[word::potion::difficulty];
    // The two modifiers are added in 64 bits so that large ones cannot overflow.
    const int skill =
        roundedSkillScore(player.useMagicItem, std::int64_t{player.useMagicItemMod} + player.intelligenceMod);
    if (skillCheck(skill, difficulty) == 0) {
        showNotice("Nothing seemed to happen.");
        // A failed check leaves the potion in the pack, to be tried again.
        return;
    }
    gainExperience(difficulty);
    drinkEffect(potion);
    playSound(Effect::Drink);
    // The name is read from the record, so the notice must come before clearItem.
    showNotice("Quaffed potion of " + potionEffectName(potion));
    clearItem(potion);
}

void eat(Item& supply) {
    const catalog::SupplyRow* row = supplyRow(supply.typeId);
    // An empty eatenNotice in the catalog marks a supply that cannot be eaten; it stays in the
    // pack.
    if (row == nullptr || row->eatenNotice.empty()) {
        showNotice("Cannot consume item.");
        return;
    }
    healUpTo(player.hitPoints, supply.props[word::supply::healthValue], player.maxHitPoints);
    playSound(Effect::Eat);
    showNotice(row->eatenNotice);
    clearItem(supply);
}

}  // namespace

// Returns the slot's own record, which the address test for jewels needs. Any number outside 1 to
// 6 gives the light slot.
Item& equipmentSlot(int slot) {
    switch (slot) {
        case 1: return player.rightHand;
        case 2: return player.leftHand;
        case 3: return player.armor;
        case 4: return player.ringRight;
        case 5: return player.ringLeft;
        case 6: return player.neck;
        default: return player.lightSlot;
    }
}

bool isJewel(const Item& item) {
    return item.category == ItemCategory::Necklace || item.category == ItemCategory::Ring;
}

// Tells whether the bonus is part of the player's sums right now. Code that marks a worn jewel as
// evaluated must therefore apply its bonus too, or taking the jewel off subtracts something never
// added.
bool jewelBonusInEffect(const Item& item) {
    return isJewelSlot(item) && isJewel(item) && item.props[word::jewel::evaluated] == 1;
}

// A two-handed weapon takes one slot record and keeps the other hand empty.
int freeHand(const Item& item) {
    // The right hand is preferred. With a one-handed sword there, a shield gets 2; with a
    // two-handed one it gets 0, although the left record is empty. A two-handed weapon needs both
    // hands empty.
    const bool right = holdsItem(player.rightHand), left = holdsItem(player.leftHand);
    if (right && left) return 0;
    if (isTwoHanded(item) && (right || left)) return 0;
    if (!right) return isTwoHanded(player.leftHand) ? 0 : 1;
    return isTwoHanded(player.rightHand) ? 0 : 2;
}

void wearItem(Item& item) {
    const WearRule* rule = rowWhere(kWearRules, &WearRule::category, item.category);
    if (rule == nullptr) return;
    // The wear functions report nothing back, so success is read from the pack's record: a refusal
    // leaves it as it was. Swapping with an identical item also shows no difference and makes no
    // sound.
    const Item before = item;
    rule->wear(item);
    // Whatever was put on left the pack's record empty or holding what it replaced.
    if (std::memcmp(&before, &item, sizeof(Item)) != 0) playSound(Effect::Wear);
}

// freeRecord should be empty: the swap brings its contents into the slot, where clearItem wipes
// them. An empty slot has no wear rule, so nothing happens.
void removeItem(int slot, Item& freeRecord) {
    Item& worn = equipmentSlot(slot);
    if (rowWhere(kWearRules, &WearRule::category, worn.category) == nullptr) return;
    if (isCursed(worn)) {
        showNotice("Item is cursed and cannot be removed.");
        return;
    }
    // Must precede the swap, after which the slot no longer holds the jewel.
    if (jewelBonusInEffect(worn)) removeJewelBonus(worn);
    swapItems(worn, freeRecord);
    clearItem(worn);
}

void applyJewelBonus(const Item& item) { changeJewelBonus(item, 1); }

void removeJewelBonus(const Item& item) { changeJewelBonus(item, -1); }

// Lights are never cursed.
void liftCurses() {
    for (Item& item : player.inventory) uncurseItem(item);
    // Pointers to the slots themselves, because negateJewel corrects a worn jewel's bonus only
    // when it sees the slot's address.
    for (Item* worn :
         {&player.rightHand, &player.leftHand, &player.armor, &player.ringRight, &player.ringLeft, &player.neck}) {
        uncurseItem(*worn);
    }
}

void uncurseItem(Item& item) {
    const UncurseRule* rule = rowWhere(kUncurseRules, &UncurseRule::category, item.category);
    if (rule == nullptr || !isCursed(item)) return;
    // The mark and the values change together. A weapon's -3 to hit becomes 3; negating it again
    // would bring the penalty back.
    item.props[cursedWord(item.category)] = 0;
    rule->negateCurse(item);
}

void readScroll(Item& item) {
    if (item.props[word::scroll::evaluated] == 0) {
        showNotice("Scroll not evaluated.");
        // Stops before the skill check, so the scroll is kept.
        return;
    }
    std::int32_t difficulty = item.props[word::scroll::difficulty];
    const int skill =
        roundedSkillScore(player.readAncient, std::int64_t{player.readAncientMod} + player.intelligenceMod);
    if (skillCheck(skill, difficulty) == 0) {
        showNotice("Failed to read scroll.");
        // The scroll survives a failed reading; only a successful one clears it.
        return;
    }
    gainExperience(difficulty);
    applyScroll(item);
    playSound(Effect::Read);
    showNotice("Read " + scrollTitle(item) + ".");
    clearItem(item);
}

void quaffOrEat(Item& item) {
    if (item.category == ItemCategory::Supply) {
        eat(item);
    } else if (item.category == ItemCategory::Potion) {
        quaff(item);
    }
}

void burnLight() {
    Item& light = player.lightSlot;
    if (light.category != ItemCategory::Light) return;
    std::int32_t& turnsLeft = light.props[word::light::turnsLeft];
    // A light that is already at 0 or below is left alone, radius included.
    if (turnsLeft <= 0) return;
    --turnsLeft;
    // Going from 1 to 0 puts the light out: it stays in its slot but adds nothing more to
    // visionRadius.
    if (turnsLeft == 0) light.props[word::light::lightRadius] = 0;
}
