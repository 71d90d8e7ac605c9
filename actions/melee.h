#pragma once
// The player's attack on a monster: melee, or a shot with the launcher in hand.

inline constexpr int kAttackMelee = 0;
inline constexpr int kAttackRightLauncher = 1;
inline constexpr int kAttackLeftLauncher = 2;

void playerAttack(int slot, int mode);
