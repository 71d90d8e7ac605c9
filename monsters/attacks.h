#pragma once
// A monster's blow or shot at the player.

#include "state/monster.h"

void monsterAttack(Monster& monster);
bool monsterStrike(Monster& monster, int toHit, int damage);
int playerDefense(int magical);
