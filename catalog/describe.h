#pragma once
// One-line descriptions of items and the small name tables they use.

#include <cstdint>
#include <string>

#include "state/item.h"

// Also sets the foreground colour to the item's colour when the text is not empty.
std::string describeItem(const Item& item);
std::uint32_t itemColor(const Item& item);
std::string bonusKindName(const Item& item);
std::string potionEffectName(const Item& item);
std::string scrollTitle(const Item& item);
std::string weaponSkillName(const Item& item);
