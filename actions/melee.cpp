/*
 * Resolves the player's attack on one monster, from the choice of hand down to damage, death and
 * noise. playerAttack picks melee or a shot, lets shieldBash add its blows, then redraws and gives
 * the monsters their turns. Every kind of blow goes through playerStrike, which rolls and takes
 * hit points, then killIfSlain, which empties a dead monster's slot, then blowNoise. Because a
 * kill can empty the slot midway, later blows check that it is still live.
 */
#include "actions/melee.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalog/item_catalog.h"
#include "catalog/monster_catalog.h"
#include "character/attributes.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "items/underfoot.h"
#include "monsters/noise.h"
#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"
#include "state/table.h"

namespace {

constexpr int kStancePenalty = 10;  // dodging, and again standing in water
constexpr int kScanBonus = 10;
constexpr int kHitNoise = 12, kMissNoise = 8;

// A scanned monster is easier to hit with weapons and shots.
int scanBonus(int slot) { return monsterSlot(slot).scanned == 1 ? kScanBonus : 0; }

bool holds(const Item& item, std::int32_t category) { return item.category == category; }

std::int64_t strengthSum() { return wide(player.strengthMod) + player.strength; }

// One blow: the strike, a kill, and the noise that every blow makes.
void blow(int slot, int toHit, int damage, int bash) {
    const int hit = playerStrike(slot, toHit, damage, bash);
    killIfSlain(slot, hit);
    blowNoise(hit);
}

// Each hand's to-hit adds to the total built so far, scan bonus included.
void weaponBlow(int slot, const Item& weapon, int& toHit) {
    // toHit belongs to the caller, so the left hand starts from the right hand's total: scan bonus
    // 10 and a right hand worth 35 strike at 45, and a left hand worth 30 then strikes at 75.
    toHit = heldToInt32(wide(toHit) + playerToHit(weapon));
    const int damage = heldToInt32(roundTenthsPlus(strengthSum(), playerDamage(weapon)));
    blow(slot, toHit, damage, 0);
}

void bareHandedBlow(int slot) {
    // The scan bonus and the stance and water penalties do not enter here; they reach only weapon
    // blows and shots.
    const int toHit = roundedSkillScore(player.meleeCombat, wide(player.meleeCombatMod) + player.toHitMod);
    // No lower limit: a strongly negative damage modifier is applied as it is.
    const int damage = heldToInt32(roundTenthsPlus(strengthSum(), player.damageMod));
    blow(slot, toHit, damage, 0);
}

void meleeBlows(int slot) {
    // A launcher has the weapon category too, so beside a melee weapon it strikes a blow of its
    // own.
    const bool rightArmed = holds(player.rightHand, ItemCategory::Weapon);
    const bool leftArmed = holds(player.leftHand, ItemCategory::Weapon);
    if (!rightArmed && !leftArmed) {
        bareHandedBlow(slot);
        return;
    }
    int toHit = scanBonus(slot);
    if (rightArmed) weaponBlow(slot, player.rightHand, toHit);
    if (isLive(monsterSlot(slot)) && leftArmed) weaponBlow(slot, player.leftHand, toHit);
}

int atLeastOne(std::int64_t v) { return v < 1 ? 1 : heldToInt32(v); }

// The first pack slot holding the launcher's ammunition, or -1.
int ammoSlot(int launcherTypeId) {
    const int ammunition = ammunitionForLauncher(launcherTypeId);
    if (ammunition == 0) return -1;
    for (int slot = 0; slot < static_cast<int>(std::size(player.inventory)); ++slot) {
        const Item& item = player.inventory[slot];
        if (item.category == ItemCategory::Ammunition && item.typeId == ammunition) return slot;
    }
    return -1;
}

}  // namespace

void playerAttack(int slot, int mode) {
    // An invalid or empty slot returns here, before any redraw or monster turn, so it costs the
    // player no time.
    if (!isMonsterSlot(slot) || !isLive(monsterSlot(slot))) return;
    if (mode == kAttackRightLauncher || mode == kAttackLeftLauncher) {
        playerShot(slot, mode == kAttackRightLauncher ? player.rightHand : player.leftHand, scanBonus(slot));
    } else {
        meleeBlows(slot);
    }
    shieldBash(slot);
    refreshView();
    runMonsterTurns();
}

int playerStrike(int slot, int toHit, int damage, int bash) {
    Monster& m = monsterSlot(slot);
    const int r = randomRange(1, monsterDefense(slot));
    const std::string name = monsterName(m);
    // Equality hits: a to-hit of 30 succeeds against a roll of 30 and misses on 31.
    if (toHit < r) {
        postMessage("You missed the " + name + ".");
        playSound(Effect::Miss);
        return 0;
    }
    postMessage((bash == 1 ? "You bash the " : "You hit the ") + name + " for " + numberText(damage) + " pts damage.");
    playSound(Effect::Hit);
    addHeld(m.hitPoints, -wide(damage));
    // Experience is paid here, at the strike that brings the hit points to 0 or below, so
    // killIfSlain must follow before another strike; otherwise the same monster would pay again.
    if (m.hitPoints <= 0) gainExperience(m.maxHitPoints);
    return 1;
}

