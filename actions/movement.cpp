#include "actions/movement.h"

#include <array>
#include <cstdint>

#include "actions/doors_traps.h"
#include "actions/melee.h"
#include "catalog/item_catalog.h"
#include "display/map_view.h"
#include "display/messages.h"
#include "display/status_line.h"
#include "items/equipment.h"
#include "items/underfoot.h"
#include "monsters/noise.h"
#include "monsters/spawning.h"
#include "monsters/turns.h"
#include "state/monster.h"
#include "state/records.h"
#include "state/rolls.h"
#include "state/sound.h"

namespace {

constexpr int kDryStepNoise = 0, kLoudStepNoise = 4;

// The first hand holding a weapon decides the attack (the left is looked at only
// when the right holds none), and the shooting mode it gives.
struct AttackHand {
    Item Player::*hand;
    int launcherMode;
};
constexpr std::array<AttackHand, 2> kAttackHands{{
    {&Player::rightHand, kAttackRightLauncher},
    {&Player::leftHand, kAttackLeftLauncher},
}};

void attack(int slot) {
    for (const AttackHand& h : kAttackHands) {
        const Item& weapon = player.*h.hand;
        if (weapon.category != ItemCategory::Weapon) continue;
        if (!isLauncher(weapon.typeId)) {
            playerAttack(slot, kAttackMelee);
        } else if (hasAmmo(weapon.typeId)) {
            playerAttack(slot, h.launcherMode);
        } else {
            postMessage("No ammo for weapon.");
        }
        return;
    }
    playerAttack(slot, kAttackMelee);
}

void forgetScans() {
    for (int s = 1; s <= kMonsterSlots; ++s) monsterSlot(s).scanned = 0;
}

// Once the player stands on the new cell: the step is heard, the light burns
// (so a light just gone out already narrows the view), the view is redrawn.
void heardAndSeen(int strength) {
    makeNoise(player.x, player.y, strength);
    burnLight();
    refreshView();
}

void monstersMove() {
    wanderingMonsterCheck();
    runMonsterTurns();
}

void openDoor(int x, int y) {
    forgetScans();
    std::int32_t& tile = level.tiles[cellIndex(x, y)];
    tile = openedDoor(tile);
    playSound(Effect::DoorOpen);
    player.x = x;
    player.y = y;
    heardAndSeen(noiseStrength(kLoudStepNoise));
    // The doorway springs no trap.
    monstersMove();
}

void stepOnto(int x, int y) {
    forgetScans();
    player.x = x;
    player.y = y;
    const bool water = level.tiles[cellIndex(x, y)] == TileCode::Water;
    heardAndSeen(noiseStrength(water ? kLoudStepNoise : kDryStepNoise));
    triggerTrap();
    monstersMove();
}

bool isSolid(std::int32_t tile) { return tile == TileCode::Wall || tile == TileCode::SecretWall; }

void regenerate() {
    if (!percentChance(player.recovery)) return;
    healUpTo(player.hitPoints, randomRange(1, 10), player.maxHitPoints);
}

}  // namespace

void moveTo(int x, int y) {
    if (const int slot = monsterAt(x, y); slot != 0) {
        attack(slot);
        return;
    }
    const int i = cellIndex(x, y);
    const std::int32_t tile = level.tiles[i];
    if (isClosedDoor(tile)) {
        if (level.doors[i].locked != 0) {
            postMessage("Door is locked.");
        } else {
            openDoor(x, y);
        }
    } else if (!isSolid(tile)) {
        stepOnto(x, y);
    }
    regenerate();
    // The step's redraw came before the monsters and the regeneration: show the
    // hit points they left before the next key, in numbers and in the glyph's colour.
    redrawPlayerAndStatus();
}

void stepPlayer(int direction) {
    const Position target = stepInDirection(direction, {player.x, player.y});
    moveTo(target.x, target.y);
}

// The weapon catalog says which weapons shoot.
int isLauncher(int typeId) { return ammunitionForLauncher(typeId) != 0 ? 1 : 0; }
