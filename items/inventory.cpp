#include "items/inventory.h"

void inventoryCommand() {}
void drawInventoryScreen() {}
void drawInventoryBar() {}
std::string promptKey(std::string_view) { return {}; }
void examineItem(Item&) {}
int isEvaluated(const Item&) { return 0; }
int evaluationDifficulty(const Item&) { return 0; }
void evaluateItem(Item&) {}
void markEvaluated(Item&) {}
int firstFreeSlot() { return -1; }
void pickUp() {}
void dropItem(Item&, int, int, int) {}
Position findDropSpot(int, int) { return {-1, -1}; }
int cellAcceptsItem(int, int) { return 0; }
