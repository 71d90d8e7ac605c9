#pragma once
// The character sheet ("p") and spending experience ("v").

#include <string_view>

void showCharacterSheet();
void drawImprovementScreen();
void improveCharacter();

// The number a typed answer starts with, rounded half to even: leading spaces,
// a sign, a fraction and an exponent are read. 0 when the answer does not start
// with a number, or when its number is too large for any stat to mean.
int leadingNumber(std::string_view answer);
