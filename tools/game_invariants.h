#pragma once
// What must hold of the two records whenever the game waits for a command. The
// soak checks it after every command, the loader fuzzer after every load that
// is accepted. A monster's hit points are not bounded by its maximum: a blow of
// negative damage heals it past it. That every pair written loads back and
// saves again byte for byte, the soak checks after every save.

#include <string>

// Empty when everything holds, else what broke first, in words.
std::string brokenInvariant();
