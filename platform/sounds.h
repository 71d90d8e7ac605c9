#pragma once
// What the game can ask a back end to play: the short effects of the rules and
// the looping music of the title and of each band of five depths.

#include <cstdint>

enum class Effect : std::uint8_t {
    Hit,       // a blow or a shot that hits
    Miss,      // a blow that misses, the player's or a monster's
    Hurt,      // the hero is hit
    Kill,      // a monster killed
    Shot,      // a missile in flight
    Zap,       // a wand's bolt in flight
    DoorOpen,  // a lock picked, a door walked open
    DoorBash,  // a door bashed open
    Trap,      // a trap sprung
    Found,     // a search that finds a trap or a secret wall
    StairsDown,
    StairsUp,
    PickUp,
    Drop,
    Drink,
    Eat,
    Read,
    Wear,
    Purchase,  // a raise bought on the improvement screen
    Death,
    Victory,
};
inline constexpr int kEffectCount = static_cast<int>(Effect::Victory) + 1;

enum class Music : std::uint8_t {
    None,
    Title,
    Band1,  // depths 1-5
    Band2,
    Band3,
    Band4,
    Band5,  // depths 21-25
};
inline constexpr int kMusicCount = static_cast<int>(Music::Band5) + 1;

// The full scale of a volume: 256 plays as loud as the game ever plays.
inline constexpr int kFullVolume = 256;
