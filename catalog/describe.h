#pragma once
// One-line descriptions of items and the small name tables they use.

#include <cstdint>
#include <string>

#include "state/item.h"

// Empty for an item with nothing to describe; printItemDescription shows it in itemColor.
std::string describeItem(const Item& item);
std::uint32_t itemColor(const Item& item);
std::string bonusKindName(const Item& item);
std::string potionEffectName(const Item& item);
std::string scrollTitle(const Item& item);
std::string weaponSkillName(const Item& item);
