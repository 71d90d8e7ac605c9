#pragma once
// The player's attack on a monster: melee, or a shot with the launcher in hand.

#include "state/item.h"

inline constexpr int kAttackMelee = 0;
inline constexpr int kAttackRightLauncher = 1;
inline constexpr int kAttackLeftLauncher = 2;

// The whole attack on the live monster in slot 1..15, ending with the monsters' phase.
void playerAttack(int slot, int mode);
// One blow with its message; 1 on a hit. bash is 1 for a shield blow.
int playerStrike(int slot, int toHit, int damage, int bash);
// After a blow: a hit that left the monster at 0 hit points or less kills it,
// and its gear falls around it.
void killIfSlain(int slot, int hit);
// The noise a blow or a shot makes at the player's cell, louder on a hit.
void blowNoise(int hit);
int monsterDefense(int slot);
int weaponSkillBonus(int skill);
int playerToHit(const Item& weapon);
int playerDamage(const Item& weapon);
void shieldBash(int slot);
int hasAmmo(int launcherTypeId);
void useAmmo(int launcherTypeId);
// The shot at the monster in the slot with the launcher, toHit holding the scan bonus.
void playerShot(int slot, const Item& launcher, int toHit);
