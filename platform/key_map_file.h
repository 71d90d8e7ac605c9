#pragma once
// The player's key map on disk: keys.conf in the platform's configuration
// folder, with an example written where there is none.

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "platform/key_map.h"

// $XDG_CONFIG_HOME/gravemire/keys.conf (by default ~/.config/gravemire/keys.conf;
// %APPDATA%\gravemire\keys.conf on Windows), or none where no folder is named.
std::optional<std::filesystem::path> keyMapPath();

// The map in the file, and on `errors` what could not be read and the lines
// left out. A missing file is written as the example (all commented out); the
// game's own keys stand wherever the file cannot be used. It never fails.
KeyMap loadKeyMapFile(const std::filesystem::path& file, std::ostream& errors);

// The player's map for every key read from now on: what a desktop game does at
// start-up. Scripted runs and tests leave it out, so that keys replay the same.
void usePlayersKeyMap(std::ostream& errors);
