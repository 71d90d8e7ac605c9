#pragma once
// The character sheet ("p") and spending experience ("v").

void showCharacterSheet();
void drawImprovementScreen();
void improveCharacter();
