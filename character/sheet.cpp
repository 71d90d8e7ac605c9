#include "character/sheet.h"

void showCharacterSheet() {}
void drawImprovementScreen() {}
void improveCharacter() {}
