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
void evaluateItem(Item& item);
void markEvaluated(Item& item);
int firstFreeSlot();
void pickUp();
void dropItem(Item& item, int x, int y, int withMessages);
Position findDropSpot(int x, int y);
int cellAcceptsItem(int x, int y);
