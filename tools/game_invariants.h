#pragma once
// What must hold of the two records whenever the game waits for a command. The
// soak checks it after every command, the loader fuzzer after every load that
// is accepted.

#include <string>

// Empty when everything holds, else what broke first, in words.
std::string brokenInvariant();
