#pragma once
// Attributes, skills and the values derived from them.
//
// The attribute and skill tables below are the one description of the
// character that the rolls, the sheet, the improvement screen and the growth
// rules all read.

#include <array>
#include <cstdint>
#include <string_view>

#include "state/records.h"

void rollCharacter();
void recomputeMaxHitPoints();
int skillGain(int value);
void raiseDexteritySkills();
void raiseAgilitySkills();
void raiseIntelligenceSkills();

// The score a skill test uses: the skill divided by 10 plus the modifiers,
// either rounded half to even or with the division truncated, held at the
// int32 ends.
int roundedSkillScore(std::int32_t skill, std::int64_t modifiers);
int truncatedSkillScore(std::int32_t skill, std::int64_t modifiers);

using PlayerValue = std::int32_t Player::*;

// Attribute indices, in record order.
namespace attribute {
enum : int { strength, endurance, dexterity, agility, intelligence, vision, recovery };
}

struct AttributeRow {
    std::string_view label;
    PlayerValue field;
    PlayerValue modifier;
    std::int32_t upperLimit;   // 0: none
    std::string_view baseTag;  // how the improvement screen names it as a skill base
    void (*afterRaise)();      // what follows a one-point raise; nullptr: nothing
};

inline constexpr auto kAttributes = std::to_array<AttributeRow>({
    {"Strength", &Player::strength, &Player::strengthMod, 0, "", recomputeMaxHitPoints},
    {"Endurance", &Player::endurance, &Player::enduranceMod, 0, "", recomputeMaxHitPoints},
    {"Dexterity", &Player::dexterity, &Player::dexterityMod, 0, "dext", raiseDexteritySkills},
    {"Agility", &Player::agility, &Player::agilityMod, 0, "agl", raiseAgilitySkills},
    {"Intelligence", &Player::intelligence, &Player::intelligenceMod, 0, "intl", raiseIntelligenceSkills},
    {"Vision", &Player::vision, &Player::visionMod, 43, "", nullptr},
    {"Recovery", &Player::recovery, &Player::recoveryMod, 99, "", nullptr},
});
static_assert(kAttributes.size() == 7);

struct SkillRow {
    int screenNumber;        // its number on the improvement screen
    std::string_view label;  // as the sheet and the improvement screen show it
    PlayerValue field;
    PlayerValue modifier;
    int base;                     // attribute:: index
    std::int32_t cost;            // experience for one growth
    std::string_view noticeName;  // how the "not enough experience" notice names it
};

// In record order, which is also the order of the screens.
inline constexpr auto kSkills = std::to_array<SkillRow>({
    {8, "Melee Combat", &Player::meleeCombat, &Player::meleeCombatMod, attribute::agility, 30, "Melee"},
    {9, "Dodge", &Player::dodge, &Player::dodgeMod, attribute::agility, 30, "Dodge"},
    {10, "Scan", &Player::scan, &Player::scanMod, attribute::intelligence, 40, "Scan"},
    {11, "Sword", &Player::sword, &Player::swordMod, attribute::dexterity, 40, "Sword"},
    {12, "Axe", &Player::axe, &Player::axeMod, attribute::dexterity, 60, "Axe"},
    {13, "Spear", &Player::spear, &Player::spearMod, attribute::dexterity, 40, "Spear"},
    {14, "Mace", &Player::mace, &Player::maceMod, attribute::dexterity, 30, "Mace"},
    {15, "Flail", &Player::flail, &Player::flailMod, attribute::dexterity, 60, "Flail"},
    {16, "Bow", &Player::bow, &Player::bowMod, attribute::dexterity, 50, "Bow"},
    {17, "Crossbow", &Player::crossbow, &Player::crossbowMod, attribute::dexterity, 30, "Crossbow"},
    {18, "Shield", &Player::shield, &Player::shieldMod, attribute::agility, 40, "Shield"},
    {19, "Combat Awareness", &Player::combatAwareness, &Player::combatAwarenessMod, attribute::intelligence, 30,
     "Combat Awareness"},
    {20, "Stealth", &Player::stealth, &Player::stealthMod, attribute::agility, 50, "Stealth"},
    {21, "Search", &Player::search, &Player::searchMod, attribute::intelligence, 40, "Search"},
    {22, "Disarm Trap", &Player::disarmTrap, &Player::disarmTrapMod, attribute::dexterity, 50, "Disarm trap"},
    {23, "Picklock", &Player::picklock, &Player::picklockMod, attribute::dexterity, 40, "Pick lock"},
    {24, "Read Ancient", &Player::readAncient, &Player::readAncientMod, attribute::intelligence, 40, "Read ancient"},
    {25, "Evalulate Magic Item", &Player::evaluateMagicItem, &Player::evaluateMagicItemMod, attribute::intelligence, 30,
     "Evaluate item"},
    {26, "Use Magic Item", &Player::useMagicItem, &Player::useMagicItemMod, attribute::intelligence, 60,
     "Use magic item"},
});
static_assert(kSkills.size() == 19);

// The order in which raising an attribute grows the skills based on it. It is
// record order, except that scan grows last of the intelligence skills.
inline constexpr std::array kDexterityGrowth{&Player::sword,    &Player::axe,        &Player::spear,
                                             &Player::mace,     &Player::flail,      &Player::bow,
                                             &Player::crossbow, &Player::disarmTrap, &Player::picklock};
inline constexpr std::array kAgilityGrowth{&Player::meleeCombat, &Player::dodge, &Player::shield, &Player::stealth};
inline constexpr std::array kIntelligenceGrowth{&Player::combatAwareness,   &Player::search,       &Player::readAncient,
                                                &Player::evaluateMagicItem, &Player::useMagicItem, &Player::scan};
