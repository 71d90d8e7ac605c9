#pragma once
// Rolling a new character, naming it and handing out the starting kit.

#include <string>

struct StartingGear {
    int typeId;
    std::string previewName;
};

void generateCharacter();
void showRolledCharacter();
StartingGear startingWeapon();
StartingGear startingArmor();
