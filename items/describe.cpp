/*
 * Answers the same for every item: an empty text for each description or name, and white as the
 * colour.
 */
#include "items/describe.h"

std::string describeItem(const Item&) { return {}; }
std::uint32_t itemColor(const Item&) { return 0xFFFFFF; }
std::string bonusKindName(const Item&) { return {}; }
std::string potionEffectName(const Item&) { return {}; }
std::string scrollTitle(const Item&) { return {}; }
std::string weaponSkillName(const Item&) { return {}; }
