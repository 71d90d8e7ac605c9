#include "character/attributes.h"

#include <algorithm>

#include "state/rolls.h"

namespace {

// A growth order must hold exactly the skills based on its attribute.
template <std::size_t N>
constexpr bool growsEveryBasedSkill(const std::array<PlayerValue, N>& growth, int base) {
    std::size_t based = 0;
    for (const SkillRow& row : kSkills) {
        if (row.base != base) continue;
        ++based;
        if (std::find(growth.begin(), growth.end(), row.field) == growth.end()) return false;
    }
    return based == N;
}
static_assert(growsEveryBasedSkill(kDexterityGrowth, attribute::dexterity));
static_assert(growsEveryBasedSkill(kAgilityGrowth, attribute::agility));
static_assert(growsEveryBasedSkill(kIntelligenceGrowth, attribute::intelligence));

// Growth shrinks as a skill gets higher: below each threshold, gains up to its amount.
struct GainStep {
    std::int32_t below;
    std::int32_t largestGain;
};
constexpr std::array<GainStep, 3> kGainSteps{{{250, 30}, {500, 20}, {750, 10}}};

template <std::size_t N>
void growSkills(const std::array<PlayerValue, N>& growth) {
    for (const PlayerValue skill : growth) addHeld(player.*skill, skillGain(player.*skill));
}

}  // namespace

int roundedSkillScore(std::int32_t skill, std::int64_t modifiers) {
    return heldToInt32(roundTenthsPlus(skill, modifiers));
}

int truncatedSkillScore(std::int32_t skill, std::int64_t modifiers) { return heldToInt32(skill / 10 + modifiers); }

void rollCharacter() {
    player.strength = randomRange(50, 100);
    player.endurance = randomRange(50, 100);
    player.dexterity = randomRange(50, 100);
    player.agility = randomRange(50, 100);
    player.intelligence = randomRange(50, 100);
    player.vision = randomRange(1, 5);
    player.recovery = randomRange(1, 50);
    player.maxHitPoints = player.endurance + player.strength;
    player.hitPoints = player.maxHitPoints;
    player.experience = randomRange(1, 100) * 10;
    player.totalExperience = player.experience;
    // Nothing worn yet; recoveryMod is left alone, as nothing ever changes it.
    for (const AttributeRow& row : kAttributes) {
        if (row.field != &Player::recovery) player.*row.modifier = 0;
    }
    player.coins = randomRange(1, 100);
    player.experience += player.coins;
    player.totalExperience += player.coins;
    for (const SkillRow& row : kSkills) {
        player.*row.field = randomRange(1, player.*kAttributes[row.base].field) + 10;
    }
    for (const SkillRow& row : kSkills) player.*row.modifier = 0;
    player.defenseMod = 0;
    player.toHitMod = 0;
    player.damageMod = 0;
    player.armorMod = 0;
    player.magicAttackMod = 0;
    player.magicDefenseMod = 0;
    player.dodging = 0;
}

// Strength and endurance have no upper limit: a long game (or the strength cheat) can take their sum past int32.
void recomputeMaxHitPoints() {
    player.maxHitPoints =
        heldToInt32(std::int64_t{player.endurance} + player.strength + player.strengthMod + player.enduranceMod);
}

int skillGain(int value) {
    for (const GainStep& step : kGainSteps) {
        if (value < step.below) return randomRange(1, step.largestGain);
    }
    return 1;
}

void raiseDexteritySkills() { growSkills(kDexterityGrowth); }
void raiseAgilitySkills() { growSkills(kAgilityGrowth); }
void raiseIntelligenceSkills() { growSkills(kIntelligenceGrowth); }