void killIfSlain(int slot, int hit) {
    Monster& m = monsterSlot(slot);
    if (hit == 0 || !isLive(m) || m.hitPoints > 0) return;
    postMessage("You killed the " + monsterName(m) + ".");
    playSound(Effect::Kill);
    // The gear has to fall while the slot still holds it, since clearMonster empties the record.
    dropMonsterGear(slot);
    clearMonster(m);
}

int hasAmmo(int launcherTypeId) { return ammoSlot(launcherTypeId) >= 0 ? 1 : 0; }

void useAmmo(int launcherTypeId) {
    const int slot = ammoSlot(launcherTypeId);
    if (slot < 0) return;
    Item& ammunition = player.inventory[slot];
    addHeld(ammunition.props[word::ammunition::count], -1);
    // ammoSlot looks at the type and not at the count, so a used-up stack must be cleared or
    // hasAmmo would go on reporting it.
    if (ammunition.props[word::ammunition::count] < 1) clearItem(ammunition);
}

void playerShot(int slot, const Item& launcher, int toHit) {
    // Strength adds nothing to a shot.
    toHit = heldToInt32(std::int64_t{toHit} + playerToHit(launcher));
    const int damage = playerDamage(launcher);
    // The ammunition is spent before the roll, so a miss costs a piece as well.
    useAmmo(launcher.typeId);
    playSound(Effect::Shot);
    const int hit = playerStrike(slot, toHit, damage, 0);
    const Monster& m = monsterSlot(slot);
    // The flight is drawn before killIfSlain because its end point is read from the monster's
    // record, which a kill clears.
    missileFlight({player.x, player.y}, {m.x, m.y}, renderScreen);
    killIfSlain(slot, hit);
    blowNoise(hit);
}

void blowNoise(int hit) { makeNoise(player.x, player.y, hit != 0 ? kHitNoise : kMissNoise); }

int monsterDefense(int slot) {
    const Monster& m = monsterSlot(slot);
    std::int64_t v = roundTenthsPlus(m.agility, wide(m.defenseMod) + m.agilityMod);
    v += wide(m.armor.props[word::armor::armorClass]) + m.armor.props[word::armor::defenseMod];
    // A cursed shield's negative class counts as if it were sound.
    if (holds(m.shield, ItemCategory::Shield)) {
        // A class of -3 with a defense modifier of 1 adds 4 here, whereas the body armor above
        // keeps the sign of its class.
        v += std::llabs(m.shield.props[word::shield::armorClass]) + wide(m.shield.props[word::shield::defenseMod]);
    }
    return heldToInt32(v);
}

// The weapon's skill with its modifier and the modifier of the attribute it is based on.
int weaponSkillBonus(int skill) {
    const auto* weaponSkill = rowWhere(catalog::kWeaponSkills, &catalog::WeaponSkillRow::code, skill);
    if (weaponSkill == nullptr) return 0;
    // The result is dereferenced at once, so each skill named in kWeaponSkills needs a row in
    // kSkills.
    const SkillRow& row = *rowWhere(kSkills, &SkillRow::field, weaponSkill->skill);
    const std::int32_t attributeMod = player.*kAttributes[static_cast<std::size_t>(row.base)].modifier;
    return roundedSkillScore(player.*row.field, wide(player.*row.modifier) + attributeMod);
}

int playerToHit(const Item& weapon) {
    std::int64_t v = wide(weaponSkillBonus(weapon.props[word::weapon::skill])) + player.toHitMod;
    // An unevaluated weapon's modifiers, good or bad, do not count.
    if (weapon.props[word::weapon::evaluated] == 1) v += weapon.props[word::weapon::toHitMod];
    if (player.dodging != 0) v -= kStancePenalty;
    if (playerInWater()) v -= kStancePenalty;
    // With an unevaluated weapon, a skill bonus of 12 and a player modifier of 3, dodging in water
    // gives 15 - 20 = -5, which is raised to 1.
    return atLeastOne(v);
}

int playerDamage(const Item& weapon) {
    std::int64_t v = weapon.props[word::weapon::damage];
    if (weapon.props[word::weapon::evaluated] == 1) v += weapon.props[word::weapon::damageMod];
    v += player.damageMod;
    // With no player modifier, an evaluated weapon of damage 4 and modifier -6 gives -2, raised to
    // 1; unevaluated, the same weapon counts as 4.
    return atLeastOne(v);
}

void shieldBash(int slot) {
    // The shield skill alone: no scan bonus, no stance or water penalty.
    const int toHit = heldToInt32(roundTenths(player.shield) + player.shieldMod + player.toHitMod);
    if (!isLive(monsterSlot(slot))) return;
    // The two hands add the strength modifier in two different ways.
    if (holds(player.rightHand, ItemCategory::Shield)) {
        const std::int32_t armorClass = player.rightHand.props[word::shield::armorClass];
        blow(slot, toHit, atLeastOne(roundTenthsPlus(strengthSum(), armorClass)), 1);
    }
    if (isLive(monsterSlot(slot)) && holds(player.leftHand, ItemCategory::Shield)) {
        const std::int32_t armorClass = player.leftHand.props[word::shield::armorClass];
        blow(slot, toHit, atLeastOne(roundTenthsPlus(player.strength, wide(armorClass) + player.strengthMod)), 1);
    }
}
