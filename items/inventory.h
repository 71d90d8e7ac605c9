#pragma once
// The inventory screen, evaluation, and the moves between floor and pack.

#include <cstdint>
#include <string>
#include <string_view>

#include "state/grid.h"
#include "state/item.h"

void inventoryCommand();
void drawInventoryScreen();
void drawInventoryBar();
std::string promptKey(std::string_view text);
void examineItem(Item& item);
int isEvaluated(const Item& item);
int evaluationDifficulty(const Item& item);
// The word that holds whether an item of the category is cursed, kNoCurse when such items never are.
inline constexpr int kNoCurse = -1;
int cursedWord(std::int32_t category);
bool isCursed(const Item& item);
// A cursed item shows itself as soon as it is put on.
void revealCurse(Item& worn);
void evaluateItem(Item& item);
void markEvaluated(Item& item);
int firstFreeSlot();
void pickUp();
void dropItem(Item& item, int x, int y, int withMessages);
Position findDropSpot(int x, int y);
int cellAcceptsItem(int x, int y);
