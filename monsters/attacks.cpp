/*
 * Resolves a monster's attack on the player, from the shot in flight to the harm done. To-hit and
 * damage are summed in 64 bits from the monster and its weapon, narrowed to int, and set against a
 * random roll up to the player's defence. That defence is worked out afresh for each strike and
 * includes a chance roll of its own, so it can differ between two blows.
 */
#include "monsters/attacks.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalog/monster_catalog.h"
#include "character/attributes.h"
#include "character/game_end.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "items/underfoot.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"

namespace {

constexpr int kDodgingDefense = 10;

// What one worn piece adds to the defence. Shields keep their two defence
// words in the opposite order from armor, and against magic also add the
// player's magic defence once more each.
struct DefenseSlot {
    Item Player::*slot;
    std::int32_t category;
    int defenseModWord;
    int defenseMagicWord;
    int magicModWord;
    bool addsMagicDefense;
};
constexpr DefenseSlot kArmorSlot{&Player::armor,          ItemCategory::Armor,
                                 word::armor::defenseMod, word::armor::defenseMagic,
                                 word::armor::magicMod,   false};
constexpr std::array<DefenseSlot, 2> kShieldSlots{{
    {&Player::rightHand, ItemCategory::Shield, word::shield::defenseMod, word::shield::defenseMagic,
     word::shield::magicMod, true},
    {&Player::leftHand, ItemCategory::Shield, word::shield::defenseMod, word::shield::defenseMagic,
     word::shield::magicMod, true},
}};
// The defence sum reads these two words through the armor names for shields as well, so both
// layouts must keep them in the same place.
static_assert(int{word::armor::armorClass} == int{word::shield::armorClass} &&
              int{word::armor::evaluated} == int{word::shield::evaluated});

// Unevaluated gear gives only its armor class.
std::int64_t wornDefense(const DefenseSlot& s, bool magical) {
    const Item& item = player.*s.slot;
    // A hand holding a weapon, or an empty slot, adds nothing, not even the player's armor
    // modifier.
    if (item.category != s.category) return 0;
    // The armor modifier counts once for each piece worn, so armor with one shield adds it twice.
    std::int64_t v = wide(item.props[word::armor::armorClass]) + player.armorMod;
    if (item.props[word::armor::evaluated] != 1) return v;
    v += item.props[s.defenseModWord];
    if (magical) {
        v += wide(item.props[s.defenseMagicWord]) + item.props[s.magicModWord];
        // With armor class 3, armor modifier 1, defence modifier 2, and 1 each for the two magic
        // words, a magic defence of 2 brings a shield to 10. Armor with the same numbers gives 8.
        if (s.addsMagicDefense) v += player.magicDefenseMod;
    }
    return v;
}

}  // namespace

void monsterAttack(Monster& monster) {
    const Position at{monster.x, monster.y}, target{player.x, player.y};
    // A melee blow has no animation; a shot or a spell flies first.
    if (chebyshevDistance(at, target) > 1) {
        playSound(monster.magical == 1 ? Effect::Zap : Effect::Shot);
        missileFlight(at, target, renderScreen);
    }

    std::int64_t toHit = roundTenthsPlus(monster.dexterity, wide(monster.dexterityMod) + monster.toHitMod);
    // Without a weapon, damage stays at 0 apart from any magic modifier, and the strike then rolls
    // an amount if the total is below 1.
    std::int64_t damage = 0;
    if (monster.weapon.category == ItemCategory::Weapon) {
        // A cursed monster weapon helps its wielder as much as a blessed one.
        const Item& w = monster.weapon;
        toHit += std::llabs(w.props[word::weapon::toHitMod]);
        damage = roundTenthsPlus(monster.strength, std::llabs(w.props[word::weapon::damageMod]) +
                                                       wide(w.props[word::weapon::damage]) + monster.strengthMod);
    }
    if (monster.magical == 1) {
        toHit += monster.magicToHitMod;
        damage += monster.magicDamageMod;
    }
    if (monsterStrike(monster, heldToInt32(toHit), heldToInt32(damage))) {
        noteHarm("the " + monsterName(monster));
        playerDies();
    }
}

bool monsterStrike(Monster& monster, int toHit, int damage) {
    if (damage < 1) damage = randomRange(1, monsterThreat());
    // A blow lands when to-hit reaches the roll. With defence 20 and to-hit 5, rolls 1 to 5 hit, a
    // chance of 25 percent. To-hit below 1 cannot hit, and to-hit at or above the defence cannot
    // miss.
    const int r = randomRange(1, playerDefense(monster.magical));
    const std::string name = monsterName(monster);
    if (toHit < r) {
        postMessage("The " + name + " missed.");
        playSound(Effect::Miss);
        return false;
    }
    postMessage("The " + name + " hits for " + numberText(damage) + " pts damage.");
    playSound(Effect::Hurt);
    addHeld(player.hitPoints, -wide(damage));
    return true;
}

int playerDefense(int magical) {
    const bool magic = magical != 0;
    std::int64_t v = roundTenthsPlus(player.agility, wide(player.agilityMod) + player.defenseMod);
    if (magic) v += player.magicDefenseMod;
    // The same tenth of combat awareness is both the chance and the gain.
    const int awareness = roundedSkillScore(player.combatAwareness, player.combatAwarenessMod);
    // An awareness of 40 without a modifier gives a 4 percent chance of adding 4.
    if (percentChance(awareness) != 0) v = roundTenthsPlus(player.combatAwareness, v + player.combatAwarenessMod);
    v += wornDefense(kArmorSlot, magic);
    if (player.dodging != 0) v += kDodgingDefense;
    for (const DefenseSlot& s : kShieldSlots) v += wornDefense(s, magic);
    // The floor of 1 keeps the attack roll's range from 1 to the defence valid even when penalties
    // outweigh everything else.
    return v < 1 ? 1 : heldToInt32(v);
}
